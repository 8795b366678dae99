; Function and closure churn: n functions (two million unless BENCH_N says
; otherwise) made from one literal body in a loop, then a factory that makes
; a closure on each of n calls and calls it once. Nothing keeps them, so
; peak memory must stay flat whatever the counts. Run under /usr/bin/time -v
; (bench/memory/README.md).
n: either e: get-env "BENCH_N" [to-integer e] [2000000]
total: 0
loop n [
    f: func [x] [x + 1]
    total: total + f 1
]
make-adder: func [n /local adder] [
    adder: func [x] [x + n]
    adder 1
]
loop n [total: total + make-adder 2]
print total
