; Loops and conditionals whose code runs again and again, so that they run
; in place of their natives: they must still notice every change a native
; call would see. The library's own functions use these words too, so
; while one is rebound results go in with insert.

; ---- loop words rebound ------------------------------------------------------

; Code runs by the walker the first time and in place from the second, so
; each word is rebound during the second run. Rebinding the word inside the
; running loop: the running loop goes on, the next run calls the function.
saved-while: :while
saved-repeat: :repeat
saved-foreach: :foreach
saved-all: :all
r: copy []
repeat k 3 [
    n: 0
    while [n < 2] [
        n: n + 1
        insert tail r n
        if all [k = 2 n = 1] [while: func [c b] [insert tail r 'fn]]
    ]
]
while: :saved-while
print ["while rebound in its body:" mold r]

r: copy []
repeat k 4 [
    repeat i 2 [insert tail r i]
    if k = 2 [repeat: func ['w n b] [insert tail r 'fn]]
    if k = 3 [repeat: :saved-repeat]
]
print ["repeat to a function and back:" mold r]

r: copy []
r2: copy []
repeat k 3 [
    foreach x [a b] [insert tail r x]
    insert tail r2 all [1 2]
    if k = 2 [
        foreach: func ['w d b] [insert tail r 'fn]
        all: func [b] ['fn]
    ]
]
foreach: :saved-foreach
all: :saved-all
print ["foreach and all rebound:" mold r mold r2]

; A loop word that starts holding something else than a function.
r: copy []
saved-loop: :loop
repeat k 3 [
    insert tail r attempt [loop 2 [insert tail r 'x]]
    if k = 2 [loop: 7]
]
loop: :saved-loop
print ["loop word becomes a value:" mold r]

; ---- arguments that are not blocks in the code ---------------------------------

body: [n: n + 1]
cond: [n < 4]
r: copy []
loop 2 [n: 0 while cond body insert tail r n]
loop 2 [n: 0 loop 2.9 body insert tail r n]
loop 2 [insert tail r repeat i #"^C" [i]]
loop 2 [insert tail r loop 2 5]
loop 2 [insert tail r all 7 insert tail r any none]
loop 2 [insert tail r all next [none 1 2] insert tail r any skip [1 none] 1]
loop 2 [insert tail r until [n: n + 1 n > 9]]
print ["computed arguments:" mold r]

; ---- loop words: where they live ------------------------------------------------

; A function's own word, and words it does not have, which are added to its
; context for the call: each is set where the native would set it, and
; keeps its last value after the loop.
f: func [/local i] [repeat i 3 [] foreach [p q] [1 2 3] [] reduce [i p q]]
r: copy []
loop 2 [insert/only tail r f]
print ["loop words:" mold r value? 'p]
repeat p 2 [foreach q [x] []]
print ["global loop words:" p q]
g: func [n] [repeat n n [] n]
print ["counter over its own count:" g 3 g 3]

; Recursion through a loop: each call's loop word is its own.
walk: func [t /local x] [foreach x t [either block? x [walk x] [insert tail r x]]]
r: copy []
loop 2 [walk [1 [2 [3]] 4]]
print ["recursive foreach:" mold r]

; ---- code and data changed while loops run -------------------------------------

; The body block changes between iterations.
n: 0
r: copy []
body: [n: n + 1  insert tail r n * 1  if n = 2 [poke body 10 100]]
loop 2 [n: 0 body/10: 1 while [n < 4] body]
print ["body poked:" mold r]

; A literal body replaced in the running code by the condition's own
; evaluation: the walker gathers the new block.
r: copy []
code: [either (poke code 3 [insert tail r 'new] true) [insert tail r 'old] [0]]
loop 2 [do code  poke code 3 [insert tail r 'old]]
print ["branch replaced by the condition:" mold r]

; The loop's own code block rewritten by its body.
r: copy []
code: [n: 0 while [n < 3] [n: n + 1 insert tail r n if n = 2 [poke code 4 [n < 10]]]]
loop 2 [do code poke code 4 [n < 3]]
print ["while code rewritten:" length? r]

; A condition block poked while the loop runs, and one with more than one
; expression, whose last value decides.
r: copy []
n: 0
cond: [n < 3]
loop 2 [n: 0 while cond [n: n + 1 append r n if n = 2 [poke cond 3 4]] poke cond 3 3]
cond: [n < 3 n < 2]
loop 2 [n: 0 while cond [n: n + 1 append r n]]
print ["while conditions:" mold r]

; foreach sees the series as it is at each step.
r: copy []
loop 2 [
    b: copy [1 2 3]
    foreach x b [insert tail r x  if x = 1 [insert tail b 4]  if x = 3 [remove b]]
]
print ["foreach over a changing block:" mold r]
r: copy []
loop 2 [s: copy "abc" foreach c s [insert tail r c  if c = #"a" [clear next s]]]
print ["foreach over a cleared string:" mold r]

; ---- break and return through loops run in place ------------------------------

first-big: func [blk limit] [
    foreach x blk [
        repeat i 3 [if i = 2 [break]]
        while [true] [if x > limit [return x] break]
    ]
    'none-found
]
print ["return through nested loops:" first-big [1 5 9] 4 first-big [1 2] 4]

r: copy []
repeat i 3 [
    repeat j 3 [if j = 2 [break] insert tail r i * 10 + j]
    if i = 2 [break]
]
print ["inner break:" mold r]

; What a loop gives back: its last body value, none after a break or when the
; body never ran.
r: copy []
loop 2 [
    n: 0
    insert tail r reduce [
        loop 2 [n: n + 1]
        while [n < 5] [n: n + 1]
        while [false] [1]
        repeat i 0 [1]
        foreach x [1 2] [x * 10]
        loop 3 [break/return 5]
        until [n: n + 1 n > 6]
        all []
        any [none false]
        all [1 none 2]
        any [none 3 4]
    ]
]
print ["results:" mold r]

; all and any evaluate their expressions with the operators after them,
; stop at the first value that decides, and leave a break for the loop.
r: copy []
n: 0
loop 2 [
    insert tail r all [n: n + 1  n * 2 > 1  (insert tail r 'ran true)]
    insert tail r any [n > 5  n * 10]
]
print ["all and any:" mold r]
r: copy []
repeat i 5 [all [i > 2 (break) true]  insert tail r i]
print ["break inside all:" mold r]

; ---- errors inside loops run in place ------------------------------------------

near-of: func [blk] [get in disarm try blk 'near]
r: copy []
loop 2 [
    insert/only tail r near-of [while [true] [x: 1 / 0]]
    insert/only tail r near-of [repeat i 2 [foreach x [1 0] [10 / x]]]
    insert/only tail r near-of [n: 0 all [n < 1 (to-integer "q")]]
]
print ["error positions:" mold r]
