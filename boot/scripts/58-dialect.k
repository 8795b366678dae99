; Rude and Layout: the layout dialect and stylize. A layout block is read
; left to right: a style word (after an optional set-word) starts a face,
; the values and facet words after it finish it, and placement words move
; the position where the next face goes. A mistake raises a bad-layout
; error naming the value and showing where it stands.

ctx-layout: context [
    placement: [across below return at pad space origin indent tab tabs guide style styles do size]
    facet-words: [
        bold italic underline left center right top middle bottom font font-size font-color
        font-name para edge effect draw feel rate data with keycode hide
    ]
    title-styles: [title h1 h2 h3 h4]

    ; Where the faces of one pane go, and what was placed so far.
    flow-proto: make object! [
        sheet: none         ; the style sheet: [name face ...]
        own-sheet?: false   ; false until a local style copies the sheet
        pos: none           ; the position being read
        origin: 10x10
        space: 8x8
        direction: 'below
        where: 10x10        ; where the next face goes
        guide: 10x10        ; where return comes back to
        row-bottom: 10      ; the lowest bottom edge of the row (across)
        col-right: 10       ; the rightmost edge of the column (below)
        extent: 0x0         ; the right and bottom edges of everything placed
        tab-size: 100
        size: none          ; a size given with the size word
        faces: none
    ]

    new-flow: func [styles [block!] start [pair!] /local flow] [
        flow: make flow-proto []
        flow/sheet: styles
        flow/faces: copy []
        move-origin flow start
        flow
    ]

    move-origin: func [flow start [pair!]] [
        flow/origin: flow/where: flow/guide: start
        flow/row-bottom: start/y
        flow/col-right: start/x
    ]

    bad: func ["Raises the error for a mistake at a position of a layout" message [string!] pos [block!]] [
        raise 'bad-layout message rejoin ["near: " mold copy/part pos 3]
    ]

    find-style: func [flow name] [
        all [word? :name  select/skip flow/sheet name 2]
    ]

    value-of: func ["The value a facet or argument at a position stands for" [transparent] pos [block!] /local item] [
        item: first pos
        case [
            paren? :item [do item]
            get-word? :item [get item]
            word? :item [
                if not value? item [bad rejoin ["unknown word: " item] pos]
                item: get item
                if any-function? :item [bad rejoin [mold first pos " is a function, not a facet"] pos]
                :item
            ]
            true [:item]
        ]
    ]

    arg: func ["The argument after a word, of one of some types" [transparent] pos [block!] types [block!] word /local value] [
        if tail? pos [bad rejoin [word " needs a value"] back pos]
        value: value-of pos
        if not find reduce types type? :value [
            bad rejoin [word " needs " mold/only types ", not " mold :value] pos
        ]
        :value
    ]

    ; ---- placement -----------------------------------------------------------

    next-line: func [flow] [
        either flow/direction = 'across [
            flow/where: as-pair flow/guide/x flow/row-bottom + flow/space/y
            flow/row-bottom: flow/where/y
        ] [
            flow/where: as-pair flow/col-right + flow/space/x flow/guide/y
            flow/col-right: flow/where/x
        ]
    ]

    tab-to: func [flow /local from] [
        either flow/direction = 'across [
            from: flow/where/x - flow/guide/x
            flow/where/x: flow/guide/x + (flow/tab-size * (1 + to-integer from / flow/tab-size))
        ] [
            from: flow/where/y - flow/guide/y
            flow/where/y: flow/guide/y + (flow/tab-size * (1 + to-integer from / flow/tab-size))
        ]
    ]

    place: func [face flow] [
        face/offset: flow/where
        flow/extent: max flow/extent face/offset + face/size
        flow/row-bottom: max flow/row-bottom face/offset/y + face/size/y
        flow/col-right: max flow/col-right face/offset/x + face/size/x
        either flow/direction = 'across [
            flow/where/x: face/offset/x + face/size/x + flow/space/x
        ] [
            flow/where/y: face/offset/y + face/size/y + flow/space/y
        ]
    ]

    keyword: func ["Carries out a placement word; the position moves past its argument" [transparent] word flow /local pos v] [
        pos: flow/pos
        switch word [
            across [flow/direction: 'across]
            below [flow/direction: 'below]
            return [next-line flow]
            at [
                v: arg pos [pair!] word  pos: next pos
                flow/where: v
                flow/row-bottom: v/y
                flow/col-right: v/x
            ]
            pad [
                v: arg pos [pair! integer!] word  pos: next pos
                if integer? v [v: either flow/direction = 'across [as-pair v 0] [as-pair 0 v]]
                flow/where: flow/where + v
            ]
            space [
                v: arg pos [pair! integer!] word  pos: next pos
                flow/space: either integer? v [as-pair v v] [v]
            ]
            origin [
                v: arg pos [pair! integer!] word  pos: next pos
                move-origin flow either integer? v [as-pair v v] [v]
            ]
            indent [
                v: arg pos [integer!] word  pos: next pos
                flow/where/x: flow/where/x + v
                flow/guide/x: flow/guide/x + v
            ]
            tab [tab-to flow]
            tabs [v: arg pos [integer!] word  pos: next pos  flow/tab-size: max 1 v]
            guide [
                either all [not tail? pos  pair? first pos] [
                    flow/guide: flow/where: first pos
                    pos: next pos
                ] [
                    flow/guide: flow/where
                ]
                flow/row-bottom: flow/where/y
                flow/col-right: flow/where/x
            ]
            style [flow/pos: pos  define-style none flow  pos: flow/pos]
            styles [
                v: arg pos [block!] word  pos: next pos
                flow/sheet: v
                flow/own-sheet?: false
            ]
            do [v: arg pos [block!] word  pos: next pos  do v]
            size [v: arg pos [pair!] word  pos: next pos  flow/size: v]
        ]
        flow/pos: pos
    ]

    ; ---- faces ------------------------------------------------------------------

    action-of: func ["An action function from a block, which runs with face and the face's value set" body [block!] /local user] [
        ; Both bodies are fresh copies: a function binds its body in place.
        user: func [face value] copy/deep body
        func [face value] copy/deep compose [ctx-rude/before-action face  apply (:user) reduce [face get-face face]]
    ]

    own-font: func [face] [face/font: make any [face/font font] []]

    font-style: func [face word /local f] [
        f: own-font face
        f/style: case [
            block? f/style [append copy f/style word]
            word? f/style [reduce [f/style word]]
            true [word]
        ]
    ]

    made-from: func ["An object from a block of fields (made from a prototype) or an object itself" [transparent] proto value] [
        either block? value [make any [proto make object! []] copy/deep value] [value]
    ]

    add-effect: func [face commands [block!]] [
        face/base-effect: append copy any [face/base-effect []] commands
    ]

    facet-types: [
        font [block! object!] font-size [integer!] font-color [tuple!] font-name [string!]
        para [block! object!] edge [block! object!] effect [block! word!] draw [block!]
        feel [block! object!] rate [integer! decimal! time! none!] keycode [char! word! block!]
    ]

    facet-word: func ["Applies a facet word and its argument (at pos)" [transparent] face word pos [block!] /local v f] [
        switch word [
            bold [font-style face 'bold]
            italic [font-style face 'italic]
            underline [font-style face 'underline]
            left [f: own-font face  f/align: 'left]
            center [f: own-font face  f/align: 'center]
            right [f: own-font face  f/align: 'right]
            top [f: own-font face  f/valign: 'top]
            middle [f: own-font face  f/valign: 'middle]
            bottom [f: own-font face  f/valign: 'bottom]
            hide [face/visible?: false]
            data [face/data: value-of pos]
        ]
        if not find facet-types word [exit]
        ; An effect word such as fit stands for itself.
        v: either all [word = 'effect  word? first pos  find effect-words first pos] [first pos] [
            arg pos select facet-types word word
        ]
        switch word [
            font [face/font: made-from any [face/font font] v]
            font-size [f: own-font face  f/size: v]
            font-color [f: own-font face  f/color: v]
            font-name [f: own-font face  f/name: v]
            para [face/para: made-from any [face/para para] v]
            edge [face/edge: made-from any [face/edge edge] v]
            effect [add-effect face either block? v [compose-draw v] [reduce [v]]]
            draw [add-effect face reduce ['draw compose-draw v]]
            feel [face/feel: made-from any [face/feel feel] v]
            rate [face/rate: v]
            keycode [face/keycode: v]
        ]
    ]

    read-facets: func [
        "Reads the facets after a style word, up to the next face or placement word: [withs facets]" [transparent]
        flow /local pos item withs facets
    ] [
        pos: flow/pos
        withs: copy []
        facets: copy []
        while [not tail? pos] [
            item: first pos
            if any [set-word? :item  all [word? :item  any [find placement item  find-style flow item]]] [break]
            either all [word? :item  item = 'with] [
                append withs copy/deep arg next pos [block!] item
                pos: skip pos 2
            ] [
                append/only facets pos
                pos: either all [word? :item  find facet-words item] [
                    either find [bold italic underline left center right top middle bottom hide] item [next pos] [
                        if tail? next pos [bad rejoin [item " needs a value"] pos]
                        skip pos 2
                    ]
                ] [next pos]
            ]
        ]
        flow/pos: pos
        reduce [withs facets]
    ]

    make-face: func [
        "A face of a style with the facets at the flow's position" [transparent]
        proto [object!] flow /style "Making a style: the face is not finished"
        /local got face texts colors blocks value item pos
    ] [
        got: read-facets flow
        face: make proto got/1
        texts: copy []
        colors: copy []
        blocks: copy []
        foreach pos got/2 [
            item: first pos
            either all [word? :item  find facet-words item] [
                facet-word face item next pos
            ] [
                value: value-of pos
                switch/default type?/word :value [
                    string! [append texts copy value]
                    pair! [face/size: value]
                    integer! [face/size/x: value]
                    decimal! [face/data: value]
                    tuple! [append colors value]
                    block! [append/only blocks value]
                    file! [
                        face/image: attempt [load value]
                        if not image? face/image [bad rejoin ["no image in " mold value] pos]
                    ]
                    image! [face/image: value]
                    char! [face/keycode: value]
                    logic! [face/data: value]
                    none! []
                ] [
                    bad rejoin ["a " mold type? :value " is not a facet of " face/style-name ": " mold :value] pos
                ]
            ]
        ]
        if not tail? texts [face/text: first texts  face/texts: texts]
        if not tail? colors [face/color: first colors  face/colors: colors]
        if face/base-effect [face/effect: face/base-effect]
        if all [face/style = 'panel  not style  not tail? blocks] [
            sub-pane face first blocks flow
            blocks: next blocks
        ]
        if not tail? blocks [face/action: action-of first blocks]
        if 1 < length? blocks [face/alt-action: action-of second blocks]
        if all [face/rate  any [not object? face/feel  not any-function? get in face/feel 'engage]] [
            face/feel: ctx-styles/timed-feel
        ]
        if not style [face/ops/init face]
        face
    ]

    define-style: func [
        "Reads parent facets... and adds the style to the flow's sheet (name none: read it first)" [transparent]
        name flow /local pos proto found
    ] [
        pos: flow/pos
        if none? name [
            if any [tail? pos  not word? first pos] [bad "style needs a name" pos]
            name: first pos
            pos: next pos
        ]
        if tail? pos [bad rejoin ["style " name " needs a parent style"] back pos]
        if not proto: find-style flow first pos [bad rejoin ["unknown style: " mold first pos] pos]
        flow/pos: next pos
        proto: make-face/style proto flow
        proto/style-name: name
        if not flow/own-sheet? [
            flow/sheet: copy flow/sheet
            flow/own-sheet?: true
        ]
        either found: find/skip flow/sheet name 2 [change/only next found proto] [append flow/sheet reduce [name proto]]
    ]

    read-pane: func ["Reads a layout block into the flow's faces" [transparent] spec [block!] flow /local item name proto face] [
        flow/pos: spec
        while [not tail? flow/pos] [
            item: first flow/pos
            name: none
            if set-word? :item [
                name: item
                flow/pos: next flow/pos
                if any [tail? flow/pos  not find-style flow first flow/pos] [
                    bad rejoin [mold name " must be followed by a style"] back flow/pos
                ]
                item: first flow/pos
            ]
            case [
                all [word? :item  find placement item] [
                    flow/pos: next flow/pos
                    keyword item flow
                ]
                proto: find-style flow :item [
                    flow/pos: next flow/pos
                    face: make-face proto flow
                    if face/style <> 'backdrop [place face flow]
                    if not face/visible? [
                        face/saved-offset: face/offset
                        face/offset: ctx-rude/hide-offset
                    ]
                    if name [
                        set name face
                        face/name: to-word name
                    ]
                    append flow/faces face
                ]
                word? :item [bad rejoin ["unknown word: " item] flow/pos]
                true [bad rejoin ["a " mold type? :item " needs a style before it: " mold :item] flow/pos]
            ]
        ]
    ]

    finish-pane: func ["Gives a pane's faces their owner; backdrops fill it, behind the rest" owner flow /local backs face] [
        backs: copy []
        foreach face flow/faces [
            face/parent-face: owner
            if face/style = 'backdrop [append backs face]
        ]
        foreach face head reverse backs [
            face/offset: 0x0
            face/size: owner/size
            remove find flow/faces face
            insert flow/faces face
        ]
        owner/pane: flow/faces
    ]

    sub-pane: func ["Lays out a panel's block as its pane" [transparent] face spec [block!] flow /local sub pos] [
        pos: flow/pos
        sub: new-flow flow/sheet 0x0
        sub/space: flow/space
        read-pane spec sub
        flow/pos: pos
        if face/size/x < 0 [face/size/x: sub/extent/x]
        if face/size/y < 0 [face/size/y: sub/extent/y]
        if sub/size [face/size: sub/size]
        finish-pane face sub
    ]

    first-title: func ["The text of the first heading among the faces" faces [block!] /local found face] [
        foreach face faces [
            if object? face [
                if all [find title-styles face/style  string? face/text] [return face/text]
                if all [block? face/pane  found: first-title face/pane] [return found]
            ]
        ]
        none
    ]
]
