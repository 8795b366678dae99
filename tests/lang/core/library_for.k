; for is a library function that the evaluator may run natively. These
; cases pin what its body does: the values it steps through, its result,
; the loop word, break and return, errors, and code that reaches into the
; loop while it runs.

; start, end, bump: the values the word takes, the loop's result (the last
; body's value) and the word afterwards.
foreach [start end bump] [
    1 5 1   5 1 -2   1.0 2.0 0.25   1 2 0.5   0.5 2 1   0.0 0.3 0.1
    3 1 1   1 1 1   -3 -1 1   -1 -3 -1   1 3 -1   2.5 1 -0.5
] [
    r: copy []
    i: 'untouched
    result: for i start end bump [append r i  i * 10]
    print [mold reduce [start end bump] "->" mold r mold :result mold :i]
]

; Integer steps wrap around at the end of the range, as + does.
r: copy []
for i 9223372036854775806 9223372036854775807 1 [append r i  if i < 0 [break]]
print ["wrapped:" mold r]

r: copy []
print ["empty body:" mold for i 1 3 1 []]
print ["break:" mold for i 1 10 1 [append r i  if i = 3 [break]  i] mold r]
print ["break/return:" mold for i 1 10 1 [if i = 2 [break/return 7]  i]]
n: 0
print ["zero bump:" mold for i 1 2 0 [n: n + 1  if n = 4 [break]  n] n]

; return leaves the function the loop runs in, at once.
f: func [] [for i 1 10 1 [if i = 3 [return i * 100]] "not reached"]
print ["return:" f]

; The body changing the loop word does not change the steps.
r: copy []
for i 1 3 1 [append r i  i: i * 10]
print ["word changed:" mold r i]

; The loop word is the caller's: a function's local, or a global, and the
; caller's words named like for's own are its own.
i: 'global
count-up: func [start end /local i n result body] [
    body: copy []
    for i start end 1 [append body i  n: i  result: i * i]
    reduce [i n result body]
]
print ["caller's words:" mold count-up 2 4 mold i]
o: make object! [i: 0  last-i: does [for i 1 4 1 [] i]]
print ["object's word:" o/last-i o/i]

; Recursion through the loop's body.
sum-to: func [k /local total] [
    total: 0
    for i 1 k 1 [total: total + either i < k [sum-to i] [k]]
    total
]
print ["nested:" sum-to 5]

; Errors in the body, and stepping what + cannot add.
print ["error in body:" mold attempt [for i 1 3 1 [1 / 0]]]
e: try [for i 1 3 1 [if i = 2 [1 / 0]]]
print ["error id:" get in disarm e 'id]
e: disarm try [for i "a" "c" 1 [print i]]
print ["bad start:" e/id mold e/arg1 mold e/arg2]

; The words for's body reads, redefined in the loop, are followed at once.
saved-set: :set
r: copy []
for i 1 4 1 [
    append r i
    if i = 2 [set: func [w v /any /pad] [saved-set w v * 100]]
    if i > 100 [set: :saved-set]
]
set: :saved-set
print ["set rebound:" mold r]

saved-do: :do
r: copy []
for i 1 6 1 [
    append r i
    if i = 2 [do: func [b] [append r 'step  saved-do b]]
    if i = 4 [do: :saved-do]
]
print ["do rebound:" mold r]

; for's own words are reachable through its body: code that changes its
; counter or its end value changes the loop, as it would in the body.
step: last body-of :for
r: copy []
for i 1 153 1 [append r i  if i = 2 [set pick step 11 150]]
print ["start moved:" mold r]
e: disarm try [for i 1 5 1 [if i = 2 [set pick step 11 "x"]]]
print ["start spoiled:" e/id mold e/arg1 mold e/arg2]

; The loop word may be one of for's own words, reached the same way: the
; step sets it, and the loop goes on from what the frame then holds.
foreach own [word n start] [
    own: first find step own
    r: copy []
    e: try [do reduce ['for own 1 3 1 [append r length? r]]]
    print ["for's own" mold own "as the loop's:" mold r either error? e [get in disarm e 'id] [mold e]]
]

; Operators are looked up from the caller's words, so a caller whose word
; of that name holds something else changes what for's body does.
print ["use without +:" mold attempt [use [+] [for i 1 2 1 []]]]
plus: func [start] [r: copy []  for i 1 3 1 [append r i]  r]
print ["caller's word:" mold plus 5]
infix "start" 'add
print ["start made an operator:" mold attempt [for i 1 2 1 []]]
print ["caller's word an operator:" mold attempt [plus :+] mold plus 5]
start: none
print ["and unmade:" mold for i 1 2 1 [i]]

; for's own code changed while it runs, then put back.
saved: pick step 14
r: copy []
for i 1 5 1 [append r i  if i = 2 [poke step 14 2]]
poke step 14 saved
print ["code changed:" mold r]
r: copy []
for i 1 3 1 [append r i]
print ["code put back:" mold r]

; An error the loop's body does not catch is reported at the body's line,
; inside for.
total: 0
for i 1 3 1 [
    total: total + (10 / (2 - i))
]
