-- Function and closure churn, the same work as functions.k.
local n = tonumber(os.getenv("BENCH_N")) or 2000000
local total = 0
for _ = 1, n do
  local f = function(x) return x + 1 end
  total = total + f(1)
end
local function make_adder(n)
  local adder = function(x) return x + n end
  return adder(1)
end
for _ = 1, n do total = total + make_adder(2) end
print(total)
