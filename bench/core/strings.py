# String building with append (into a list of parts).
import os
n = int(os.environ.get("BENCH_N", 1000000))
parts = []
for i in range(1, n + 1):
    parts.append("item")
    parts.append(str(i))
    parts.append(",")
print(len("".join(parts)))
