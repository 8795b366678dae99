; Building a string with append, insert and change.
s: copy ""
repeat i 100000 [append s "abc"]
repeat i 2000 [insert at s i * 7 "XY"]
repeat i 60000 [change at s i * 5 #"z"]
repeat i 2000 [change/part at s i * 11 "QRS" 2]
print [length? s copy/part at s 1000 24]
