// Shared machinery of the series natives: lengths, /part counts, the
// membership test and three-way comparison, and hashes consistent with them.
#include "natives/series_common.h"
#include "natives/compare.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>
#include "core/context.h"
#include "core/equal.h"
#include "core/error.h"
#include "core/image.h"
#include "core/symbols.h"
#include "loader/mold.h"

namespace series_natives {

// An image's length comes from its pixel buffer, clamped to int32; any other value uses its
// buffer's len whatever its position.
int32_t nav_length(const Value* v) {
  if (v->type == T_IMAGE) return clamp_i32(image_length(v->img));
  return v->ser ? v->ser->len : 0;
}

bool part_count(const Value* target, const Value* range, int32_t* count) {
  int64_t n;
  if (range->type == T_INTEGER || range->type == T_DECIMAL) {
    n = int_arg(range);
  } else if (has_series(range->type) && range->ser) {
    // In the target's own buffer the count is the distance between positions, e.g. target at 2 and
    // range at 5 gives 3; a range before the target gives a negative count, which becomes 0 below.
    n = (has_series(target->type) && range->ser == target->ser) ? (int64_t)range->pos - target->pos
                                                                 : (int64_t)range->ser->len - range->pos;
  } else {
    return false;
  }
  *count = n < 0 ? 0 : clamp_i32(n);
  return true;
}

void check_growth(const Series* s, int64_t extra) {
  if (extra <= 0) return;
  // Saturating add and multiply keep a huge extra from wrapping round below the limits. Cells
  // count sizeof(Value) bytes each and other kinds count one byte.
  int64_t n = add_sat(s->len, extra);
  int64_t bytes = mul_sat(n, s->kind == K_CELLS ? (int64_t)sizeof(Value) : 1);
  if (n > kMaxSeriesLength || bytes > kMaxSeriesBytes) raise_error("out-of-range");
}

// splice's commonest case, n elements added once at the tail: nothing to
// move or repeat.
static int32_t append_once(Series* s, const void* data, size_t n) {
  // The check comes before ensure_capacity so that a refused growth leaves the series untouched.
  check_growth(s, size_i64(n));
  const size_t es = s->kind == K_CELLS ? sizeof(Value) : 1;
  const int32_t new_len = s->len + (int32_t)n;
  ensure_capacity(s, new_len);
  // A zero count skips the copy, since data may then be null, as for an empty block from
  // insert_into.
  if (n) std::memcpy(s->bytes + (size_t)s->len * es, data, n * es);
  s->len = new_len;
  series_changed(s);
  // Text series keep a zero byte after their last element.
  if (s->kind == K_TEXT) s->bytes[new_len] = 0;
  return new_len;
}

int32_t splice(Series* s, int32_t pos, int64_t remove, const void* data, size_t n, int64_t dup) {
  // Fast path: nothing removed and one copy with pos at or past the end, so the n elements go
  // after the last one even if pos lies beyond len.
  if (pos >= s->len && remove == 0 && dup == 1) return append_once(s, data, n);
  pos = clamp_position(pos, s->len);
  // Removal is limited to what follows pos: with len 10 and pos 7, remove 5 becomes 3.
  remove = std::clamp<int64_t>(remove, 0, s->len - pos);
  // A dup of zero or less adds nothing, so the call only removes. With n 2 and dup 3, add is 6;
  // with n 0, add is 0 and the fill loop never runs.
  int64_t add = dup > 0 ? mul_sat(size_i64(n), dup) : 0;
  // Only the net growth is checked, since removed elements free room first.
  if (add > remove) check_growth(s, add - remove);
  size_t es = s->kind == K_CELLS ? sizeof(Value) : 1;
  int32_t old_len = s->len;
  int32_t new_len = (int32_t)(old_len - remove + add);
  if (new_len > old_len) ensure_capacity(s, new_len);
  uint8_t* base = s->bytes;
  // The tail moves once, from pos+remove to pos+add. With len 10, pos 2, remove 1 and add 4, seven
  // elements move from 3 to 6 and new_len is 13.
  if (add != remove && pos + remove < old_len)
    std::memmove(base + (size_t)(pos + add) * es, base + (size_t)(pos + remove) * es, (size_t)(old_len - pos - remove) * es);
  // Each step writes one n-element copy, so dup copies fill add elements.
  for (int64_t k = 0; k < add; k += (int64_t)n) std::memcpy(base + (size_t)(pos + k) * es, data, n * es);
  // Cells dropped off the end are cleared so the collector does not keep
  // what they referenced alive.
  if (new_len < old_len && s->kind == K_CELLS) std::memset(s->cells + new_len, 0, (size_t)(old_len - new_len) * es);
  s->len = new_len;
  series_changed(s);
  if (s->kind == K_TEXT) s->bytes[new_len] = 0;
  // The returned position is just past the inserted elements; when nothing is added it is pos.
  return (int32_t)(pos + add);
}

static bool folded_equal(std::string_view a, std::string_view b) {
  // The last argument false is the uncased setting that scan_member passes through from cased.
  return a.size() == b.size() && bytes_equal((const uint8_t*)a.data(), (const uint8_t*)b.data(), a.size(), false);
}

bool member_match(const Value* elem, const Value* val, bool cased) {
  // A datatype value matches any element whose type equals its i, before any case rule applies.
  if (val->type == T_DATATYPE && elem->type == val->i) return true;
  if (!cased) {
    // Only ASCII letters fold, so uncased chars differing by case still match.
    if (elem->type == T_CHAR && val->type == T_CHAR) return fold_ascii(elem->c) == fold_ascii(val->c);
    if (elem->type == T_STRING && val->type == T_STRING) return folded_equal(value_bytes(elem), value_bytes(val));
  }
  // Fast paths for the common element kinds before the general test.
  if (elem->type == val->type) {
    if (elem->type == T_INTEGER) return elem->i == val->i;
    if (is_any_word(elem->type)) return same_word(elem->word.sym, val->word.sym);
  }
  // Every other pair falls to non-strict values_equal.
  return values_equal(elem, val, false);
}

template <typename Match>
static inline int64_t scan(const Value* cells, int64_t from, int64_t hi, int64_t step, Match match) {
  // The scan visits from, from+step, ... below hi, returning the first matching index or -1; with
  // from at or past hi it returns -1 at once.
  for (int64_t s = from; s < hi; s += step)
    if (match(cells[s])) return s;
  return -1;
}

// The membership test matches values of one type only, except that
// integers and decimals meet and a datatype matches every cell of its type.
int64_t scan_member(const Value* cells, int64_t from, int64_t hi, int64_t step, const Value* val, bool cased) {
  const uint8_t t = val->type;
  // Each case builds a predicate that tests the cell's type before anything costlier, so most
  // cells are rejected by one byte compare.
  switch (t) {
    case T_DATATYPE:
      return scan(cells, from, hi, step, [&](const Value& e) { return member_match(&e, val, cased); });
    case T_INTEGER:
      return scan(cells, from, hi, step, [&](const Value& e) {
        // Integer cells compare directly; decimal cells go through member_match so 1 can meet 1.0.
        return e.type == T_INTEGER ? e.i == val->i : e.type == T_DECIMAL && member_match(&e, val, cased);
      });
    case T_DECIMAL:
      return scan(cells, from, hi, step, [&](const Value& e) {
        return (e.type == T_DECIMAL || e.type == T_INTEGER) && member_match(&e, val, cased);
      });
    case T_CHAR: {
      // The wanted char is folded once outside the loop rather than per cell.
      const uint8_t c = cased ? val->c : fold_ascii(val->c);
      return scan(cells, from, hi, step,
                  [&](const Value& e) { return e.type == T_CHAR && (cased ? e.c : fold_ascii(e.c)) == c; });
    }
    case T_STRING: {
      const std::string_view want = value_bytes(val);
      return scan(cells, from, hi, step, [&](const Value& e) {
        if (e.type != T_STRING) return false;
        const std::string_view got = value_bytes(&e);
        // Lengths are compared before bytes, so most mismatches never reach bytes_equal.
        return got.size() == want.size() &&
               bytes_equal((const uint8_t*)got.data(), (const uint8_t*)want.data(), want.size(), cased);
      });
    }
    default:
      if (is_any_word(t)) {
        // The target's folded symbol is computed once; a cell matches only when its word type is
        // the same and its symbol folds alike.
        const int32_t fold = symbol_fold(val->word.sym);
        return scan(cells, from, hi, step, [&](const Value& e) { return e.type == t && symbol_fold(e.word.sym) == fold; });
      }
      // Remaining types must match exactly before the general test runs.
      return scan(cells, from, hi, step, [&](const Value& e) { return e.type == t && member_match(&e, val, cased); });
  }
}

// ---- hashing ----------------------------------------------------------------

static inline uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ull;
  return h ^ (h >> 29);
}

