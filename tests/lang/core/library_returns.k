; Library functions that pass a return through to their caller must not
; end the caller's script with a return of their own.
print mold join 5
print mold rejoin 5
print mold reform 5
f: func [] [attempt [return "from f"] "not reached"]
print f
print "still running"
