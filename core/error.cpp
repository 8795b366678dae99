// Raising errors and turning a caught error into an error! value.
#include "core/error.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include "core/memory.h"
#include "core/series.h"
#include "core/source_lines.h"
#include "core/trace.h"

// Copies exactly n bytes and adds a terminator, so text need not be terminated within n; the
// memory is atomic because it holds no references, and a failed allocation raises out-of-memory.
const char* gc_strndup(const char* text, size_t n) {
  char* p = (char*)gc_alloc_atomic(n + 1);
  std::memcpy(p, text, n);
  p[n] = 0;
  return p;
}

const char* gc_strdup(const char* text) { return text ? gc_strndup(text, std::strlen(text)) : nullptr; }

namespace {
const char* or_empty(const char* s) { return s ? s : ""; }

// Keeps a missing argument distinct from an empty one, so the error's optional fields stay empty
// when no text was given.
std::optional<std::string> text_or_none(const char* text) {
  return text ? std::optional<std::string>(text) : std::nullopt;
}

// The position is taken from g_eval_pos at the moment of raising, and the block is also stored in
// g_error_site_block because the thrown object is not scanned; note_error_frame may move both
// later.
[[noreturn]] void raise(const char* id, const char* arg1, const char* arg2, const char* types) {
  if (std::getenv("QX_TRACE")) trace_error_position(or_empty(id), or_empty(arg1), or_empty(arg2));
  KelvoError error{or_empty(id), text_or_none(arg1), text_or_none(arg2), text_or_none(types)};
  error.site.block = g_error_site_block = g_eval_pos.block;
  error.site.index = g_eval_pos.index;
  throw error;
}

const char* text_of(const std::optional<std::string>& text) { return text ? text->c_str() : ""; }
}

Series* g_error_site_block = nullptr;

void note_error_frame(ErrorSite& site, int32_t name, Series* caller_block, int32_t caller_index) {
  // Unnamed functions (the inner workings of dialects and makers) would
  // only be noise in the chain.
  if (name >= 0) {
    // Every named frame is counted but only the first kMaxFrames names are stored, so nframes can
    // exceed the array: 12 named frames give nframes 12 with frames[0..9] filled.
    if (site.nframes < ErrorSite::kMaxFrames) site.frames[site.nframes] = name;
    site.nframes++;
  }
  // Moves the site to the caller only while the current block has no line information and the
  // caller's does; once a block with lines is recorded, outer frames leave it alone.
  if (!has_lines(site.block) && has_lines(caller_block)) {
    site.block = g_error_site_block = caller_block;
    site.index = caller_index;
  }
}

void error_near_range(const ErrorSite& site, int32_t* from, int32_t* to) {
  const Series* blk = site.block;
  *from = *to = 0;
  // A null, non-cell or empty block leaves the range [0, 0); the index is clamped so a stale index
  // still lands inside the block.
  if (!blk || blk->kind != K_CELLS || blk->len == 0) return;
  int32_t at = std::clamp(site.index, 0, blk->len - 1);
  // Without lines the range is three values before to two after: at 10 in a 20-value block gives
  // [7, 13).
  if (!has_lines(blk)) {
    *from = std::max(at - 3, 0);
    *to = std::min(at + 3, blk->len);
    return;
  }
  // The values of the line, at most six either side.
  int32_t line = source_place(blk, at).line;
  // Grows outward from at while neighbours share its line; first can reach at - 6 and last at + 6,
  // so at most six before and five after.
  int32_t first = at, last = at + 1;
  while (first > std::max(at - 6, 0) && source_place(blk, first - 1).line == line) first--;
  while (last < std::min(at + 6, blk->len) && source_place(blk, last).line == line) last++;
  *from = first;
  *to = last;
}

void raise_error(const char* id, const char* arg1, const char* arg2) { raise(id, arg1, arg2, nullptr); }

// The id is short enough for the string to hold it without allocating,
// so this error can be raised when no memory is left.
void raise_out_of_memory() { raise("out-of-memory", nullptr, nullptr, nullptr); }

void raise_expect_arg(const char* native, const char* arg, const char* types) {
  raise("expect-arg", native, arg, types);
}

void report_script_error(const KelvoError& error) {
  // Standard output is flushed first so the error line appears after any output already written.
  std::fflush(stdout);
  std::fprintf(stderr, "** Script error: %s %s %s\n", error.id.c_str(), text_of(error.arg1), text_of(error.arg2));
  std::fflush(stderr);
}

