; A million small strings and a million small blocks held at once: the
; per-series overhead of the series records shows in the peak memory.
n: either e: get-env "BENCH_N" [to-integer e] [1000000]
strings: make block! n
loop n [append strings copy "abc"]
blocks: make block! n
loop n [append/only blocks copy [1]]
recycle
print [length? strings length? blocks]
