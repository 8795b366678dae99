-- unique over 100000 integers with many repeats, twenty times.
local n = tonumber(os.getenv("BENCH_N") or 100000)
local x = 12345
local b = {}
for _ = 1, n do
  x = (x * 1103515245 + 12345) % 2147483648
  b[#b + 1] = x % 30000
end
local u
for _ = 1, 20 do
  local seen = {}
  u = {}
  for _, v in ipairs(b) do
    if not seen[v] then
      seen[v] = true
      u[#u + 1] = v
    end
  end
end
print(#u .. " " .. u[1] .. " " .. u[1000] .. " " .. u[#u])
