-- find and select in a block of 2000 key/value pairs, 20000 lookups each.
local n = tonumber(os.getenv("BENCH_N") or 20000)
local b = {}
for i = 1, 2000 do
  b[#b + 1] = 1000000 + i
  b[#b + 1] = i
end
local function find(t, v)
  for k = 1, #t do
    if t[k] == v then return k end
  end
end
local x = 12345
local total, where = 0, 0
for _ = 1, n do
  x = (x * 1103515245 + 12345) % 2147483648
  local key = 1000000 + x % 2000 + 1
  total = total + b[find(b, key) + 1]
  where = where + find(b, key)
end
print(total .. " " .. where)
