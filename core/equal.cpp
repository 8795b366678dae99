// The value equality test.
#include "core/equal.h"
#include <cstring>
#include "core/series.h"
#include "core/symbols.h"

static bool blocks_equal(const Value* a, const Value* b, bool strict, int depth) {
  int32_t na = value_len(a), nb = value_len(b);
  if (na != nb) return false;
  if (a->ser == b->ser && a->pos == b->pos) return true;
  if (depth > 512) return false;  // cyclic blocks: give up rather than recurse forever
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
