; The boot spec block: four sections, evaluated in turn at start-up.
; 1. actions and the infix operator bindings
; 2. natives
; 3. language-level definitions
; 4. the system object
[
[
    add: action [value1 value2]
    infix "+" add
]
[
    print: native [value]
]
[
]
[
    system: make object! [
        version: 2.7.8
        product: 'core
        options: make object! [binary-base: 16]
        standard: make object! []
    ]
]
]
