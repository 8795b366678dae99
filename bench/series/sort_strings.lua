-- Sorting 40000 pseudo-random six-letter strings, ten times.
local n = tonumber(os.getenv("BENCH_N") or 40000)
local letters = "abcdefghijklmnopqrstuvwxyz"
local x = 12345
local b = {}
for _ = 1, n do
  local s = ""
  for _ = 1, 6 do
    x = (x * 1103515245 + 12345) % 2147483648
    local k = x % 26 + 1
    s = s .. letters:sub(k, k)
  end
  b[#b + 1] = s
end
local c
for _ = 1, 10 do
  c = {}
  for k = 1, #b do c[k] = b[k] end
  table.sort(c)
end
print(c[1] .. " " .. c[n // 2] .. " " .. c[#c])
