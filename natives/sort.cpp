// Ordering natives: sort, minimum-of and maximum-of. sort is a stable merge
// sort over a snapshot of the range, so a comparator that is inconsistent,
// raises an error or changes the series cannot corrupt it: the sorted
// records are written back only when the sort completes.
#include <algorithm>
#include <string>
#include <vector>
#include "core/series.h"
#include "eval/eval.h"
#include "natives/compare.h"
#include "natives/native.h"
#include "natives/series_common.h"

namespace series_natives {

namespace {

template <typename T>
inline int sign3(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Byte series of one type compare from their positions over the shorter
// remaining length, ignoring case unless cased, then the shorter first.
int compare_text(const Value* a, const Value* b, bool cased) {
  return compare_bytes(value_bytes(a), value_bytes(b), cased);
}

struct SortOrder {
  bool cased = false;
  bool all = false;
  bool fold_chars = false;  // sorting the bytes of a string
  const Value* comparator = nullptr;

  int compare(const Value* x, const Value* y) const {
    if (comparator) {
      Value args[2] = {*x, *y};
      Value res;
      call_value(&res, comparator, args, 2);
      switch (res.type) {
        case T_INTEGER: return sign3(res.i, (int64_t)0);
        case T_DECIMAL: return sign3(res.d, 0.0);
        case T_LOGIC: return res.i ? 1 : -1;
        default: return 0;
      }
    }
    if (all && x->type != y->type) return sign3(x->type, y->type);
    if (x->type == y->type && is_byte_series(x->type)) return compare_text(x, y, cased);
    if (fold_chars && x->type == T_CHAR && y->type == T_CHAR && !cased) return sign3(fold_ascii(x->c), fold_ascii(y->c));
    return compare_order(x, y);
  }
};

// A stable merge sort of record numbers that stays within bounds whatever
// the comparator answers.
template <typename Less>
void merge_sort(std::vector<int32_t>& v, Less less) {
  const size_t n = v.size(), kRun = 16;
  for (size_t lo = 0; lo < n; lo += kRun) {
    size_t hi = std::min(lo + kRun, n);
    for (size_t i = lo + 1; i < hi; i++) {
      int32_t x = v[i];
      size_t j = i;
      while (j > lo && less(x, v[j - 1])) { v[j] = v[j - 1]; j--; }
      v[j] = x;
    }
  }
  std::vector<int32_t> tmp(n);
  for (size_t width = kRun; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      if (mid < hi && less(v[mid], v[mid - 1])) {
        while (i < mid && j < hi) tmp[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
      }
      while (i < mid) tmp[k++] = v[i++];
      while (j < hi) tmp[k++] = v[j++];
    }
    v.swap(tmp);
  }
}

// Sorts the records of snap (record size `size`, key cell `key`) and returns
// their new order.
std::vector<int32_t> sorted_order(const std::vector<Value>& snap, int32_t size, int32_t key, const SortOrder& order,
                                  bool reverse) {
  int32_t nrec = (int32_t)(snap.size() / size);
  std::vector<int32_t> idx(nrec);
  for (int32_t k = 0; k < nrec; k++) idx[k] = k;
  const Value* base = snap.data() + key;
  // The common case, integers without a comparator, compares payloads directly.
  bool ints = !order.comparator;
  for (int32_t k = 0; k < nrec && ints; k++) ints = base[(size_t)k * size].type == T_INTEGER;
  if (ints) {
    if (reverse) merge_sort(idx, [&](int32_t x, int32_t y) { return base[(size_t)y * size].i < base[(size_t)x * size].i; });
    else merge_sort(idx, [&](int32_t x, int32_t y) { return base[(size_t)x * size].i < base[(size_t)y * size].i; });
    return idx;
  }
  // Texts of one type without a comparator: compare prepared (case-folded)
  // copies of the keys instead of folding on every comparison.
  int text_type = !order.comparator && nrec ? base[0].type : -1;
  for (int32_t k = 0; k < nrec && text_type >= 0; k++)
    if (base[(size_t)k * size].type != text_type || !is_byte_series(text_type)) text_type = -1;
  if (text_type >= 0) {
    std::vector<std::string> keys(nrec);
    for (int32_t k = 0; k < nrec; k++) {
      keys[k] = value_bytes(&base[(size_t)k * size]);
      if (!order.cased)
        for (char& ch : keys[k]) ch = (char)fold_ascii((uint8_t)ch);
    }
    merge_sort(idx, [&](int32_t x, int32_t y) {
      int c = keys[x].compare(keys[y]);
      return reverse ? c > 0 : c < 0;
    });
    return idx;
  }
  merge_sort(idx, [&](int32_t x, int32_t y) {
    int c = order.compare(&base[(size_t)x * size], &base[(size_t)y * size]);
    return reverse ? c > 0 : c < 0;
  });
  return idx;
}

}  // namespace

// sort series /case /skip size /compare comparator /part length /all /reverse
Value* n_sort(Value* r, Value* a, int count) {
  Slots args{a, count};
  const Value* t = &a[0];
  ret_value(r, t);
  bool cells = t->type == T_BLOCK || t->type == T_PAREN;
  if (!(cells || is_byte_series(t->type)) || !t->ser) return r;
  Series* s = t->ser;
  int64_t start = std::clamp(t->pos, 0, s->len), end = s->len;
  if (args.flag(6)) {
    int32_t n;
    if (part_count(t, args.at(7), &n)) end = std::min(end, start + n);
  }
  int32_t size = args.record_size(2);
  int64_t nrec = end > start ? (end - start) / size : 0;
  if (nrec < 2) return r;

  SortOrder order;
  order.cased = args.flag(1);
  order.all = args.flag(8);
  order.fold_chars = !cells && t->type != T_BINARY;
  int32_t key = 0;
  if (args.flag(4)) {
    const Value* c = args.at(5);
    if (c->type == T_FUNCTION || c->type == T_NATIVE) order.comparator = c;
    else if (c->type == T_INTEGER && c->i >= 1 && c->i <= size) key = (int32_t)c->i - 1;
  }

  std::vector<Value> snap((size_t)(nrec * size));
  for (size_t k = 0; k < snap.size(); k++) {
    if (cells) snap[k] = s->cells[start + k];
    else if (t->type == T_BINARY) set_integer(&snap[k], s->bytes[start + k]);
    else set_char(&snap[k], s->bytes[start + k]);
  }
  std::vector<int32_t> idx = sorted_order(snap, size, key, order, args.flag(9));
  // A comparator may have shortened the series meanwhile; then there is no
  // longer a range to write back into.
  if (s->len < start + (int64_t)snap.size()) return r;
  series_changed(s);
  for (size_t k = 0; k < idx.size(); k++) {
    for (int32_t c = 0; c < size; c++) {
      const Value* from = &snap[(size_t)idx[k] * size + c];
      size_t to = (size_t)start + k * size + c;
      if (cells) s->cells[to] = *from;
      else s->bytes[to] = t->type == T_BINARY ? (uint8_t)from->i : from->c;
    }
  }
  return r;
}

namespace {

// The best record of a block from the head of its buffer: the first one
// whose first cell compares above (sign 1) or below (sign -1) every earlier.
Value* extreme_of(Value* r, Value* a, int count, int sign) {
  Slots args{a, count};
  const Value* t = &a[0];
  if ((t->type != T_BLOCK && t->type != T_PAREN) || !t->ser) return ret_value(r, t);
  int32_t size = args.record_size(1);
  const Series* s = t->ser;
  Value out = make_block(2);
  int32_t best = -1;
  for (int64_t i = 0; i < s->len; i += size)
    if (best < 0 || compare_order(&s->cells[i], &s->cells[best]) == sign) best = (int32_t)i;
  if (best >= 0) {
    series_append_cell(out.ser, &s->cells[best]);
    Value index;
    set_integer(&index, (int64_t)best + 1);
    series_append_cell(out.ser, &index);
  }
  return ret_value(r, &out);
}

}  // namespace

Value* n_maximum_of(Value* r, Value* a, int count) { return extreme_of(r, a, count, 1); }
Value* n_minimum_of(Value* r, Value* a, int count) { return extreme_of(r, a, count, -1); }

}  // namespace series_natives
