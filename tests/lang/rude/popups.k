KELVO [Title: "pop-up and rude serve every window until their own window closes"]
; Input for a pop-up is queued by a timed face inside it, on its first tick:
; the pop-up's window exists only once pop-up is waiting.
first-tick: func [commands [block!] /local body] [
    body: copy/deep [if not queued [queued: true  window-test]]
    append/only body/4 commands
    reduce ['box 2x2 'rate 50 body]
]
main: layout [h3 "Main" m: button "Main" [print "main clicked"]]
rude/no-wait main

print "-- a button of the pop-up closes it with unview; pop-up returns then"
queued: false
answer: none
ask: pop-up/title append [
    text "Sure?"
    button "Yes" [answer: "yes" unview]
] first-tick [click 15x40 hold] "Question"
print ["answer:" answer "on the screen:" to-logic find screen-face/pane ask]
print mold window-test [windows]

print "-- Escape closes it; the other windows are served meanwhile"
queued: false
ask2: layout append [button "Press Escape"] first-tick reduce ['window 'main 'click m/offset + 3x3 'window 'ask2 'click 15x15 'key #"^[" 'hold]
pop-up ask2
print mold window-test [windows]

print "-- Escape in an open drop-down list closes only the list"
queued: false
pop-up append [
    button "Focus"
    choice "a" "b"
    box 2x2 rate 50 [
        if queued = true [
            queued: 'again
            print ["list open:" object? ctx-styles/popup "pop-up open:" to-logic find screen-face/pane face/parent-face]
            window-test [close hold]
        ]
    ]
] first-tick [click 15x15 click 15x47 key #"^[" hold]
print mold window-test [windows]

print "-- a pop-up's own pop-detect is kept; it sees every event first"
queued: false
seen: copy []
pop-up make layout append [button "Own"] first-tick [click 15x15 key f1 close hold] [
    feel: make feel [
        detect: func [face event] [ctx-rude/window-detect face event]
        pop-detect: func [face event] [append seen event/type event]
    ]
]
print mold seen

print "-- rude in an action returns once its own window closes, not every window"
queued: false
ticks: 0
main2: layout [
    b: button "Open" [
        rude append [text "Child"] first-tick [close hold]
        print ["child closed; main open:" to-logic find screen-face/pane main2]
        window-test [window main2 close hold]
    ]
    ; Serving main2 for long closes it: the child's rude waited too long.
    box 2x2 rate 50 [ticks: ticks + 1  if ticks = 20 [print "main timed out" unview/only main2]]
]
rude/no-wait main2
window-test [window main2 click 15x15 hold]
rude main2
print ["main closed after" either ticks < 20 ["less than 20 ticks"] [ticks]]
