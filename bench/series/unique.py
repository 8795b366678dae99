# unique over 100000 integers with many repeats, twenty times.
x = 12345
b = []
for _ in range(100000):
    x = (x * 1103515245 + 12345) % 2147483648
    b.append(x % 30000)
for _ in range(20):
    u = list(dict.fromkeys(b))
print(len(u), u[0], u[999], u[-1])
