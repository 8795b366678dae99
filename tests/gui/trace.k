KELVO [Title: "The trace lines the window layer writes when asked to"]
; Run headless with QX_RUDE_DEBUG set; run_gui.py compares the output with
; trace.out once handles are masked, and checks which stream each line took.
do %../lang/rude/helpers.k

print "-- a window with a rate, a native field, a canvas with sub-faces and a key face"
fld: fc [style: 'field text: "abc" offset: 0x0 size: 60x20 action: [print "field action"]]
row: fc [text: "row" offset: 0x0 size: 30x10]
sub: fc [text: "sub" offset: 5x5 size: 10x10 rate: 4]
cnv: fc [text: "cnv" offset: 70x0 size: 40x40 pane: reduce [sub]
    feel: feel-with [engage: func [f a e] [print ["engage" a]]]]
rows: fc [text: "rows" offset: 0x50 size: 30x20 pane: func [f n] [either pair? n [1] [if n = 1 [row]]]]
hot: fc [keycode: [f3] size: 0x0 action: [print "f3 action"]]
win: fc [text: "Traced" size: 120x80 pane: reduce [fld cnv rows hot]]
open-window win
window-test [sync]

print "-- mouse over a canvas and into an iterated pane"
window-test [click 80x10 down 5x55]

print "-- keys: unmapped, Enter in the field, a keycode face"
system/rude/focal-face: fld
show fld
window-test [key #"x" key enter]
window-test [key f3]

print "-- a tick of the window's timer"
window-test [wait 300]

print "-- the screen drops a window that left its pane"
remove find system/rude/screen-face/pane win
show system/rude/screen-face

print "-- unview with a face, and unview/all"
w2: fc [text: "Second" size: 50x50]
w3: fc [text: "Third" size: 50x50]
open-window w2
open-window w3
unview/only w3
unview/all
