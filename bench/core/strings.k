; String building with append.
n: either e: get-env "BENCH_N" [to-integer e] [1000000]
s: make string! 16
repeat i n [
    append s "item"
    append s i
    append s ","
]
print length? s
