-- Sorting 70000 pseudo-random integers, ten times ascending and ten descending.
local n = tonumber(os.getenv("BENCH_N") or 70000)
local x = 12345
local b = {}
for _ = 1, n do
  x = (x * 1103515245 + 12345) % 2147483648
  b[#b + 1] = x % 1000000
end
local function copy(t)
  local c = {}
  for k = 1, #t do c[k] = t[k] end
  return c
end
local c
for _ = 1, 10 do
  c = copy(b)
  table.sort(c)
end
print(c[1] .. " " .. c[n // 2] .. " " .. c[#c])
for _ = 1, 10 do
  c = copy(b)
  table.sort(c, function(p, q) return p > q end)
end
print(c[1] .. " " .. c[n // 2] .. " " .. c[#c])
