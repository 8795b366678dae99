// Searching series: find, select and replace, which share one matcher, and
// the table rows of the whole searching family (the ordering and set
// natives live in sort.cpp and sets.cpp).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "core/context.h"
#include "core/series.h"
#include "loader/mold.h"
#include "natives/compare.h"
#include "natives/native.h"
#include "natives/series_common.h"

using namespace series_natives;

namespace {

struct FindOptions {
  bool cased = false;
  bool only = false;
  bool wild = false;
  uint8_t run = '*';   // wildcard for any run of bytes
  uint8_t one = '?';   // wildcard for a single byte
  int32_t step = 1;    // record size of /skip
  bool match = false;  // only at the position itself
  bool last = false;   // backwards from the end of the range
  bool reverse = false;  // backwards from before the position
};

// What is being looked for, prepared once per search.
struct Pattern {
  enum Kind { NONE, BYTES, BITSET, CELLS, CELL } kind = NONE;
  std::string bytes;     // BYTES
  bool fold = false;     // BYTES: compare ignoring case
  const Value* bits = nullptr;          // BITSET
  std::vector<Value> seq;               // CELLS: the sequence; CELL: the value
  const Value* cells = nullptr;         // seq's data: a copy, since replace may change the block it came from
  int32_t ncells = 0;
  bool cased = false;
};

Pattern make_pattern(const Value* hay, const Value* v, const FindOptions& o) {
  Pattern p;
  p.cased = o.cased;
  if (is_byte_series(hay->type)) {
    bool exact = o.cased || hay->type == T_BINARY || v->type == T_BINARY;
    switch (v->type) {
      case T_BITSET: p.kind = Pattern::BITSET; p.bits = v; return p;
      case T_CHAR: p.kind = Pattern::BYTES; p.bytes.assign(1, (char)v->c); break;
      case T_STRING: case T_FILE: case T_URL: case T_EMAIL: case T_ISSUE: case T_BINARY:
        p.kind = Pattern::BYTES; p.bytes = value_bytes(v); break;
      case T_TAG: p.kind = Pattern::BYTES; p.bytes = form_value(v); break;
      default: return p;  // numbers, words, blocks ... are not searched in text
    }
    p.fold = !exact;
    return p;
  }
  if (v->type == T_BLOCK && !o.only) {
    p.kind = Pattern::CELLS;
    if (value_len(v)) p.seq.assign(value_cells(v), value_cells(v) + value_len(v));
  } else {
    p.kind = Pattern::CELL;
    p.seq.assign(1, *v);
  }
  p.ncells = (int32_t)p.seq.size();
  p.cells = p.seq.data();
  return p;
}

inline bool byte_eq(uint8_t a, uint8_t b, bool fold_case) { return fold_case ? fold_ascii(a) == fold_ascii(b) : a == b; }

// End of a wildcard match of pat starting at i, or -1. A run wildcard takes
// as few bytes as it can, except at the end of the pattern, where it takes
// the rest of the range.
int64_t wild_match_at(const uint8_t* h, int64_t i, int64_t hi, const std::string& pat, const FindOptions& o,
                      bool fold_case) {
  size_t j = 0, m = pat.size();
  int64_t star_i = -1;
  size_t star_j = 0;
  while (true) {
    if (j == m) return (m && (uint8_t)pat[m - 1] == o.run) ? hi : i;
    uint8_t pc = (uint8_t)pat[j];
    if (pc == o.run) {
      star_j = ++j;
      star_i = i;
      continue;
    }
    if (i < hi && (pc == o.one || byte_eq(h[i], pc, fold_case))) {
      i++;
      j++;
      continue;
    }
    if (star_i >= 0 && star_i < hi) {
      i = ++star_i;
      j = star_j;
      continue;
    }
    return -1;
  }
}

// End of a match of the pattern at start, or -1; hi bounds the match.
int64_t match_at(const Value* hay, const Pattern& p, const FindOptions& o, int64_t start, int64_t hi) {
  switch (p.kind) {
    case Pattern::BYTES: {
      const uint8_t* h = hay->ser->bytes;
      if (o.wild) return wild_match_at(h, start, hi, p.bytes, o, p.fold);
      int64_t m = (int64_t)p.bytes.size();
      if (start + m > hi) return -1;
      const uint8_t* q = (const uint8_t*)p.bytes.data();
      return bytes_equal(h + start, q, (size_t)m, !p.fold) ? start + m : -1;
    }
    case Pattern::BITSET:
      return start < hi && bitset_has(p.bits, hay->ser->bytes[start]) ? start + 1 : -1;
    case Pattern::CELL:
      return start < hi && member_match(&hay->ser->cells[start], p.cells, p.cased) ? start + 1 : -1;
    case Pattern::CELLS: {
      if (start + p.ncells > hi) return -1;
      for (int32_t k = 0; k < p.ncells; k++)
        if (!member_match(&hay->ser->cells[start + k], &p.cells[k], p.cased)) return -1;
      return start + p.ncells;
    }
    default:
      return -1;
  }
}

bool empty_pattern(const Pattern& p) {
  return (p.kind == Pattern::BYTES && p.bytes.empty()) || (p.kind == Pattern::CELLS && p.ncells == 0);
}

// Finds the pattern in hay from its position up to hi (exclusive). On
// success *start and *end delimit the match.
bool find_span(const Value* hay, const Pattern& p, const FindOptions& o, int64_t hi, int64_t* start, int64_t* end) {
  if (p.kind == Pattern::NONE || !hay->ser) return false;
  int64_t pos = hay->pos, len = hay->ser->len;
  if (pos < 0 || pos > len) return false;
  if (empty_pattern(p)) {
    *start = *end = pos;
    return true;
  }
  if (hi > len) hi = len;
  if (hi <= pos && !o.reverse) return false;
  int64_t step = o.step;
  if (o.match) {
    int64_t e = match_at(hay, p, o, pos, hi);
    if (e < 0) return false;
    *start = pos;
    *end = e;
    return true;
  }
  if (o.last || o.reverse) {
    int64_t from, lo, limit;
    if (o.last) {
      lo = pos;
      limit = hi;
      from = pos + (hi - 1 - pos) / step * step;
    } else {
      lo = 0;
      limit = len;
      from = pos - step;
    }
    for (int64_t s = from; s >= lo; s -= step) {
      int64_t e = match_at(hay, p, o, s, limit);
      if (e >= 0) { *start = s; *end = e; return true; }
    }
    return false;
  }
  // Forward scans, with quick paths for plain text and single values.
  if (p.kind == Pattern::BYTES && !o.wild && step == 1 && !p.fold) {
    std::string_view h((const char*)hay->ser->bytes + pos, (size_t)(hi - pos));
    size_t at = h.find(p.bytes);
    if (at == std::string_view::npos) return false;
    *start = pos + (int64_t)at;
    *end = *start + (int64_t)p.bytes.size();
    return true;
  }
  if (p.kind == Pattern::BYTES && !o.wild && step == 1) {
    uint8_t c0 = fold_ascii((uint8_t)p.bytes[0]);
    const uint8_t* h = hay->ser->bytes;
    int64_t last_start = hi - (int64_t)p.bytes.size();
    for (int64_t s = pos; s <= last_start; s++) {
      if (fold_ascii(h[s]) != c0) continue;
      int64_t e = match_at(hay, p, o, s, hi);
      if (e >= 0) { *start = s; *end = e; return true; }
    }
    return false;
  }
  if ((p.kind == Pattern::CELL || p.kind == Pattern::CELLS) && hay->ser->kind == K_CELLS) {
    // The cells that match the first value, then the rest of a sequence
    // at each of them.
    const Value* cells = hay->ser->cells;
    for (int64_t s = pos; (s = scan_member(cells, s, hi - p.ncells + 1, step, &p.cells[0], p.cased)) >= 0; s += step) {
      int64_t e = match_at(hay, p, o, s, hi);
      if (e >= 0) { *start = s; *end = e; return true; }
    }
    return false;
  }
  for (int64_t s = pos; s < hi; s += step) {
    int64_t e = match_at(hay, p, o, s, hi);
    if (e >= 0) { *start = s; *end = e; return true; }
  }
  return false;
}

bool is_find_haystack(int t) { return is_byte_series(t) || t == T_BLOCK || t == T_PAREN; }

// Options shared by find and select: /part range /only /case /any /with
// wild /skip size sit in slots 2 to 10 of both. Returns the end of the
// search range.
int64_t read_options(const Slots& args, const Value* hay, FindOptions* o) {
  o->only = args.flag(4);
  o->cased = args.flag(5);
  o->wild = args.flag(6) || args.flag(7);
  if (args.flag(7)) {
    std::string_view w = is_byte_series(args.at(8)->type) ? value_bytes(args.at(8)) : std::string_view();
    if (w.size() > 0) o->run = (uint8_t)w[0];
    if (w.size() > 1) o->one = (uint8_t)w[1];
  }
  o->step = args.record_size(9);
  int64_t hi = hay->ser ? hay->ser->len : 0;
  if (args.flag(2)) {
    int32_t n;
    if (part_count(hay, args.at(3), &n)) hi = std::min(hi, (int64_t)hay->pos + n);
  }
  return hi;
}

Value* n_find(Value* r, Value* a, int count) {
  Slots args{a, count};
  const Value* hay = &a[0];
  if (!is_find_haystack(hay->type)) return ret_none(r);
  FindOptions o;
  int64_t hi = read_options(args, hay, &o);
  o.match = args.flag(11);
  o.last = args.flag(13);
  o.reverse = args.flag(14) && !o.last;
  if (args.flag(2) && hi <= hay->pos && !o.reverse) return ret_none(r);
  Pattern p = make_pattern(hay, args.at(1), o);
  int64_t start, end;
  if (!find_span(hay, p, o, hi, &start, &end)) return ret_none(r);
  *r = *hay;
  r->pos = (int32_t)(o.match || args.flag(12) ? end : start);
  return r;
}

Value* n_select(Value* r, Value* a, int count) {
  Slots args{a, count};
  const Value* hay = &a[0];
  const Value* v = args.at(1);
  if (hay->type == T_OBJECT) {
    Value* cell = is_any_word(v->type) && hay->ctx ? context_get(hay->ctx, v->word.sym) : nullptr;
    return cell ? ret_value(r, cell) : ret_none(r);
  }
  if (hay->type != T_STRING && hay->type != T_BLOCK && hay->type != T_PAREN) return ret_none(r);
  FindOptions o;
  int64_t hi = read_options(args, hay, &o);
  if (args.flag(2) && hi <= hay->pos) return ret_none(r);
  Pattern p = make_pattern(hay, v, o);
  int64_t start, end;
  if (!find_span(hay, p, o, hi, &start, &end) || end >= hay->ser->len) return ret_none(r);
  if (hay->type == T_STRING) set_char(r, hay->ser->bytes[end]);
  else *r = hay->ser->cells[end];
  return r;
}

// replace series search replacement /all /case: changes the first match
// (every match with /all) in place and returns the series at its position.
Value* n_replace(Value* r, Value* a, int count) {
  Slots args{a, count};
  const Value* t = &a[0];
  if (!is_find_haystack(t->type) || !t->ser) return ret_value(r, t);
  const Value* rep = args.at(2);
  FindOptions o;
  o.cased = args.flag(4);
  Pattern p = make_pattern(t, args.at(1), o);
  if (p.kind == Pattern::NONE || empty_pattern(p)) return ret_value(r, t);
  Series* s = t->ser;
  std::string bytes;
  std::vector<Value> cells;
  if (s->kind == K_CELLS) {
    if (rep->type == T_BLOCK) cells.assign(value_cells(rep), value_cells(rep) + value_len(rep));
    else cells.push_back(*rep);
  } else {
    bytes = t->type == T_BINARY ? insert_bytes(rep) : insert_text(rep);
  }
  size_t n = s->kind == K_CELLS ? cells.size() : bytes.size();
  const void* data = s->kind == K_CELLS ? (const void*)cells.data() : (const void*)bytes.data();
  Value at = *t;
  int64_t start, end;
  while (find_span(&at, p, o, s->len, &start, &end)) {
    at.pos = splice(s, (int32_t)start, end - start, data, n);
    if (!args.flag(3)) break;
  }
  return ret_value(r, t);
}

const NativeRow rows[] = {
    {"find", "series value /part range /only /case /any /with wild /skip size /match /tail /last /reverse", n_find},
    {"select", "series value /part range /only /case /any /with wild /skip size", n_select},
    {"replace", "series search replace /all /case", n_replace},
    {"sort", "series /case /skip size /compare comparator /part length /all /reverse", n_sort},
    {"unique", "set /case /skip size", n_unique},
    {"union", "set1 set2 /case /skip size", n_union},
    {"intersect", "set1 set2 /case /skip size", n_intersect},
    {"difference", "set1 set2 /case /skip size", n_difference},
    {"exclude", "set1 set2 /case /skip size", n_exclude},
    {"minimum-of", "series /skip size /case", n_minimum_of},
    {"maximum-of", "series /skip size /case", n_maximum_of},
};

}  // namespace

NATIVE_FAMILY(search_natives_family, rows);
