# Building a string with append, insert and change.
import os
n = int(os.environ.get("BENCH_N", 400000))
s = bytearray()
for i in range(1, n + 1):
    s += b"abc"
for i in range(1, 2001):
    p = i * 7 - 1
    s[p:p] = b"XY"
for i in range(1, n * 3 // 5 + 1):
    s[i * 5 - 1] = ord("z")
for i in range(1, 2001):
    p = i * 11 - 1
    s[p:p + 2] = b"QRS"
print(len(s), s[999:1023].decode())
