-- Library functions in a loop: a counted loop, joining formed values,
-- extending a list and joining pieces.
local n = tonumber(os.getenv("BENCH_N") or 500000)
local out = {}
local total = 0
for i = 1, n do
  local s = table.concat({"k", tostring(i), "=", tostring(i * 3)})
  out[#out + 1] = s
  out[#out + 1] = i
  total = total + #table.concat({s, ";"})
end
print(#out .. " " .. total .. " " .. out[#out] .. " " .. out[n])
