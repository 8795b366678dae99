# Sorting 40000 pseudo-random six-letter strings, ten times.
import os
n = int(os.environ.get("BENCH_N", 40000))
letters = "abcdefghijklmnopqrstuvwxyz"
x = 12345
b = []
for _ in range(n):
    s = ""
    for _ in range(6):
        x = (x * 1103515245 + 12345) % 2147483648
        s += letters[x % 26]
    b.append(s)
for _ in range(10):
    c = b[:]
    c.sort()
print(c[0], c[n // 2 - 1], c[-1])
