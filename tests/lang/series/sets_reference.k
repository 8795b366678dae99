KELVO [
    Title: "unique and the set natives against plain scans"
    Purpose: {
        The set natives find matches through hash indexes; here their results
        are compared with the same operations written as scans with find and
        equal?, over random blocks of values that meet across types and
        letter case (1 and 1.0, "a" and "A", a and A, #"a" and #"A").
    }
]

seed: 7
random-below: func [n] [
    seed: seed * 1103515245 + 12345 // 2147483648
    seed // n
]
pool: ["a" "A" "b" #"a" #"A" #"b" a A b 'a a: 1 1.0 2 2.0 0.5 [1 2] [1 2.0] ["a"] 1x1 1.2.3 $1 %a %A none]
random-block: func [n /local out] [
    out: copy []
    loop n [append/only out pick pool 1 + random-below length? pool]
    out
]

has-equal?: func [block value] [
    foreach item block [if equal? :item :value [return true]]
    false
]
scan-unique: func [block /local out] [
    out: copy []
    foreach item block [if not has-equal? out :item [append/only out :item]]
    out
]
; find is the membership test itself: a value is "in" a block when find
; locates it there (with /only, a block is looked for as one element).
in?: func [block value cased] [
    either cased [found? find/only/case block :value] [found? find/only block :value]
]
scan-union: func [a b cased /local out] [
    out: copy []
    foreach item append copy a b [if not in? out :item cased [append/only out :item]]
    out
]
scan-intersect: func [a b cased /local out] [
    out: copy []
    foreach item a [if in? b :item cased [append/only out :item]]
    out
]
scan-exclude: func [a b cased /local out] [
    out: copy []
    foreach item a [if not in? b :item cased [append/only out :item]]
    out
]
scan-difference: func [a b cased /local out] [
    out: copy []
    foreach item a [if all [not in? b :item cased  not in? out :item cased] [append/only out :item]]
    foreach item b [if all [not in? a :item cased  not in? out :item cased] [append/only out :item]]
    out
]

failures: 0
check: func [name got expected] [
    if not strict-equal? got expected [
        failures: failures + 1
        print ["mismatch in" name mold got "expected" mold expected]
    ]
]

loop 40 [
    a: random-block 1 + random-below 30
    b: random-block 1 + random-below 30
    check "unique" unique a scan-unique a
    check "union" union a b scan-union a b false
    check "union/case" union/case a b scan-union a b true
    check "intersect" intersect a b scan-intersect a b false
    check "intersect/case" intersect/case a b scan-intersect a b true
    check "exclude" exclude a b scan-exclude a b false
    check "exclude/case" exclude/case a b scan-exclude a b true
    check "difference" difference a b scan-difference a b false
    check "difference/case" difference/case a b scan-difference a b true
]
print ["set checks failed:" failures]

; A large block keeps unique linear: 200000 values with 1000 distinct.
big: copy []
repeat i 200000 [append big i // 1000]
print ["distinct values:" length? unique big]
