; Conditions and operator chains read in place: a while condition that is
; one chain or all/any of chains, and chains whose operands are picks and
; parens ((pick b j) > key). Each must give what the natives give, and
; notice every change a native call would see.

; An insertion sort, the loop these serve.
sort-ints: func [b /local i j key] [
    i: 2
    while [i <= length? b] [
        key: pick b i
        j: i - 1
        while [all [j > 0  (pick b j) > key]] [
            poke b j + 1 pick b j
            j: j - 1
        ]
        poke b j + 1 key
        i: i + 1
    ]
    b
]
print ["sorted:" mold sort-ints [5 3 9 1 1 7 0 -4 2]]
print ["other values:" mold sort-ints [2.5 1 "b" "a"]]
print ["none:" mold attempt [sort-ints [3 none 1]]]

; all and any in a condition, and what they give elsewhere.
r: copy []
loop 2 [
    n: 0
    while [any [n < 2  n = 5]] [n: n + 1 if n = 2 [n: 4] insert tail r n]
    b: [4 5 6]
    insert tail r all [n > 0 (pick b 2) + 1]
    insert tail r all [n > 0 (pick b 2) > 9]
    insert tail r any [n < 0 (pick b 9)]
    insert tail r any [n < 0 (pick b 3) - 6 n]
    insert tail r all []
    insert/only tail r reduce [(pick b 1) * 2 1 + pick b 3 (pick "ab" 2)]
]
print ["all and any:" mold r]

; ---- words rebound while the loop runs ---------------------------------------

; The loop runs by the walker the first time and in place from the second,
; so each word is rebound during later runs and put back.
saved-all: :all
saved-pick: :pick
saved-gt: get to-word ">"
b: [1 2 3]
r: copy []
repeat k 4 [
    j: 3
    while [all [j > 0  (pick b j) > 1]] [insert tail r j  j: j - 1]
    if k = 2 [all: func [blk] [j > 2]]
    if k = 3 [all: :saved-all  pick: func [s n] [n * 10]]
]
all: :saved-all
pick: :saved-pick
print ["rebound all and pick:" mold r]
r: copy []
repeat k 4 [
    j: 3
    while [all [j > 0  (pick b j) > 1]] [insert tail r j  j: j - 1]
    if k = 2 [set to-word ">" get to-word "<"]
]
set to-word ">" :saved-gt
print ["rebound >:" mold r]

; A word of the condition that becomes an operator after its operand.
r: copy []
j: 2
plus2: 100
repeat k 3 [
    insert tail r all [j > 0 (pick [5 6] j) + 1 plus2 1]
    insert tail r pick [10 20 30 40] j - 1 plus2 1
    if k = 2 [infix "plus2" add]
]
unset 'plus2
print ["word becomes an operator:" mold r]

; An operand word that starts holding a function.
r: copy []
key: 5
repeat k 3 [
    insert tail r attempt [all [(pick [7 8] 1) > key]]
    insert tail r all [(pick [7 8] 1) > 0 key]
    if k = 2 [key: func [] [9]]
]
print ["operand becomes a function:" mold r]

; ---- code changed while it runs ----------------------------------------------

; The paren of the condition, poked from the loop's body.
b: [1 2 3] c: [9 9 9]
cond: [all [j > 0 (pick b j) > 1]]
paren: pick second cond 4
r: copy []
loop 2 [
    j: 3
    while cond [insert tail r j  j: j - 1  if j = 1 [poke paren 2 'c]]
    poke paren 2 'b
]
print ["paren poked:" mold r]

; The all block poked, and the condition block bound to an object.
r: copy []
inner: second cond
loop 2 [
    j: 3
    while cond [insert tail r j  j: j - 1  poke inner 3 2]
    poke inner 3 0
]
print ["all block poked:" mold r]
o: make object! [j: 0 b: [5 5 5]]
r: copy []
loop 2 [
    j: 2
    while cond [insert tail r j  j: j - 1  bind cond o]
    bind cond system/words
]
print ["condition bound:" mold r o/j]

; ---- errors where the walker places them ------------------------------------

; Each runs twice, the second time in place; the last value for code that
; fails no operand.
near-of: func [blk /local e] [either error? e: try blk [e: disarm e reduce [e/id e/near]] [e]]
b: [1 2 3]
r: copy []
loop 2 [
    insert/only tail r near-of [j: 1 while [all [j > 0 (pick b j) > "x"]] [j: 0]]
    insert/only tail r near-of [j: 1 while [all [j > 0 (pick 5 j) > 0]] [j: 0]]
    insert/only tail r near-of [j: 1 while [all [j > 0 (pick b j) + 9223372036854775807 > 0]] [j: 0]]
    insert/only tail r near-of [j: 1 while [all [j > 0 1 + (pick b j) * "x"]] [j: 0]]
    insert/only tail r near-of [j: 1 while [j + (pick b 9) > 0] [j: 0]]
    insert/only tail r near-of [j: 1 while [all [j > 0 (pick b j) > key]] [j: 0]]
    insert/only tail r near-of [j: 1 all [j > 0 (pick b j) < none (pick 5 j) > 0]]
]
foreach x r [print mold x]
