; Sorting 70000 pseudo-random integers, ten times ascending and ten descending.
n: either e: get-env "BENCH_N" [to-integer e] [70000]
x: 12345
b: copy []
loop n [
    x: x * 1103515245 + 12345 // 2147483648
    append b x // 1000000
]
loop 10 [c: sort copy b]
print [first c pick c to-integer n / 2 last c]
loop 10 [c: sort/reverse copy b]
print [first c pick c to-integer n / 2 last c]
