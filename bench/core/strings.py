parts = []
for i in range(1, 200001):
    parts.append("item")
    parts.append(str(i))
    parts.append(",")
print(len("".join(parts)))
