; A block appended to text goes in as its formed text, spaces included;
; repend forms the values it reduced. The library may do both natively.
s: "abc"
print mold reduce [
    append copy "s" [1 "a" [b c] none 2.5 #"d"]
    append copy "s" []
    append next copy "xy" [z]
    repend copy "s" ["x" 1 + 1 [y] 'w]
    append s reduce [s s]
    repend copy "" [rejoin ["a" 1] repend copy "t" [2 3]]
]

; The refinements, a paren and a block too long to form keep the body's way.
print mold reduce [
    append/only copy "s" [a b]
    append/dup copy "s" [a b] 2
    repend/only copy "s" [1 2]
    append copy "s" first [(x y)]
]

; Callers whose words are named like append's and repend's own.
f: func [series value count /local out item len] [
    out: copy series
    item: append out value
    len: repend copy series [value count]
    reduce [item len]
]
print mold f "p" [q r] 3
nested: func [n] [either n = 0 [copy "."] [repend nested n - 1 [n [n]]]]
print mold nested 3

; With form or insert rebound, append follows the new word.
saved-form: :form
form: func [v] ["F"]
r: reduce [append copy "s" [1 2] repend copy "s" [1 2]]
form: :saved-form
saved-insert: :insert
insert: func [series value /only /dup count] [saved-insert series "I"]
r2: reduce [append copy "s" [1 2] repend copy "s" [1 2]]
insert: :saved-insert
print ["rebound:" mold r mold r2 mold reduce [append copy "s" [1 2] repend copy "s" [1 2]]]
