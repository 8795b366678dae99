; append and join are library functions that the evaluator may run
; natively. Each case here runs them in a loop, so a result kept from an
; earlier call would show, and checks that they still do exactly what their
; bodies say: the plain cases, the refinements, and the bodies' own words
; redefined or their code changed.

r: copy []
foreach [series value] reduce [
    "ab" "cd"   "ab" #"c"   "ab" 12   "ab" [c d 1]   "ab" none
    [1] [2 3]   [1] "x"   [1] none   [1] (to paren! [2 3])
    %dir/ "file"   <a> "b"   5 6
] [
    s: either series? series [copy series] [series]
    append r mold append s :value
]
print ["plain:" mold r]

s: next copy "abc"
print ["position kept:" mold append s "d" mold head s]
print ["refinements:" mold append/only copy [1] [2 3] mold append/dup copy "a" "-" 3 mold append/only/dup copy [] [x] 2]

; The series itself as the value, and a function as the value.
b: copy [1 2]
print ["into itself:" mold append b b]
b: copy []
append b :add
print ["function value:" mold b]

; The words append's body reads, redefined and put back: append follows
; them while they differ.
saved-insert: :insert
saved-tail: :tail
saved-either: :either
r: copy []
repeat i 4 [
    s: copy "x"
    append s i
    saved-insert saved-tail r s
    if i = 1 [insert: func [series value /part range /only /dup count] [saved-insert series "!"]]
    if i = 2 [insert: :saved-insert tail: func [s] [head s]]
    if i = 3 [tail: :saved-tail either: func [c a b] [1]]
]
either: :saved-either
print ["body words rebound:" mold r]

; append's own code changed in place, then put back.
code: body-of :append
r: copy []
repeat i 3 [
    s: copy "x"
    saved-insert saved-tail r append s i
    if i = 1 [change back tail code ["changed"]]
    if i = 2 [change back tail code [series]]
]
print ["body changed:" mold r]

; A user append replaces the library's.
saved-append: :append
r: copy []
repeat i 3 [
    saved-insert saved-tail r append copy "x" i
    if i = 2 [append: func [s v] [rejoin [s "+" v]]]
]
append: :saved-append
print ["append redefined:" mold r]

; join forms each value from the block's head.
r: copy []
foreach value reduce [[1 "a" #"b" [c d] none 2.5] next [x y] [] "text" none] [
    append r join :value
]
print ["join:" mold r]
print ["rejoin:" mold rejoin ["k" 1 "=" 2 * 3]]

saved-form: :form
r: copy []
repeat i 3 [
    insert tail r join [a 1]
    if i = 1 [form: func [v] [saved-form reduce ["<" v ">"]]]
    if i = 2 [form: :saved-form]
]
print ["join with form rebound:" mold r]

; The text join starts from is a literal in its body.
start: third body-of :join
r: copy []
repeat i 3 [
    insert tail r join [a]
    if i = 1 [saved-insert start "!"]
    if i = 2 [clear start]
]
print ["join's literal changed:" mold r]

; rejoin and repend, plain and with /only, called from code whose words
; are named like theirs; and the words their bodies read redefined, also
; by the values they reduce.
block: "caller's"  value: "caller's"
print ["rejoin:" mold rejoin ["a" 1 + 1 [b c] none] mold rejoin [] mold rejoin "text" mold rejoin next ["x" "y"]]
r: copy [1]
print ["repend:" mold repend r [2 + 3 "x"] mold repend/only r [4 * 2] mold repend copy "s" [1 + 1 'w] mold repend r 7]
saved-join: :join
print ["join redefined while rejoin reduces:" mold rejoin ["a" (join: func [v] ["joined"] "b") "c"] mold rejoin ["d"]]
join: :saved-join
saved-reduce: :reduce
r: copy []
repeat i 3 [
    append r rejoin ["k" i]
    repend r ['v i]
    if i = 1 [reduce: func [v /only w] [saved-reduce [v]]]
    if i = 2 [reduce: :saved-reduce]
]
print ["reduce redefined:" mold r]

; Every way a word append's body reads can be given another value, and be
; given its own back, is followed from the next call on.
fake-tail: func [s] [head s]
r: copy []
foreach [label change restore] reduce [
    "set" [set 'tail :fake-tail] [set 'tail :saved-tail]
    "set-word" [tail: :fake-tail] [tail: :saved-tail]
    "path" [system/words/tail: :fake-tail] [system/words/tail: :saved-tail]
    "in" [set in system/words 'tail :fake-tail] [set in system/words 'tail :saved-tail]
    "unset" [unset 'tail] [tail: :saved-tail]
    "foreach" [foreach tail reduce [:fake-tail] []] [foreach tail reduce [:saved-tail] []]
    "repeat" [repeat tail 1 []] [tail: :saved-tail]
    "parse" [parse reduce [:fake-tail] [set tail skip]] [parse reduce [:saved-tail] [set tail skip]]
    "set block" [set [tail] reduce [:fake-tail]] [set [tail] reduce [:saved-tail]]
] [
    s: copy "ab"
    append s "1"
    do change
    attempt [append s "2"]
    do restore
    append s "3"
    repend r [label s]
]
print ["words given other values:" mold r]

; A word of the caller's named like one append reads changes nothing.
; Its body bound to an object's words follows them (and the global words
; behind them: series is 5), until it is bound back to its own.
code: body-of :append
own: third code
o: make object! [tail: :fake-tail]
r: copy []
use [tail] [
    tail: :fake-tail
    append r append copy "ab" "1"
]
bind code in o 'tail
x: attempt [append copy "ab" "2"]
bind code own
append r x
append r append copy "ab" "3"
print ["body rebound:" mold r]
