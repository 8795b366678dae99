// The comparison natives: equality in its three strengths, the ordering
// tests over one three-way comparison, and minimum/maximum.
#include "natives/compare.h"
#include <algorithm>
#include <cstring>
#include "core/equal.h"
#include "core/series.h"
#include "core/symbols.h"
#include "natives/arith.h"
#include "natives/arith_natives.h"
#include "natives/native.h"

namespace {

template <typename T>
int sign_of(T a, T b) { return a < b ? -1 : a > b ? 1 : 0; }

// The instant in seconds is day * 86400 + secs, minus the zone (extra, in minutes) * 60, so equal
// moments in different zones compare equal. For example, day 1 with secs 3600 and extra 60 gives
// 86400. It is computed in 128 bits so large day counts cannot overflow.
__int128 date_instant(const Value* d) { return (__int128)d->date.day * 86400 + d->date.secs - d->extra * 60; }

}  // namespace

// With n of 0 the result is true in both modes. The folded path compares byte by byte and stops at
// the first difference.
bool bytes_equal(const uint8_t* a, const uint8_t* b, size_t n, bool case_sensitive) {
  if (case_sensitive) return std::memcmp(a, b, n) == 0;
  for (size_t k = 0; k < n; k++)
    if (fold_ascii(a[k]) != fold_ascii(b[k])) return false;
  return true;
}

// For example, "abc" against "abd" gives -1 at index 2, and "ab" against "abc" gives -1 by length.
// Bytes compare as unsigned, so 0x80 sorts after 'z'.
int compare_bytes(std::string_view a, std::string_view b, bool case_sensitive) {
  size_t n = std::min(a.size(), b.size());
  for (size_t k = 0; k < n; k++) {
    uint8_t x = (uint8_t)a[k], y = (uint8_t)b[k];
    if (!case_sensitive) { x = fold_ascii(x); y = fold_ascii(y); }
    if (x != y) return x < y ? -1 : 1;
  }
  return sign_of(a.size(), b.size());
}

int compare_values(const Value* a, const Value* b, bool case_sensitive) {
  int ta = a->type, tb = b->type;
  // Two integers compare exactly before the double path, because converting large values loses
  // precision: 2^53 + 1 and 2^53 are equal as doubles.
  if (ta == T_INTEGER && tb == T_INTEGER) return sign_of(a->i, b->i);
  if (is_number_type(ta) && is_number_type(tb)) {
    double x = ta == T_INTEGER ? (double)a->i : a->d, y = tb == T_INTEGER ? (double)b->i : b->d;
    return sign_of(x, y);
  }
  // Every word kind compares with every other by spelling, always with case folded whatever
  // case_sensitive says.
  if (is_any_word(ta) && is_any_word(tb)) {
    return compare_bytes(std::string_view(symbol_text(a->word.sym), symbol_len(a->word.sym)),
                         std::string_view(symbol_text(b->word.sym), symbol_len(b->word.sym)), false);
  }
  // Mismatched types give 0. As a result lesser? and greater? are both false on them, and
  // lesser-or-equal? and greater-or-equal? are both true.
  if (ta != tb) return 0;
  switch (ta) {
    case T_CHAR:
      return case_sensitive ? sign_of(a->c, b->c) : sign_of(fold_ascii(a->c), fold_ascii(b->c));
    case T_PAIR: return a->xy.x != b->xy.x ? sign_of(a->xy.x, b->xy.x) : sign_of(a->xy.y, b->xy.y);
    case T_TUPLE: {
      // The loop runs to the longer of the two lengths, stopping at the first byte that differs.
      int n = std::max(tuple_len(a), tuple_len(b));
      for (int k = 0; k < n; k++) {
        int c = sign_of(tuple_byte(a, k), tuple_byte(b, k));
        if (c) return c;
      }
      return 0;
    }
    case T_DATE: return sign_of(date_instant(a), date_instant(b));
    case T_TIME: return sign_of(time_nanos(a), time_nanos(b));
    case T_MONEY: return sign_of(a->i, b->i);
    case T_STRING: return compare_bytes(value_bytes(a), value_bytes(b), case_sensitive);
    default: return 0;
  }
}

