; Integer and decimal arithmetic, remainders, comparisons and square roots
; in one loop.
total: 0
acc: 0.0
i: 1
while [i <= 1000000] [
    total: total + (i * i // 7) - (i // 3)
    if i // 5 = 0 [acc: acc + ((square-root i) / (i + 1))]
    i: i + 1
]
print [total to-integer acc * 1000]
