-- Function and closure churn, the same work as functions.k.
local total = 0
for _ = 1, 2000000 do
  local f = function(x) return x + 1 end
  total = total + f(1)
end
local function make_adder(n)
  local adder = function(x) return x + n end
  return adder(1)
end
for _ = 1, 2000000 do total = total + make_adder(2) end
print(total)
