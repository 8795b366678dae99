// unique and the set natives (union, intersect, difference, exclude). Each
// answers "does some element already seen match this one?" through a hash
// index whose hash agrees with the element test, so the work is linear in
// the sizes of the sets while results and their first-seen order stay those
// of comparing every pair.
#include <algorithm>
#include <vector>
#include "core/equal.h"
#include "core/series.h"
#include "natives/native.h"
#include "natives/series_common.h"

namespace series_natives {

namespace {

// A block's cells seen as records of `size` cells. The cells are read in
// place (no user code runs while a set is built, so the buffer stays put);
// only a short last record is copied, padded with none for matching, and
// keeps just its own cells in results.
struct Records {
  const Value* cells = nullptr;
  std::vector<Value> padded;
  int32_t real = 0;  // cells that exist
  int32_t size = 1;
  int32_t nrec = 0;
  int32_t count() const { return nrec; }
  const Value* rec(int32_t k) const { return &cells[(size_t)k * size]; }
  int32_t real_len(int32_t k) const { return std::min(size, real - k * size); }
};

Records records_of(const Value* blk, int32_t from, int32_t size) {
  Records r;
  r.size = size;
  const Series* s = blk->ser;
  int32_t n = s && from < s->len ? s->len - from : 0;
  r.real = n;
  r.nrec = (int32_t)(((int64_t)n + size - 1) / size);
  if (n % size == 0) {
    r.cells = n ? s->cells + from : nullptr;
  } else {
    r.padded.resize((size_t)r.nrec * size);
    for (int32_t k = 0; k < n; k++) r.padded[k] = s->cells[from + k];
    r.cells = r.padded.data();
  }
  return r;
}

// A record longer than every block involved holds at most one record per
// block, padded with none; cutting the size to the longest block keeps
// every comparison the same (the cut cells are none on both sides) and
// the padding from outgrowing the data.
int32_t fitted_record_size(int32_t size, int32_t cells) { return std::max(1, std::min(size, cells)); }

int32_t whole_len(const Value* blk) { return blk->ser ? blk->ser->len : 0; }

// The membership test is asymmetric only in its datatype rule: a datatype
// value matches every element of its type. The index answers both ways
// round: is some stored element matched by a value, and does some stored
// value match an element.
class RecordIndex {
 public:
  // member: the membership test (case-folded unless cased); otherwise
  // non-strict equality, as unique uses.
  // expected: how many records will be added, room for which is made at
  // once rather than by growing step by step.
  RecordIndex(bool member, bool cased, int32_t size, int32_t expected)
      : member_(member), cased_(cased), size_(size) {
    size_t heads = 64;
    while (heads < (size_t)expected * 2) heads *= 2;
    heads_.assign(heads, -1);
    recs_.reserve(expected);
    hashes_.reserve(expected);
    next_.reserve(expected);
  }

  void add(const Value* rec) {
    int32_t id = (int32_t)hashes_.size();
    recs_.push_back(rec);
    uint64_t h = hash(rec);
    hashes_.push_back(h);
    next_.push_back(-1);
    for (int32_t c = 0; c < size_; c++) {
      if (rec[c].type < T_COUNT) types_[rec[c].type]++;
      if (rec[c].type == T_DATATYPE && rec[c].i >= 0 && rec[c].i < T_COUNT) datatypes_[rec[c].i]++;
    }
    if (hashes_.size() * 2 > heads_.size()) {
      rehash();
    } else {
      size_t b = h & (heads_.size() - 1);
      next_[id] = heads_[b];
      heads_[b] = id;
    }
  }

  // Does some stored element match the value record?
  bool matches_element(const Value* value) const { return lookup(value, true); }
  // Does some stored value match the element record?
  bool matched_by_value(const Value* elem) const { return lookup(elem, false); }

 private:
  bool lookup(const Value* probe, bool probe_is_value) const {
    if (member_ && datatype_rule_applies(probe, probe_is_value)) {
      // Hashing cannot see a datatype matching a whole type: look the type
      // up in the counts for single cells, scan for records.
      if (size_ == 1) {
        if (probe_is_value ? types_[probe->i] : datatypes_[probe->type]) return true;
      } else {
        for (int32_t id = 0; id < (int32_t)hashes_.size(); id++)
          if (probe_is_value ? matches(recs_[id], probe) : matches(probe, recs_[id])) return true;
        return false;
      }
    }
    uint64_t h = hash(probe);
    for (int32_t id = heads_[h & (heads_.size() - 1)]; id >= 0; id = next_[id])
      if (hashes_[id] == h && (probe_is_value ? matches(recs_[id], probe) : matches(probe, recs_[id]))) return true;
    return false;
  }

  bool datatype_rule_applies(const Value* probe, bool probe_is_value) const {
    if (!probe_is_value) {
      for (int32_t c = 0; c < size_; c++)
        if (probe[c].type < T_COUNT && datatypes_[probe[c].type]) return true;
      return false;
    }
    for (int32_t c = 0; c < size_; c++)
      if (probe[c].type == T_DATATYPE && probe[c].i >= 0 && probe[c].i < T_COUNT) return true;
    return false;
  }

