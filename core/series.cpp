// Series buffers: allocation, growth by doubling, insertion and removal.
// Cell buffers are scanned by the collector; byte buffers are atomic.
#include "core/series.h"
#include "core/memory.h"
#include "core/collector.h"
#include "core/source_lines.h"
#include <algorithm>
#include <cstring>
#include <gc.h>
#include <gc/gc_inline.h>
#include <gc/gc_mark.h>

static size_t elem_size(const Series* s) { return s->kind == K_CELLS ? sizeof(Value) : 1; }

// Text keeps room for its terminator.
static size_t data_bytes(int kind, int32_t cap) {
  return kind == K_CELLS ? (size_t)cap * sizeof(Value) : (size_t)cap + (kind == K_TEXT ? 1 : 0);
}

static void* alloc_data(int kind, int32_t cap) {
  return kind == K_CELLS ? gc_alloc(data_bytes(kind, cap)) : gc_alloc_atomic(data_bytes(kind, cap));
}

// A small series keeps its data right after its record, in one allocation:
// one call to the collector instead of two, one object to mark instead of
// two, and no rounding of two sizes. Text and bytes use a kind of the
// collector's own that scans only the record, so their bytes are never
// taken for references. Data that grows moves out to its own buffer.
static const size_t kInlineDataMax = 512;

static unsigned headed_bytes_kind() {
  static const unsigned kind = GC_new_kind(GC_new_free_list(), (GC_word)sizeof(Series) | GC_DS_LENGTH, 0, 1);
  return kind;
}

static bool data_inline(const Series* s) { return s->data == (const void*)(s + 1); }

Series* new_series(int kind, int32_t capacity) {
  if (capacity <= 0) capacity = 1;
  gc_stress_tick();
  const size_t bytes = data_bytes(kind, capacity);
  Series* s;
  if (bytes <= kInlineDataMax) {
    // Both allocators give zeroed memory.
    if (kind == K_CELLS) {
      s = (Series*)gc_alloc(sizeof(Series) + bytes);
    } else {
      s = (Series*)GC_malloc_kind(sizeof(Series) + bytes, (int)headed_bytes_kind());
      if (!s) raise_out_of_memory();
    }
    s->data = s + 1;
  } else {
    s = (Series*)gc_alloc(sizeof(Series));
    s->data = alloc_data(kind, capacity);
    if (kind != K_CELLS) std::memset(s->data, 0, bytes);
  }
  s->kind = kind;
  s->cap = capacity;
  return s;
}

void set_series_lines(Series* s, uintptr_t lines) {
  if (s->has_aside) s->aside->lines = lines;
  else s->lines = lines;
}

void set_series_compiled(Series* s, void* compiled) {
  if (!s->has_aside) {
    if (!compiled) return;
    SeriesAside* aside = (SeriesAside*)gc_alloc(sizeof(SeriesAside));
    aside->lines = s->lines;
    s->aside = aside;
    s->has_aside = 1;
  }
  s->aside->compiled = compiled;
}

static void terminate(Series* s) {
  if (s->kind == K_TEXT) s->bytes[s->len] = 0;
}

Series* series_over_bytes(int kind, void* data, int32_t len, int32_t capacity) {
  gc_stress_tick();
  Series* s = (Series*)gc_alloc(sizeof(Series));
  s->kind = kind;
  s->len = len;
  s->cap = capacity;
  s->loaded = 0;
  s->data = data;
  terminate(s);
  return s;
}

void series_set_kind(Series* s, int kind) {
  if (s->kind == kind || s->kind == K_CELLS || kind == K_CELLS) return;
  if (kind == K_TEXT) {
    void* data = alloc_data(K_TEXT, s->cap);
    std::memcpy(data, s->data, (size_t)s->len);
    s->data = data;
  }
  s->kind = kind;
  terminate(s);
}

void ensure_capacity(Series* s, int32_t needed) {
  if (s->cap >= needed) return;
  int64_t cap = s->cap < 1 ? 1 : s->cap;
  while (cap < needed) cap *= 2;
  if (cap > INT32_MAX - 1) cap = INT32_MAX - 1;
  void* data = alloc_data(s->kind, (int32_t)cap);
  std::memcpy(data, s->data, (size_t)s->len * elem_size(s));
  // The cells left behind are still scanned with the record.
  if (s->kind == K_CELLS && data_inline(s)) std::memset(s->data, 0, (size_t)s->len * sizeof(Value));
  s->data = data;
  s->cap = (int32_t)cap;
  terminate(s);
}

