local total = 0
local i = 0
while i < 3000000 do
  i = i + 1
  if i % 3 == 0 then total = total + i
  elseif i % 5 == 0 then total = total - 1 end
end
print(total)
