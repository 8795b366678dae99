; An integer loop with conditionals.
n: either e: get-env "BENCH_N" [to-integer e] [4000000]
total: 0
i: 0
while [i < n] [
    i: i + 1
    either i // 3 = 0 [total: total + i] [if i // 5 = 0 [total: total - 1]]
]
print total
