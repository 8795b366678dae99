-- Recursive calls: the naive Fibonacci function.
local n = tonumber(os.getenv("BENCH_N") or 32)
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
print(fib(n))
