KELVO [
    title: "Image viewer"
    purpose: "Show an image (a picture drawn here, or a file opened) through the image effects"
]

sample: func ["A picture to look at when no file is given"] [
    draw-image 160x120 sky [
        fill-pen leaf pen forest box 0x80 159x119
        fill-pen gold pen orange circle 120x30 18
        fill-pen brick pen maroon polygon 20x80 60x40 100x80
        pen white line-width 3 line 0x100 159x90
    ]
]

picture: sample

open-picture: func [/local file loaded] [
    if not file: request-file/only/title "Open an image" [exit]
    either image? loaded: attempt [load file] [
        picture: loaded
        view/image: picture
        set-face info rejoin ["The picture is " picture/size/x "x" picture/size/y " pixels."]
        show view
    ] [
        set-face info rejoin [form second split-path file " is not an image."]
    ]
]

effects: [
    "plain" []
    "mirror" [flip 1x0]
    "upside down" [flip 0x1]
    "invert" [invert]
    "grayscale" [grayscale]
    "blur" [blur blur]
    "sharpen" [sharpen]
    "emboss" [emboss]
    "sepia" [grayscale colorize 112.66.20 90]
    "brighter" [luma 60]
    "turn right" [rotate 90]
    "no sky" [key 135.190.235]
]

window: layout [
    h3 "Image viewer"
    across
    view: image picture 240x180 effect [fit]
    effect-list: text-list 120x180 data (extract effects 2) [
        view/effect: append copy [fit] select effects value
        show view
        print ["effect" value]
    ]
    return
    info: text 240 (rejoin ["The picture is " picture/size/x "x" picture/size/y " pixels."])
    button "Open..." [open-picture]
]
rude window
