-- An integer loop with conditionals.
local n = tonumber(os.getenv("BENCH_N") or 4000000)
local total = 0
local i = 0
while i < n do
  i = i + 1
  if i % 3 == 0 then total = total + i
  elseif i % 5 == 0 then total = total - 1 end
end
print(total)
