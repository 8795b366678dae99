; Calling native code: the C library, libm, and the small library the test
; suite builds beside the executable (tests/ffi/kelvo_ffi_test.c).
show: func [label value] [print [label mold :value]]
; type/id and the error's arguments
error-of: func [code /local e] [
    e: try code
    either error? e [
        e: disarm e
        form reduce [rejoin [e/type "/" e/id] any [e/arg2 e/arg1 ""]]
    ] ["no error"]
]
build: get-env "KELVO_BUILD_DIR"
test-lib: load/library to-file rejoin [build "/libkelvo_ffi_test.so"]
libc: load/library "libc.so.6"
libm: load/library "libm.so.6"
bind-c: func [spec name] [make routine! spec test-lib name]

print "-- the C library"
strlen: make routine! [s [string!] return: [integer!]] libc "strlen"
c-abs: make routine! [n [integer!] return: [integer!]] libc "abs"
getpid: make routine! [return: [integer!]] libc "getpid"
toupper: make routine! [c [char!] return: [char!]] libc "toupper"
show "strlen" strlen "hello"
show "strlen from the position" strlen skip "hello" 3
show "strlen of none" strlen none
show "strlen of a form" strlen 12345
show "abs" c-abs -42
show "abs takes the low 32 bits" c-abs 4294967291
show "toupper" toupper #"q"
stat: read %/proc/self/stat
show "getpid" getpid = to-integer copy/part stat find stat " "
show "library" test-lib
show "routine" :strlen
; a name without a dot in its file part is also tried as lib<name>.so
show "suffix rule" type? load/library to-file rejoin [build "/kelvo_ffi_test"]

