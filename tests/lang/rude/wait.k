KELVO [Title: "wait serves the windows: its queued events, a pop-up's loop, or until all are closed"]
do %helpers.k

btn: fc [style: 'button text: "B" size: 40x20 action: [print "clicked"]]
w: fc [text: "Main" size: 100x100 pane: reduce [btn]]
open-window w
print "-- wait on none or a time handles what is queued"
window-test [click 5x5 hold]
wait none
window-test [click 5x5 hold]
wait 0.02
print "-- wait [] runs a pop-up's loop until the pop-up leaves the screen"
pop: fc [text: "Pop" size: 60x40 feel: feel-with [pop-detect: none]
    pane: reduce [fc [style: 'button text: "OK" size: 40x20 action: [print "ok" remove find system/rude/screen-face/pane pop]]]]
open-window pop
window-test [window pop click 5x5 hold]
wait []
print ["pop-up gone; windows left:" length? window-test [windows]]

print "-- with no pop-up, wait [] serves until the last window closes"
window-test [window w close hold]
wait []
print ["windows left:" length? window-test [windows]]
print "-- and returns at once when none is open"
wait []
print "done"
