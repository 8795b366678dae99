KELVO [Title: "Typing into a drawn field and into a native one, driven by a real user"]
w: layout [
    panel [d: field "" [print ["drawn entered" get-face d]]]
    n: field "" [print ["native entered" get-face n]]
]
w/text: "Typing"
w/feel: make w/feel [
    detect: func [face event] [
        if all [event/type = 'key  char? event/key  event/key >= #" "] [print ["typed key" mold event/key]]
        ctx-rude/window-detect face event
    ]
]
rude/no-wait w
print "ready"
wait []
