; Sorting 50000 pseudo-random integers, ten times ascending and ten descending.
x: 12345
b: copy []
loop 50000 [
    x: x * 1103515245 + 12345 // 2147483648
    append b x // 1000000
]
loop 10 [c: sort copy b]
print [first c pick c 25000 last c]
loop 10 [c: sort/reverse copy b]
print [first c pick c 25000 last c]
