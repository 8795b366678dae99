total: 0
i: 0
while [i < 3000000] [
    i: i + 1
    either i // 3 = 0 [total: total + i] [if i // 5 = 0 [total: total - 1]]
]
print total
