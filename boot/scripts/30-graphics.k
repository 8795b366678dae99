; Graphics: the named colours, fonts and text settings that faces copy and
; scripts read. Faces share these objects until a face changes one, so the
; layout code always makes a face its own copy before changing a field.

; ---- named colours -------------------------------------------------------------

black: 0.0.0
coal: 64.64.64
gray: 128.128.128
silver: 192.192.192
snow: 240.240.240
white: 255.255.255

red: 255.0.0
maroon: 128.0.0
brick: 178.34.34
pink: 255.182.193
orange: 255.140.0
brown: 139.69.19
coffee: 111.78.55
tan: 210.180.140
gold: 255.204.0
yellow: 255.255.0
khaki: 240.230.140
olive: 128.128.0

green: 0.200.0
leaf: 90.170.60
forest: 34.100.34
mint: 160.230.180
teal: 0.128.128
aqua: 0.255.255
cyan: 0.255.255

sky: 135.190.235
water: 70.130.200
blue: 0.0.255
navy: 0.0.128
purple: 128.0.128
violet: 150.100.220
magenta: 255.0.255

; ---- pairs ---------------------------------------------------------------------

as-pair: func ["A pair of two numbers (decimals are truncated)" x [number!] y [number!]] [
    to-pair reduce [to-integer x to-integer y]
]

; ---- the colours styles are drawn in -------------------------------------------

palette: make object! [
    window: 224.224.224     ; window background, as the window layer paints it
    face: 212.208.200       ; buttons and other raised faces
    edge: 110.120.130       ; outlines
    light: 238.238.238      ; the lit side of a raised face
    dark: 150.150.150       ; the shaded side
    text: 0.0.0
    field: 255.255.255      ; inside of text inputs and lists
    select: 60.110.200      ; selected text and list rows
    select-text: 255.255.255
    highlight: 170.200.240  ; selected text in drawn fields, under dark text
    knob: 170.175.185       ; slider and scroller knobs
    track: 200.200.205      ; slider and scroller tracks
    bar: 80.160.90          ; progress bars
    off: 60.70.60           ; an unlit lamp
    on: 80.230.80           ; a lit lamp
]

; ---- fonts and text settings ------------------------------------------------------

; Names the font layer resolves to installed, metric-compatible fonts; text
; measurement treats a name containing "courier", "fixed" or "mono" as
; fixed pitch.
font-sans-serif: "Arial"
font-serif: "Times New Roman"
font-fixed: "Courier New"

font: make object! [
    name: font-sans-serif
    size: 12
    style: none             ; none, or bold, italic, underline, or a block of them
    color: palette/text
    offset: 0x0             ; added to the para origin when text is measured
    align: 'left            ; left, center or right
    valign: 'top            ; top, middle or bottom
    shadow: none            ; a pair draws a shadow that far away
]

para: make object! [
    origin: 2x2             ; where the text starts inside the face
    margin: 2x2             ; room kept free at the right and bottom
    tabs: 40                ; tab stops, in pixels
    wrap?: false            ; wrap lines at the face's width
    scroll: 0x0             ; how far a drawn field's text is scrolled (the origin moves by it)
]

edge: make object! [
    color: palette/edge
    size: 1x1               ; any positive dimension draws a one-pixel outline
]
