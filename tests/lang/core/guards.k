; Code that changes under its own feet. Blocks run again and again here, so
; whatever the evaluator keeps from an earlier run of the same block
; (resolved words, arities, operators, inline control, field positions)
; must give way the moment the code, a binding or a definition changes.

; ---- functions redefined while a loop calls them -----------------------------

f: func [x] [x + 1]
r: copy []
repeat i 4 [append r f i  if i = 2 [f: func [x] [x * 10]]]
print ["redefined:" mold r]

; A new arity changes how many values the call takes from the block.
g: func [a] [a]
r: copy []
loop 3 [append r g 1 2  g: func [a b] [a + b]]
print ["arity grows:" mold r]
g: func [a b] [a + b]
r: copy []
loop 3 [append r g 1 2  g: func [a] [a * 100]]
print ["arity shrinks:" mold r]

; From a function to a plain value and back.
h: func [] [1]
r: copy []
repeat i 4 [append r h  h: either odd? i [5] [func [] [2]]]
print ["function to value:" mold r]

; A function that redefines itself in the middle of an expression: the
; second call in the same expression already takes an argument.
r: copy []
loop 3 [
    k: func [] [k: func [x] [x * 2] 1]
    append/only r reduce [k 5 k 5]
]
print ["self-redefining:" mold r]

; A call whose argument redefines the function being called next.
twice: func [x] [x * 2]
swap-twice: func [v] [twice: func [x] [x * 3] v]
r: copy []
loop 2 [append r add swap-twice 1 twice 10  twice: func [x] [x * 2]]
print ["redefined by an argument:" mold r]

; ---- words rebound from natives to functions and back ------------------------

saved-add: :add
r: copy []
repeat i 4 [
    append r add i 1
    if i = 1 [add: func [a b] [a * b]]
    if i = 2 [add: :saved-add]
    if i = 3 [add: func [a] [a]]
]
add: :saved-add
print ["add rebound:" mold r]