void series_append_cell(Series* s, const Value* v) {
  ensure_capacity(s, s->len + 1);
  series_changed(s);
  s->cells[s->len++] = *v;
}

void series_append_byte(Series* s, uint8_t b) {
  ensure_capacity(s, s->len + 1);
  s->bytes[s->len++] = b;
  terminate(s);
}

void series_append_bytes(Series* s, const void* data, size_t n) {
  if (n == 0) return;
  ensure_capacity(s, s->len + (int32_t)n);
  std::memcpy(s->bytes + s->len, data, n);
  s->len += (int32_t)n;
  terminate(s);
}

void series_insert_raw(Series* s, int32_t pos, const void* data, int32_t n) {
  if (n <= 0) return;
  pos = std::clamp(pos, 0, s->len);
  ensure_capacity(s, s->len + n);
  size_t es = elem_size(s);
  std::memmove(s->bytes + (pos + n) * es, s->bytes + pos * es, (size_t)(s->len - pos) * es);
  std::memcpy(s->bytes + pos * es, data, (size_t)n * es);
  s->len += n;
  series_changed(s);
  terminate(s);
}

void series_insert(Series* s, int32_t pos, const Value* v) {
  if (s->kind == K_CELLS) {
    series_insert_raw(s, pos, v, 1);
  } else {
    uint8_t b = (uint8_t)v->i;
    series_insert_raw(s, pos, &b, 1);
  }
}

void series_remove(Series* s, int32_t pos, int32_t count) {
  if (pos < 0) pos = 0;
  if (pos > s->len) return;
  if (count > s->len - pos) count = s->len - pos;
  if (count <= 0) return;
  size_t es = elem_size(s);
  std::memmove(s->bytes + pos * es, s->bytes + (pos + count) * es, (size_t)(s->len - pos - count) * es);
  s->len -= count;
  series_changed(s);
  if (s->kind == K_CELLS) std::memset(s->cells + s->len, 0, (size_t)count * sizeof(Value));
  terminate(s);
}

void series_clear(Series* s) {
  if (s->kind == K_CELLS) std::memset(s->cells, 0, (size_t)s->len * sizeof(Value));
  s->len = 0;
  series_changed(s);
  terminate(s);
}

void series_set_len(Series* s, int32_t len) {
  if (len < 0) len = 0;
  if (len > s->len) {
    ensure_capacity(s, len);
    std::memset(s->bytes + s->len * elem_size(s), 0, (size_t)(len - s->len) * elem_size(s));
  } else if (s->kind == K_CELLS) {
    std::memset(s->cells + len, 0, (size_t)(s->len - len) * sizeof(Value));
  }
  s->len = len;
  series_changed(s);
  terminate(s);
}

Series* copy_series(const Series* s, int32_t from, int32_t count) {
  from = std::clamp(from, 0, s->len);
  count = std::clamp(count, 0, s->len - from);
  Series* c = new_series(s->kind, count);
  std::memcpy(c->data, s->bytes + from * elem_size(s), (size_t)count * elem_size(s));
  c->len = count;
  if (s->kind == K_CELLS) set_series_lines(c, lines_for_copy(s, from));
  terminate(c);
  return c;
}

Value make_string(std::string_view text, int type) {
  // New text is zero-filled, which gives the terminator.
  const int32_t n = (int32_t)text.size();
  Series* s = new_series(K_TEXT, n);
  if (n > 0) std::memcpy(s->bytes, text.data(), (size_t)n);
  s->len = n;
  Value v;
  set_series(&v, type, s);
  return v;
}

Value make_binary(const void* data, size_t n) {
  Series* s = new_series(K_BYTES, (int32_t)(n ? n : 1));
  series_append_bytes(s, data, n);
  Value v;
  set_series(&v, T_BINARY, s);
  return v;
}

Value make_block(int32_t capacity, int type) {
  Value v;
  set_series(&v, type, new_series(K_CELLS, capacity));
  return v;
}

std::string_view value_bytes(const Value* v) {
  if (!v->ser || v->pos >= v->ser->len || v->pos < 0) return {};
  return std::string_view((const char*)v->ser->bytes + v->pos, (size_t)(v->ser->len - v->pos));
}