print "-- arguments and results"
echo-int: bind-c [a [integer!] return: [integer!]] "echo_int"
show "echo" echo-int 7
show "echo negative" echo-int -123456
show "decimal truncated" echo-int -3.9
show "char as integer" echo-int #"A"
show "logic as integer" echo-int true
first-of-two: bind-c [a [integer!] b [integer!] return: [integer!]] "first_of_two"
show "first of two" first-of-two 11 22
sum-8: bind-c [a [int] b [int] c [int] d [int] e [int] f [int] g [int] h [int] return: [int]] "sum_many"
show "eight arguments, some on the stack" sum-8 1 2 3 4 5 6 7 8
echo-char: bind-c [c [char] return: [char]] "echo_char"
show "char result" echo-char #"z"
negate-logic: bind-c [b [logic!] return: [logic!]] "negate_logic"
show "logic result" negate-logic false
echo-text: bind-c [s [string!] return: [string!]] "echo_text"
show "text result is a copy" echo-text "round trip"
null-text: bind-c [return: [string!]] "null_text"
show "null text" null-text
upcase: bind-c [s [string!]] "upcase_in_place"
show "no return type" upcase "x"
buffer: copy "change me"
upcase buffer
show "native code writes into the string" buffer
documented: bind-c ["Echoes" 'a [integer!] "the value" return: [integer!]] "echo_int"
show "doc strings and lit-words" documented 5

print "-- refused calls never reach native code"
count-call: bind-c [a [integer!] return: [integer!]] "count_call"
calls: bind-c [return: [integer!]] "call_count"
count-call 1
show "one call so far" calls
show "wrong kind" error-of [count-call [1 2]]
show "string for an integer" error-of [count-call "1"]
show "missing argument" error-of [count-call]
floor: make routine! [x [decimal!] return: [decimal!]] libm "floor"
show "decimal parameter" error-of [floor 2.5]
show "still one call" calls
point-sum: bind-c [p [struct!] return: [integer!]] "point_sum"
show "integer for a struct" error-of [point-sum 5]
show "none is a null struct pointer" point-sum none

print "-- making routines"
show "spec not a block" error-of [make routine! "x" libc "strlen"]
show "not a library" error-of [make routine! [] 42 "strlen"]
show "not exported" error-of [make routine! [] libc "no_such_function_here"]
show "no library" error-of [load/library "no-such-library-anywhere"]
show "no library with a dot" error-of [load/library "libnothing.so.9"]
abs-by-word: make routine! [n [integer!] return: [integer!]] libc 'abs
show "name from a word" abs-by-word -3

print "-- structs"
s: make struct! [a [char] b [integer]] none
show "packed: char then integer" length? third s
s/b: 1
show "b starts at offset 1" third s
s/b: 3.9
show "decimal truncated" s/b
s/a: 321
show "integer into a char" s/a
show "mold" s
show "first" first s
show "second" second s
show "unknown field" error-of [s/c]
show "unknown field set" error-of [s/c: 1]
show "get-path of an unknown field" :s/c
show "spec not a block" error-of [make struct! 5 none]
show "empty" make struct! [] none
all-kinds: make struct! [
    i [integer!] c [char!] l [logic] d [decimal] p [pair!] t [string!] u [unknown-type]
] [-2 #"x" true 2.5 3x-4 "text" 9]
show "every kind" all-kinds
show "bytes before the pointer" copy/part third all-kinds 25
all-kinds/l: none
all-kinds/d: 7
all-kinds/p: "not a pair"
all-kinds/t: 42
show "rewritten" all-kinds
all-kinds/t: none
show "string cleared" all-kinds/t
show "pointer is null" copy/part skip third all-kinds 25 8
show "binary of the right size" make struct! [a [int] b [int]] #{0100000002000000}
show "binary of another size" make struct! [a [int] b [int]] #{01}
show "binary never sets pointers" make struct! [a [int] t [string!]] #{01000000FFFFFFFFFFFFFFFF}
show "values from the position" make struct! [a [int] b [int]] next [1 2 3]
nested: make struct! [a [char] inner [struct! [x [int] c [char]]] z [char]] [1 2 3]
show "inline nested size" length? third nested
show "inline nested reads as an integer" nested/inner
self-spec: copy [a [int]]
append self-spec [b] append/only self-spec reduce ['struct! self-spec]
show "a spec that contains itself" error-of [make struct! self-spec none]
; each level holds the one below twice: 2 ^ 40 integers, sized in 40 steps
doubled: [x [int]]
loop 40 [doubled: reduce ['a reduce ['struct! doubled] 'b reduce ['struct! doubled]]]
show "a spec nested many times over is too large" error-of [make struct! doubled none]
tiny: make struct! [inner [struct! [c [char]]]] none
tiny/inner: 511
show "a small nested struct keeps its size" third tiny

print "-- structs and native code"
point-spec: [x [int] y [int] weight [double] label [string!]]
p: make struct! point-spec [1 2 0.5 "mine"]
fill-point: bind-c [p [struct!] x [int] y [int]] "fill_point"
fill-point p 10 20
show "filled" p
show "filled label" p/label
show "weight" p/weight
show "native code reads what we wrote" point-sum make struct! point-spec [40 2]
p/label: "longer label"
label-length: bind-c [p [struct!] return: [int]] "label_length"
show "label seen by native code" label-length p
get-origin: bind-c [return: [struct! [x [int] y [int] weight [double] label [string!]]]] "get_origin"
o: get-origin
show "returned struct" o
o/x: 99
show "the same struct, overwritten by each call" reduce [same? o get-origin o/x]
origin-without-layout: bind-c [return: [struct!]] "get_origin"
show "no return struct given" origin-without-layout
no-point: bind-c [return: [struct! [x [int]]]] "no_point"
show "null struct" no-point
node-spec: [value [int] pad [int] next [struct!]]
n3: make struct! node-spec [3 0]
n2: make struct! node-spec reduce [20 0 n3]
n1: make struct! node-spec reduce [100 0 n2]
list-sum: bind-c [n [struct!] return: [int]] "list_sum"
show "a list through struct pointers" list-sum n1
show "path through a struct field" n1/next/next/value
n1/next/next/value: 4
show "set-path through struct fields" list-sum n1
n3/next: n1
show "a struct that refers to itself molds" n3

print "-- freeing"
free test-lib
show "routine of a freed library" error-of [echo-int 1]
show "routine from a freed library" error-of [bind-c [] "echo_int"]
show "free of anything else" free 5
