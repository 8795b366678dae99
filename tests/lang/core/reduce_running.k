; rejoin and repend gather more values than the few they keep in place,
; and reduce reads a block that changes while it runs as it is when it
; gets there: grown past its old tail, or changed ahead, also once the
; block has run before.
grows: [1 2 3 4 5 6 7 (append b [8 9 10] 0)]
b: copy/deep grows
print ["rejoin:" rejoin b]
b: copy/deep grows
print ["repend:" mold repend copy [] b]
b: copy/deep grows
print ["reduce:" mold reduce b]

b: [1 + 1 (if i = 2 [poke b 5 20]) 'x]
r: copy []
repeat i 3 [append/only r reduce b]
print ["changed ahead:" mold r]
b: ["a" (if i = 2 [poke b 4 "z"]) "b" "c"]
r: copy []
repeat i 3 [append r rejoin b  repend r b]
print ["changed ahead in rejoin and repend:" mold r]
