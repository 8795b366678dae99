; Insertion sort with pick and poke inside while [all [...]]: arrays of 50
; pseudo-random integers, one after another.
n: either e: get-env "BENCH_N" [to-integer e] [5000]
x: 12345
checksum: 0
loop n [
    b: copy []
    loop 50 [
        x: x * 1103515245 + 12345 // 2147483648
        append b x // 50000
    ]
    i: 2
    while [i <= 50] [
        key: pick b i
        j: i - 1
        while [all [j > 0  (pick b j) > key]] [
            poke b j + 1 pick b j
            j: j - 1
        ]
        poke b j + 1 key
        i: i + 1
    ]
    checksum: checksum + (first b) + ((pick b 25) * 3) + ((last b) * 7) // 500000007
]
print checksum
