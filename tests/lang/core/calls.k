; Calls of user functions: recursion through the one context a function
; has, refinements and locals, functions replaced while they run, errors,
; throws and returns that leave several calls at once; and the operator
; expressions between words and literals that such code is made of.

; ---- recursion with refinements and locals -----------------------------------

; Each call's argument, flag and local are the caller's again once the inner
; call returns.
walk: func [n /twice /local here acc] [
    here: either twice [n * 2] [n]
    acc: either n > 0 [either twice [walk/twice n - 1] [walk n - 1 /twice]] [copy []]
    append acc reduce [here twice]
    acc
]
print ["refinements:" mold walk 3]
print ["refinements by path:" mold walk/twice 2]

; A refinement argument and a local carried through recursion.
sum-to: func [n /from start /local total] [
    total: either from [start] [0]
    if n > 0 [total: total + sum-to/from n - 1 n]
    total
]
print ["refinement argument:" sum-to 4 sum-to/from 2 100]

; ---- the function's words after a call -----------------------------------------

; A block bound to the function's context reads what the context holds now:
; the caller's values while an inner call is over, and the values from before
; the first call once every call has returned.
keep-block: func [x /local seen] [
    seen: [x]
    if x > 0 [keep-block x - 1]
    reduce seen
]
print ["words after an inner call:" mold keep-block 2]
kept: keep-block 1
print ["words after return:" mold reduce bind [x seen] first body-of :keep-block]
preset: make function! [a] [[a]] (7)
blk: preset 1
print ["preset after return:" mold reduce blk]

; ---- functions replaced while they run -------------------------------------------

; The running body goes on with the old definition; the next call takes the
; new one, with its own arity.
count-down: func [n] [
    if n = 2 [count-down: func [a b] [reduce ['new a b]]]
    either n > 0 [reduce [n count-down n - 1 'extra]] [copy []]
]
print ["self-replacing:" mold count-down 3]
print ["after replacing:" mold count-down 3 4]

; The same call site meets a function whose arity changed between calls.
callee: func [a] [a]
caller: func [] [reduce [callee 1 2]]
r: copy []
append/only r caller
callee: func [a b] [a + b]
append/only r caller
callee: func [] ['none-taken]
append/only r caller
print ["arity between calls:" mold r]

; A native replaced by a function while a recursive function calls it.
saved-add: :add
deep-add: func [n] [either n = 0 [0] [add n deep-add n - 1]]
r: reduce [deep-add 3]
add: func [a b] [a * 10 + b]
append r deep-add 3
add: :saved-add
print ["native replaced:" mold r]

; ---- leaving several calls at once -------------------------------------------------

; An error deep in a recursion: the report names the place, and every
; function context is back as its caller had it.
deep: func [n /local mine] [
    mine: n
    either n = 0 [1 / 0] [deep n - 1]
    mine
]
e: disarm try [deep 30]
print ["deep error:" e/id mold e/near mold e/where]
print ["contexts after the error:" mold reduce bind [n mine] first body-of :deep]

; A throw out of nested calls, and return inside loops inside recursion.
finder: func [n] [if n = 3 [throw n * 100] finder n + 1 n]
print ["throw:" catch [finder 0]]
first-over: func [blk limit] [
    foreach v blk [if v > limit [return v]]
    either tail? blk [none] [first-over next blk limit + 1]
]
print ["return:" first-over [1 5 2 9] 4 first-over [1 2] 10]

; Deep recursion ends in an error, and calls work as before afterwards.
runaway: func [n] [runaway n + 1]
print ["runaway:" type? try [runaway 1] walk 1]

; ---- operators between words and literals ----------------------------------------

; One operator expression meets integers, a decimal, an overflow, text, a
; word that holds a function (called for its value) and a word unset.
step: func [v] [v + 1]
ten: func [] [10]
r: copy []
foreach v reduce [1 2.5 9223372036854775807 "x" :ten] [append r attempt [step :v]]
print ["operand kinds:" mold r]
w: 4
code: [w * 2]
r: reduce [do code]
unset 'w
append r attempt [do code]
print ["operand unset:" mold r]
