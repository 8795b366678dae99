; Integer and decimal arithmetic, remainders, comparisons and square roots
; in one loop.
n: either e: get-env "BENCH_N" [to-integer e] [2000000]
total: 0
acc: 0.0
i: 1
while [i <= n] [
    total: total + (i * i // 7) - (i // 3)
    if i // 5 = 0 [acc: acc + ((square-root i) / (i + 1))]
    i: i + 1
]
print [total to-integer acc * 1000]
