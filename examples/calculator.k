KELVO [
    title: "Calculator"
    purpose: "A pocket calculator: buttons, a display, and arithmetic kept in a small object"
]

calc: context [
    total: none         ; the number before the pending operator
    pending: none       ; the operator waiting for its second number
    fresh?: true        ; the next digit starts a new number

    shown: func ["The number in the display"] [to-decimal display/text]

    show-number: func [n [number!] /local text] [
        text: form n
        ; Whole results read as whole numbers.
        if all [decimal? n  n = to-integer n  (absolute n) < 1e15] [text: form to-integer n]
        set-face display text
    ]

    digit: func [d [string!]] [
        if any [fresh?  display/text = "0"] [display/text: copy ""  fresh?: false]
        if any [d <> "."  not find display/text "."] [append display/text d]
        if display/text = "." [insert display/text "0"]
        show display
    ]

    operator: func [op [word!]] [
        settle
        total: shown
        pending: op
    ]

    settle: func ["Works out the pending operation" /local n] [
        fresh?: true
        if none? pending [exit]
        n: shown
        either all [pending = 'divide  n = 0] [
            set-face display "Error"
            clear-all
        ] [
            show-number do reduce [pending total n]
            pending: none
        ]
    ]

    equals: does [
        settle
        print ["=" display/text]
    ]

    clear-all: does [total: pending: none  fresh?: true]
]

rude layout [
    origin 10x10 space 4x4
    display: text 188x28 "0" right middle font-size 16 with [color: white edge: make edge []]
    across
    btn 44x32 "7" [calc/digit "7"] btn 44x32 "8" [calc/digit "8"] btn 44x32 "9" [calc/digit "9"] btn 44x32 "/" [calc/operator 'divide] return
    btn 44x32 "4" [calc/digit "4"] btn 44x32 "5" [calc/digit "5"] btn 44x32 "6" [calc/digit "6"] btn 44x32 "*" [calc/operator 'multiply] return
    btn 44x32 "1" [calc/digit "1"] btn 44x32 "2" [calc/digit "2"] btn 44x32 "3" [calc/digit "3"] btn 44x32 "-" [calc/operator 'subtract] return
    btn 44x32 "0" [calc/digit "0"] btn 44x32 "." [calc/digit "."] btn 44x32 "C" [calc/clear-all set-face display "0"] btn 44x32 "+" [calc/operator 'add] return
    btn-enter 188x32 "=" [calc/equals]
]
