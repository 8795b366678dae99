# Recursive calls: the naive Fibonacci function.
import os
n = int(os.environ.get("BENCH_N", 32))
def fib(n):
    return n if n < 2 else fib(n - 1) + fib(n - 2)
print(fib(n))
