KELVO [Title: "The controls demo rendered headless: its pixels, and where its drawn faces are"]
; The demo ends by serving its window with wait; here that saves the
; window's pixels instead and reports the drawn faces' places.
wait: func [value] [
    save/png to-file get-env "KELVO_SNAPSHOT" window-test [snapshot]
    print ["art" art/offset art/size]
    print ["pointer" pointer/offset pointer/size]
    quit
]
do %../../examples/controls-demo.k
