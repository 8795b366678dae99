; Rude and Layout: the words that make faces from blocks. The styles and
; the layout dialect behind them (56-styles.k and 58-dialect.k) are read
; the first time one of these words is used, which keeps start-up short.

get-style: func ["A style of the master sheet, or none" name [word!]] [
    ctx-rude/need-library
    select/skip system/rude/styles name 2
]

make-list: func ["A text-list of items, of a size" items [block!] area [pair!] /local proto list] [
    proto: get-style 'text-list
    list: make proto [size: area data: items]
    list/ops/init list
    list
]

layout: func [
    "A window face from a block of styles, facets and placement words"
    [transparent]
    spec [block!]
    /size fixed [pair!] "The window size (by default it fits the faces)"
    /offset where [pair!] "The window position on the screen"
    /parent proto [object!] "A face to make the window from"
    /origin start [pair!] "Where the first face goes (10x10)"
    /styles sheet [block!] "A style sheet made by stylize"
    /local win flow title
] [
    ctx-rude/need-library
    flow: ctx-layout/new-flow any [sheet system/rude/styles] any [start 10x10]
    win: make any [proto window-face] []
    ctx-layout/read-pane spec flow
    win/size: any [fixed flow/size flow/extent + flow/origin]
    ctx-layout/finish-pane win flow
    if any [not string? win/text  tail? win/text] [
        title: any [
            ctx-layout/first-title win/pane
            all [string? system/script/title  system/script/title <> "Untitled"  system/script/title]
            ""
        ]
        win/text: copy title
    ]
    if offset [win/offset: where]
    win
]

stylize: func [
    "A style sheet: the master styles followed by new ones, from name: parent facets..."
    [transparent]
    spec [block!]
    /master "Add the new styles to the master sheet, for every later layout"
    /styles sheet [block!] "Extend this sheet instead of the master"
    /local flow
] [
    ctx-rude/need-library
    flow: ctx-layout/new-flow either master [system/rude/styles] [copy any [sheet system/rude/styles]] 0x0
    flow/own-sheet?: true
    flow/pos: spec
    while [not tail? flow/pos] [
        if not set-word? first flow/pos [ctx-layout/bad "a style starts with its name:" flow/pos]
        flow/pos: next flow/pos
        ctx-layout/define-style to-word first back flow/pos flow
    ]
    flow/sheet
]
