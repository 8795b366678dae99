; Sorting 40000 pseudo-random six-letter strings, ten times.
n: either e: get-env "BENCH_N" [to-integer e] [40000]
letters: "abcdefghijklmnopqrstuvwxyz"
x: 12345
b: copy []
loop n [
    s: copy ""
    loop 6 [
        x: x * 1103515245 + 12345 // 2147483648
        append s pick letters x // 26 + 1
    ]
    append b s
]
loop 10 [c: sort copy b]
print [first c pick c to-integer n / 2 last c]
