// Series buffers: the growable arrays behind strings, binaries, blocks,
// parens and paths. Byte buffers keep a NUL after the last element so their
// data can be used as C text; cell buffers hold whole value cells.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "core/code_epoch.h"
#include "core/value.h"

enum SeriesKind : int32_t { K_BYTES = 3, K_TEXT = 5, K_CELLS = 10 };

// The most elements a series is grown to (by insertion, or by reading
// input whose length is not known beforehand). Positions and counts are
// 32-bit and often added together; below 2^30 such sums cannot wrap.
// Cell buffers stop sooner, at 2^31 bytes.
constexpr int32_t kMaxSeriesLength = (1 << 30) - 1;
constexpr int64_t kMaxSeriesBytes = (int64_t)1 << 31;

// The compiled form of a block that has run, with the block's source
// lines beside it: kept out of line, since few series are code that runs.
struct SeriesAside {
  uintptr_t lines;
  void* compiled;  // the evaluator's compiled form of the block (eval/compiled.h), or null
};

struct Series {
  uint8_t kind;     // SeriesKind
  uint8_t loaded;   // set on the outermost block made by load; mold adds a newline
  // Set on blocks that cached code depends on: their changes also move the
  // code epoch.
  uint8_t watched;
  uint8_t has_aside;  // which member of the union below is in use
  int32_t len;
  int32_t cap;
  // Bumped by every change to the cells of a cell buffer (and to the
  // bindings of its words), so what the evaluator compiled from a block
  // is trusted only while the block is as it was.
  uint32_t version;
  union {
    uint8_t* bytes;
    Value* cells;
    void* data;
  };
  union {
    // Where a loaded block's values came from (core/source_lines.h); 0 for
    // everything else.
    uintptr_t lines;
    SeriesAside* aside;
  };
};

inline uintptr_t series_lines(const Series* s) { return s->has_aside ? s->aside->lines : s->lines; }
inline void* series_compiled(const Series* s) { return s->has_aside ? s->aside->compiled : nullptr; }
void set_series_lines(Series* s, uintptr_t lines);
void set_series_compiled(Series* s, void* compiled);

// Every change to the cells of a series, other than by the functions
// below, calls this.
inline void series_changed(Series* s) {
  s->version++;
  if (s->watched) g_epochs.code++;
}

Series* new_series(int kind, int32_t capacity);
// A byte or text series over a buffer the caller filled, allocated with the
// collector's atomic allocator: len bytes used of capacity, and for text
// one byte more for the terminator, which this writes.
Series* series_over_bytes(int kind, void* data, int32_t len, int32_t capacity);
// Turns a byte series into a text series or back, in place, so that every
// value sharing it sees the same bytes; text gains its terminator (in a new
// buffer when the old one has no room for it).
void series_set_kind(Series* s, int kind);
void ensure_capacity(Series* s, int32_t needed);
void series_append_cell(Series* s, const Value* v);
void series_append_byte(Series* s, uint8_t b);
void series_append_bytes(Series* s, const void* data, size_t n);
inline void series_append_text(Series* s, std::string_view t) { series_append_bytes(s, t.data(), t.size()); }
// Inserts one element; byte buffers take the low byte of a char or integer.
void series_insert(Series* s, int32_t pos, const Value* v);
// Inserts n raw elements (bytes or cells) at pos, clamped.
void series_insert_raw(Series* s, int32_t pos, const void* data, int32_t n);
void series_remove(Series* s, int32_t pos, int32_t count);
void series_clear(Series* s);
void series_set_len(Series* s, int32_t len);  // truncates or grows (zero-filled)
Series* copy_series(const Series* s, int32_t from, int32_t count);

inline const char* series_text(const Series* s) { return (const char*)s->bytes; }

// Convenience constructors for whole cells.
Value make_string(std::string_view text, int type = T_STRING);
Value make_binary(const void* data, size_t n);
Value make_block(int32_t capacity = 8, int type = T_BLOCK);

// The bytes of a byte-series value from its position to the tail.
std::string_view value_bytes(const Value* v);
// Number of elements from the position to the tail (0 when past the tail).
inline int32_t value_len(const Value* v) {
  if (!v->ser) return 0;
  int32_t n = v->ser->len - v->pos;
  return n < 0 ? 0 : n;
}
// The cells of a block value at its position.
inline Value* value_cells(const Value* v) { return v->ser->cells + v->pos; }
