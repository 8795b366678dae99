// Source lines of loaded blocks: the file and line each value of a block
// came from, kept beside the block's cells (Series::lines) by the loader and
// read only when an error is reported, so evaluation never pays for them.
//
// Series::lines is 0 for a block that was not loaded from a file; an odd
// value packs the file and one line for a block whose values all start on
// that line (most blocks: no allocation at all); otherwise it points to a
// LineTable of (index, line) pairs, one where the line changes.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

struct Series;

// Where a value came from; file is null when it is unknown.
struct SourcePlace {
  const char* file = nullptr;
  int32_t line = 0;
};

// File names are interned once; line tables store the id.
int32_t source_file_id(std::string_view name);

// The lines of one block's values as the loader meets them, in order.
class LineRecorder {
 public:
  void note(int32_t index, int32_t line);
  // Stores what was noted beside blk; nothing when nothing was noted.
  void attach(Series* blk, int32_t file_id) const;

 private:
  std::vector<int32_t> pairs_;  // index, line, index, line, ...
};

bool has_lines(const Series* s);
SourcePlace source_place(const Series* s, int32_t index);
// The lines for a copy of s that starts at its index from.
uintptr_t lines_for_copy(const Series* s, int32_t from);
