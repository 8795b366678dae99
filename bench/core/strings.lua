-- String building with append (into a buffer of parts).
local n = tonumber(os.getenv("BENCH_N") or 1000000)
local parts = {}
for i = 1, n do
  parts[#parts + 1] = "item"
  parts[#parts + 1] = tostring(i)
  parts[#parts + 1] = ","
end
print(#table.concat(parts))
