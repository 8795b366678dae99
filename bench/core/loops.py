total = 0
i = 0
while i < 3000000:
    i += 1
    if i % 3 == 0:
        total += i
    elif i % 5 == 0:
        total -= 1
print(total)
