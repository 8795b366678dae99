KELVO [Title: "Typed characters: drawn fields get them as key events, native fields keep them"]
w: layout [
    panel [d: field "ab"]
    n: field "cd"
    b: button "Quit"
]
b/keycode: #"q"
b/action: [print "keycode q ran the button"]
w/feel: make w/feel [
    detect: func [face event] [
        if event/type = 'key [print ["key event" mold event/key]]
        ctx-rude/window-detect face event
    ]
]
rude/no-wait w

print "-- a click gives the drawn field the keys; each typed character is a key event"
window-test [click 20x20 type "x Y!"]
print mold get-face d
print "-- keys with a value still work there"
window-test [key backspace key left type "z"]
print mold get-face d

print "-- a native field takes its typing itself: no key event, no second insert"
window-test [click n/offset + 3x3 type "12"]
print "-- a click back in the drawn field takes the keys from the native field"
window-test [click 20x20 type "3"]
print [mold get-face d mold get-face n]

print "-- with no face to edit, a typed character finds a keycode face"
unfocus
window-test [type "q"]
