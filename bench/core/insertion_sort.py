# Insertion sort with indexing inside a while loop with a compound
# condition: arrays of 50 pseudo-random integers, one after another.
import os
n = int(os.environ.get("BENCH_N", 5000))
x = 12345
checksum = 0
for _ in range(n):
    b = []
    for _ in range(50):
        x = (x * 1103515245 + 12345) % 2147483648
        b.append(x % 50000)
    i = 2
    while i <= 50:
        key = b[i - 1]
        j = i - 1
        while j > 0 and b[j - 1] > key:
            b[j] = b[j - 1]
            j = j - 1
        b[j] = key
        i = i + 1
    checksum = (checksum + b[0] + b[24] * 3 + b[-1] * 7) % 500000007
print(checksum)
