; Ten million iterations that each make a temporary string and block.
; Run under /usr/bin/time -v to read the peak memory: it must stay flat.
total: 0
loop 10000000 [
    s: copy "temporary text"
    b: reduce [s 1 2 3]
    total: total + length? b
]
print total
