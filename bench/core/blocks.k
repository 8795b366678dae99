b: make block! 16
repeat i 500000 [insert tail b i * 2]
sum: 0
foreach x b [if x // 3 = 0 [sum: sum + x]]
print sum
