KELVO [Title: "Keys: which keys become events, detect, keycode faces and fields"]
do %helpers.k

seen: func [f e] [if e/type = 'key [print ["key" mold e/key e/face/text e/offset]] e]
fld: fc [style: 'field text: "" offset: 0x0 size: 100x20]
w: fc [text: "Keys" size: 200x100 feel: feel-with [detect: :seen] pane: reduce [fld]]
open-window w
window-test [move 30x40 click 5x5]

print "-- named keys and chars; letters, digits and others make no event"
window-test [key left key up key right key down key home key end key page-up key page-down]
window-test [key insert key delete key f1 key f12 key backspace key tab key escape]
window-test [type "a1 ;"]
print "-- with Ctrl, letters give control chars and F keys stay; Ctrl+Left is left"
window-test [with [ctrl] key #"a" key #"z" key f5 key left key #"5"]
print ["the field got only plain text:" mold fld/text]

print "-- a detect that answers none swallows the key; one that fails too"
w/feel: feel-with [detect: func [f e] [print ["swallowed" mold e/key] none]]
window-test [type "b" key tab]
w/feel: feel-with [detect: func [f e] [print "failing detect" first []]]
window-test [key tab]
window-test [key enter]
probe fld/text

print "-- otherwise the first face whose keycode matches runs its action"
w/feel: none
k1: fc [text: "k1" keycode: [#"^A" f2] action: [print "k1 action"]]
k2: fc [text: "k2" keycode: 'left action: func [f v] [print ["k2 action" f/text]]]
k3: fc [text: "k3" offset: 150x0 size: 20x20 keycode: #"^M" action: [print "k3 action"]]
bt: fc [style: 'button text: "bt" offset: 150x70 size: 20x20]
holder: fc [text: "holder" offset: 0x30 pane: reduce [fc [pane: reduce [k2]] k1]]
w/pane: reduce [fld holder k3 bt]
show w
window-test [click 5x5 with [ctrl] key #"a" with [] key f2 key left key right]
print "-- Enter in a field runs the field's action, not the keycode face's"
fld/action: [print ["field action" mold fld/text]]
window-test [type "x" key enter]
print "-- with the focus elsewhere, Enter finds the keycode face"
window-test [click 155x75 key enter]
probe fld/text
