b = []
for i in range(1, 500001):
    b.append(i * 2)
s = 0
for x in b:
    if x % 3 == 0:
        s += x
print(s)
