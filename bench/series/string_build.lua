-- Building a string with append, insert and change.
local n = tonumber(os.getenv("BENCH_N") or 400000)
local parts = {}
for i = 1, n do parts[#parts + 1] = "abc" end
local s = table.concat(parts)
for i = 1, 2000 do
  local p = i * 7
  s = s:sub(1, p - 1) .. "XY" .. s:sub(p)
end
local chars = {}
for k = 1, #s do chars[k] = s:sub(k, k) end
for i = 1, n * 3 // 5 do chars[i * 5] = "z" end
s = table.concat(chars)
for i = 1, 2000 do
  local p = i * 11
  s = s:sub(1, p - 1) .. "QRS" .. s:sub(p + 2)
end
print(#s .. " " .. s:sub(1000, 1023))
