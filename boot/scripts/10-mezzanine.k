; Mezzanine extensions: the part of the library written in the language.
;
; Loops and function makers here stand for natives, so they carry the spec
; attributes [throw transparent]: a return inside the caller's block leaves
; the caller's function, and the caller's block runs with the caller's
; context current, as it would under the native. Because a return inside
; them passes through to the caller, they never use return themselves.
;
; These functions are called from code whose words have any names, and
; recursively: every word a function sets is an argument or a /local (not a
; use word, which a transparent function would put in front of the caller's
; words), and no argument or refinement is named like a function the body
; calls. tests/check/boot_functions.cpp checks both.

; ---- functions ---------------------------------------------------------------

func: make function! [
    "A function from a spec block and a body block"
    [throw transparent]
    spec [block!] "Arguments, refinements and /local words"
    body [block!]
] [
    make function! spec body
]

does: func [
    "A function without arguments"
    [throw transparent]
    body [block!]
] [
    make function! [] body
]

has: func [
    "A function with local words only"
    [throw transparent]
    locals [block!] body [block!]
] [
    make function! head insert copy locals /local body
]

function: func [
    "A function with arguments and separate local words"
    [throw transparent]
    spec [block!] locals [block!] body [block!]
] [
    make function! append append copy spec /local locals body
]

spec-of: func ["The spec block of a function" value] [
    either any-function? :value [first :value] [make block! 1]
]

body-of: func ["The body of a function, or an object's words and values" value] [
    case [
        object? :value [third :value]
        any-function? :value [second :value]
        true [make block! 1]
    ]
]

words-of: func ["The words of an object, or a function's spec" value] [
    case [
        object? :value [next first :value]
        any-function? :value [first :value]
        true [make block! 1]
    ]
]

values-of: func ["The values of an object's words" value] [
    either object? :value [next second :value] [make block! 1]
]

; ---- control ----------------------------------------------------------------

attempt: func [
    "The value of a block, or none when it raises an error"
    [throw transparent]
    block [block!]
] [
    either error? block: try block [none] [:block]
]

forever: func [
    "Evaluates a block until a break"
    [throw transparent]
    body [block!]
] [
    while [true] body
]

for: func [
    "Evaluates a block for each value from start to end in steps of bump"
    [throw transparent]
    'word [word!] start end bump body [block!]
    /local n past result
] [
    n: 0
    past: either any [
        all [number? bump  negative? bump]
        all [money? bump  bump < $0]
        all [time? bump  bump < 0:00]
    ] [:lesser?] [:greater?]
    while [all [n < 1000000  not past start end]] [
        set word start
        n: n + 1
        result: do body
        start: start + bump
        :result
    ]
]

collect: use [native-collect] [
    native-collect: :collect
    func [
        "A block of the values given to keep while the body runs"
        [throw transparent]
        body [block!]
        /into "Append to an existing block instead" output [series!]
    ] [
        either into [
            head insert tail output native-collect body
        ] [
            native-collect body
        ]
    ]
]

; ---- series ------------------------------------------------------------------

append: func [
    "Adds a value at the tail of a series and returns the series"
    series value
    /only "Add a block as one value"
    /dup "Add the value several times" count [integer!]
] [
    if port? :series [insert series :value return series]
    if not any [any-string? :series  binary? :series  any-block? :series] [return :series]
    ; A block goes into text as its formed text, spaces included (insert
    ; joins the pieces without them).
    if all [any-string? :series  block? :value] [value: form :value]
    count: either dup [count] [1]
    either only [insert/only/dup tail series :value count] [insert/dup tail series :value count]
    series
]

repend: func [
    "Appends the reduced value of a block"
    [throw transparent]
    series value /only
] [
    either only [append/only series reduce :value] [append series reduce :value]
]

join: func [
    "The formed elements of a block joined into a string"
    value
    /local out item
] [
    out: copy ""
    if block? :value [foreach item head value [insert tail out form :item]]
    out
]

rejoin: func [
    "Reduces a block and joins the formed values into a string"
    [throw transparent]
    block
] [
    either block? :block [join reduce head block] [copy ""]
]

reform: func [
    "Reduces a block and joins the formed values with spaces"
    [throw transparent]
    block
] [
    either block? :block [form reduce head block] [copy ""]
]

replace: func [
    "Replaces the first occurrence of a value (every occurrence with /all)"
    target search rep
    /all "Replace every occurrence"
    /case "Compare case-sensitively"
    /local pos len
] [
    ; How many elements one match covers: a block is searched for in a block
    ; as a sequence, a text in a text as its characters.
    len: either any-block? :target [
        either block? :search [length? search] [1]
    ] [
        either any [char? :search  bitset? :search] [1] [
            either any [any-string? :search  binary? :search] [length? :search] [length? form :search]
        ]
    ]
    if len = 0 [return target]
    pos: target
    while [pos: either case [find/case pos :search] [find pos :search]] [
        pos: change/part pos :rep len
        if not all [break]
    ]
    target
]

last?: func ["True when the series has one element left or none" series] [
    1 >= length? series
]

single?: func ["True when the series has exactly one element" series] [
    1 = length? series
]

; ---- values and types -----------------------------------------------------------

probe: func ["Prints the molded value and returns it" value] [
    print mold :value
    :value
]

??: func ["Prints a word and its molded value" 'name] [
    print [mold name mold get/any name]
    get/any name
]

found?: func ["True when the value is not none" value] [not none? :value]

context: func ["A new object from a spec block" blk [block!]] [make object! blk]

object: :context

charset: func ["A bitset of the given characters" chars] [make bitset! chars]

to-map: func ["The value converted to a map" value] [to map! :value]
to-typeset: func ["The value converted to a typeset" value] [to typeset! :value]
to-get-path: func ["The value converted to a get-path" value] [to get-path! :value]

min: func ["The smaller of two values" a b] [minimum a b]
max: func ["The larger of two values" a b] [maximum a b]
abs: func ["The absolute value" value] [absolute value]

sign?: func ["1, 0 or -1 by the sign of a number" number] [
    case [number > 0 [1] number < 0 [-1] true [0]]
]

; ---- help -------------------------------------------------------------------------

help: func [
    "Describes a word; without one, how to use help"
    'word
    /local value spec usage doc item
] [
    if any [unset? get/any 'word  none? :word] [
        print "KELVO 2 clone -- help"
        print "  help word        show information about a word"
        print "  help             this message"
        print "  Type  help print  to try it."
        exit
    ]
    if not word? :word [print mold :word exit]
    if not value? word [print rejoin [word ": undefined"] exit]
    value: get word
    if not any-function? :value [
        print rejoin [word " is " mold type? :value " of value: " mold :value]
        exit
    ]
    spec: first :value
    usage: form word
    doc: none
    foreach item spec [
        if all [string? item none? doc] [doc: item]
        if all [refinement? item item = /local] [break]
        if any [word? item lit-word? item get-word? item refinement? item] [
            insert tail usage " "
            insert tail usage mold item
        ]
    ]
    print rejoin ["USAGE:^/^-" usage]
    print rejoin ["^/DESCRIPTION:^/^-" any [doc "(undocumented)"]]
    print rejoin ["^-" word " is " either native? :value ["a native"] ["a function"] " value."]
]

?: :help

source: func ["Prints the source of a function" 'word] [
    print either any-function? get/any word [rejoin [word ": " mold get word]] [rejoin [word " is not a function"]]
]

about: func ["Prints the version line"] [
    print rejoin ["KELVO " system/version]
]
