; Recursive calls: the naive Fibonacci function.
n: either e: get-env "BENCH_N" [to-integer e] [32]
fib: func [n] [either n < 2 [n] [(fib n - 1) + fib n - 2]]
print fib n
