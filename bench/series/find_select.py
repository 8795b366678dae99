# find and select in a block of 2000 key/value pairs, 20000 lookups each.
import os
n = int(os.environ.get("BENCH_N", 20000))
b = []
for i in range(1, 2001):
    b.append(1000000 + i)
    b.append(i)
x = 12345
total = 0
where = 0
for _ in range(n):
    x = (x * 1103515245 + 12345) % 2147483648
    key = 1000000 + x % 2000 + 1
    total += b[b.index(key) + 1]
    where += b.index(key) + 1
print(total, where)
