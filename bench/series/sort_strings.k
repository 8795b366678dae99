; Sorting 20000 pseudo-random six-letter strings, ten times.
letters: "abcdefghijklmnopqrstuvwxyz"
x: 12345
b: copy []
loop 20000 [
    s: copy ""
    loop 6 [
        x: x * 1103515245 + 12345 // 2147483648
        append s pick letters x // 26 + 1
    ]
    append b s
]
loop 10 [c: sort copy b]
print [first c pick c 10000 last c]
