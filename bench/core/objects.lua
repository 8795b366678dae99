-- Object field updates through paths over a thousand objects, half of them
-- made from a prototype with an extra field.
local n = tonumber(os.getenv("BENCH_N") or 2500000)
local points = {}
for i = 1, 1000 do
  local p = {x = 0, y = 0, vx = i % 7, vy = i % 4 - 1}
  if i % 2 == 0 then p.tag = "moving" end
  points[#points + 1] = p
end
for _ = 1, n // 1000 do
  for _, p in ipairs(points) do
    p.x = p.x + p.vx
    p.y = p.y + p.vy
  end
end
local sx, sy = 0, 0
for _, p in ipairs(points) do
  sx = sx + p.x
  sy = sy + p.y
end
print(sx .. " " .. sy)
