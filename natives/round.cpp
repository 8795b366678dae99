// round: numbers, money and times rounded to a multiple of a scale, with
// the rounding direction chosen by refinements.
#include <cmath>
#include "core/error.h"
#include "natives/arith.h"
#include "natives/arith_natives.h"
#include "natives/native.h"

namespace {

enum Slot { N, EVEN, DOWN, HALF_DOWN, FLOOR, CEILING, HALF_CEILING, TO, SCALE, SLOTS };

// Long doubles hold every 64-bit integer exactly, so integers round
// without losing digits.
long double amount_of(const Value* v) {
  switch (v->type) {
    case T_INTEGER: return (long double)v->i;
    case T_DECIMAL: return v->d;
    case T_MONEY: return v->i / 10000.0L;
    case T_TIME: return time_seconds(v);
    default: raise_error("cannot-use", "round", value_type_name(v));
  }
}

}  // namespace

Value* native_round(Value* r, Value* a, int count) {
  Slots args{a, count};
  const Value n = *args.at(N);
  long double x = amount_of(&n);

  long double e = 1;
  bool decimal_result = false;
  if (is_true(args.at(TO))) {
    const Value* s = args.at(SCALE);
    switch (s->type) {
      case T_INTEGER: e = (long double)s->i; break;
      case T_DECIMAL: e = s->d; decimal_result = true; break;
      case T_MONEY: e = s->i / 10000.0L; decimal_result = true; break;
      case T_TIME: e = time_seconds(s); decimal_result = true; break;
      default: break;
    }
    if (e == 0) e = 1;
  }

  long double m = x / e, res;
  if (is_true(args.at(DOWN))) {
    res = e * std::trunc(m);
  } else if (is_true(args.at(FLOOR))) {
    res = e * std::floor(m);
  } else if (is_true(args.at(CEILING))) {
    res = e * std::ceil(m);
  } else {
    long double f = std::floor(m);
    long double frac = m - f;
    bool up;
    if (frac > 0.5L) up = true;
    else if (frac < 0.5L) up = false;
    else if (is_true(args.at(EVEN))) up = std::fmod(f, 2) != 0;
    else if (is_true(args.at(HALF_DOWN))) up = m < 0;
    else up = m >= 0;
    res = e * (up ? f + 1 : f);
  }

  if (n.type == T_MONEY) { set_money(r, round_to_int(res * 10000)); return r; }
  if (n.type == T_TIME) {
    set_time_nanos(r, (__int128)std::round(res * 1000000000.0L));
    return r;
  }
  if (decimal_result) return ret_dec(r, (double)res);
  return ret_int(r, round_to_int(res));
}
