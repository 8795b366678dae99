# Integer and decimal arithmetic, remainders, comparisons and square roots
# in one loop.
import os
n = int(os.environ.get("BENCH_N", 2000000))
import math
total = 0
acc = 0.0
i = 1
while i <= n:
    total = total + (i * i % 7) - (i % 3)
    if i % 5 == 0:
        acc = acc + (math.sqrt(i) / (i + 1))
    i = i + 1
print(total, int(acc * 1000))