namespace {

// Blocks, parens and byte series are the same only when both refer to one series at one position,
// whatever their contents. Two such values of different types still pass if they share series and
// position. All other values need the same type and strict equality.
bool same_value(const Value* a, const Value* b) {
  bool sa = a->type == T_BLOCK || a->type == T_PAREN || is_byte_series(a->type);
  bool sb = b->type == T_BLOCK || b->type == T_PAREN || is_byte_series(b->type);
  if (sa && sb) return a->ser == b->ser && a->pos == b->pos;
  return a->type == b->type && values_equal(a, b, true);
}

// Per-coordinate or per-byte extremes of pairs and tuples; false for
// other values, which go by the comparison.
bool componentwise(Value* r, const Value* a, const Value* b, bool want_max) {
  // Each coordinate is picked on its own, so the maximum of 1x5 and 3x2 is 3x5, which is neither
  // argument.
  if (a->type == T_PAIR && b->type == T_PAIR) {
    auto pick = [&](int64_t x, int64_t y) { return want_max ? std::max(x, y) : std::min(x, y); };
    set_pair(r, pick(a->xy.x, b->xy.x), pick(a->xy.y, b->xy.y));
    return true;
  }
  if (a->type == T_TUPLE && b->type == T_TUPLE) {
    int n = std::max(tuple_len(a), tuple_len(b));
    // Ten bytes is the largest tuple the conversions build, and n is the longer of the two
    // lengths.
    uint8_t bytes[10];
    for (int k = 0; k < n; k++) {
      uint8_t x = tuple_byte(a, k), y = tuple_byte(b, k);
      bytes[k] = want_max ? std::max(x, y) : std::min(x, y);
    }
    make_tuple(r, bytes, n);
    return true;
  }
  return false;
}

}  // namespace

// equal? uses the loose rule. The strict pair below also requires the two types to match before
// the strict rule is applied.
Value* n_equal_q(Value* r, Value* a, int) { return ret_logic(r, values_equal(&a[0], &a[1], false)); }
Value* n_not_equal_q(Value* r, Value* a, int) { return ret_logic(r, !values_equal(&a[0], &a[1], false)); }
Value* n_strict_equal_q(Value* r, Value* a, int) {
  return ret_logic(r, a[0].type == a[1].type && values_equal(&a[0], &a[1], true));
}
Value* n_strict_not_equal_q(Value* r, Value* a, int) {
  return ret_logic(r, !(a[0].type == a[1].type && values_equal(&a[0], &a[1], true)));
}
Value* n_same_q(Value* r, Value* a, int) { return ret_logic(r, same_value(&a[0], &a[1])); }

// These use the case-sensitive default. Values that compare as 0 because they cannot be ordered
// count as equal here.
Value* n_lesser_q(Value* r, Value* a, int) { return ret_logic(r, compare_values(&a[0], &a[1]) < 0); }
Value* n_greater_q(Value* r, Value* a, int) { return ret_logic(r, compare_values(&a[0], &a[1]) > 0); }
Value* n_lesser_or_equal_q(Value* r, Value* a, int) { return ret_logic(r, compare_values(&a[0], &a[1]) <= 0); }
Value* n_greater_or_equal_q(Value* r, Value* a, int) { return ret_logic(r, compare_values(&a[0], &a[1]) >= 0); }

Value* n_maximum(Value* r, Value* a, int) {
  // The two arguments are copied first, so writing the result into r cannot change one that is
  // still being read, even if r shares their storage.
  Value x = a[0], y = a[1];
  if (componentwise(r, &x, &y, true)) return r;
  // On a tie the first argument is returned.
  return ret_value(r, compare_values(&x, &y) < 0 ? &y : &x);
}

Value* n_minimum(Value* r, Value* a, int) {
  Value x = a[0], y = a[1];
  if (componentwise(r, &x, &y, false)) return r;
  // On a tie the first argument is returned here too, so minimum and maximum of equal values give
  // the same one.
  return ret_value(r, compare_values(&x, &y) <= 0 ? &x : &y);
}