  uint64_t hash(const Value* rec) const {
    uint64_t h = 0;
    for (int32_t c = 0; c < size_; c++)
      h = h * 0x100000001b3ull ^ (member_ ? member_hash(&rec[c], cased_) : equal_hash(&rec[c]));
    return h;
  }
  bool matches(const Value* elem, const Value* value) const {
    for (int32_t c = 0; c < size_; c++) {
      const Value* x = &elem[c];
      const Value* y = &value[c];
      bool ok = (x->type == T_INTEGER && y->type == T_INTEGER) ? x->i == y->i
                : member_ ? member_match(x, y, cased_) : values_equal(x, y, false);
      if (!ok) return false;
    }
    return true;
  }
  void rehash() {
    heads_.assign(heads_.size() * 2, -1);
    for (int32_t id = 0; id < (int32_t)hashes_.size(); id++) {
      size_t b = hashes_[id] & (heads_.size() - 1);
      next_[id] = heads_[b];
      heads_[b] = id;
    }
  }

  bool member_;
  bool cased_;
  int32_t size_;
  std::vector<const Value*> recs_;  // records stay in their blocks
  std::vector<uint64_t> hashes_;
  std::vector<int32_t> next_;
  std::vector<int32_t> heads_;
  uint32_t types_[T_COUNT] = {};      // stored cells by type code
  uint32_t datatypes_[T_COUNT] = {};  // stored datatype values by the code they stand for
};

void emit(Value* out, const Records& rs, int32_t k) {
  for (int32_t c = 0; c < rs.real_len(k); c++) series_append_cell(out->ser, &rs.rec(k)[c]);
}

Value bitset_op(const Value* x, const Value* y, int op) {
  Value v = new_bitset();
  for (int k = 0; k < 32; k++) {
    uint8_t p = x->ser && k < x->ser->len ? x->ser->bytes[k] : 0;
    uint8_t q = y->ser && k < y->ser->len ? y->ser->bytes[k] : 0;
    v.ser->bytes[k] = op == 0 ? (p | q) : op == 1 ? (p & q) : op == 2 ? (p & ~q) : (p ^ q);
  }
  return v;
}

enum SetOp { UNION = 0, INTERSECT = 1, EXCLUDE = 2, DIFFERENCE = 3 };

// set1 set2 /case /skip size. Both blocks are read from the head of their
// buffers.
Value* set_native(Value* r, Value* a, int count, SetOp op) {
  Slots args{a, count};
  const Value* x = &a[0];
  const Value* y = args.at(1);
  if (x->type == T_BITSET && y->type == T_BITSET) {
    Value v = bitset_op(x, y, op);
    return ret_value(r, &v);
  }
  if (x->type != T_BLOCK || y->type != T_BLOCK) return ret_value(r, x);
  bool cased = args.flag(2);
  int32_t size = fitted_record_size(args.record_size(3), std::max(whole_len(x), whole_len(y)));
  Records r1 = records_of(x, 0, size), r2 = records_of(y, 0, size);
  Value out = make_block(16);
  switch (op) {
    case UNION: {
      RecordIndex seen(true, cased, size, r1.count() + r2.count());
      for (const Records* rs : {&r1, &r2})
        for (int32_t k = 0; k < rs->count(); k++)
          if (!seen.matches_element(rs->rec(k))) {
            seen.add(rs->rec(k));
            emit(&out, *rs, k);
          }
      break;
    }
    case INTERSECT: case EXCLUDE: {
      RecordIndex other(true, cased, size, r2.count());
      for (int32_t k = 0; k < r2.count(); k++) other.add(r2.rec(k));
      for (int32_t k = 0; k < r1.count(); k++)
        if (other.matched_by_value(r1.rec(k)) == (op == INTERSECT)) emit(&out, r1, k);
      break;
    }
    case DIFFERENCE: {
      RecordIndex in1(true, cased, size, r1.count()), in2(true, cased, size, r2.count()),
          seen(true, cased, size, r1.count() + r2.count());
      for (int32_t k = 0; k < r1.count(); k++) in1.add(r1.rec(k));
      for (int32_t k = 0; k < r2.count(); k++) in2.add(r2.rec(k));
      auto take = [&](const Records& rs, const RecordIndex& other) {
        for (int32_t k = 0; k < rs.count(); k++)
          if (!other.matched_by_value(rs.rec(k)) && !seen.matches_element(rs.rec(k))) {
            seen.add(rs.rec(k));
            emit(&out, rs, k);
          }
      };
      take(r1, in2);
      take(r2, in1);
      break;
    }
  }
  return ret_value(r, &out);
}

}  // namespace

// unique set /case /skip size: the block from its position without later
// duplicates (non-strict equality; strings keep their case apart).
Value* n_unique(Value* r, Value* a, int count) {
  Slots args{a, count};
  const Value* x = &a[0];
  if (x->type != T_BLOCK || !x->ser) return ret_value(r, x);
  int32_t from = std::max(0, x->pos);
  int32_t size = fitted_record_size(args.record_size(2), x->ser->len - from);
  Records rs = records_of(x, from, size);
  Value out = make_block(16);
  RecordIndex seen(false, true, size, rs.count());
  for (int32_t k = 0; k < rs.count(); k++)
    if (!seen.matches_element(rs.rec(k))) {
      seen.add(rs.rec(k));
      emit(&out, rs, k);
    }
  return ret_value(r, &out);
}

Value* n_union(Value* r, Value* a, int count) { return set_native(r, a, count, UNION); }
Value* n_intersect(Value* r, Value* a, int count) { return set_native(r, a, count, INTERSECT); }
Value* n_exclude(Value* r, Value* a, int count) { return set_native(r, a, count, EXCLUDE); }
Value* n_difference(Value* r, Value* a, int count) { return set_native(r, a, count, DIFFERENCE); }

}  // namespace series_natives
