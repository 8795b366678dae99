; Rude and Layout: text editing in drawn fields and areas. ctx-text/edit is
; the feel of the field and area styles. A window shows a field or area
; right below it whose feel is exactly this object (and that has no
; effect) as a native input; every other one is drawn, and this feel does
; the editing: the caret and the selection are positions in the face's
; text (system/rude/caret and system/rude/mark), placed and measured with
; the text-metric natives, and drawn as a draw block over the face.

ctx-text: context [
    dragging: none          ; the face the mouse button went down in

    focal?: func [face] [same? face system/rude/focal-face]

    line-height: func ["The height of one line of the face's text" face /local size] [
        size: all [object? face/font  integer? face/font/size  face/font/size > 0  face/font/size]
        size: any [size 12]
        to-integer either size <= 19 [14 * size + 6 / 12] [27 * size + 12 / 24]
    ]

    caret-of: func ["The caret in the face's text (its tail when it has none there)" face /local caret] [
        if not string? face/text [face/text: form any [face/text ""]]
        caret: system/rude/caret
        either all [focal? face  string? caret  same? head caret head face/text] [caret] [tail face/text]
    ]

    selection: func ["The selected part as [start end], or none" face /local caret mark] [
        caret: caret-of face
        mark: system/rude/mark
        if not all [focal? face  string? mark  same? head mark head caret] [return none]
        if (index? mark) = index? caret [return none]
        either (index? mark) < index? caret [reduce [mark caret]] [reduce [caret mark]]
    ]

    set-caret: func ["Moves the caret; extend keeps the other end of the selection" face caret extend] [
        either extend [
            if not string? system/rude/mark [system/rude/mark: caret-of face]
        ] [
            system/rude/mark: none
        ]
        system/rude/caret: caret
    ]

    cut-selection: func ["Removes the selected text; true when there was some" face /local sel] [
        if not sel: selection face [return false]
        remove/part sel/1 (index? sel/2) - index? sel/1
        system/rude/caret: sel/1
        system/rude/mark: none
        true
    ]

    copy-selection: func [face /local sel] [
        if sel: selection face [
            system/rude/clipboard: copy/part sel/1 (index? sel/2) - index? sel/1
        ]
    ]

    type-in: func ["Replaces the selection with text, leaving the caret after it" face text [string!]] [
        if face/style <> 'area [text: replace/all copy text newline " "]
        cut-selection face
        system/rude/caret: insert caret-of face text
        system/rude/mark: none
    ]

    line-start: func [caret /local pos] [either pos: find/reverse caret newline [next pos] [head caret]]
    line-end: func [caret] [any [find caret newline  tail caret]]

    vertical: func ["The caret a number of lines up (negative) or down" face caret lines /local xy] [
        xy: caret-to-offset face caret
        xy/y: xy/y + (lines * line-height face)
        if xy/y < 0 [return head caret]
        offset-to-caret face xy
    ]

    next-field: func ["The field or area after (or before) a face in its window" face back? /local all-fields pos] [
        all-fields: copy []
        collect-fields ctx-rude/top-of face all-fields
        if not pos: find all-fields face [return none]
        either back? [
            pick all-fields either head? pos [length? all-fields] [(index? pos) - 1]
        ] [
            any [pick next pos 1  first all-fields]
        ]
    ]

    collect-fields: func [face out [block!] /local item] [
        if not object? face [exit]
        if find [field area] face/style [append out face]
        if block? face/pane [foreach item face/pane [collect-fields item out]]
    ]

    edit-key: func ["Edits the face's text for a key event" [transparent] face event /local key caret extend other] [
        key: event/key
        caret: caret-of face
        extend: event/shift
        either char? key [
            switch/default to-integer key [
                8 [if not cut-selection face [if not head? caret [remove caret: back caret  set-caret face caret false]]]
                13 [either face/style = 'area [type-in face "^/"] [ctx-rude/do-action face]]
                9 [if other: next-field face extend [focus other]]
                27 [system/rude/mark: none]
                1 [system/rude/mark: head caret  system/rude/caret: tail caret]
                3 [copy-selection face]
                24 [copy-selection face  cut-selection face]
                22 [type-in face system/rude/clipboard]
            ] [
                if key >= #" " [type-in face form key]
            ]
        ] [
            switch key [
                left [set-caret face either head? caret [caret] [back caret] extend]
                right [set-caret face either tail? caret [caret] [next caret] extend]
                home [set-caret face line-start caret extend]
                end [set-caret face line-end caret extend]
                up [set-caret face vertical face caret -1 extend]
                down [set-caret face vertical face caret 1 extend]
                page-up [set-caret face vertical face caret negate visible-lines face extend]
                page-down [set-caret face vertical face caret visible-lines face extend]
                delete [if not cut-selection face [if not tail? caret [remove caret]]]
            ]
        ]
    ]

    visible-lines: func [face] [max 1 to-integer face/size/y / line-height face]

    scroll-to-caret: func [
        "Scrolls the text (by moving its para origin) so that the caret stays inside the face"
        face /local para lh xy base scroll right bottom
    ] [
        para: face/para
        if not pair? ctx-rude/field para 'scroll [exit]
        lh: line-height face
        xy: caret-to-offset face caret-of face
        base: para/origin + para/scroll
        scroll: para/scroll
        right: face/size/x - para/margin/x - 2
        bottom: face/size/y - para/margin/y
        if xy/x > right [scroll/x: scroll/x + xy/x - right]
        if xy/x < base/x [scroll/x: max 0 scroll/x - (base/x - xy/x)]
        if xy/y + lh > bottom [scroll/y: scroll/y + (xy/y + lh - bottom)]
        if xy/y < base/y [scroll/y: max 0 scroll/y - (base/y - xy/y)]
        para/scroll: scroll
        para/origin: base - scroll
    ]

    look: func ["The caret and selection drawn over a drawn text face" face /local commands sel lh xy a b] [
        if ctx-rude/native-edit? face [exit]
        commands: copy []
        if focal? face [
            lh: line-height face
            if sel: selection face [
                a: caret-to-offset face sel/1
                b: caret-to-offset face sel/2
                append commands reduce ['pen none 'fill-pen palette/highlight]
                either a/y = b/y [
                    append commands reduce ['box a b + as-pair -1 lh - 1]
                ] [
                    append commands reduce ['box a as-pair face/size/x a/y + lh - 1]
                    if b/y > (a/y + lh) [
                        append commands reduce ['box as-pair 0 a/y + lh  as-pair face/size/x b/y - 1]
                    ]
                    append commands reduce ['box as-pair 0 b/y  b + as-pair -1 lh - 1]
                ]
            ]
            xy: caret-to-offset face caret-of face
            append commands reduce ['anti-alias false 'pen palette/text 'line xy xy + as-pair 0 lh - 1]
        ]
        face/effect: either tail? commands [face/base-effect] [
            append copy any [face/base-effect []] reduce ['draw commands]
        ]
    ]

    edit: make feel [
        engage: func [[transparent] face action event /local caret] [
            switch action [
                down [
                    if not focal? face [focus face]
                    caret: offset-to-caret face event/offset
                    if not string? caret [exit]
                    set-caret face caret event/shift
                    if not event/shift [system/rude/mark: caret]
                    ctx-text/dragging: face
                ]
                over [
                    if same? dragging face [
                        caret: offset-to-caret face event/offset
                        if string? caret [system/rude/caret: caret]
                    ]
                ]
                up [ctx-text/dragging: none]
                key [
                    edit-key face event
                    if focal? face [scroll-to-caret face]
                ]
            ]
            if focal? face [look face]
        ]
    ]
]
