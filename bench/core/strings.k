s: make string! 16
repeat i 200000 [
    insert tail s "item"
    insert tail s form i
    insert tail s ","
]
print length? s
