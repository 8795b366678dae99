; A parse-driven tokenizer: words, numbers and punctuation of a long text
; into a block, whitespace skipped.
n: either e: get-env "BENCH_N" [to-integer e] [60000]
text: make string! 16
repeat i n [append text "The quick brown fox " append text i append text " jumps, over " append text i * 7 // 1000 append text " lazy dogs; again! "]
tokens: make block! 16
parse/all text [some [
    copy w some alpha (append tokens w)
  | copy d some digit (append tokens to-integer d)
  | some whitespace
  | copy c skip (append tokens c)
]]
sum: 0
foreach t tokens [if integer? t [sum: sum + t]]
print [length? tokens sum]
