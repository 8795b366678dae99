; Rude and Layout, first part: the face and feel prototypes, the screen
; face, and the words that show, hide, focus, read, set and serve faces.
; The window layer reads the fields named here; the text-editing feel, the
; styles and the layout dialect (52- to 56-) build on them.

system/rude: make object! [
    screen-face: none
    focal-face: none        ; the face that takes the keys
    caret: none             ; the focal face's text, positioned at the caret
    mark: none              ; the other end of the selection, or none
    styles: none            ; the master style sheet: [name face ...]
    clipboard: copy ""      ; text cut or copied in drawn fields
    screen-gob: none
    screen-size: 1024x768
    screen-offset: 0x0
    library: none           ; the source of the styles and the dialect until first use
]

focal-face: none

feel: make feel [
    redraw: none            ; called as redraw face 'draw 0 before a sub-face is painted
]
system/standard/feel: feel

; The prototype of every face. Fields beyond the window layer's: style is
; the built-in style a face descends from (it decides how a window shows
; it), style-name the style it was made from, name the word a layout gave
; it, texts and colors every string and tuple it was given, base-effect
; the effect its drawn look is added to, ops the functions its style reads
; and sets its value with.
face: make face [
    color: none
    state: none
    style: none
    style-name: none
    name: none
    parent-face: none
    visible?: true
    keycode: none
    texts: none
    colors: none
    base-effect: none
    saved-offset: none
    user-data: none
    ops: none
    font: system/words/font
    para: system/words/para
]
system/standard/face: face

screen-face: make face [
    style: 'screen
    size: system/rude/screen-size
    ; Window faces follow this none: the window layer keeps a pane of one
    ; value when the last window is unviewed without a face, so the
    ; stand-in lets unview close a script's only window.
    pane: reduce [none]
]
system/rude/screen-face: screen-face

