// The value equality test.
#include "core/equal.h"
#include <cstring>
#include <unordered_set>
#include "core/series.h"
#include "core/stack_depth.h"
#include "core/symbols.h"

namespace {

// The pairs of blocks being compared on the way down. Blocks are compared
// as deep as they nest; a pair met again inside itself belongs to blocks
// that hold themselves, and counts as equal there, since nothing below it
// can differ that has not been compared already. Shallow comparisons, the
// common case, never touch the set.
struct OpenPair {
  const Series* a;
  const Series* b;
  int32_t pa, pb;
  bool operator==(const OpenPair& o) const { return a == o.a && b == o.b && pa == o.pa && pb == o.pb; }
};
struct OpenPairHash {
  size_t operator()(const OpenPair& p) const {
    return (std::hash<const void*>()(p.a) * 31 + std::hash<const void*>()(p.b)) * 31 + (size_t)p.pa * 7 + (size_t)p.pb;
  }
};
std::unordered_set<OpenPair, OpenPairHash> g_open_pairs;
constexpr int kTrackFrom = 64;

bool blocks_equal(const Value* a, const Value* b, bool strict, int depth) {
  int32_t na = value_len(a), nb = value_len(b);
  if (na != nb) return false;
  if (a->ser == b->ser && a->pos == b->pos) return true;
  check_stack_depth();
  OpenPair pair{a->ser, b->ser, a->pos, b->pos};
  bool tracked = depth >= kTrackFrom;
  if (tracked && !g_open_pairs.insert(pair).second) return true;
  struct Untrack {
    bool on;
    const OpenPair& p;
    ~Untrack() { if (on) g_open_pairs.erase(p); }
  } untrack{tracked, pair};
  for (int32_t i = 0; i < na; i++) {
    const Value* x = &a->ser->cells[a->pos + i];
    const Value* y = &b->ser->cells[b->pos + i];
    if ((x->type == T_BLOCK || x->type == T_PAREN) && x->type == y->type) {
      if (!blocks_equal(x, y, strict, depth + 1)) return false;
    } else if (!values_equal(x, y, strict)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool values_equal(const Value* a, const Value* b, bool strict) {
  if (a->type != b->type) {
    if (!strict) {
      if (a->type == T_INTEGER && b->type == T_DECIMAL) return (double)a->i == b->d;
      if (a->type == T_DECIMAL && b->type == T_INTEGER) return a->d == (double)b->i;
    }
    return false;
  }
  switch (a->type) {
    case T_INTEGER: case T_MONEY: return a->i == b->i;
    case T_DECIMAL: return a->d == b->d;
    case T_CHAR: return a->c == b->c;
    case T_LOGIC: return a->i == b->i;
    case T_TUPLE: return a->extra == b->extra && std::memcmp(a->bytes, b->bytes, a->extra) == 0;
    case T_PAIR: return a->xy.x == b->xy.x && a->xy.y == b->xy.y;
    case T_STRING: case T_BINARY: case T_FILE: case T_URL: case T_EMAIL: case T_ISSUE: case T_TAG:
      return value_bytes(a) == value_bytes(b);
    case T_BLOCK: case T_PAREN: return blocks_equal(a, b, strict, 0);
    case T_NONE: case T_UNSET: return true;
    case T_WORD: case T_SET_WORD: case T_GET_WORD: case T_LIT_WORD: case T_REFINEMENT:
      return same_word(a->word.sym, b->word.sym);
    case T_TIME: return a->i == b->i && a->nanos == b->nanos;
    case T_DATE:
      return a->date.day * 86400 + a->date.secs - a->extra * 60 == b->date.day * 86400 + b->date.secs - b->extra * 60;
    case T_DATATYPE: return a->i == b->i;
    default: return a->ptr == b->ptr;
  }
}