static uint64_t hash_bytes(std::string_view b, bool folded) {
  uint64_t h = 0xcbf29ce484222325ull;
  // With folded set, ASCII case is removed byte by byte so "Abc" and "aBC" hash alike.
  for (unsigned char c : b) h = (h ^ (folded ? fold_ascii(c) : c)) * 0x100000001b3ull;
  return h;
}

// Integers and decimals hash by numeric value, so 1 and 1.0 meet.
static uint64_t hash_number(double d) {
  // Every NaN hashes to one fixed value.
  if (d != d) return 0x7ff8;
  // -0.0 becomes 0.0, so both bit patterns give one hash.
  if (d == 0) d = 0;  // -0.0 equals 0.0
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  // Decimals are tagged T_INTEGER too, so integer 1 and decimal 1.0 hash alike, agreeing with the
  // equality tests.
  return mix(T_INTEGER, bits);
}

static uint64_t hash_value(const Value* v, int depth) {
  switch (v->type) {
    case T_INTEGER: return hash_number((double)v->i);
    case T_DECIMAL: return hash_number(v->d);
    case T_CHAR: return mix(T_CHAR, v->c);
    case T_TUPLE: {
      uint64_t h = mix(T_TUPLE, (uint64_t)v->extra);
      // Up to ten tuple bytes are mixed after the length stored in extra.
      for (int k = 0; k < v->extra && k < 10; k++) h = mix(h, v->bytes[k]);
      return h;
    }
    case T_PAIR: return mix(mix(T_PAIR, (uint64_t)v->xy.x), (uint64_t)v->xy.y);
    case T_STRING: case T_BINARY: case T_FILE: case T_URL: case T_EMAIL: case T_ISSUE: case T_TAG:
      // Each byte type is tagged with its own type, so a string and a file of the same text hash
      // differently; bytes are not folded here.
      return mix(v->type, hash_bytes(value_bytes(v), false));
    case T_BLOCK: case T_PAREN: {
      int32_t n = value_len(v);
      uint64_t h = mix(v->type, (uint64_t)n);
      // Only the length and the first eight elements count, and recursion stops at depth 3, so
      // deep or self-containing blocks hash in bounded time.
      if (depth < 3)
        for (int32_t k = 0; k < n && k < 8; k++) h = mix(h, hash_value(&v->ser->cells[v->pos + k], depth + 1));
      return h;
    }
    case T_NONE: case T_UNSET: return mix(v->type, 0);
    case T_WORD: case T_SET_WORD: case T_GET_WORD: case T_LIT_WORD: case T_REFINEMENT:
      return mix(v->type, (uint64_t)symbol_fold(v->word.sym));
    case T_TIME: return mix(mix(T_TIME, (uint64_t)v->i), (uint64_t)(uint32_t)v->nanos);
    // Day, seconds and the offset in extra fold into one instant, the same formula compare_order
    // uses, so dates naming one moment hash alike.
    case T_DATE: return mix(T_DATE, (uint64_t)(v->date.day * 86400 + v->date.secs - v->extra * 60));
    case T_LOGIC: case T_MONEY: case T_DATATYPE: return mix(v->type, (uint64_t)v->i);
    // Other types hash by their pointer, so they meet only when they share it.
    default: return mix(v->type, (uint64_t)(uintptr_t)v->ptr);
  }
}

