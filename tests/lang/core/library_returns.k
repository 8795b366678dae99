; Library functions that pass a return through to their caller must not
; end the caller's script with a return of their own.
print mold join 5
print mold rejoin 5
print mold reform 5
f: func [] [attempt [return "from f"] "not reached"]
print f
print "still running"

; A return met while the arguments of a library function are gathered is
; taken by that function, which runs none of its body.
s: copy "a"
f: func [] [x: append s (return 5)  reduce [x s]]
print mold f
g: func [] [x: repend s [1 (return 6)]  reduce [x s]]
print mold g
h: func [] [x: rejoin ["b" (return 7) "c"]  reduce [x s]]
print mold h
k: func [] [x: for i 1 3 (return 8) [append s i]  reduce [x s]]
print mold k
