; The boot spec block: four sections evaluated in turn at start-up.
;   1. actions, then the infix operator bindings (the one list of operators)
;   2. natives
;   3. language-level definitions
;   4. the full system object
; A native or action defined here gathers its arguments by the spec written
; here from then on; its handler is found by the word it is assigned to.
[
[
    ; ---- arithmetic and logic ----
    add: action ["Sum of two values" value1 value2]
    subtract: action ["Difference of two values" value1 value2]
    multiply: action ["Product of two values" value1 value2]
    divide: action ["Quotient of two values" value1 value2]
    remainder: action ["Remainder of dividing the first value by the second" value1 value2]
    power: action ["The first number raised to the second" number exponent]
    and~: action ["Logical or bitwise and" value1 value2]
    or~: action ["Logical or bitwise or" value1 value2]
    xor~: action ["Logical or bitwise exclusive or" value1 value2]
    negate: action ["The value with its sign changed" value]
    complement: action ["Bitwise complement" value]
    absolute: action ["The absolute value" value]
    random: action ["A random value of the same type" value /seed "Restart the generator" /secure /only]
    even?: action ["True when the number is even" number]
    odd?: action ["True when the number is odd" number]
    shift: action ["Shifts the bits of an integer" data bits /left /logical /part length]

    ; ---- series ----
    head: action ["The series at its head" series]
    tail: action ["The series at its tail" series]
    next: action ["The series one element further" series]
    back: action ["The series one element back" series]
    skip: action ["The series moved by an offset" series offset]
    at: action ["The series at an index from its head" series index]
    index?: action ["The 1-based position of the series" series /xy]
    length?: action ["Elements from the position to the tail" series]
    empty?: action ["True when the series holds no element" series]
    head?: action ["True at the head" series]
    tail?: action ["True at or past the tail" series]
    pick: action ["The element at an index" value index]
    poke: action ["Stores a value at an index" value index new-value]
    copy: action ["A copy of a series or value" value /part range /deep]
    insert: action ["Inserts a value at the position" series value /part range /only /dup count]
    remove: action ["Removes elements at the position" series /part range]
    change: action ["Changes elements at the position" series value /part range /only /dup count]
    reverse: action ["Reverses a series in place" value /part range]
    find: action [
        "Finds a value in a series"
        series value /part range /only /case /any /with wild /skip size /match /tail /last /reverse
    ]
    select: action [
        "The value after a found value"
        series value /part range /only /case /any /with wild /skip size
    ]
    sort: action [
        "Sorts a series in place"
        series /case /skip size /compare comparator /part length /all /reverse
    ]

    ; ---- ports ----
    open: action [
        "Opens a port"
        spec /binary /string /direct /seek /new /read /write /no-wait /lines /with end-of-line
        /allow access /mode args /custom params /skip length
    ]
    read: action [
        "Reads a file, url or port"
        source /binary /string /direct /no-wait /lines /part size /with end-of-line /mode args
        /custom params /skip length
    ]
    write: action [
        "Writes to a file, url or port"
        destination value /binary /string /direct /append /no-wait /lines /part size
        /with end-of-line /allow access /mode args /custom params
    ]
    update: action ["Updates a port" port]
    query: action ["Refreshes the state of a port or file" target /clear]

    ; ---- math ----
    cosine: action ["Cosine of an angle in degrees" value /radians]
    sine: action ["Sine of an angle in degrees" value /radians]
    tangent: action ["Tangent of an angle in degrees" value /radians]
    arccosine: action ["Arc cosine in degrees" value /radians]
    arcsine: action ["Arc sine in degrees" value /radians]
    arctangent: action ["Arc tangent in degrees" value /radians]

    ; ---- strings ----
    trim: action ["Removes white space" series /head /tail /auto /lines /all /with str]
    lowercase: action ["Lower-cases a string in place" string /part range]
    uppercase: action ["Upper-cases a string in place" string /part range]

    infix "+" add
    infix "-" subtract
    infix "*" multiply
    infix "/" divide
    infix "**" power
    infix "//" remainder
    infix "=" equal?
    infix "<>" not-equal?
    infix "<" lesser?
    infix ">" greater?
    infix "<=" lesser-or-equal?
    infix ">=" greater-or-equal?
    infix "and" and~
    infix "or" or~
    infix "xor" xor~
    infix "=?" same?
    infix "==" strict-equal?
    infix "!=" not-equal?
    infix "!==" strict-not-equal?
]
[
    ; ---- evaluation and control ----
    do: native ["Evaluates a block, string, file or function" value /args arg /next]
    reduce: native ["A block of the values of each expression" value /only words]
    compose: native ["A copy of a block with its parens evaluated" value /deep /only]
    if: native ["Evaluates the block when the condition is true" condition then-block /else else-block]
    either: native ["Evaluates one of two blocks" condition true-block false-block]
    unless: native ["Evaluates the block when the condition is false" condition block]
    all: native ["The last value when every value is true, else none" block]
    any: native ["The first true value" block]
    case: native ["Evaluates the block after the first true condition" block /all]
    switch: native ["Evaluates the block after a matching value" value cases /default case /all]
    else: native []
    loop: native ["Evaluates a block a number of times" count block]
    repeat: native ["Evaluates a block with a counter" 'word count body]
    foreach: native ["Evaluates a block for each element" 'word data body]
    remove-each: native ["Removes the elements for which the body is true" 'word data body]
    while: native ["Evaluates the body while the condition block is true" cond-block body-block]
    until: native ["Evaluates a block until it is true" block]
    break: native ["Ends the innermost loop" /return value]
    return: native ["Returns a value from a function" value]
    exit: native ["Leaves a function with no value"]
    catch: native ["Catches a value thrown inside a block" block /name word]
    throw: native ["Throws a value to the innermost catch" value /name word]
    try: native ["The block's value, or the error it raised" block]
    comment: native ["Ignores its argument" value]
    quit: native ["Ends the program" /return value]
    halt: native ["Ends the program"]
    keep: native ["Appends a value to the block being collected" value /only]

    ; ---- errors ----
    disarm: native ["An object describing an error" error]
    error: native ["An empty error value" value]
    raise: native [
        "Raises an error with an id and up to two texts (none leaves one out)"
        id [word! string!] arg1 arg2
    ]

    ; ---- functions ----
    native: native ["A native function from a spec" spec]
    action: native ["A native action from a spec" spec]
    op: native ["An operator from a spec" spec]
    routine: native ["A routine from a spec" spec]
    infix: native ["Makes a native usable as an infix operator" name 'function]

    ; ---- objects and words ----
    construct: native ["An object from a spec block" block /with object]
    in: native ["The word bound to an object" object word]
    bind: native ["Binds the words of a block to a context" words known-word /copy]
    unbind: native ["Its argument" words /deep]
    bound?: native ["True" words]
    get: native ["The value of a word" word /any]
    set: native ["Sets words to values" word value /any /pad]
    unset: native ["Makes a word's value unset" word]
    value?: native ["True when the word has a value" value]
    use: native ["Evaluates a block with local words" words body]

    ; ---- printing and loading ----
    print: native ["Writes a value and a newline" value]
    prin: native ["Writes a value" value]
    mold: native ["Source text of a value" value /only /all /flat]
    form: native ["Plain text of a value" value]
    load: native ["Values from text, files, binaries and URLs" source /header /next /library /markup /all]
    save: native ["Writes a value as source text" where value /header header-data /bmp /png /all]

    ; ---- conversion and types ----
    make: native ["A new value of a type" type spec]
    to: native ["Converts a value to a type" type value]
    type?: native ["The datatype of a value" value /word]

    ; ---- searching and sets ----
    unique: native ["The values of a set without duplicates" set /case /skip size]
    union: native ["Values in either set" set1 set2 /case /skip size]
    intersect: native ["Values in both sets" set1 set2 /case /skip size]
    difference: native ["Values in exactly one set" set1 set2 /case /skip size]
    exclude: native ["Values of the first set not in the second" set1 set2 /case /skip size]
    minimum-of: native ["The position of the smallest value" series /skip size /case]
    maximum-of: native ["The position of the largest value" series /skip size /case]
    extract: native [
        "Every n-th element of a series"
        series width [integer!] /index "Start at this position" pos [integer!]
    ]

    ; ---- encodings, dates, strings ----
    checksum: native ["Checksum or digest of data" data /tcp /secure /hash size /method word /key key-value]
    now: native ["The current date and time" /year /month /day /time /zone /date /weekday /yearday /precise /utc]
    new-line: native ["Sets or clears line markers" block value /all /skip size]
    entab: native ["Replaces leading spaces with tabs" string /size number]
    detab: native ["Replaces tabs with spaces" string /size number]

    ; ---- ports, system, compatibility ----
    wait: native ["Waits for ports or a time" value /all]
    input?: native ["True when input is waiting"]
    connected?: native ["True when the network is reachable"]
    access-os: native ["Operating system values" field /set value]
    browse: native ["Opens a URL in the browser" value /only]
    create-link: native ["Creates a shortcut" source dest /start dir /note desc /args arg-str]
    launch: native [
        "Starts the interpreter on a script"
        value /reboot /uninstall /link url /quit /secure-cmd /as-is /install
    ]
    run: native ["Opens a file with its program" file /as suffix]
    do-browser: native ["Runs code in the browser" code]
    set-browser-path: native ["Sets the browser program" path]
    script?: native ["True when the value holds a script" value]
    free: native ["Releases a library" value]
    alias: native ["Its first argument" word name]
    secure: native ["Its argument" 'level]
    protect: native ["Its argument" value]
    unprotect: native ["Its argument" value]
    encloak: native ["Its first argument" data key]
    decloak: native ["Its first argument" data key]
    path: native ["Its first argument" value selector]
    trace: native ["Does nothing" mode /net /function]
    stats: native ["Does nothing" /pools /types /series /frames /recycle /evals /clear]
    recycle: native ["Collects unused memory" /off /on /torture]

    ; ---- windows ----
    request-file: native [
        "Asks the user for a file"
        /title title-line /file name /filter filt /keep /only /path /save
    ]
    local-request-file: native ["Asks for a file with a request block" parms]
    alert: native ["Shows a message" message]
    rude: native ["Does nothing" spec /no-wait]
    unview: native ["Closes windows" /all /only face]
    show: native ["Shows a face or block of faces" face]
    hide: native ["Its argument" face /show]
    do-events: native ["Serves windows until they close"]
    get-face: native ["The text of a face" face]
    set-face: native ["Sets the text of a face" face value]
    layout: native ["Does nothing" spec]
    stylize: native ["Its argument" spec]
    init-view-system: native ["Prepares the window layer"]
]
[
    ; The language-level library lives in the Mezzanine Extensions script;
    ; this section only defines what that script needs first.
    func: native ["A function from a spec and a body" spec body]
    does: native ["A function without arguments" body]
]
[
    system: make object! [
        version: none
        build: none
        product: 'core
        platform: 0.3.1
        words: none
        options: make object! [
            binary-base: 16
            quiet: false
        ]
        script: none
        network: none  ; the Internet Protocols script defines these two
        schemes: none
        ports: make object! [
            input: none
            output: none
        ]
        standard: make object! [
            script: make object! [
                title: "Untitled"
                date: none
                name: none
                version: none
                file: none
                author: none
                needs: none
                purpose: none
            ]
        ]
        user: make object! [
            name: none
            email: none
        ]
        rude: none
    ]
]
]
