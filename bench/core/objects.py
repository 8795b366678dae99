# Object field updates through paths over a thousand objects, half of them
# made from a prototype with an extra field.
import os
n = int(os.environ.get("BENCH_N", 2500000))
class Point:
    def __init__(self, vx, vy):
        self.x = 0
        self.y = 0
        self.vx = vx
        self.vy = vy
class Tagged(Point):
    def __init__(self, vx, vy):
        super().__init__(vx, vy)
        self.tag = "moving"
points = []
for i in range(1, 1001):
    points.append((Point if i % 2 == 1 else Tagged)(i % 7, i % 4 - 1))
for _ in range(n // 1000):
    for p in points:
        p.x = p.x + p.vx
        p.y = p.y + p.vy
sx = sy = 0
for p in points:
    sx += p.x
    sy += p.y
print(sx, sy)
