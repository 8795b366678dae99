KELVO [
    title: "Sign up"
    purpose: "A form whose fields are checked before it is accepted"
]

name-char: charset [#"a" - #"z" #"A" - #"Z" #"0" - #"9" "._%+-"]
domain-char: charset [#"a" - #"z" #"A" - #"Z" #"0" - #"9" "-"]
email-rule: [some name-char "@" some domain-char some ["." some domain-char]]

problems: func ["What is wrong with the form, as a block of texts" /local years] [
    collect [
        if tail? trim copy get-face name [keep "Name is empty."]
        if not parse get-face email email-rule [
            keep "E-mail needs a name, an @ and a domain."
        ]
        years: attempt [to-integer get-face age]
        if not all [years  years > 0  years < 150] [keep "Age must be a number from 1 to 149."]
    ]
]

sure: false

submit: func [/local found] [
    found: problems
    either tail? found [
        message/font/color: forest
        set-face message rejoin ["Welcome, " get-face name "!"]
        print mold reduce [get-face name get-face email to-integer get-face age get-face news]
    ] [
        message/font/color: brick
        set-face message first found
        print ["rejected:" first found]
    ]
]

rude layout [
    h2 "Sign up"
    across
    label "Name" tab name: field 200 return
    label "E-mail" tab email: field 200 return
    label "Age" tab age: field 60 return
    label "Newsletter" tab news: check return
    message: text 300x20 "All fields are needed." font-color gray return
    btn-enter "Submit" [submit]
    button "Clear" [
        sure: false
        pop-up/title [
            text "Clear every field?"
            across
            button "Yes" [sure: true  unview]
            button "No" [unview]
        ] "Clear"
        print ["cleared:" sure]
        if sure [
            foreach f reduce [name email age] [set-face f ""]
            set-face news false
            set-face message "All fields are needed."
        ]
    ]
]