ctx-rude: context [
    native-show: :show

    field: func ["A field of an object, or none when it has none" obj name [word!]] [
        if not object? :obj [return none]
        ; Lit-words are not bound to a function's locals, so the field's word
        ; is read through its own binding.
        either value? in obj name [get in obj name] [none]
    ]

    window?: func ["True for a face shown as a window" face] [
        to-logic all [object? :face  block? screen-face/pane  find screen-face/pane face]
    ]

    any-window?: func ["True while the screen face holds a window face" /local item] [
        foreach item screen-face/pane [if object? :item [return true]]
        false
    ]

    window-of: func ["The window face a face is shown in, or none" face] [
        while [object? :face] [
            if window? face [return face]
            face: field face 'parent-face
        ]
        none
    ]

    top-of: func ["The face at the top of a face's parents" face /local up] [
        while [object? up: field face 'parent-face] [face: up]
        face
    ]

    control-of: func [
        "The face that has a window of its own: the face itself, or its ancestor just below the window"
        face /local up
    ] [
        while [all [object? up: field face 'parent-face  not window? up  not same? up screen-face]] [face: up]
        face
    ]

    native-edit?: func [
        "True for a text face that its window shows as a native input: a field or area right below the window, with the standard feel and no effect of its own"
        face
    ] [
        to-logic all [
            find [field area] field face 'style
            same? field face 'feel ctx-text/edit
            none? field face 'base-effect
            'window = field field face 'parent-face 'style
        ]
    ]

    window-detect: func [
        "The detect of window faces: Escape closes a drop-down list, a pop-up's pop-detect sees every event, keys go to a drawn focal face"
        [transparent]
        window event /local focal engage pop
    ] [
        if all [event/type = 'key  object? ctx-styles/popup  event/key = #"^["] [
            ctx-styles/close-popup
            return none
        ]
        pop: field field window 'feel 'pop-detect
        if all [any-function? :pop  not object? pop window event] [return none]
        if event/type <> 'key [return event]
        focal: system/rude/focal-face
        if not all [object? focal  same? window window-of focal  not native-edit? focal] [return event]
        engage: field field focal 'feel 'engage
        if not any-function? :engage [return event]
        engage focal 'key event
        show focal
        none
    ]

    ops-of: func [face] [any [field face 'ops  face-ops]]

    serve: func [
        "Serves the windows until a face leaves the screen, or with none until no window is left"
        [transparent]
        face /local before
    ] [
        ; wait [] serves windows, keys included, until the newest window closes
        ; (or a pop-up's does); the others are served by the next round. A
        ; round that closes nothing means no window is left to serve.
        until [
            before: copy screen-face/pane
            wait []
            any [
                all [object? face  not window? face]
                before = screen-face/pane
                not any-window?
            ]
        ]
    ]

    pop-escape: func [
        "The pop-detect that pop-up gives a window: Escape closes it; every other event goes on"
        [transparent]
        window event
    ] [
        if any [event/type <> 'key  event/key <> #"^["] [return event]
        unview/only window
        native-show screen-face
        none
    ]

    drawn-call: false       ; true while a drawn style runs an action

    do-action: func [
        "Runs a face's action for a drawn style, as the window layer does for native controls"
        [transparent]
        face /local act result top shown
    ] [
        act: field face 'action
        top: top-of face
        shown: window? top
        ctx-rude/drawn-call: true
        result: try [
            case [
                any-function? :act [act face none]
                block? :act [do act]
            ]
            none
        ]
        ctx-rude/drawn-call: false
        if error? result [
            result: disarm result
            print ["** Rude action error:" result/id any [either result/type = 'user [result/arg2] [result/arg1] ""]]
        ]
        ; An action that took its window off the screen (unview) closes it,
        ; as the window layer does after a native control's action.
        if all [shown  not window? top] [native-show screen-face]
    ]

    before-action: func [
        "Run first by every action the layout makes: a native rotary steps to its next text"
        face
    ] [
        if all [not drawn-call  'rotary = field face 'style  'window = field field face 'parent-face 'style] [
            face/ops/clicked face
            show face
        ]
    ]

    shown?: func [face] [not false = field face 'visible?]

    hide-offset: 30000x30000

    need-library: func [
        "Reads the styles and the layout dialect, the first time something needs them"
        /local texts text
    ] [
        texts: system/rude/library
        if not block? texts [exit]
        system/rude/library: none
        foreach text texts [do bind load text system/words]
    ]
]

face-ops: make object! [
    init: func ["Finishes a face after the layout gave it its facets" face] []
    value: func ["The face's value" face] [face/text]
    set-value: func ["Sets the face's value" face value] [
        face/text: either string? :value [value] [form :value]
    ]
    look: func ["Brings the drawn look in line with the value" face] []
]
face/ops: face-ops

show: func [
    "Shows a window face, or redraws a face (or each face of a block) after its fields changed"
    face /local up item ops
] [
    if block? :face [foreach item face [show :item] return face]
    if same? face screen-face [return ctx-rude/native-show face]
    if object? :face [
        ; The drawn look follows fields changed directly, such as a list's data.
        ops: ctx-rude/ops-of face
        ops/look face
        if not ctx-rude/shown? face [
            face/visible?: true
            if pair? face/saved-offset [face/offset: face/saved-offset  face/saved-offset: none]
            ; A face right below a window has a window of its own, which only
            ; moves when its window's controls are rebuilt.
            up: ctx-rude/field face 'parent-face
            if ctx-rude/window? up [ctx-rude/native-show up]
        ]
        ; Faces of windows not on the screen have nothing to redraw.
        if ctx-rude/window-of face [ctx-rude/native-show ctx-rude/control-of face]
    ]
    :face
]

hide: func [
    "Hides a face (or each face of a block); show brings it back"
    face /show "Show it instead"
    /local up item
] [
    if show [return system/words/show :face]
    if block? :face [foreach item face [hide :item] return face]
    if all [object? :face  ctx-rude/shown? face] [
        either ctx-rude/window? face [unview/only face] [
            face/visible?: false
            face/saved-offset: face/offset
            face/offset: ctx-rude/hide-offset
            up: ctx-rude/field face 'parent-face
            if ctx-rude/window-of face [
                ctx-rude/native-show either ctx-rude/window? up [up] [ctx-rude/control-of face]
            ]
        ]
    ]
    :face
]

get-face: func ["The value of a face, as its style understands it" face [object!] /local ops] [
    ops: ctx-rude/ops-of face
    ops/value face
]

set-face: func [
    "Sets the value of a face, as its style understands it, and redraws it"
    face [object!] value /local ops
] [
    ops: ctx-rude/ops-of face
    ops/set-value face :value
    show face
    :value
]

focus: func ["Gives a face the keys, with the caret at the end of its text" face [object!]] [
    unfocus
    system/rude/focal-face: face
    system/words/focal-face: face
    if string? face/text [system/rude/caret: tail face/text]
    system/rude/mark: none
    show face
    face
]

unfocus: func ["Takes the keys away from the focal face" /local old] [
    old: system/rude/focal-face
    system/rude/focal-face: none
    system/words/focal-face: none
    system/rude/caret: system/rude/mark: none
    if object? old [show old]
    none
]

do-events: func ["Serves the open windows until they are all closed" [transparent]] [ctx-rude/serve none]

rude: func [
    "Shows a window face (or the layout of a block) and serves it until it is closed"
    [transparent]
    face [object! block!]
    /no-wait "Only show it; serve it later with do-events"
    /offset where [pair!] "Its position on the screen"
    /title text [string!] "Its title"
    /options opts "Window options, such as [resize]"
] [
    if block? face [face: layout face]
    if offset [face/offset: where]
    if title [face/text: text]
    if options [face/options: opts]
    if not pair? face/offset [
        face/offset: max 0x0 screen-face/size - face/size / 2
    ]
    if not find screen-face/pane face [append screen-face/pane face]
    face/parent-face: none
    show face
    if not no-wait [ctx-rude/serve face]
    face
]

pop-up: func [
    "Shows a window face (or the layout of a block) above the others and serves every window until it is closed; Escape closes it"
    [transparent]
    face [object! block!]
    /offset where [pair!] "Its position on the screen"
    /title text [string!] "Its title"
] [
    if block? face [face: layout face]
    if offset [face/offset: where]
    if title [face/text: text]
    ; A window whose feel has a pop-detect is what wait [] serves until it
    ; leaves the screen.
    if none? ctx-rude/field face/feel 'pop-detect [
        face/feel: make any [face/feel feel] [pop-detect: :ctx-rude/pop-escape]
    ]
    rude/no-wait face
    ctx-rude/serve face
    face
]
