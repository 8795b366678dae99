KELVO [Title: "Timers tick every face with a rate; resize reaches detect"]
do %helpers.k

ticks: 0
counter: feel-with [engage: func [f a e] [ticks: ticks + 1 if ticks = 1 [print [a e/type e/offset same? e/face f same? e/window f]]]]
w: fc [text: "Clock" size: 100x100 feel: counter]
open-window w

print "-- the window ticks at its smallest rate: ticks in one second of waiting"
foreach rate [10 4 0.5 0:0:0.25 0 -3 0.0 200 "x"] [
    w/rate: rate
    show w
    ticks: 0
    window-test [wait 1000]
    print [mold rate ticks]
]

print "-- every face with a rate is engaged on each tick, whatever its own rate"
w/rate: none
slow: fc [text: "slow" rate: 1 feel: feel-with [engage: func [f a e] [prin "s"]]]
fast: fc [text: "fast" rate: 5 feel: feel-with [engage: func [f a e] [prin "f"]] offset: 0x30]
w/pane: reduce [fc [pane: slow] fast]
show w
window-test [wait 1000]
print ""

print "-- a failing engage reports and the timer keeps ticking"
fast/feel: feel-with [engage: func [f a e] [print "tick" 1 / 0]]
w/pane: reduce [fast]
show w
window-test [wait 400]
w/pane: none
show w
ticks: 0
window-test [wait 1000]
print ["without a rate:" ticks]

print "-- resize reaches detect and rebuilds the controls, when the window asks for it"
btn: fc [style: 'button text: "b" size: 500x20]
w/pane: reduce [btn]
w/feel: feel-with [detect: func [f e] [print [e/type e/offset f/size] e]]
show w
window-test [resize 150x60]
print [w/size mold third first window-test [controls]]
w/options: [resize]
window-test [resize 150x60 resize 1x60]
print [w/size mold third first window-test [controls]]
w/options: 'resize
window-test [resize 300x200]
print [w/size mold third first window-test [controls]]
