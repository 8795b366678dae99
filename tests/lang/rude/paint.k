KELVO [Title: "Painting faces on screen, checked on exact pixels"]
do %helpers.k

canvas: fc [offset: 0x0 size: 20x10]
w: fc [text: "Paint" size: 20x20 pane: reduce [canvas]]
open-window w
; Paints the canvas face with spec and prints its pixels.
paint: func [spec [block!] /local img] [
    canvas: make canvas spec
    w/pane: reduce [canvas]
    show w
    img: window-test [snapshot]
    pixels img 0x0 canvas/size
]
reset-canvas: does [canvas: fc [offset: 0x0 size: canvas/size]]

print "-- the window's own gradient, row by row over its client height"
w/effect: [gradient 0x1 255.0.0 0.0.255]
w/pane: none
show w
img: window-test [snapshot]
probe reduce [pixel img 0x0 pixel img 5x10 pixel img 19x19]
print "-- a canvas without colour shows the window's background at its place"
canvas/offset: 0x10
w/pane: reduce [canvas]
show w
img: window-test [snapshot]
probe reduce [pixel img 3x10 pixel img 3x19]
w/effect: none
w/color: 255.255.255
canvas/offset: 0x0

print "-- colour, then a gradient whose direction pair changes nothing"
paint [color: 255.0.0]
paint [effect: [gradient 1x0 255.0.0 0.0.255]]
print "-- a gradient needs both colours; the last one of the block decides"
paint [effect: [gradient 0.0.255 255.0.0 gradient 255.0.0]]
reset-canvas

print "-- edges: a size of 1x0 outlines one pixel in, 0x0 draws nothing"
paint [color: 255.255.255 edge: make object! [size: 1x0 color: 0.0.255]]
paint [edge: make object! [size: 0x0 color: 0.0.255]]
paint [edge: make object! [size: 1x1]]
reset-canvas

print "-- images: smaller ones are stretched, larger ones centred and cut"
pic: make image! [2x2 255.0.0] pic/2: 0.255.0.0 pic/3: 0.0.255.0 pic/4: 255.255.255.0
paint [color: 224.224.224 image: pic]
big: make image! [30x30 0.0.0] poke big (10 * 30 + 6) 255.0.0.0
paint [image: big]
print "-- crop, tile, fit"
paint [image: pic effect: [crop 1x1]]
paint [image: pic effect: [tile]]
paint [image: pic effect: [fit flip]]
print "-- transparency blends over what is below"
half: make image! [1x1 255.0.0.128]
paint [color: 255.255.255 image: half]
probe pixel window-test [snapshot] 0x0
reset-canvas

print "-- an arrow, pointing up, then turned"
canvas/size: 20x20
paint [color: 255.255.255 effect: [arrow 0.0.255]]
paint [effect: [arrow 255.0.0 100 rotate 180]]
print "-- a draw block is rendered and blended over the colour"
canvas/size: 10x10
paint [color: 255.255.255 effect: [draw [pen 0.0.255 fill-pen 0.0.255 box 2x2 7x7]]]
print "-- a draw block changed in place paints what it holds now"
blk: [pen 0.0.255 fill-pen 0.0.255 box 1x1 3x3]
paint [effect: reduce ['draw blk]]
change find blk 3x3 8x3
paint []
reset-canvas

print "-- sub-faces paint on top, later ones over earlier ones, offsets nesting"
b: fc [offset: 2x2 size: 3x3 color: 0.0.255]
a: fc [offset: 1x1 size: 8x6 color: 255.0.0 pane: reduce [b]]
c: fc [offset: 6x3 size: 4x4 color: 0.255.0]
paint [color: 255.255.255 pane: reduce [a c]]
print "-- hidden faces, faces outside their parent and faces without a size are skipped"
calls: 0
counted: feel-with [redraw: func [f a n] [calls: calls + 1 print [a n]]]
paint [pane: reduce [
    fc [offset: 1x1 size: 3x3 color: 255.0.0 visible?: false feel: counted]
    fc [offset: 25x1 size: 3x3 color: 255.0.0 feel: counted]
    fc [offset: 5x1 size: 0x3 color: 255.0.0 feel: counted]
    fc [offset: 8x1 size: 3x3 color: 0.0.255 feel: counted]
]]
print ["redraws:" calls]
print "-- redraw runs before the face is painted"
paint [pane: fc [offset: 1x1 size: 3x3 color: 255.0.0 feel: feel-with [redraw: func [f a n] [f/color: 0.255.0]]]]
print "-- eleven levels of sub-faces are painted, no more"
chain: fc [offset: 1x0 size: 20x20 color: 0.255.0]
repeat level 12 [
    chain: fc [offset: 1x0 size: 20x20 color: either odd? level [0.255.0] [255.0.0] pane: chain]
]
canvas/size: 14x1
paint [color: 255.255.255 pane: chain]
print "-- an iterated pane paints each face it returns, until it returns none"
canvas/size: 10x3
items: reduce [fc [offset: 0x0 size: 2x2 color: 255.0.0] fc [offset: 3x0 size: 2x2 color: 0.255.0] fc [offset: 6x0 size: 2x2 color: 0.0.255]]
calls: 0
paint [color: 255.255.255 pane: func [f n] [calls: calls + 1 pick items n]]
print ["pane calls:" calls]
reset-canvas
