local b = {}
for i = 1, 500000 do b[#b + 1] = i * 2 end
local s = 0
for _, x in ipairs(b) do
  if x % 3 == 0 then s = s + x end
end
print(s)
