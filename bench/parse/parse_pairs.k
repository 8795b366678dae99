; Builds a long "key=value;" text, then parses it back five times, counting
; the pairs and summing the values.
n: either e: get-env "BENCH_N" [to-integer e] [200000]
text: make string! 4000000
repeat i n [append append append append append text "k" i "=" i * 7 // 1000 ";"]
count: 0
total: 0
loop 5 [
    parse text [some [copy k to "=" skip copy v to ";" skip (count: count + 1 total: total + to-integer v)]]
]
print [count total length? text]
