local parts = {}
for i = 1, 200000 do
  parts[#parts + 1] = "item"
  parts[#parts + 1] = tostring(i)
  parts[#parts + 1] = ","
end
print(#table.concat(parts))
