-- Filling a block with append, then summing it with foreach.
local n = tonumber(os.getenv("BENCH_N") or 2000000)
local b = {}
for i = 1, n do b[#b + 1] = i * 2 end
local s = 0
for _, x in ipairs(b) do
  if x % 3 == 0 then s = s + x end
end
print(s)
