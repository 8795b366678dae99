; find and select in a block of 2000 key/value pairs, 20000 lookups each.
n: either e: get-env "BENCH_N" [to-integer e] [20000]
b: copy []
repeat i 2000 [append b 1000000 + i append b i]
x: 12345
total: 0
where: 0
loop n [
    x: x * 1103515245 + 12345 // 2147483648
    key: 1000000 + (x // 2000) + 1
    total: total + select b key
    where: where + index? find b key
]
print [total where]
