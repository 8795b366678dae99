KELVO [Title: "A window of native controls and a canvas, driven by a real user"]
do %../lang/rude/helpers.k

btn: fc [style: 'button text: "Press" offset: 10x10 size: 80x24 action: [print "button pressed"]]
fld: fc [style: 'field text: "" offset: 10x44 size: 150x24 action: [print ["field entered" mold get-face fld]]]
chk: fc [style: 'check text: "Tick" offset: 10x78 size: 80x24 action: [print ["check" chk/data]]]
bad: fc [style: 'button text: "Fail" offset: 100x10 size: 60x24 action: [print "failing" 1 / 0]]
cnv: fc [text: "draw" offset: 180x10 size: 100x80 color: 200.200.255
    feel: feel-with [engage: func [f a e] [if find [down up] a [print ["canvas" a e/offset]]]]]
f2: fc [keycode: 'f2 size: 0x0 action: [print "f2 pressed"]]
win: fc [text: "Controls" size: 300x120 offset: 40x40 options: [resize] pane: reduce [btn fld chk bad cnv f2]
    feel: feel-with [detect: func [f e] [if find [resize close] e/type [print [e/type e/offset]] e]]]
open-window win
wait 0.3
print "ready"
wait []
print ["closed; the field holds" mold get-face fld "and the check" chk/data]
