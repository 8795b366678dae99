; Rude Desktop: a small launcher that lists the scripts of a folder and
; starts one, in a process of its own, with a click. Nothing opens at
; start-up; the word desktop opens it.

ctx-desktop: context [
    ; The launcher's state lives here, not in function locals, because its
    ; actions run after the function that laid it out has returned.
    folder: %./
    list: none
    status: none

    scripts: func ["The scripts (.k files) of the folder, sorted" /local found file] [
        found: copy []
        foreach file any [attempt [read folder] []] [
            if all [%.k = suffix? file  not dir? folder/:file] [append found file]
        ]
        sort found
    ]

    start: func ["Starts a script of the folder in a process of its own" file [file!]] [
        launch folder/:file
        set-face status rejoin ["Started " file]
    ]

    window: func ["The launcher's window"] [
        layout [
            h2 "KELVO Desktop"
            text 280 (form folder)
            list: text-list 280x240 data (scripts) [start value]
            status: text 280 "Click a script to start it."
            across
            button "Refresh" [list/data: scripts  set-face list none]
            button "Close" [unview/only face/parent-face]
        ]
    ]
]

desktop: func [
    "Opens the launcher on a folder (the current one), listing its scripts; a click starts one"
    /folder dir [file!] "The folder to list"
] [
    ctx-desktop/folder: dirize any [dir %./]
    rude ctx-desktop/window
]
