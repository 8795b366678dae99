; pick and poke in code that runs again, where they run in place: every
; value, index and place must still be what the natives give.

; Each case runs twice, so the second run is the compiled one; put keeps
; what it is given.
r: none
put: func [v] [append/only r :v]
show: func [label code] [r: copy [] loop 2 [do code] print [label mold r]]
b: [10 20 30]
s: "abc"
bin: #{0102}
i: 2
show "block" [put pick b 1 put pick b i put pick b i + 1 put pick b 0 put pick b 4 put pick b -1]
show "past the position" [put pick next b 1 put pick tail b 1 put pick skip b 5 1]
show "string and binary" [put pick s 2 put pick s 4 put pick bin 2]
show "other indexes" [put pick b 1.7 put pick b true put pick b false put pick s false]
show "other values" [put pick 1.2.3 2 put pick 3x4 2 put pick make object! [a: 1] 'a]
show "nested" [put pick [[1 2] [3 4]] 2 put pick [5 6 7] pick [3 1] 1]
c: copy [1 2 3]
show "poke" [put poke c 2 i * 10 put poke c 3 pick c 1 put c put poke c 4 0 put poke c 0 0]
t: copy "abc"
show "poke a string" [put poke t 1 #"x" put poke t 2 66 put poke t 3 "q" put t]
show "poke other values" [put poke 1.2.3 2 9 put poke 3x4 1 0]
show "errors" [put attempt [pick b none] put attempt [poke c none 1] put attempt [poke none 1 2]]

; The words change what they hold while the code runs again.
r: copy []
saved-pick: :pick
repeat k 4 [
    append r pick b 2
    if k = 2 [pick: func [s n] [n * 100]]
    if k = 3 [pick: :saved-pick]
]
print ["pick rebound:" mold r]
r: copy []
saved-poke: :poke
d: copy [0 0]
repeat k 3 [
    append r poke d 1 k
    if k = 1 [poke: func [s n v] ['fn]]
    if k = 2 [poke: :saved-poke]
]
print ["poke rebound:" mold r mold d]
r: copy []
idx: 1
repeat k 3 [
    append r pick b idx
    if k = 2 [idx: func [] [3]]
]
print ["index word becomes a function:" mold r]

r: copy []
plus2: func [x] [x + 2]
repeat k 3 [
    append r pick [10 20 30 40] 1 plus2 1
    if k = 2 [infix "plus2" add]
]
unset 'plus2
print ["word after the index becomes an operator:" mold r]

; A function's arguments named pick and i: calls write them without the
; words changing anywhere else, so each run checks them again.
get-at: func [pick b i] [pick b i]
at-index: func [i] [pick [10 20 30] i]
fn-pick: func [s n] ['fn]
three: func [] [3]
r: copy []
loop 2 [
    append r get-at :pick [10 20] 2
    append r get-at :pick [10 20] 1
    append r get-at :fn-pick [10 20] 2
    append r at-index 2
    append r at-index 1
    append r at-index :three
]
print ["arguments that change:" mold r]

; The same code read from another context.
blk: to-block "pick vals n"
vals: [1 2 3] n: 1 a: b: c: d: none
f: func [/local vals n] [vals: [7 8 9] n: 3 do blk]
a: do blk  b: do blk  c: f  d: do blk
print ["pick run from another context:" a b c d]

; Poked literals: the next run of the code sees them, and so does the rest
; of a running block.
code: [append r 7]
r: copy []
loop 3 [do code  poke code 3 8]
print ["code poked:" mold r]
body: [poke body 7 k  append r 5]
r: copy []
repeat k 3 [do body]
print ["running body poked ahead:" mold r]
