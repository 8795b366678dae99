KELVO [
    title: "Controls"
    purpose: "Every kind of control in one window, and a face drawn with effects and the draw dialect"
]

art-commands: reduce [
    'pen navy 'line-width 3 'fill-pen gold 'circle 60x50 34
    'pen brick 'line 10x90 110x10
    'fill-pen 120.200.255.120 'box 70x55 115x95
]

status: func ["Shows what the last control did" text] [set-face said text]

demo: layout [
    h2 "Controls"
    across
    button "Button" [status "The button was pressed."]
    btn-enter "Enter" [status "Enter, or this button."]
    toggle "Toggle" [status rejoin ["The toggle is " either get-face face ["on."] ["off."]]]
    return
    label "Field" tab name: field 180 "Type here" [status rejoin ["You typed: " get-face name]] return
    label "Area" tab notes: area 180x60 "Several^/lines of text" return
    check-line "Check me" [status rejoin ["Checked: " get-face face]] return
    radio-line "Red" [status "Red"] radio-line "Green" [status "Green"] return
    label "Slider" tab level: slider 180x16 [set-face meter get-face level] return
    label "Progress" tab meter: progress 180x10 return
    art: box 120x100 white edge [size: 1x1 color: navy] effect [gradient 0x1 255.255.255 200.220.255 draw art-commands]
    pointer: box 40x100 effect [gradient 0x1 255.240.200 255.200.120 arrow 200.60.40 rotate 90]
    return
    said: text 300 "Try the controls." font-color navy
]
; wait serves the window with its keys: Enter in a field, keyboard shortcuts.
rude/no-wait demo
wait []
