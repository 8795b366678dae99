KELVO [Title: "Faces and windows for the window tests"]

; The window natives themselves, whatever the layout code defines over
; them: a native set to its own name runs that native's handler.
show: native [face]
do-events: native []
get-face: native [face]
set-face: native [face value]
hide: native [face /show]
unview: native [/all /only face]

; A screen-face of our own, so the tests do not depend on the layout code.
init-view-system
system/rude/screen-face: make object! [pane: copy [] size: 1024x768 focal-face: none]

face-proto: make object! [
    style: none text: none offset: 0x0 size: 100x24 color: none image: none
    effect: none edge: none font: none para: none feel: none action: none
    pane: none data: none state: none rate: none options: none keycode: none
    parent-face: none
]
fc: func [spec [block!]] [make face-proto spec]
feel-with: func [spec [block!]] [make object! spec]

; Adds the window face to the screen and shows it.
open-window: func [win] [append system/rude/screen-face/pane win show system/rude/screen-face win]

; Prints the pixels of an area of an image, one letter per known colour.
legend: [
    255.0.0.0 "R" 0.255.0.0 "G" 0.0.255.0 "B" 255.255.255.0 "W" 0.0.0.0 "k"
    224.224.224.0 "." 255.255.0.0 "Y" 110.120.130.0 "e"
]
pixels: func [img [image!] at [pair!] size [pair!] /local line p] [
    repeat y size/y [
        line: copy ""
        repeat x size/x [
            p: pick img (at/y + y - 1 * img/size/x) + at/x + x
            append line any [select legend p "?"]
        ]
        print line
    ]
]
pixel: func [img [image!] at [pair!]] [pick img (at/y * img/size/x) + at/x + 1]
