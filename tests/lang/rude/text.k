KELVO [Title: "Face text on screen: alignment, wrapping, tabs, shadow; drawn buttons"]
do %helpers.k

canvas: fc [offset: 0x0 size: 60x20]
w: fc [text: "Text" size: 60x40 color: 255.255.255 pane: reduce [canvas]]
open-window w
; Where the ink of a colour starts and ends in the canvas, as two points.
ink: func [img colour /local lo hi p] [
    lo: 1000x1000 hi: -1x-1
    repeat y canvas/size/y [repeat x canvas/size/x [
        p: (1x0 * (x - 1)) + (0x1 * (y - 1))
        if colour = pixel img p [lo: min lo p hi: max hi p]
    ]]
    reduce [lo hi]
]
show-text: func [spec [block!]] [
    canvas: make fc [offset: 0x0 size: canvas/size color: 255.255.255] spec
    w/pane: reduce [canvas]
    show w
    ink window-test [snapshot] 0.0.0.0
]

print "-- left, centre and right use the measured width, 14 for Hi"
probe show-text [text: "Hi"]
probe show-text [text: "Hi" font: make object! [align: 'center]]
probe show-text [text: "Hi" font: make object! [align: 'right valign: 'bottom]]
probe show-text [text: "Hi" font: make object! [valign: 'middle]]
print "-- a para moves the origin"
probe show-text [text: "Hi" para: make object! [origin: 5x4]]
print "-- nothing for kinds that do not draw their text"
w/pane: reduce [make canvas [text: "Hi" style: 'progress]]
show w
probe ink window-test [snapshot] 0.0.0.0

print "-- wrapping at the last space; right alignment uses the wrap width"
canvas/size: 40x40
probe show-text [text: "aa bb cc" para: make object! [wrap?: true]]
probe show-text [text: "aa bb cc" para: make object! [wrap?: false]]
probe show-text [text: "aa bb cc" para: make object! [] font: make object! [align: 'right]]
print "-- a word longer than the line is cut where it passes the width"
probe show-text [text: "abcdefgh     x" para: make object! [margin: 0x0 origin: 0x0]]
print "-- newlines end rows; a last newline adds none"
probe show-text [text: "a^/b^/" font: make object! [valign: 'bottom]]

print "-- tabs move to the next multiple of the tab width, even from one"
canvas/size: 60x20
probe show-text [text: "^-b"]
probe show-text [text: "a^-b" para: make object! [tabs: 20 origin: 0x0 margin: 0x0]]
probe show-text [text: "^-^-b"]

print "-- a shadow is drawn first, a quarter as bright"
show-text [text: "H" font: make object! [color: 255.0.0 shadow: 2x1]]
probe ink window-test [snapshot] 255.0.0.0
probe ink window-test [snapshot] 63.0.0.0

print "-- drawn buttons: face colour, two rings, pressed a quarter darker"
btn: fc [style: 'button offset: 0x0 size: 10x6 color: 200.100.40]
w/pane: reduce [btn]
show w
img: window-test [snapshot]
probe reduce [pixel img 0x0 pixel img 1x1 pixel img 8x4 pixel img 9x5 pixel img 4x3]
btn/edge: make object! [color: 100.100.100]
show w
img: window-test [down 4x3 snapshot]
probe reduce [pixel img 0x0 pixel img 1x1 pixel img 8x4 pixel img 4x3]
img: window-test [up 4x3 snapshot]
probe pixel img 4x3
print "-- its text is centred in the frame"
btn/size: 40x20
btn/text: "OK"
btn/font: make object! [color: 0.0.255]
show w
probe ink window-test [snapshot] 0.0.255.0
