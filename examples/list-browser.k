KELVO [
    title: "Files"
    purpose: "Browse a folder: a list of its files, a filter, and a look inside the one picked"
]

browser: context [
    folder: %./
    names: []

    read-folder: func [dir [file!]] [
        folder: dirize dir
        names: sort any [attempt [read folder] copy []]
        set-face place form folder
        filter
    ]

    filter: func [/local pattern] [
        pattern: get-face match
        files/data: either tail? pattern [copy names] [
            collect [foreach name names [if find form name pattern [keep name]]]
        ]
        set-face files none
        set-face count rejoin [length? files/data " of " length? names " entries"]
        print count/text
        preview none
    ]

    preview: func [name /local path text] [
        if none? name [set-face info ""  set-face peek ""  exit]
        path: folder/:name
        either dir? path [
            set-face info "A folder: Open lists it."
            set-face peek ""
        ] [
            set-face info rejoin [size? path " bytes"]
            text: any [attempt [read/part path 400] ""]
            set-face peek text
        ]
    ]

    open-picked: func [/local name] [
        name: get-face files
        if all [name  dir? folder/:name] [read-folder dirize folder/:name]
    ]
]

window: layout [
    h3 "Files"
    place: field 420 [browser/read-folder to-file get-face place]
    across
    label "Show names containing" match: field 120 [browser/filter] btn "Filter" [browser/filter] return
    files: text-list 200x240 [print ["picked" value] browser/preview value]
    panel [
        info: text 210x20 ""
        peek: area 210x212 font-size 10
    ]
    return
    count: text 200 ""
    button "Open" [browser/open-picked]
    button "Up" [browser/read-folder first split-path clean-path browser/folder]
]
browser/read-folder either tail? system/script/args [%./] [to-file first system/script/args]
rude window
