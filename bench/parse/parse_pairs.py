# Builds a long "key=value;" text, then scans it back five times, counting
# the pairs and summing the values.
import os
n = int(os.environ.get("BENCH_N", 200000))
parts = []
for i in range(1, n + 1):
    parts.append("k" + str(i) + "=" + str(i * 7 % 1000) + ";")
text = "".join(parts)
count = 0
total = 0
end = len(text)
for _ in range(5):
    pos = 0
    while pos < end:
        eq = text.find("=", pos)
        k = text[pos:eq]
        semi = text.find(";", eq + 1)
        v = text[eq + 1:semi]
        count += 1
        total += int(v)
        pos = semi + 1
print(count, total, len(text))
