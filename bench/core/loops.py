# An integer loop with conditionals.
import os
n = int(os.environ.get("BENCH_N", 4000000))
total = 0
i = 0
while i < n:
    i += 1
    if i % 3 == 0:
        total += i
    elif i % 5 == 0:
        total -= 1
print(total)
