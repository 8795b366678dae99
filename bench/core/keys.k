; select and find over string keys: a block of 1000 key/value pairs, one
; pseudo-random lookup of each kind per step.
n: either e: get-env "BENCH_N" [to-integer e] [20000]
keys: copy []
repeat i 1000 [append keys rejoin ["key-" i * 37 // 1000 "-" i]]
b: copy []
repeat i 1000 [append b pick keys i append b i]
x: 12345
total: 0
where: 0
loop n [
    x: x * 1103515245 + 12345 // 2147483648
    key: copy pick keys x // 1000 + 1
    total: total + select b key
    where: where + index? find b key
]
print [total where]