uint64_t equal_hash(const Value* v) { return hash_value(v, 0); }

uint64_t member_hash(const Value* v, bool cased) {
  if (!cased) {
    // Uncased chars and strings hash their folded forms, matching member_match's folded
    // comparisons.
    if (v->type == T_CHAR) return mix(T_CHAR, fold_ascii(v->c));
    if (v->type == T_STRING) return mix(T_STRING, hash_bytes(value_bytes(v), true));
  }
  return hash_value(v, 0);
}

// ---- ordering -----------------------------------------------------------------

template <typename T>
static inline int sign3(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

static int compare_bytes(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c) return c < 0 ? -1 : 1;
  // After an equal common prefix the shorter sorts first: "ab" before "abc".
  return sign3(a.size(), b.size());
}

int compare_order(const Value* a, const Value* b) {
  int ta = a->type, tb = b->type;
  if (ta == T_INTEGER && tb == T_INTEGER) return sign3(a->i, b->i);
  // Mixed integer and decimal pairs compare as doubles; two integers were compared exactly above.
  if ((ta == T_INTEGER || ta == T_DECIMAL) && (tb == T_INTEGER || tb == T_DECIMAL)) {
    double x = ta == T_INTEGER ? (double)a->i : a->d;
    double y = tb == T_INTEGER ? (double)b->i : b->d;
    return sign3(x, y);
  }
  // Any two word types compare by their folded spellings up to the terminating zero, so a set-word
  // and a word of the same spelling give 0.
  if (is_any_word(ta) && is_any_word(tb)) {
    const uint8_t* x = (const uint8_t*)symbol_text(a->word.sym);
    const uint8_t* y = (const uint8_t*)symbol_text(b->word.sym);
    for (;; x++, y++) {
      uint8_t cx = fold_ascii(*x), cy = fold_ascii(*y);
      if (cx != cy) return cx < cy ? -1 : 1;
      if (!cx) return 0;
    }
  }
  // Pairs of different types are unordered and give 0.
  if (ta != tb) return 0;
  switch (ta) {
    case T_CHAR: return sign3(a->c, b->c);
    case T_PAIR: return a->xy.x != b->xy.x ? sign3(a->xy.x, b->xy.x) : sign3(a->xy.y, b->xy.y);
    case T_TUPLE: {
      // Tuples compare over the longer length, at most ten bytes.
      int n = a->extra > b->extra ? a->extra : b->extra;
      if (n > 10) n = 10;
      for (int k = 0; k < n; k++)
        if (a->bytes[k] != b->bytes[k]) return a->bytes[k] < b->bytes[k] ? -1 : 1;
      return 0;
    }
    case T_DATE: {
      // 128-bit arithmetic keeps the day-to-seconds product from overflowing.
      __int128 x = (__int128)a->date.day * 86400 + a->date.secs - a->extra * 60;
      __int128 y = (__int128)b->date.day * 86400 + b->date.secs - b->extra * 60;
      return sign3(x, y);
    }
    case T_TIME: {
      // Seconds scaled to nanoseconds plus nanos give one count to compare.
      __int128 x = (__int128)a->i * 1000000000 + a->nanos;
      __int128 y = (__int128)b->i * 1000000000 + b->nanos;
      return sign3(x, y);
    }
    case T_MONEY: return sign3(a->i, b->i);
    case T_STRING: return compare_bytes(value_bytes(a), value_bytes(b));
    default: return 0;
  }
}

