-- Integer and decimal arithmetic, remainders, comparisons and square roots
-- in one loop.
local total = 0
local acc = 0.0
local i = 1
while i <= 1000000 do
  total = total + (i * i % 7) - (i % 3)
  if i % 5 == 0 then
    acc = acc + (math.sqrt(i) / (i + 1))
  end
  i = i + 1
end
print(total .. " " .. math.floor(acc * 1000))
