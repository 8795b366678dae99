; unique over 100000 integers with many repeats, twenty times.
n: either e: get-env "BENCH_N" [to-integer e] [100000]
x: 12345
b: copy []
loop n [
    x: x * 1103515245 + 12345 // 2147483648
    append b x // 30000
]
loop 20 [u: unique b]
print [length? u first u pick u 1000 last u]
