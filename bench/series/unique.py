# unique over 100000 integers with many repeats, twenty times.
import os
n = int(os.environ.get("BENCH_N", 100000))
x = 12345
b = []
for _ in range(n):
    x = (x * 1103515245 + 12345) % 2147483648
    b.append(x % 30000)
for _ in range(20):
    u = list(dict.fromkeys(b))
print(len(u), u[0], u[999], u[-1])
