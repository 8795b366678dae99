# Function and closure churn, the same work as functions.k.
import os

n = int(os.environ.get("BENCH_N", 2000000))
total = 0
for _ in range(n):
    f = lambda x: x + 1
    total += f(1)


def make_adder(n):
    adder = lambda x: x + n
    return adder(1)


for _ in range(n):
    total += make_adder(2)
print(total)
