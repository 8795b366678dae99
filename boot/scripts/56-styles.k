; Rude and Layout: the built-in styles of the master style sheet. A style
; is a face to clone; its ops object says how the layout finishes it, how
; get-face and set-face read and set its value, and how its drawn look
; follows that value. A window shows some styles right below it as native
; controls (buttons, fields, check boxes, radio buttons); every style also
; has a drawn look and a feel, used everywhere else.

ctx-styles: context [
    pressed: none           ; the drawn button or knob the mouse went down on
    grab: none              ; where on the knob it was taken
    row-proto: none         ; the face of one row of a text-list

    look-of: func ["Sets the drawn look: the face's own effect, then the commands" face commands [block!]] [
        face/effect: either tail? commands [face/base-effect] [
            append copy any [face/base-effect []] reduce ['draw commands]
        ]
    ]

    bevel: func ["Commands outlining a raised (or sunken) rectangle" size [pair!] raised /local w h lit shade] [
        w: size/x - 1
        h: size/y - 1
        lit: either raised [palette/light] [palette/dark]
        shade: either raised [palette/dark] [palette/light]
        reduce [
            'anti-alias false
            'pen lit 'line as-pair 0 h 0x0 as-pair w 0
            'pen shade 'line as-pair w 0 as-pair w h as-pair 0 h
        ]
    ]

    fit-text: func [
        "Gives a face whose size has a negative dimension the size of its text there"
        face /local measured room
    ] [
        if not any [face/size/x < 0  face/size/y < 0] [exit]
        measured: size-text face
        room: 0x0
        if object? face/para [room: face/para/origin + face/para/margin]
        if face/size/x < 0 [face/size/x: measured/x + room/x]
        if face/size/y < 0 [face/size/y: measured/y + room/y]
    ]

    clamp: func [value] [min 1.0 max 0.0 any [all [number? :value  value] 0.0]]

    on?: func [face] [true = face/data]

    direct?: func ["True for a face a window shows as a control of its own" face] [
        to-logic all [object? face/parent-face  face/parent-face/style = 'window]
    ]

    press: func [face /local old] [
        old: pressed
        ctx-styles/pressed: face
        if all [object? old  not same? old face] [old/ops/look old  show old]
    ]

    release: func [face] [
        if same? pressed face [ctx-styles/pressed: none  return true]
        false
    ]

    ; ---- buttons -------------------------------------------------------------

    button-look: func [face /local down] [
        down: any [same? pressed face  all [face/style = 'toggle  on? face]  all [face/style = 'tog  on? face]]
        look-of face bevel face/size not down
    ]

    button-feel: make feel [
        engage: func [[transparent] face action event] [
            switch action [
                down [press face]
                up [if release face [face/ops/clicked face  ctx-rude/do-action face]]
                away [release face]
                time [ctx-rude/do-action face]
            ]
            face/ops/look face
        ]
    ]

    ; ---- check boxes and radio buttons ---------------------------------------

    check-look: func [face /local box] [
        box: reduce [
            'anti-alias false 'pen palette/edge 'fill-pen palette/field 'box 0x1 14x15
        ]
        if on? face [
            append box reduce ['anti-alias true 'pen palette/text 'line-width 2 'line 3x8 6x12 12x4]
        ]
        look-of face box
    ]

    radio-look: func [face /local ring] [
        ring: reduce ['pen palette/edge 'fill-pen palette/field 'circle 7x8 6]
        if on? face [append ring reduce ['pen palette/text 'fill-pen palette/text 'circle 7x8 3]]
        look-of face ring
    ]

    ; Radios in one pane form a group: choosing one clears the others.
    choose-radio: func [face /local pane other] [
        face/data: true
        pane: all [object? face/parent-face  face/parent-face/pane]
        if block? pane [
            foreach other pane [
                if all [object? other  not same? other face  find [radio radio-line] other/style  on? other] [
                    other/data: false
                    other/ops/look other
                    show other
                ]
            ]
        ]
    ]

    toggle-feel: make feel [
        engage: func [[transparent] face action event] [
            switch action [
                down [press face]
                up [
                    if release face [
                        face/ops/clicked face
                        ctx-rude/do-action face
                    ]
                ]
                away [release face]
                time [ctx-rude/do-action face]
            ]
            face/ops/look face
        ]
    ]

    ; ---- sliders, scrollers and progress bars --------------------------------

    knob: func [
        "The knob of a slider or scroller: [vertical? track-length knob-length knob-start]"
        face /local vertical track thick length
    ] [
        vertical: face/size/y > face/size/x
        track: -2 + either vertical [face/size/y] [face/size/x]
        thick: -2 + either vertical [face/size/x] [face/size/y]
        length: either face/style = 'scroller [
            max 10 to-integer track * clamp any [face/ratio 0.1]
        ] [
            max 8 thick
        ]
        length: min track length
        reduce [vertical track length 1 + to-integer (track - length) * clamp face/data]
    ]

    slider-look: func [face /local k from till] [
        k: knob face
        either k/1 [
            from: as-pair 1 k/4
            till: as-pair face/size/x - 2 k/4 + k/3 - 1
        ] [
            from: as-pair k/4 1
            till: as-pair k/4 + k/3 - 1 face/size/y - 2
        ]
        look-of face append reduce [
            'anti-alias false 'pen palette/edge 'fill-pen palette/track 'box 0x0 face/size - 1x1
            'pen palette/knob 'fill-pen palette/knob 'box from till
        ] bevel-at from till
    ]

    bevel-at: func [from [pair!] to [pair!]] [
        reduce [
            'pen palette/light 'line as-pair from/x to/y from as-pair to/x from/y
            'pen palette/dark 'line as-pair to/x from/y to as-pair from/x to/y
        ]
    ]

    page: func ["How far a click beside a scroller's knob moves it" face] [any [face/step face/ratio 0.1]]

    drag-to: func ["Sets a slider's value from a mouse position along its track" face xy [pair!] /local k spot] [
        k: knob face
        spot: either k/1 [xy/y] [xy/x]
        if k/2 > k/3 [face/data: clamp (spot - grab - 1) / (k/2 - k/3)]
    ]

    slider-feel: make feel [
        engage: func [[transparent] face action event /local k spot old] [
            old: face/data
            switch action [
                down [
                    k: knob face
                    spot: either k/1 [event/offset/y] [event/offset/x]
                    ctx-styles/pressed: face
                    either all [spot >= k/4  spot < (k/4 + k/3)] [ctx-styles/grab: spot - k/4] [
                        either face/style = 'scroller [
                            ; A click beside the knob moves it by a page.
                            ctx-styles/pressed: none
                            face/data: clamp face/data + either spot < k/4 [negate page face] [page face]
                        ] [
                            ctx-styles/grab: to-integer k/3 / 2
                            drag-to face event/offset
                        ]
                    ]
                ]
                over [if same? pressed face [drag-to face event/offset]]
                up [release face]
                away [release face]
                time [ctx-rude/do-action face]
            ]
            if old <> face/data [
                face/ops/look face
                ctx-rude/do-action face
            ]
        ]
    ]

    progress-look: func [face /local filled bar commands] [
        bar: any [all [block? face/colors  pick face/colors 2] palette/bar]
        filled: to-integer (face/size/x - 2) * clamp face/data
        commands: reduce [
            'anti-alias false 'pen palette/edge 'fill-pen any [face/color palette/field] 'box 0x0 face/size - 1x1
        ]
        if filled > 0 [append commands reduce ['pen bar 'fill-pen bar 'box 1x1 as-pair filled face/size/y - 2]]
        look-of face commands
    ]

    ; ---- lists ----------------------------------------------------------------

    row-height: func [face] [2 + ctx-text/line-height face]

    list-items: func [face] [any [all [block? face/data  face/data] []]]

    list-fill: func ["Puts the visible items into a list's rows" face /local items row item first-item] [
        items: list-items face
        first-item: face/top
        foreach row face/pane [
            if row/style = 'list-row [
                item: pick items first-item + row/data
                row/text: either none? :item [copy ""] [form :item]
                either all [not none? :item  find/only face/picked :item] [
                    row/color: palette/select
                    row/font: face/picked-font
                ] [
                    row/color: none
                    row/font: face/font
                ]
            ]
        ]
        face/scroller/ratio: either tail? items [1.0] [min 1.0 face/shown / length? items]
        face/scroller/step: face/shown / max 1 (length? items) - face/shown
        face/scroller/data: either (length? items) > face/shown [face/top - 1 / ((length? items) - face/shown)] [0.0]
        face/scroller/ops/look face/scroller
    ]

    row-feel: make feel [
        engage: func [[transparent] row action event /local list item] [
            if action <> 'down [exit]
            list: row/parent-face
            item: pick list-items list list/top + row/data
            if none? :item [exit]
            either all [list/multi?  event/control] [
                either find/only list/picked :item [remove find/only list/picked :item] [append/only list/picked :item]
            ] [
                clear list/picked
                append/only list/picked :item
            ]
            list-fill list
            show list
            ctx-rude/do-action list
        ]
    ]

    list-scrolled: func [bar /local list items] [
        list: bar/parent-face
        items: list-items list
        list/top: 1 + to-integer (bar/data * max 0 (length? items) - list/shown) + 0.5
        list-fill list
        show list
    ]

    ; ---- choices ------------------------------------------------------------------

    choice-look: func [face /local w h] [
        w: face/size/x
        h: face/size/y
        look-of face append bevel face/size true reduce [
            'pen palette/text 'fill-pen palette/text
            'polygon as-pair w - 14 h / 2 - 2 as-pair w - 6 h / 2 - 2 as-pair w - 10 h / 2 + 2
        ]
    ]

    popup: none             ; the open drop-down list, or none

    close-popup: func [/local win] [
        if object? popup [
            win: popup/parent-face
            if all [object? win  block? win/pane] [remove find win/pane popup]
            ctx-styles/popup: none
            if object? win [show win]
        ]
    ]

    open-popup: func ["Drops the list of a choice's texts below it" [transparent] face /local win spot list] [
        close-popup
        win: face
        spot: 0x0
        while [all [object? win/parent-face  win/style <> 'window]] [spot: spot + win/offset  win: win/parent-face]
        if win/style <> 'window [exit]
        list: make-list face/texts as-pair face/size/x (row-height face) * (min 8 length? face/texts) + 4
        ; Below the choice when it fits in the window, else above it.
        list/offset: spot + as-pair 0 face/size/y
        if all [list/offset/y + list/size/y > win/size/y  spot/y >= list/size/y] [
            list/offset/y: spot/y - list/size/y
        ]
        list/user-data: face
        list/action: :popup-picked
        list/parent-face: win
        ctx-styles/popup: list
        append win/pane list
        show win
    ]

    ; One function for every drop-down list (a function made from a literal
    ; body for each list would share that body, and with it its words).
    popup-picked: func [[transparent] list value /local owner] [
        owner: list/user-data
        value: pick list/picked 1
        owner/data: index? find/only list/data value
        owner/text: copy form value
        close-popup
        owner/ops/look owner
        show owner
        ctx-rude/do-action owner
    ]

    scrolled: func [bar value] [list-scrolled bar]

    choice-feel: make feel [
        engage: func [[transparent] face action event] [
            if action = 'up [either all [object? popup  same? popup/user-data face] [close-popup] [open-popup face]]
        ]
    ]

    ; ---- lamps and icons ---------------------------------------------------------

    led-look: func [face /local colors] [
        colors: any [face/colors []]
        face/color: either on? face [any [pick colors 1  palette/on]] [any [pick colors 2  palette/off]]
    ]

    icon-look: func [face /local side] [
        side: min face/size/x face/size/y - 2 - ctx-text/line-height face
        look-of face either image? face/image [
            reduce ['image face/image as-pair face/size/x - side / 2 0 as-pair side side]
        ] [[]]
    ]

    fit-button: func ["Widens a button whose width is negative to fit its text" face min-width /local measured] [
        if face/size/x < 0 [
            measured: size-text face
            face/size/x: max min-width measured/x + 20
        ]
    ]

    ; ---- faces with a rate ---------------------------------------------------------

    ; A face with a rate and no engage of its own runs its action on every
    ; tick (and, as any face without engage, on a click).
    timed-feel: make feel [
        engage: func [[transparent] face action event] [
            if find [time up] action [ctx-rude/do-action face]
        ]
    ]
]

; ---- ops: how each family of styles is finished, read, set and drawn -------------

text-ops: make face-ops [
    init: func [face] [ctx-styles/fit-text face]
]

button-ops: make face-ops [
    min-width: 64
    init: func [face] [
        ctx-styles/fit-button face min-width
        look face
    ]
    clicked: func [face] []
    look: func [face] [ctx-styles/button-look face]
]

toggle-ops: make button-ops [
    value: func [face] [ctx-styles/on? face]
    set-value: func [face value] [face/data: to-logic :value]
    clicked: func [face] [face/data: not ctx-styles/on? face]
]

field-ops: make face-ops [
    init: func [face] [
        face/text: copy any [face/text ""]
        face/para: make face/para []
        look face
    ]
    set-value: func [face value] [
        face/text: copy either string? :value [value] [form :value]
        face/para/origin: face/para/origin + face/para/scroll
        face/para/scroll: 0x0
        if same? face system/rude/focal-face [system/rude/caret: tail face/text  system/rude/mark: none]
    ]
    look: func [face] [ctx-text/look face]
]

check-ops: make face-ops [
    init: func [face /local measured] [
        if face/size/x < 0 [
            measured: size-text face
            face/size/x: 20 + measured/x + 4
        ]
        look face
    ]
    value: func [face] [ctx-styles/on? face]
    set-value: func [face value] [face/data: to-logic :value]
    clicked: func [face] [face/data: not ctx-styles/on? face]
    look: func [face] [ctx-styles/check-look face]
]

radio-ops: make check-ops [
    clicked: func [face] [ctx-styles/choose-radio face]
    set-value: func [face value] [
        either true = :value [ctx-styles/choose-radio face] [face/data: false]
    ]
    look: func [face] [ctx-styles/radio-look face]
]

rotary-ops: make button-ops [
    init: func [face] [
        if not block? face/texts [face/texts: reduce [any [face/text ""]]]
        if not integer? face/data [face/data: 1]
        face/text: copy pick face/texts face/data
        if none? get in face 'action [face/action: []]
        ctx-styles/fit-button face min-width
        look face
    ]
    value: func [face] [face/text]
    set-value: func [face value /local found] [
        if found: find face/texts value [face/data: index? found  face/text: copy value]
    ]
    clicked: func [face] [
        face/data: face/data // (length? face/texts) + 1
        face/text: copy pick face/texts face/data
    ]
]

slider-ops: make face-ops [
    init: func [face] [
        face/data: ctx-styles/clamp face/data
        look face
    ]
    value: func [face] [face/data]
    set-value: func [face value] [face/data: ctx-styles/clamp :value]
    look: func [face] [ctx-styles/slider-look face]
]

progress-ops: make slider-ops [
    look: func [face] [ctx-styles/progress-look face]
]

list-ops: make face-ops [
    init: func [face /local row-h n row bar i proto] [
        if all [none? face/data  block? face/texts] [face/data: face/texts]
        if not block? face/data [face/data: copy []]
        face/picked: copy []
        face/top: 1
        face/picked-font: make face/font [color: palette/select-text]
        row-h: ctx-styles/row-height face
        n: max 1 to-integer face/size/y - 4 / row-h
        face/shown: n
        face/pane: copy []
        repeat i n [
            row: make ctx-styles/row-proto [
                offset: as-pair 2 i - 1 * row-h + 2
                size: as-pair face/size/x - 20 row-h
                data: i - 1
                font: face/font
            ]
            row/parent-face: face
            append face/pane row
        ]
        proto: get-style 'scroller
        bar: make proto [
            offset: as-pair face/size/x - 17 1
            size: as-pair 16 face/size/y - 2
        ]
        bar/parent-face: face
        bar/action: get in ctx-styles 'scrolled
        append face/pane bar
        face/scroller: bar
        look face
    ]
    value: func [face] [either face/multi? [copy face/picked] [pick face/picked 1]]
    set-value: func [face value /local item] [
        clear face/picked
        foreach item either block? :value [value] [reduce [:value]] [
            if find/only ctx-styles/list-items face :item [append/only face/picked :item]
        ]
    ]
    look: func [face] [ctx-styles/list-fill face]
]

choice-ops: make button-ops [
    min-width: 80
    init: func [face] [
        if not block? face/texts [face/texts: reduce [any [face/text ""]]]
        if not integer? face/data [face/data: 1]
        face/text: copy form pick face/texts face/data
        ctx-styles/fit-button face min-width
        look face
    ]
    value: func [face] [face/text]
    set-value: func [face value /local found] [
        if found: find face/texts value [face/data: index? found  face/text: copy form value]
    ]
    look: func [face] [ctx-styles/choice-look face]
]

led-ops: make face-ops [
    init: func [face] [look face]
    value: func [face] [ctx-styles/on? face]
    set-value: func [face value] [face/data: to-logic :value]
    look: func [face] [ctx-styles/led-look face]
]

image-ops: make face-ops [
    init: func [face] [
        if all [image? face/image  any [face/size/x < 0  face/size/y < 0]] [face/size: face/image/size]
        if face/size/x < 0 [face/size/x: 100]
        if face/size/y < 0 [face/size/y: 100]
        look face
    ]
    value: func [face] [face/image]
    set-value: func [face value /local loaded] [
        if file? :value [
            loaded: attempt [load value]
            if not image? loaded [raise 'invalid-arg rejoin ["no image in " mold value] none]
            value: loaded
        ]
        face/image: :value
    ]
]

icon-ops: make image-ops [
    init: func [face] [look face]
    look: func [face] [ctx-styles/icon-look face]
]

box-ops: make face-ops [
    value: func [face] [face/color]
    set-value: func [face value] [face/color: :value]
]

panel-ops: make face-ops [
    value: func [face /local out item] [
        out: copy []
        foreach item face/pane [
            if all [object? item  item/name] [append out reduce [item/name get-face item]]
        ]
        out
    ]
    set-value: func [face value [block!] /local item name new] [
        foreach [name new] value [
            foreach item face/pane [
                if all [object? item  item/name = name] [set-face item :new]
            ]
        ]
    ]
]

; ---- the styles --------------------------------------------------------------------

system/rude/styles: copy []

add-style: func ["Adds a style to the master sheet" name [word!] proto [object!]] [
    proto/style-name: name
    if not proto/style [proto/style: name]
    append system/rude/styles reduce [name proto]
    proto
]

window-face: make face [
    style: 'window
    offset: none
    size: 400x300
    color: palette/window
    text: ""
    para: none
    feel: make feel [
        detect: func [face event] [ctx-rude/window-detect face event]
    ]
]

use [base text-base heading button-base field-base check-base radio-base slider-base] [
    base: make face [size: 100x24]

    text-base: make base [
        size: -1x-1
        ops: text-ops
        para: make para [wrap?: true]
    ]
    add-style 'text make text-base []
    ; Labels sit beside fields and buttons: as tall as they are, text in the middle.
    add-style 'label make text-base [size: -1x24 font: make font [style: 'bold valign: 'middle]]
    heading: func [points] [make text-base [font: make font [size: points style: 'bold]]]
    add-style 'title make heading 20 [font: make font [align: 'center]]
    add-style 'h1 heading 24
    add-style 'h2 heading 18
    add-style 'h3 heading 15
    add-style 'h4 heading 13

    button-base: make base [
        size: -1x24
        color: palette/face
        font: make font [align: 'center valign: 'middle]
        para: make para [origin: 2x2 margin: 2x2]
        feel: ctx-styles/button-feel
        ops: button-ops
    ]
    add-style 'button make button-base []
    add-style 'btn make button-base [ops: make button-ops [min-width: 24]]
    add-style 'btn-enter make button-base [color: 200.225.200 keycode: #"^M"]
    add-style 'btn-cancel make button-base [color: 230.205.200 keycode: #"^["]
    add-style 'btn-help make button-base [color: 205.215.235 keycode: 'f1]
    add-style 'toggle make button-base [data: false feel: ctx-styles/toggle-feel ops: toggle-ops]
    add-style 'tog make get-style 'toggle [style: 'tog]
    add-style 'rotary make button-base [feel: ctx-styles/toggle-feel ops: rotary-ops]

    field-base: make base [
        size: 200x24
        color: palette/field
        edge: make system/words/edge []
        para: make para [origin: 4x4 margin: 4x4]
        feel: ctx-text/edit
        ops: field-ops
    ]
    add-style 'field make field-base []
    add-style 'area make field-base [size: 300x120 font: make font [name: font-fixed]]

    check-base: make base [
        size: 16x16
        data: false
        feel: ctx-styles/toggle-feel
        ops: check-ops
        para: make para [origin: 20x1 margin: 0x1]
    ]
    add-style 'check make check-base []
    add-style 'check-mark make check-base []
    add-style 'check-line make check-base [size: -1x18]
    radio-base: make check-base [ops: radio-ops]
    add-style 'radio make radio-base []
    add-style 'radio-line make radio-base [size: -1x18]

    slider-base: make base [
        size: 200x16
        data: 0.0
        feel: ctx-styles/slider-feel
        ops: slider-ops
        ratio: none             ; the knob's share of the track (scrollers)
        step: none              ; how far a page moves (scrollers; default the ratio)
    ]
    add-style 'slider make slider-base []
    add-style 'scroller make slider-base [size: 16x120 ratio: 0.1]
    add-style 'progress make slider-base [feel: none ops: progress-ops]

    add-style 'box make base [size: 100x100 color: palette/face ops: box-ops]
    add-style 'backdrop make base [size: 0x0 color: palette/window ops: box-ops]
    add-style 'image make base [size: -1x-1 ops: image-ops]
    add-style 'icon make base [
        size: 64x82
        font: make font [align: 'center valign: 'bottom]
        para: make para [origin: 0x0 margin: 0x0]
        ops: icon-ops
    ]
    add-style 'led make base [size: 12x12 data: false edge: make system/words/edge [] ops: led-ops]
    add-style 'panel make base [size: -1x-1 ops: panel-ops]

    ctx-styles/row-proto: make text-base [style: 'list-row para: make para [wrap?: false] feel: ctx-styles/row-feel]
    add-style 'text-list make base [
        size: 200x150
        color: palette/field
        edge: make system/words/edge []
        ; Clicks between the rows select nothing and run nothing.
        feel: make feel [engage: func [[transparent] face action event] []]
        picked: none
        picked-font: none
        top: 1
        shown: 0
        multi?: false
        scroller: none
        ops: list-ops
    ]
    add-style 'choice make button-base [size: -1x24 feel: ctx-styles/choice-feel ops: choice-ops]
]
