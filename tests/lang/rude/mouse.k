KELVO [Title: "Mouse events reach the deepest face under the pointer"]
do %helpers.k

log: func [f a e] [print [a f/text e/offset e/face/text e/window/text e/shift e/control e/alt]]
logger: feel-with [engage: :log]

print "-- engage gets down, over, up with the point relative to the target"
inner: fc [text: "inner" offset: 10x10 size: 20x20 feel: logger]
canvas: fc [text: "canvas" offset: 50x40 size: 100x80 feel: logger pane: reduce [inner]]
w: fc [text: "Win" size: 200x150 pane: reduce [canvas]]
open-window w
window-test [down 65x55 move 52x41 up 52x41]
print "-- modifier keys held during a click"
window-test [with [shift ctrl] down 65x55 with [] up 65x55]

print "-- overlapping faces: the last one in the pane wins; offsets nest"
deep: fc [text: "deep" offset: 2x2 size: 5x5 feel: logger]
top: fc [text: "top" offset: 10x10 size: 20x20 feel: logger pane: reduce [deep]]
canvas/pane: reduce [inner top]
window-test [down 63x53 down 70x70]

print "-- a face without engage gets its action on the up only"
plain: fc [text: "plain" offset: 60x0 size: 10x10 action: func [f v] [print ["action" f/text v]]]
canvas/pane: reduce [plain]
window-test [down 115x45 up 115x45]
print "-- a failing engage reports, then the action runs on up; a failing action reports"
plain/feel: feel-with [engage: func [f a e] [print ["engage" a] 1 / 0]]
window-test [up 115x45]
plain/feel: none
plain/action: [print "block action" 1 / 0]
window-test [up 115x45]
print ["the window keeps running:" mold first window-test [windows]]

print "-- away reaches the face the pointer left"
canvas/pane: none
window-test [move 60x50 move 61x50 leave]
window-test [move 60x50 move 5x5]

print "-- an iterated pane answers which row is under the point"
rows: reduce [
    fc [text: "row1" offset: 0x0 size: 100x10 feel: logger]
    fc [text: "row2" offset: 0x10 size: 100x10 feel: logger]
]
canvas/pane: func [f n] [
    either pair? n [to integer! n/y / 10 + 1] [pick rows n]
]
window-test [down 60x63 down 60x45]
canvas/pane: func [f n] [either pair? n [0] [pick rows n]]
window-test [down 60x45]

print "-- a mouse press moves native controls to their faces' new offsets"
btn: fc [style: 'button text: "B" offset: 150x0 size: 30x20]
w/pane: reduce [canvas btn]
canvas/pane: none
canvas/feel: feel-with [engage: func [f a e] [btn/offset: 150x100]]
show w
window-test [move 60x50]
print second second window-test [controls]
window-test [down 60x50]
print second second window-test [controls]

print "-- an action that removes its window from the screen closes it"
canvas/pane: none
canvas/feel: none
canvas/action: [remove find system/rude/screen-face/pane w]
b: fc [style: 'button text: "Close" offset: 0x0 size: 40x20 action: [print "button" remove find system/rude/screen-face/pane w]]
w/pane: reduce [canvas b]
show w
window-test [click 5x5]
probe window-test [windows]
