// round: numbers, money and times rounded to a multiple of a scale, with
// the rounding direction chosen by refinements.
#include <cmath>
#include "core/error.h"
#include "natives/arith.h"
#include "natives/arith_natives.h"
#include "natives/native.h"

namespace {

enum Slot { N, EVEN, DOWN, HALF_DOWN, FLOOR, CEILING, HALF_CEILING, TO, SCALE, SLOTS };

struct Mode {
  bool even, down, half_down, floor, ceiling;
};

// Whether a value goes to the multiple of the scale above the floor q of
// m = value / scale, given whether the fraction m - q is zero, how it
// compares with a half, the sign of m and whether q is odd.
bool goes_up(bool zero_frac, int half_cmp, bool negative, bool q_odd, const Mode& md) {
  if (md.down) return negative && !zero_frac;
  if (md.floor) return false;
  if (md.ceiling) return !zero_frac;
  if (half_cmp != 0) return half_cmp > 0;
  if (md.even) return q_odd;
  if (md.half_down) return negative;
  return !negative;
}

// Integers, money and times are whole counts of a unit (1, 1/10000,
// 1/10^9), so with a scale that is a whole count of the same unit they
// round exactly: money halves such as $1.125 to $0.01, and integers beyond
// the precision of doubles.
int64_t units_per_one(const Value* v) {
  switch (v->type) {
    case T_INTEGER: return 1;
    case T_MONEY: return 10000;
    case T_TIME: return 1000000000;
    default: return 0;
  }
}

__int128 units_of(const Value* v) {
  return v->type == T_TIME ? time_nanos(v) : (__int128)v->i;
}

// The scale in the value's units, when it is a whole number of them.
bool scale_units(const Value* s, int64_t per_one, __int128* out) {
  switch (s->type) {
    case T_INTEGER: *out = (__int128)s->i * per_one; return true;
    case T_MONEY:
    case T_TIME: {
      __int128 u = units_of(s) * per_one;
      int64_t their = units_per_one(s);
      if (u % their != 0) return false;
      *out = u / their;
      return true;
    }
    case T_DECIMAL: {
      long double x = (long double)s->d * per_one;
      if (!(std::fabs(x) < 4e18L)) return false;
      long double whole = std::round(x);
      if (std::fabs(x - whole) > 1e-9L * (std::fabs(whole) > 1 ? std::fabs(whole) : 1)) return false;
      *out = (__int128)whole;
      return true;
    }
    default: return false;
  }
}

int64_t saturate(__int128 v) { return (v < INT64_MIN || v > INT64_MAX) ? INT64_MIN : (int64_t)v; }

double scale_double(const Value* s) {
  switch (s->type) {
    case T_INTEGER: return (double)s->i;
    case T_DECIMAL: return s->d;
    case T_MONEY: return s->i / 10000.0;
    case T_TIME: return (double)s->i + s->nanos / 1e9;
    default: return 1;
  }
}

}  // namespace

Value* n_round(Value* r, Value* a, int count) {
  Slots args{a, count};
  const Value n = *args.at(N);
  if (n.type != T_INTEGER && n.type != T_DECIMAL && n.type != T_MONEY && n.type != T_TIME)
    raise_error("cannot-use", "round", value_type_name(&n));
  Mode md{args.flag(EVEN), args.flag(DOWN), args.flag(HALF_DOWN), args.flag(FLOOR), args.flag(CEILING)};

  // The scale decides the result's type for numbers: an integer scale (or
  // none) an integer, any other scale a decimal.
  // A scale of zero counts as one of its type.
  Value one;
  set_integer(&one, 1);
  const Value* scale = &one;
  bool decimal_result = false;
  if (args.flag(TO)) {
    const Value* s = args.at(SCALE);
    if (s->type == T_INTEGER || s->type == T_DECIMAL || s->type == T_MONEY || s->type == T_TIME) {
      decimal_result = s->type != T_INTEGER;
      if (scale_double(s) != 0) scale = s;
    }
  }

  int64_t per_one = units_per_one(&n);
  __int128 e_units;
  if (per_one && scale_units(scale, per_one, &e_units) && e_units != 0) {
    __int128 x = units_of(&n);
    __int128 q = x / e_units, rem = x % e_units;
    if (rem != 0 && ((rem < 0) != (e_units < 0))) {
      q -= 1;
      rem += e_units;
    }
    // rem / e_units is the fraction, in [0, 1).
    __int128 twice = 2 * rem;
    int half_cmp = e_units > 0 ? (twice > e_units) - (twice < e_units) : (twice < e_units) - (twice > e_units);
    bool negative = x != 0 && ((x < 0) != (e_units < 0));
    if (goes_up(rem == 0, half_cmp, negative, q % 2 != 0, md)) q += 1;
    __int128 res = e_units * q;
    if (n.type == T_MONEY) { set_money(r, saturate(res)); return r; }
    if (n.type == T_TIME) { set_time_nanos(r, res); return r; }
    if (decimal_result) return ret_dec(r, (double)res);
    return ret_int(r, saturate(res));
  }

  // Decimals, and scales that are no whole number of the value's unit,
  // round in doubles: halves are those of the double quotient.
  double x = n.type == T_DECIMAL ? n.d : n.type == T_MONEY ? n.i / 10000.0
             : n.type == T_TIME ? (double)n.i + n.nanos / 1e9 : (double)n.i;
  double e = scale_double(scale);
  double m = x / e;
  double f = std::floor(m);
  double frac = m - f;
  int half_cmp = (frac > 0.5) - (frac < 0.5);
  double res = e * (goes_up(frac == 0, half_cmp, m < 0, std::fmod(f, 2) != 0, md) ? f + 1 : f);
  if (n.type == T_MONEY) { set_money(r, round_to_int((long double)res * 10000)); return r; }
  if (n.type == T_TIME) {
    set_time_nanos(r, (__int128)std::round((long double)res * 1000000000.0L));
    return r;
  }
  if (decimal_result) return ret_dec(r, res);
  return ret_int(r, round_to_int(res));
}
