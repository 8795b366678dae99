-- A tokenizer driven by string patterns: words, numbers and punctuation of
-- a long text into a table, whitespace skipped.
local n = tonumber(os.getenv("BENCH_N") or 60000)
local parts = {}
for i = 1, n do
  parts[#parts + 1] = "The quick brown fox "
  parts[#parts + 1] = tostring(i)
  parts[#parts + 1] = " jumps, over "
  parts[#parts + 1] = tostring(i * 7 % 1000)
  parts[#parts + 1] = " lazy dogs; again! "
end
local text = table.concat(parts)
local find, sub = string.find, string.sub
local tokens = {}
local pos, len = 1, #text
while pos <= len do
  local s, e = find(text, "^%a+", pos)
  if s then
    tokens[#tokens + 1] = sub(text, s, e)
  else
    s, e = find(text, "^%d+", pos)
    if s then
      tokens[#tokens + 1] = tonumber(sub(text, s, e))
    else
      s, e = find(text, "^%s+", pos)
      if not s then
        s, e = pos, pos
        tokens[#tokens + 1] = sub(text, s, e)
      end
    end
  end
  pos = e + 1
end
local sum = 0
for _, t in ipairs(tokens) do
  if math.type(t) == "integer" then sum = sum + t end
end
print(#tokens .. " " .. sum)
