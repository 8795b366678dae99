; Calls and operator expressions that run again and again while what they
; rely on changes: the operator between two calls, the branch native a
; recursive body uses, an operator that appears after an argument, and the
; function context each call saves and puts back, also when an error, a
; throw or a runaway recursion leaves the call.

one: func [v] [v]

; ---- operators between calls ---------------------------------------------------

r: copy []
repeat i 4 [
    append r (one i) + one 10
    if i = 1 [infix "+" multiply]
    if i = 2 [infix "+" subtract]
    if i = 3 [infix "+" add]
]
print ["operator rebound between runs:" mold r]

; The second + is looked up after the operand before it ran, which changed it.
infix "times" multiply
infix "plus" add
swap-op: func [v] [set '+ :times v]
r: copy []
loop 3 [append r (one 2) + (swap-op 3) + one 4  set '+ :plus]
print ["operator rebound by an operand:" mold r]

; An operator named by a function's argument is whatever the call passed.
apply-op: func [+ a b] [(one a) + one b]
r: copy []
loop 3 [append r apply-op :times 3 4  append r apply-op :plus 3 4]
print ["operator passed as an argument:" mold r]

; A word after an argument that becomes an operator takes the argument as
; its left operand from then on, and the call takes its next argument from
; after the operator's.
later: func [x] [x]
pair: func [a b] [reduce [a b]]
n: 5
r: copy []
repeat i 3 [append/only r pair n - 1 later 100 7  if i = 2 [infix "later" subtract]]
print ["operator appears after an argument:" mold r]

; ---- branch natives and comparisons under a recursion --------------------------

either-calls: 0
saved-either: :either
counting-either: func [c a b] [either-calls: either-calls + 1 saved-either c a b]
fact: func [n] [either n < 2 [1] [n * fact n - 1]]
r: copy []
repeat i 3 [
    insert tail r fact 5
    saved-either i = 1 [either: :counting-either] [either: :saved-either]
]
print ["either rebound:" mold r either-calls]

count-up: func [n] [either n < 3 [count-up n + 1] [n]]
saved-lesser: :<
r: copy []
repeat i 3 [
    append r count-up 0
    if i = 1 [infix "<" greater?]
    if i = 2 [set '< :saved-lesser]
]
print ["comparison rebound:" mold r]

; ---- the function context around a call -----------------------------------------

; Every way out of a call puts the caller's values back, the outermost
; call's too (each is made from code that ran before).
drop: func [n] [either n = 0 [1 / 0] [drop n - 1]]
loop 2 [e: disarm try [drop 3]]
print ["error:" e/id mold e/near mold e/where mold reduce bind [n] second body-of :drop]
toss: func [n] [if n = 2 [throw n * 100] toss n + 1]
loop 2 [r: catch [toss 0]]
print ["throw:" r mold reduce bind [n] second body-of :toss]
early: func [n] [if n > 2 [return n * 10] early n + 1]
loop 2 [r: reduce [early 0 early 5]]
print ["return:" mold r mold reduce bind [n] second body-of :early]
runaway: func [n] [runaway n + 1]
loop 2 [r: type? try [runaway 1]]
print ["runaway:" r mold reduce bind [n] second body-of :runaway]

; A word a call adds to its function's context is gone when the call ends.
adder: func [x] [either x = 1 [infix "zz" add 'added] [attempt [x zz 2]]]
r: copy []
loop 2 [append r reduce [adder 5 adder 1 adder 5]]
print ["context grown by a call:" mold r]

; An error after a call returned is placed in the caller's expression.
e: disarm try [loop 2 [(one 1) + none]]
print ["error after a call:" e/id mold e/near]
bad: func [v] [v + "x"]
e: disarm try [loop 2 [(one 1) + bad 2]]
print ["error in a called operand:" e/id mold e/near mold e/where]

; Bodies, branches and parens with nothing in them are unset.
nothing: func [v] []
r: copy []
loop 2 [append r reduce [type? nothing 1 type? either true [] [1] type? ()]]
print ["empty:" mold r]
