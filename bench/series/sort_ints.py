# Sorting 70000 pseudo-random integers, ten times ascending and ten descending.
import os
n = int(os.environ.get("BENCH_N", 70000))
x = 12345
b = []
for _ in range(n):
    x = (x * 1103515245 + 12345) % 2147483648
    b.append(x % 1000000)
for _ in range(10):
    c = b[:]
    c.sort()
print(c[0], c[n // 2 - 1], c[-1])
for _ in range(10):
    c = b[:]
    c.sort(reverse=True)
print(c[0], c[n // 2 - 1], c[-1])
