// random: values drawn from the C runtime's generator (rand/srand), so a
// seed gives the same sequence on every run; and seeding.
#include <cstdlib>
#include <utility>
#include "core/series.h"
#include "natives/arith.h"
#include "natives/arith_natives.h"
#include "natives/native.h"

namespace {

// rand() gives at least 31 bits; wider bounds combine three draws.
uint64_t draw_below(uint64_t bound) {
  if (bound <= (uint64_t)RAND_MAX + 1) return (uint64_t)std::rand() % bound;
  uint64_t v = ((uint64_t)std::rand() << 62) ^ ((uint64_t)std::rand() << 31) ^ (uint64_t)std::rand();
  return v % bound;
}

int64_t draw_one_to(int64_t n) { return n <= 0 ? 0 : (int64_t)draw_below((uint64_t)n) + 1; }

// The seed is the low 32 bits of the value's number. A date counts its
// whole instant, so seeding with the current date and time differs from
// one second to the next, not only from one day to the next.
unsigned seed_of(const Value* v) {
  if (v->type == T_DATE) return (unsigned)(uint64_t)(v->date.day * 86400 + v->date.secs + v->nanos);
  return (unsigned)(uint64_t)v->i;
}

void shuffle(Value* v) {
  int32_t n = value_len(v);
  Series* s = v->ser;
  series_changed(s);
  for (int32_t k = n - 1; k > 0; k--) {
    int32_t j = (int32_t)draw_below((uint64_t)k + 1);
    if (s->kind == K_CELLS) std::swap(s->cells[v->pos + k], s->cells[v->pos + j]);
    else std::swap(s->bytes[v->pos + k], s->bytes[v->pos + j]);
  }
}

}  // namespace

Value* n_random(Value* r, Value* a, int count) {
  if (count > 1 && is_true(&a[1])) return n_random_seed(r, a, 1);
  Value v = a[0];
  switch (v.type) {
    case T_INTEGER: return ret_int(r, draw_one_to(v.i));
    case T_PAIR: {
      int64_t y = draw_one_to(v.xy.y);
      int64_t x = draw_one_to(v.xy.x);
      set_pair(r, x, y);
      return r;
    }
    case T_TUPLE:
      for (int k = 0; k < tuple_len(&v); k++) v.bytes[k] = v.bytes[k] ? (uint8_t)(std::rand() % v.bytes[k]) : 0;
      return ret_value(r, &v);
    case T_DECIMAL: return ret_dec(r, v.d * (std::rand() / ((double)RAND_MAX + 1)));
    case T_STRING: case T_BINARY: case T_BLOCK: case T_PAREN:
      shuffle(&v);
      return ret_value(r, &v);
    default: return ret_value(r, &v);
  }
}

Value* n_random_seed(Value* r, Value* a, int) {
  std::srand(seed_of(&a[0]));
  return ret_none(r);
}
