-- Integer and decimal arithmetic, remainders, comparisons and square roots
-- in one loop.
local n = tonumber(os.getenv("BENCH_N") or 2000000)
local total = 0
local acc = 0.0
local i = 1
while i <= n do
  total = total + (i * i % 7) - (i % 3)
  if i % 5 == 0 then
    acc = acc + (math.sqrt(i) / (i + 1))
  end
  i = i + 1
end
print(total .. " " .. math.floor(acc * 1000))
