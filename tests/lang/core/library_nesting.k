; Library functions called recursively (an inner call while the outer one is
; still running), nested in each other, and from callers whose words share
; the library's own names. Each of them must keep its state per call and
; leave the caller's words alone.

; Recursion through the caller's code that a library function runs.
t: func [d] [either d > 0 [rejoin ["<" t d - 1 ">"]] ["x"]]
print t 2
t: func [d] [either d > 0 [reform ["(" t d - 1 ")"]] ["x"]]
print t 2
t: func [d /local acc] [
    acc: copy []
    for i 1 2 1 [append acc d  if d > 0 [append/only acc t d - 1]]
    acc
]
probe t 2
t: func [d /local k] [
    k: 0
    forever [k: k + 1  if d > 0 [t d - 1]  if k = 2 [break]]
    d * 10 + k
]
probe t 2
t: func [d] [attempt [either d > 0 [reduce [d t d - 1]] [1 / 0]]]
probe t 2
t: func [d] [collect [keep d  if d > 0 [keep/only t d - 1]  keep d]]
probe t 2
t: func [d /local b] [b: copy [] repend b [d either d > 0 [t d - 1] ["x"]] b]
probe t 2
t: func [d] [either d > 0 [f: func [x] [x + d] (t d - 1) + f 10] [0]]
probe t 2

; Library functions nested in each other's arguments and blocks.
print rejoin [reform [1 2] join ["a" "b"] replace/all rejoin ["x" "y" "x"] "x" "z"]
probe collect [keep rejoin ["a" reform [1 2]]  keep/only extract reduce [join ["b"] rejoin ["c"] 3] 2]
probe attempt [collect [for i 1 3 1 [keep rejoin ["n" i]]]]
probe replace/all reform collect [keep "a" keep "b"] " " rejoin ["-" join [1]]

; Callers whose words are named like the library's internals keep them.
item: 5  rejoin ["a" "b"]  reform ["a" "b"]  join ["a"]
print item
f: func [item] [reform ["x" "y"] item]
print f 5
caller: func [item out len pos block body value series word spec n past count tail form insert] [
    probe reduce [
        rejoin ["a" item]  reform ["a" item]  join ["a" "b"]
        replace/all "abab" "b" "c"  replace [1 2] 1 3  extract [1 2 3] 2
        for i 1 2 1 [i]  forever [break]  attempt [item]  collect [keep item]
        append [] item  repend [] [item]
    ]
    help foo-bar
    reduce [item out len pos block body value series word spec n past count tail form insert]
]
probe caller 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16
