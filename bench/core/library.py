# Library functions in a loop: a counted loop, joining formed values,
# extending a list and joining pieces.
import os
n = int(os.environ.get("BENCH_N", 500000))
out = []
total = 0
for i in range(1, n + 1):
    s = "".join(["k", str(i), "=", str(i * 3)])
    out.extend([s, i])
    total += len("".join([s, ";"]))
print(len(out), total, out[-1], out[n - 1])