// ---- text for insertion ---------------------------------------------------------

std::string insert_text(const Value* v) {
  // A block contributes each element through mold_into, appended with nothing between them.
  if (v->type != T_BLOCK) return form_value(v);
  std::string out;
  int32_t n = value_len(v);
  for (int32_t k = 0; k < n; k++) mold_into(out, &v->ser->cells[v->pos + k], true);
  return out;
}

int32_t insert_into(const Value* t, const Value* v, bool only, int64_t dup) {
  Series* s = t->ser;
  if (t->type == T_BLOCK || t->type == T_PAREN) {
    if (v->type != T_BLOCK || only) {
      // A lone value is copied to a local first and spliced as a one-cell array.
      const Value one = *v;
      return splice(s, t->pos, 0, &one, 1, dup);
    }
    const int32_t n = value_len(v);
    // An empty block passes null with a count of zero, which splice copies nothing from.
    const Value* from = n ? value_cells(v) : nullptr;
    if (v->ser != s) return splice(s, t->pos, 0, from, (size_t)n, dup);
    // Growing the buffer would move the cells being inserted.
    std::vector<Value> cells(from, from + n);
    return splice(s, t->pos, 0, cells.data(), cells.size(), dup);
  }
  // The common values go in without a formed copy: a string's own bytes
  // (unless they are the target's, which growing would move) and an
  // integer's digits.
  if (v->type == T_STRING && v->ser != s) {
    const std::string_view text = value_bytes(v);
    return splice(s, t->pos, 0, text.data(), text.size(), dup);
  }
  if (v->type == T_INTEGER) {
    char digits[kIntegerDigits];
    // format_integer returns the end of the digits, so the byte count is its distance from the
    // start.
    return splice(s, t->pos, 0, digits, (size_t)(format_integer(digits, v->i) - digits), dup);
  }
  const std::string text = insert_text(v);
  return splice(s, t->pos, 0, text.data(), text.size(), dup);
}

std::string insert_bytes(const Value* v) {
  switch (v->type) {
    // A char contributes one byte, its value cast to char.
    case T_CHAR: return std::string(1, (char)v->c);
    case T_BINARY: case T_STRING: case T_FILE: case T_URL: case T_EMAIL: case T_TAG:
      return std::string(value_bytes(v));
    default: return form_value(v);
  }
}

}  // namespace series_natives
