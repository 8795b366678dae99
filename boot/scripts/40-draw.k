; Draw System: the draw native, the words of the draw and effect blocks,
; and the helpers the layout code uses to build them for drawn styles.

draw: native [
    "Paints draw commands into an image, or into a new black image of a given size"
    image "An image, or a pair for a new one"
    commands [block!]
]

draw-commands: [
    pen fill-pen line-width color flood emboss line box polygon circle ellipse
    triangle curve spline image gradient text font translate scale rotate skew
    clip push pop reset anti-alias line-cap line-join line-pattern arc
]

effect-words: [
    fit tile tile-rude gradient emboss arrow draw crop colorize flip rotate
    invert grayscale key blur sharpen luma multiply
]

compose-draw: func [
    "A deep copy of a draw or effect block in which words naming plain values (colours, pairs, numbers, images) are replaced by those values"
    [transparent]
    commands [block!]
    /local out value item
] [
    out: make block! length? commands
    foreach item commands [
        value: :item
        case [
            block? :item [value: compose-draw item]
            paren? :item [value: do item]
            all [
                word? :item
                not find draw-commands item
                not find effect-words item
                value? item
            ] [
                value: get item
                if any [any-function? :value object? :value] [value: item]
            ]
        ]
        append/only out :value
    ]
    out
]

draw-image: func [
    "A new image of a size, filled with a colour (none: fully transparent), painted with commands"
    [transparent]
    size [pair!] background [tuple! none!] commands [block!]
] [
    draw make image! reduce [size any [background 0.0.0] either background [0] [255]] compose-draw commands
]
