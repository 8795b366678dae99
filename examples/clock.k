KELVO [
    title: "Clock"
    purpose: "A clock that a timer keeps up to date: digits, a dial drawn with the draw dialect, a bar for the minute"
]

hand: func ["Draw commands for a clock hand" angle [number!] length [number!] width [integer!] colour [tuple!]] [
    reduce [
        'pen colour 'line-width width 'line-cap 'round
        'line 60x60 60x60 + as-pair length * sine angle negate length * cosine angle
    ]
]

dial: func ["Draw commands for a dial showing a time" t [time!] /local commands] [
    commands: reduce ['pen coal 'fill-pen white 'line-width 2 'circle 60x60 56]
    repeat h 12 [
        append commands reduce [
            'pen coal 'line-width 2 'line
            60x60 + as-pair 48 * sine h * 30 -48 * cosine h * 30
            60x60 + as-pair 54 * sine h * 30 -54 * cosine h * 30
        ]
    ]
    append commands hand t/hour // 12 * 30 + (t/minute / 2) 30 4 coal
    append commands hand t/minute * 6 44 3 coal
    append commands hand t/second * 6 50 1 red
]

tick: func [/local t] [
    t: now/time
    set-face digits form t
    face-of-dial/effect: reduce ['draw dial t]
    set-face minute t/second / 60
    show face-of-dial
]

window: layout [
    h2 "Clock"
    digits: text 120 "00:00:00" center font-size 24 rate 1 [tick]
    face-of-dial: box 120x120 white
    minute: progress 120x8
]
tick
rude window
