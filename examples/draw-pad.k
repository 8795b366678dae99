KELVO [
    title: "Drawing pad"
    purpose: "Draw with the mouse: each stroke becomes a line in the pad's draw block"
]

pad-feel: make feel [
    engage: func [face action event] [
        switch action [
            down [
                ; A stroke starts as a dot and grows while the button is held.
                append face/strokes reduce ['pen get-face ink 'line-width get-face nib 'line-cap 'round 'line event/offset]
                face/drawing?: true
            ]
            over [if face/drawing? [append face/strokes event/offset]]
            up [face/drawing?: false]
            away [face/drawing?: false]
        ]
        face/effect: reduce ['draw face/strokes]
    ]
]

inks: [black red blue green orange]

window: layout [
    h3 "Drawing pad"
    paper: box 300x200 white edge [size: 1x1 color: gray] feel pad-feel with [strokes: copy [] drawing?: false]
    across
    label "Ink" ink: choice "black" "red" "blue" "green" "orange"
    label "Width" nib: rotary "3" "1" "6" 40
    button "Clear" [clear paper/strokes  paper/effect: none  show paper]
]
; The choice and the rotary give texts; the pad wants a colour and a number.
ink/ops: make ink/ops [value: func [face] [get to-word face/text]]
nib/ops: make nib/ops [value: func [face] [to-integer face/text]]
rude window
