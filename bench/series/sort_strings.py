# Sorting 20000 pseudo-random six-letter strings, ten times.
letters = "abcdefghijklmnopqrstuvwxyz"
x = 12345
b = []
for _ in range(20000):
    s = ""
    for _ in range(6):
        x = (x * 1103515245 + 12345) % 2147483648
        s += letters[x % 26]
    b.append(s)
for _ in range(10):
    c = b[:]
    c.sort()
print(c[0], c[9999], c[-1])
