-- Finding string keys in a list of 1000 key/value pairs, one pseudo-random
-- lookup of each kind (the value after the key, the key's index) per step.
local n = tonumber(os.getenv("BENCH_N") or 20000)
local keys = {}
for i = 1, 1000 do keys[#keys + 1] = "key-" .. (i * 37 % 1000) .. "-" .. i end
local b = {}
for i = 1, 1000 do
  b[#b + 1] = keys[i]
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
  local key = keys[x % 1000 + 1]
  total = total + b[find(b, key) + 1]
  where = where + find(b, key)
end
print(total .. " " .. where)