; Control words are natives like any other. The library's own functions
; use if and either too, so while they are rebound the results go in with
; insert.
saved-either: :either
saved-if: :if
saved-while: :while
r: copy []
repeat i 3 [
    insert tail r either i > 1 ["big"] ["small"]
    insert tail r if i = 2 ["two"]
    saved-if i = 1 [either: func [c a b] ["mine"] if: func [c b] ['own]]
    saved-if i = 2 [either: :saved-either if: :saved-if]
]
print ["either and if rebound:" mold r]
n: 0
r: copy []
loop 3 [
    while [n < 2] [n: n + 1]
    append r n
    while: func [c b] [n: n + 10]
]
while: :saved-while
print ["while rebound:" mold r]

; Operators: a word becomes another operator, stops being one, or starts
; being one.
r: copy []
repeat i 3 [
    append r 3 + 4
    if i = 1 [infix "+" multiply]
    if i = 2 [infix "+" add]
]
print ["operator rebound:" mold r]
wow: func [x] [x]
r: copy []
repeat i 2 [
    append r 5 wow 6
    infix "wow" subtract
]
print ["word becomes an operator:" mold r]

; An operator's spelling used as an argument name: inside the function the
; word holds the argument, so it is no operator there, also for a block the
; function runs.
blk: [5 and 3]
f: func [and] [do blk]
r: copy []
loop 2 [append r do blk  append r f "x"]
print ["operator shadowed:" mold r]

; Operator expressions between words and literals keep the cells their
; words were found in while no context gains or drops an entry: the same
; code run from another context, many globals added (which moves the
; cells), an operator that is a function's argument.
blk: to-block "n: n + 1 n * 10"
n: 0 a: b: c: d: none
f: func [/local n] [n: 5 reduce [do blk n]]
a: do blk  b: do blk  c: f  d: do blk
print ["chain run from another context:" a b mold c d n]
r: copy []
repeat i 3 [
    n: n + 1
    append r n
    if i = 2 [repeat k 3000 [set to-word rejoin ["fresh" k] k]]
]
print ["globals added under a chain:" mold r n]
apply-op: func [+ a b] [a + b]
r: copy []
loop 3 [append r apply-op :+ 1 2  append r apply-op :* 3 4]
print ["operator as an argument:" mold r]

; ---- blocks modified while they run ------------------------------------------

; A later expression of the running block changes.
n: 0
seen: copy []
body: [n: n + 1  append seen 1  if n = 2 [poke body 7 'n]]
loop 4 [do body]
print ["later expression poked:" mold seen]

; A value later in the same expression changes before it is reached.
pair-up: func [a b] [reduce [a b]]
poke-later: func [v] [poke code 4 20 v]
code: [pair-up poke-later 1 2]
r: copy []
loop 2 [append/only r do code  poke code 4 2]
print ["same expression poked:" mold r]

; An argument changes the cells the call takes next: a user function's
; second argument, the block either picks, and a paren's own cells.
add-two: func [a b] [a + b]
code: [add-two (poke code 3 100 1) 2]
r: copy []
loop 3 [append r do code  poke code 3 2]
print ["argument poked:" mold r]
code: [either (poke code 3 ["new"] true) ["old"] ["other"]]
r: copy []
loop 3 [append r do code  poke code 3 ["old"]]
print ["branch poked:" mold r]
code: [(1 + 1)]
r: copy []
repeat i 3 [append r do code  poke first code 3 i * 10]
print ["paren poked:" mold r]

; A function body's last call appends an operator to the body: the value
; goes through it, as it would had the operator been there all along.
b: [t]
g: func [] b
grow?: false
t: func [] [if grow? [append b [* 10]] 5]
r: copy []
loop 2 [append r g]
grow?: true
append r g
print ["operator appended:" mold r mold b]

; Insertion shifts what follows; clearing ends the block.
n: 0
r: copy []
code: [n: n + 1  if n = 2 [insert at code 9 [append r 'inserted]]  append r n]
loop 3 [do code]
print ["inserted:" mold r]
r: copy []
code: [append r 1  clear at code 4  append r 2]
loop 2 [do code]
print ["cleared:" mold r mold code]

; A function's body changed through its spec and body.
f: func [] [1]
r: copy []
loop 3 [append r f  poke body-of :f 1 (first body-of :f) + 1]
print ["body poked:" mold r]

; Sorting and reversing the running code.
code: [1 2 3]
r: copy []
loop 2 [append r do code  reverse code]
print ["reversed:" mold r]

; ---- binding changes ---------------------------------------------------------

o1: make object! [v: 1]
o2: make object! [v: 2]
code: [append r v  bind code o2]
bind code o1
r: copy []
loop 3 [do code]
print ["bound while running:" mold r]

; Rebinding in the middle of an expression.
code: [reduce [v (bind code o2 'x) v]]
r: copy []
loop 2 [bind code o1 append/only r do code]
print ["bound mid-expression:" mold r]

; An object gains a field named like a global its method reads: from then
; on the method reads the field.
q3: 'global
obj: make object! [tag: 1 m: func [] [reduce [tag q3]]]
r: copy []
loop 2 [append/only r obj/m  obj/q3: 'field]
print ["field appears:" mold r q3]

; One block run from contexts that hold the word and from ones that do not.
qq: 'global
blk2: [qq]
g: func [qq] [do blk2]
r: copy []
loop 2 [append r do blk2  append r g 'arg]
print ["dynamic lookup:" mold r]

; The same for functions: a global function called from a method until the
; object gains a field of that name, and from a block run where a
; function's argument of that name holds another function.
helper: func [] ['global]
obj: make object! [m: func [] [helper]]
r: copy []
loop 4 [append r obj/m  if 2 = length? r [obj/helper: func [] ['field]]]
print ["method found in the object:" mold r]
other: func [] ['argument]
code: [helper]
g: func [helper] [do code]
r: copy []
loop 3 [append r do code  append r g :other]
print ["function argument found first:" mold r]

; A word unset between runs.
x: 1
code: [x]
r: copy []
loop 2 [append r do code]
unset 'x
print ["unset:" mold r mold attempt [do code]]

; ---- paths -------------------------------------------------------------------

a: make object! [x: 1 y: 2]
b: make object! [y: 20 x: 10]
c: make object! [z: 0 w: 0 x: 100]
r: copy []
foreach o reduce [a b c a b] [append r o/x]
print ["field across objects:" mold r]
foreach o reduce [a b c] [o/x: o/x + 1]
print ["set field across objects:" a/x b/x c/x]

proto: make object! [x: 0 y: 0]
kids: copy []
repeat i 4 [append kids either odd? i [make proto [x: i]] [make proto [extra: i x: i * 10]]]
r: copy []
foreach k kids [k/y: k/x + 1 append r k/y]
print ["clones:" mold r]

; The same path over values of different types, and a field added later.
r: copy []
foreach v reduce [a [x 7] 3x4 b] [append r v/x]
print ["path over types:" mold r]
o: make object! [p: 1]
r: copy []
loop 3 [append r attempt [o/q] o/q: 5]
print ["field added:" mold r]

; A field that holds a function is called, with refinements.
m: make object! [f: func [x /double] [either double [x * 2] [x]]]
r: copy []
loop 2 [append r m/f 4  append r m/f/double 4  m/f: func [x /double] [x + 100]]
print ["method:" mold r]

; ---- exits and errors inside code run again ------------------------------------

r: copy []
loop 3 [append r 1 break append r 2]
print ["break:" mold r]
early: func [x] [loop 5 [if x > 2 [return x * 10] x: x + 1] 'never]
print ["return from a loop:" early 0 early 0]
r: copy []
repeat i 3 [append r attempt [either i = 2 [1 / 0] [i]]]
print ["error in a branch:" mold r]
big: 9223372036854775807
r: copy []
loop 2 [append r attempt [big + 1] append r big - 1]
print ["overflow:" mold r]
