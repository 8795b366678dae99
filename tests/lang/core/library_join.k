; join and rejoin write strings from their position, integers and chars as
; form does; a value of another type or a long text forms the whole join
; again by mold, from its first value.
long: append/dup copy "" "ab" 200
past: at copy "abc" 3
clear head past
print ["join forms:" mold rejoin [next "abc" -42 #"z" past 0 9223372036854775807 "" #"^/"]]
print ["then mold:" mold rejoin ["a" 2.5 "b" <t> %f.txt [c "d"] none] mold join reduce [1 "x" 'y]]
print ["long texts:" length? rejoin ["x" long long 1] length? join reduce [long "y"] mold copy skip tail rejoin ["a" long 12] -4]
