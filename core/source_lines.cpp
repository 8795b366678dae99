// Source lines of loaded blocks: packing, lookup and copying of the line
// information the loader leaves beside each block.
#include "core/source_lines.h"
#include <algorithm>
#include <string>
#include <unordered_map>
#include "core/memory.h"
#include "core/series.h"

namespace {

// A block whose values span several lines: pairs of (index, line), by
// index, one pair where the line changes. Holds no references, so the
// collector need not scan it.
struct LineTable {
  int32_t file_id;
  int32_t count;
  int32_t pairs[1];
};

constexpr int kFileBits = 20;

struct FileNames {
  std::vector<std::string> names;
  std::unordered_map<std::string, int32_t> ids;
};
FileNames& file_names() {
  static FileNames* f = new FileNames;
  return *f;
}

bool packed(uintptr_t lines) { return lines & 1; }
uintptr_t pack(int32_t file_id, int32_t line) {
  return ((uintptr_t)(uint32_t)line << (kFileBits + 1)) | ((uintptr_t)file_id << 1) | 1;
}

uintptr_t make_table(int32_t file_id, const int32_t* pairs, int32_t count) {
  size_t bytes = sizeof(LineTable) + sizeof(int32_t) * (2 * (size_t)count);
  LineTable* t = (LineTable*)gc_alloc_atomic(bytes);
  t->file_id = file_id;
  t->count = count;
  std::copy(pairs, pairs + 2 * count, t->pairs);
  return (uintptr_t)t;
}

const char* file_name(int32_t id) {
  const FileNames& f = file_names();
  return id >= 0 && id < (int32_t)f.names.size() ? f.names[id].c_str() : nullptr;
}

// The entry in force at index: the last pair whose index is not after it.
int32_t table_entry(const LineTable* t, int32_t index) {
  int32_t lo = 0, hi = t->count - 1, found = 0;
  while (lo <= hi) {
    int32_t mid = (lo + hi) / 2;
    if (t->pairs[2 * mid] <= index) { found = mid; lo = mid + 1; }
    else hi = mid - 1;
  }
  return found;
}

}  // namespace

int32_t source_file_id(std::string_view name) {
  FileNames& f = file_names();
  std::string key(name);
  auto it = f.ids.find(key);
  if (it != f.ids.end()) return it->second;
  int32_t id = (int32_t)f.names.size();
  f.names.push_back(key);
  f.ids.emplace(std::move(key), id);
  return id;
}

void LineRecorder::note(int32_t index, int32_t line) {
  if (!pairs_.empty() && pairs_.back() == line) return;
  pairs_.push_back(index);
  pairs_.push_back(line);
}

void LineRecorder::attach(Series* blk, int32_t file_id) const {
  if (pairs_.empty()) return;
  int32_t count = (int32_t)pairs_.size() / 2;
  if (count == 1 && file_id < (1 << kFileBits)) set_series_lines(blk, pack(file_id, pairs_[1]));
  else set_series_lines(blk, make_table(file_id, pairs_.data(), count));
}

bool has_lines(const Series* s) { return s && series_lines(s) != 0; }

SourcePlace source_place(const Series* s, int32_t index) {
  SourcePlace place;
  if (!has_lines(s)) return place;
  uintptr_t lines = series_lines(s);
  if (packed(lines)) {
    place.file = file_name((int32_t)((lines >> 1) & ((1u << kFileBits) - 1)));
    place.line = (int32_t)(lines >> (kFileBits + 1));
    return place;
  }
  const LineTable* t = (const LineTable*)lines;
  place.file = file_name(t->file_id);
  place.line = t->pairs[2 * table_entry(t, index) + 1];
  return place;
}

uintptr_t lines_for_copy(const Series* s, int32_t from) {
  const uintptr_t lines = s ? series_lines(s) : 0;
  if (!lines || packed(lines) || from <= 0) return lines;
  const LineTable* t = (const LineTable*)lines;
  int32_t first = table_entry(t, from);
  std::vector<int32_t> pairs;
  for (int32_t k = first; k < t->count; k++) {
    pairs.push_back(k == first ? 0 : t->pairs[2 * k] - from);
    pairs.push_back(t->pairs[2 * k + 1]);
  }
  int32_t count = (int32_t)pairs.size() / 2;
  if (count == 1 && t->file_id < (1 << kFileBits)) return pack(t->file_id, pairs[1]);
  return make_table(t->file_id, pairs.data(), count);
}
