; Filling a block with append, then summing it with foreach.
n: either e: get-env "BENCH_N" [to-integer e] [2000000]
b: make block! 16
repeat i n [append b i * 2]
sum: 0
foreach x b [if x // 3 = 0 [sum: sum + x]]
print sum
