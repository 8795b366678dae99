; reform forms the values a block reduces to, with spaces between them; the
; library may do it natively while its body and words are its own.
print mold reduce [
    reform ["a" 1 + 1 [b c] none 2.5 #"d"]
    reform []
    reform "text"
    reform next ["x" "y"]
    reform [reform ["a" 1] [x]]
]

; Callers whose words are named like reform's own and the library's.
f: func [block /local out item len] [
    out: reform block
    item: reform [out length? block]
    len: reform [item block]
    reduce [out item len]
]
print mold f [1 "b" [c]]
nested: func [n] [either n = 0 ["."] [reform [n nested n - 1]]]
print mold nested 3

; form and reduce are found when reform's expression starts: a form
; redefined while the block reduces applies from the next call on.
saved-form: :form
r: reduce [reform ["a" (form: func [v] ["F"] "b") "c"] reform ["d"]]
form: :saved-form
saved-reduce: :reduce
reduce: func [b] [saved-reduce [1 2]]
append r reform ["x" "y"]
reduce: :saved-reduce
append r reform ["x" "y"]
print ["rebound:" mold r]

; An error or a break inside the block ends reform as it ends reduce.
print ["error:" mold attempt [reform ["a" 1 / 0]]]
print ["break:" mold loop 1 [reform ["a" break "b"] "after"]]
