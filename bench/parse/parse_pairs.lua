-- Builds a long "key=value;" text, then scans it back five times, counting
-- the pairs and summing the values.
local n = tonumber(os.getenv("BENCH_N") or 200000)
local parts = {}
for i = 1, n do
  parts[#parts + 1] = "k" .. i .. "=" .. (i * 7 % 1000) .. ";"
end
local text = table.concat(parts)
local count, total, len = 0, 0, #text
for _ = 1, 5 do
  local pos = 1
  while pos <= len do
    local eq = string.find(text, "=", pos, true)
    local k = string.sub(text, pos, eq - 1)
    local semi = string.find(text, ";", eq + 1, true)
    local v = string.sub(text, eq + 1, semi - 1)
    count = count + 1
    total = total + tonumber(v)
    pos = semi + 1
  end
end
print(count .. " " .. total .. " " .. len)
