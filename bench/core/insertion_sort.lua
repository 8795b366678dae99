-- Insertion sort with indexing inside a while loop with a compound
-- condition: arrays of 50 pseudo-random integers, one after another.
local n = tonumber(os.getenv("BENCH_N") or 5000)
local x = 12345
local checksum = 0
for _ = 1, n do
  local b = {}
  for _ = 1, 50 do
    x = (x * 1103515245 + 12345) % 2147483648
    b[#b + 1] = x % 50000
  end
  local i = 2
  while i <= 50 do
    local key = b[i]
    local j = i - 1
    while j > 0 and b[j] > key do
      b[j + 1] = b[j]
      j = j - 1
    end
    b[j + 1] = key
    i = i + 1
  end
  checksum = (checksum + b[1] + b[25] * 3 + b[#b] * 7) % 500000007
end
print(checksum)
