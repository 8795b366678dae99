# A tokenizer driven by a regular expression: words, numbers and
# punctuation of a long text into a list, whitespace skipped.
import os
import re
n = int(os.environ.get("BENCH_N", 60000))
parts = []
for i in range(1, n + 1):
    parts.append("The quick brown fox ")
    parts.append(str(i))
    parts.append(" jumps, over ")
    parts.append(str(i * 7 % 1000))
    parts.append(" lazy dogs; again! ")
text = "".join(parts)
tokens = []
for m in re.finditer(r"([A-Za-z]+)|([0-9]+)|\s+|(.)", text, re.S):
    k = m.lastindex
    if k == 1:
        tokens.append(m.group(1))
    elif k == 2:
        tokens.append(int(m.group(2)))
    elif k == 3:
        tokens.append(m.group(3))
s = 0
for t in tokens:
    if type(t) is int:
        s += t
print(len(tokens), s)
