; Function and closure churn: two million functions made from one literal
; body in a loop, then a factory that makes a closure on each of two million
; calls and calls it once. Nothing keeps them, so peak memory must stay flat
; whatever the counts. Run under /usr/bin/time -v (bench/memory/README.md).
total: 0
loop 2000000 [
    f: func [x] [x + 1]
    total: total + f 1
]
make-adder: func [n /local adder] [
    adder: func [x] [x + n]
    adder 1
]
loop 2000000 [total: total + make-adder 2]
print total
