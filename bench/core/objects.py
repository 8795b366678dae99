class Point:
    def __init__(self):
        self.x = 0
        self.y = 0
        self.moves = 0
p = Point()
for i in range(1, 1000001):
    p.x = p.x + 1
    p.y = p.y + 2
    p.moves = p.moves + 1
print(p.x + p.y + p.moves)
