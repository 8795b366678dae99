KELVO [
    title: "Drawing pad"
    purpose: "Draw with the mouse: each stroke becomes a line in the pad's draw block"
]

pad-feel: make feel [
    engage: func [face action event] [
        switch action [
            down [
                ; A stroke starts as a dot and grows while the button is held.
                ; The choices hold texts: a colour's name and a width.
                append face/strokes reduce [
                    'pen get to-word get-face ink  'line-width to-integer get-face nib
                    'line-cap 'round 'line event/offset
                ]
                face/drawing?: true
            ]
            over [if face/drawing? [append face/strokes event/offset]]
            up [face/drawing?: false]
            away [face/drawing?: false]
        ]
        face/effect: reduce ['draw face/strokes]
    ]
]

window: layout [
    h3 "Drawing pad"
    paper: box 300x200 white edge [size: 1x1 color: gray] feel pad-feel with [strokes: copy [] drawing?: false]
    across
    label "Ink" ink: choice "black" "red" "blue" "green" "orange" [print ["ink" value]]
    label "Width" nib: choice "3" "1" "6" 50
    button "Clear" [clear paper/strokes  paper/effect: none  show paper]
]
rude window
