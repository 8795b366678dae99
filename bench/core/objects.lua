local p = {x = 0, y = 0, moves = 0}
for i = 1, 1000000 do
  p.x = p.x + 1
  p.y = p.y + 2
  p.moves = p.moves + 1
end
print(p.x + p.y + p.moves)
