point: make object! [x: 0 y: 0 moves: 0]
repeat i 1000000 [
    point/x: point/x + 1
    point/y: point/y + 2
    point/moves: point/moves + 1
]
print point/x + point/y + point/moves
