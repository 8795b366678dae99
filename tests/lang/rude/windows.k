KELVO [Title: "Window faces become windows; unview hides and closes them"]
do %helpers.k

print "-- show makes one window per window face, titled by its text"
a: fc [text: "Alpha" size: 10x5]
b: fc [size: none]
append system/rude/screen-face/pane reduce [a b]
print same? system/rude/screen-face show system/rude/screen-face
probe window-test [windows]

print "-- showing again reuses the window; a new size resizes it"
show a
a/size: 120x80
show a
probe window-test [windows]

print "-- a face that is not on the screen nor a shown child is ignored"
show fc [text: "stray"]
show [12 "text"]
print length? window-test [windows]

print "-- unview without arguments hides the last window, never the only one"
unview
probe window-test [windows]
print length? system/rude/screen-face/pane
unview
print length? system/rude/screen-face/pane

print "-- unview/only hides; showing the screen later destroys the window"
c: fc [text: "Gamma"]
open-window c
unview/only c
probe window-test [windows]
show system/rude/screen-face
probe window-test [windows]

print "-- the close box removes the window unless detect keeps it"
a/feel: feel-with [detect: func [f e] [print ["detect" e/type] none]]
window-test [window a close]
probe window-test [windows]
a/feel: none
window-test [window a close]
probe window-test [windows]
probe system/rude/screen-face/pane

print "-- unview/all closes every window and empties the screen"
open-window fc [text: "One"]
open-window fc [text: "Two"]
unview/all
probe window-test [windows]
probe system/rude/screen-face/pane

print "-- do-events serves windows until the last one closes"
d: fc [text: "Delta" feel: feel-with [detect: func [f e] [print ["got" e/type] e]]]
open-window d
window-test [window d close hold]
print "queued"
do-events
print "loop ended"

print "-- init-view-system keeps what exists"
system/rude/screen-size: 1x1
init-view-system
probe reduce [system/rude/screen-size system/rude/screen-offset system/rude/screen-gob]

print "-- face text accessors"
e: fc [text: "old"]
probe set-face e "new"
probe get-face e
probe get-face make object! [a: 1]
print same? e hide e
