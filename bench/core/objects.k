; Object field updates through paths over a thousand objects, half of them
; made from a prototype with an extra field.
n: either e: get-env "BENCH_N" [to-integer e] [2500000]
point: make object! [x: 0 y: 0 vx: 1 vy: 2]
tagged: make point [tag: 'moving]
points: copy []
repeat i 1000 [append points make either odd? i [point] [tagged] [vx: i // 7 vy: i // 4 - 1]]
loop n / 1000 [
    foreach p points [
        p/x: p/x + p/vx
        p/y: p/y + p/vy
    ]
]
sx: 0 sy: 0
foreach p points [sx: sx + p/x sy: sy + p/y]
print [sx sy]