namespace {
struct Category {
  const char* id;
  const char* category;
  int code;
  const char* new_id;
};
// Maps a raised id to its category, code and, where given, a new id; ids not listed keep
// themselves as user errors with code 800.
const Category kCategories[] = {
    {"divide-by-zero", "math", 400, "zero-divide"}, {"not-defined", "script", 300, "no-value"},
    {"cannot-use", "script", 312, nullptr},         {"past-end", "script", 315, nullptr},
    {"invalid-arg", "script", 305, nullptr},        {"expect-arg", "script", 303, nullptr},
    {"no-arg", "script", 302, nullptr},             {"out-of-range", "script", 300, nullptr},
    {"no-field", "script", 305, nullptr},           {"cannot-open", "access", 500, nullptr},
    {"cannot-write", "access", 500, nullptr},
};
}

void make_error_value(Value* out, const KelvoError& error, Series* near) {
  ErrorRec* e = (ErrorRec*)gc_alloc(sizeof(ErrorRec));
  // Collector copies of the texts, which the error value keeps.
  auto keep = [](const std::optional<std::string>& text) { return text ? gc_strdup(text->c_str()) : nullptr; };
  const char* arg1 = keep(error.arg1);
  const char* arg2 = keep(error.arg2);
  const char* types = keep(error.types);
  // An empty id is recorded as "error".
  const char* recorded = error.id.empty() ? "error" : gc_strdup(error.id.c_str());
  e->category = "user";
  e->code = 800;
  e->id = recorded;
  for (const Category& c : kCategories) {
    if (std::strcmp(c.id, recorded) == 0) {
      e->category = c.category;
      e->code = c.code;
      // The renamed id replaces the recorded one: divide-by-zero becomes math 400 with id
      // zero-divide.
      if (c.new_id) e->id = c.new_id;
      break;
    }
  }
  auto put = [&](int k, const char* text, int kind) {
    e->args[k] = text;
    // A null text always gets kind 0, whatever kind was asked for.
    e->kinds[k] = text ? kind : 0;
  };
  put(0, nullptr, 0); put(1, nullptr, 0); put(2, nullptr, 0);
  // Branches on the renamed id, so not-defined is handled as no-value.
  const char* id = e->id;
  if (!std::strcmp(id, "cannot-use")) {
    put(0, arg1, 4); put(1, arg2, 4);
  } else if (!std::strcmp(id, "no-arg")) {
    put(0, arg1, 4); put(1, arg2, 4);  // the function, the argument it lacks
  } else if (!std::strcmp(id, "expect-arg")) {
    put(0, arg1, 4); put(1, arg2, 4); put(2, types, 3);
  } else if (!std::strcmp(id, "invalid-arg")) {
    put(0, arg1, 4);
  } else if (!std::strcmp(id, "cannot-open") || !std::strcmp(id, "cannot-write")) {
    put(0, arg1, 2);
  } else if (!std::strcmp(id, "no-value")) {
    put(0, arg1 ? arg1 : recorded, 4);
  } else if (!std::strcmp(id, "zero-divide") || !std::strcmp(id, "past-end")) {
  } else {
    // Ids not listed, user errors included, show the id itself as the first string and both
    // arguments after it.
    put(0, recorded, 2); put(1, arg1, 2); put(2, arg2, 2);
  }
  e->near = near;
  e->where = nullptr;
  const ErrorSite& site = error.site;
  int32_t from, to;
  error_near_range(site, &from, &to);
  // A non-empty range around the site replaces the near argument, which is kept only when the
  // range is empty.
  if (to > from) e->near = copy_series(site.block, from, to - from);
  SourcePlace place = source_place(site.block, site.index);
  if (place.file || site.nframes > 0) {
    // Room for file, line and at most kMaxFrames function names, innermost first.
    Series* where = new_series(K_CELLS, 2 + std::min(site.nframes, ErrorSite::kMaxFrames));
    Value v;
    if (place.file) v = make_string(place.file, T_FILE);
    else set_none(&v);
    series_append_cell(where, &v);
    // Without a file, v is still none from the previous append, so the line slot is none too.
    if (place.file) set_integer(&v, place.line);
    series_append_cell(where, &v);
    for (int k = 0; k < std::min(site.nframes, ErrorSite::kMaxFrames); k++) {
      set_none(&v);
      v.type = T_WORD;
      v.word.sym = site.frames[k];
      series_append_cell(where, &v);
    }
    e->where = where;
  }
  set_none(out);
  out->type = T_ERROR;
  out->err = e;
}
