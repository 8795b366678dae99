# Finding string keys in a list of 1000 key/value pairs, one pseudo-random
# lookup of each kind (the value after the key, the key's index) per step.
import os
n = int(os.environ.get("BENCH_N", 20000))
keys = []
for i in range(1, 1001):
    keys.append("key-" + str(i * 37 % 1000) + "-" + str(i))
b = []
for i in range(1, 1001):
    b.append(keys[i - 1])
    b.append(i)
x = 12345
total = 0
where = 0
for _ in range(n):
    x = (x * 1103515245 + 12345) % 2147483648
    key = "".join(list(keys[x % 1000]))
    total += b[b.index(key) + 1]
    where += b.index(key) + 1
print(total, where)
