KELVO [Title: "Direct children of a window become controls chosen by style"]
do %helpers.k

print "-- the kind follows the style word, compared without case"
styles: [button btn btn-enter btn-cancel btn-help field area check check-line check-mark toggle tog
    radio radio-line rotary slider scroller progress box BUTTON]
kids: copy []
foreach s styles [append kids fc [style: s text: form s size: 30x10]]
append kids fc [text: "no style"]
w: fc [text: "Kinds" size: 300x200 pane: kids]
open-window w
foreach c window-test [controls] [prin [first c ""]]
print ""

print "-- an edit style with an effect, or a feel of its own, stays drawn"
ctx-text: make object! [edit: make object! [engage: none]]
w/pane: reduce [
    fc [style: 'field effect: [gradient 0.0.0 255.255.255]]
    fc [style: 'field feel: ctx-text/edit]
    fc [style: 'area feel: make object! [engage: none]]
    fc [style: 'field effect: none feel: none]
]
show w
foreach c window-test [controls] [prin [first c ""]]
print ""
unset 'ctx-text

print "-- positions and sizes: at least 2x2, cut to the window's client area"
w/pane: reduce [
    fc [style: 'button text: "tiny" size: 1x1 offset: 5x5]
    fc [style: 'field text: "wide" size: 900x30 offset: 10x40]
    fc [text: "no size" size: none]
]
show w
foreach c window-test [controls] [probe copy/part c 4]

print "-- children know their parents, recursively"
inner: fc [text: "inner"]
outer: fc [text: "outer" pane: reduce [inner]]
w/pane: reduce [outer]
show w
print [same? outer/parent-face w same? inner/parent-face outer]

print "-- check boxes and radio buttons start from data, else state"
w/pane: reduce [
    c1: fc [style: 'check data: true offset: 0x0 size: 50x20]
    c2: fc [style: 'check data: none state: true offset: 60x0 size: 50x20]
    c3: fc [style: 'check data: false state: false offset: 120x0 size: 50x20]
    r1: fc [style: 'radio offset: 0x30 data: true size: 50x20]
    r2: fc [style: 'radio offset: 0x60 size: 50x20]
]
show w
foreach c window-test [controls] [prin [last c ""]]
print ""

print "-- clicks toggle them; their state is copied into data before any action"
r2/action: func [f v] [print ["radio action" r1/data r2/data c1/data]]
window-test [click 5x5 click 5x65]
probe reduce [c1/data c2/data c3/data r1/data r2/data]

print "-- typed text reaches a native field and comes back as the face text"
f1: fc [style: 'field text: "ab" offset: 0x0 size: 100x20 action: [print ["field action" mold f1/text mold a1/text]]]
a1: fc [style: 'area text: "" offset: 0x30 size: 100x60]
w/pane: reduce [f1 a1]
show w
window-test [click 5x5 type "cd" key backspace type "e" click 5x35 type "x" key enter type "y"]
print "-- the texts are copied when an event arrives: Enter in a field runs its action"
probe reduce [f1/text a1/text]
window-test [click 5x5 key enter]
probe window-test [controls]

print "-- showing a child pushes its text into the control"
f1/text: "pushed"
show f1
print fourth first window-test [controls]
