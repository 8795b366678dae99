; Library functions in a loop: for, rejoin, repend and join.
n: either e: get-env "BENCH_N" [to-integer e] [500000]
out: make block! 16
total: 0
for i 1 n 1 [
    s: rejoin ["k" i "=" i * 3]
    repend out [s i]
    total: total + length? join reduce [s ";"]
]
print [length? out total last out pick out n]
