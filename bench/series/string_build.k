; Building a string with append, insert and change.
n: either e: get-env "BENCH_N" [to-integer e] [400000]
s: copy ""
repeat i n [append s "abc"]
repeat i 2000 [insert at s i * 7 "XY"]
repeat i to-integer n * 3 / 5 [change at s i * 5 #"z"]
repeat i 2000 [change/part at s i * 11 "QRS" 2]
print [length? s copy/part at s 1000 24]
