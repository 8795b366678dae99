KELVO [
    title: "Draw gallery"
    purpose: {Renders pages of draw-dialect examples, image effects and the
        glyph table to PNG files in /tmp/kelvo-gallery, for a person to look at.}
]

if not exists? %/tmp/kelvo-gallery/ [make-dir %/tmp/kelvo-gallery/]

; Each example is a caption and a draw block for a 190x150 tile.
examples: [
    "polygon" [pen 0.0.0 fill-pen 255.200.0 line-width 2 polygon 20x130 95x15 170x130 95x95]
    "circles" [pen 0.0.120 fill-pen 120.180.255 circle 60x75 45 fill-pen 255.120.120 circle 130x75 35 pen none fill-pen 40.160.40 circle 95x40 15]
    "ellipse" [pen 90.0.90 line-width 3 fill-pen 230.190.255 ellipse 95x75 80x40]
    "caps" [pen 0.0.0 line-width 14 line 30x30 160x30 line-cap square line 30x75 160x75 line-cap round line 30x120 160x120 pen 255.0.0 line-width 1 line 30x10 30x140 line 160x10 160x140]
    "dashes" [pen 200.0.0 255.220.0 line-width 4 line-pattern 12 6 line 15x30 175x30 line-pattern 4 4 20 4 line 15x70 175x110 line-pattern 2 3 circle 95x95 30]
    "arcs" [pen 0.0.0 fill-pen 255.160.60 arc 60x80 50 200 140 closed fill-pen none line-width 4 pen 0.100.200 arc 130x80 40 0 270]
    "curve" [pen 0.80.160 line-width 3 curve 10x140 60x10 130x140 180x10 pen 200.0.0 line-width 1 curve 10x75 95x140 180x75]
    "spline" [pen 0.0.0 line-width 2 fill-pen 180.255.180 spline closed 20x75 95x15 170x75 95x135 pen 0.0.255 spline 10x140 50x100 90x140 130x100 170x140]
    "transforms" [pen 0.0.0 fill-pen 255.255.255 translate 95x75 rotate 30 box -50x-25 50x25 rotate 60 fill-pen 120.200.255 polygon -40x-10 40x-10 40x10 -40x10]
    "clip" [clip 40x30 110x90 fill-pen 255.100.100 pen 0.0.0 circle 95x75 70 reset pen 0.0.255 box 40x30 150x120]
    "aliased" [anti-alias off pen 0.0.0 line-width 3 line 10x140 180x10 fill-pen 255.200.200 circle 60x60 40 30 box 110x90 170x140]
    "gradient" [pen 255.255.0 fill-pen 0.0.160 gradient pen 255.255.255 font 14 text 20x60 "gradient"]
]

tile: func [caption cmds /local img] [
    img: draw 190x150 [color 255.255.255]
    draw img cmds
    draw img reduce ['pen 80.80.80 'anti-alias 'off 'line 0x149 189x149 189x0 'text 4x4 caption]
    img
]

page: make image! [800x500 235.235.235]
at-x: 4 at-y: 8
foreach [caption cmds] examples [
    draw page reduce ['image tile caption cmds to pair! reduce [at-x at-y]]
    at-x: at-x + 198
    if at-x > 700 [at-x: 4 at-y: at-y + 162]
]
save %/tmp/kelvo-gallery/draw.png page
print "wrote /tmp/kelvo-gallery/draw.png"

; Effects: one picture through each pixel effect, rendered as faces.
source: draw 120x90 [
    gradient 0x1 40.90.200 250.250.210
    pen none fill-pen 240.60.40 circle 40x45 25
    fill-pen 40.180.80 polygon 70x80 95x20 118x80
    pen 0.0.0 font 14 text 4x4 "Kelvo"
]
effects: [
    "none" [] "flip" [flip 1x1] "rotate 90" [rotate 90] "invert" [invert]
    "grayscale" [grayscale] "key" [key 240.60.40] "colorize" [colorize 255.0.0 160] "blur" [blur blur blur]
    "sharpen" [sharpen] "luma 60" [luma 60] "multiply" [multiply 255.128.128] "draw emboss" [draw [emboss]]
]
fx: make image! [800x280 235.235.235]
at-x: 6 at-y: 8
foreach [caption effect] effects [
    face-spec: make object! [
        size: 120x90 color: 0.0.0 image: source effect: none edge: none text: none font: none pane: none offset: 0x0
    ]
    face-spec/effect: effect
    pic: to image! face-spec
    draw fx reduce ['image pic to pair! reduce [at-x at-y] 'pen 0.0.0 'text to pair! reduce [at-x at-y + 94] caption]
    at-x: at-x + 132
    if at-x > 700 [at-x: 6 at-y: at-y + 130]
]
save %/tmp/kelvo-gallery/effects.png fx
print "wrote /tmp/kelvo-gallery/effects.png"

; The glyph table at scale 2.
glyphs: make image! [420x140 255.255.255]
line: copy ""
rows: copy []
repeat c 95 [
    append line to char! c + 31
    if c // 32 = 0 [append rows line line: copy ""]
]
append rows line
at-y: 6
foreach row rows [
    draw glyphs reduce ['pen 0.0.0 'font 14 'text to pair! reduce [6 at-y] row]
    at-y: at-y + 22
]
save %/tmp/kelvo-gallery/glyphs.png glyphs
print "wrote /tmp/kelvo-gallery/glyphs.png"
