# Filling a block with append, then summing it with foreach.
import os
n = int(os.environ.get("BENCH_N", 2000000))
b = []
for i in range(1, n + 1):
    b.append(i * 2)
s = 0
for x in b:
    if x % 3 == 0:
        s += x
print(s)
