// Arithmetic on times and dates: sums and differences of clock readings,
// scaling times, moving dates by days or by a time of day, and the days
// between two dates.
#include <cmath>
#include "core/error.h"
#include "natives/arith.h"

namespace {

// date_time's carrying keeps a date's secs field within 0 to 86399.
constexpr int64_t kDaySeconds = 86400;

// Rounds toward negative infinity, unlike C++ /. floor_div(-1, 86400) gives -1, so one second
// before midnight moves the date back a day.
int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
  return q;
}

// Nanosecond totals sit in __int128, so sums cannot overflow. Time / time gives an integer ratio
// truncated toward zero: 1:30 / 0:20 gives 4. Multiply and remainder are not defined.
bool time_time(Value* out, const Value* a, const Value* b, ArithOp op) {
  __int128 x = time_nanos(a), y = time_nanos(b);
  switch (op) {
    case OP_ADD: set_time_nanos(out, x + y); return true;
    case OP_SUBTRACT: set_time_nanos(out, x - y); return true;
    case OP_DIVIDE:
      if (y == 0) raise_error("divide-by-zero");
      set_integer(out, (int64_t)(x / y));
      return true;
    default: return false;
  }
}

// An added number counts as whole seconds after rounding, so 0:00:10 + 1.5 gives 0:00:12. Both
// kinds of divisor floor toward negative infinity, so -1 nanosecond / 2 gives -1, not 0.
bool time_number(Value* out, const Value* t, const Value* n, ArithOp op) {
  __int128 x = time_nanos(t);
  switch (op) {
    case OP_ADD: case OP_SUBTRACT: {
      __int128 s = (__int128)round_to_int(number_ld(n)) * 1000000000;
      set_time_nanos(out, op == OP_ADD ? x + s : x - s);
      return true;
    }
    case OP_MULTIPLY:
      if (n->type == T_INTEGER) set_time_nanos(out, x * n->i);
      else set_time_nanos(out, (__int128)std::round((long double)x * n->d));
      return true;
    case OP_DIVIDE: {
      if (n->type == T_INTEGER) {
        if (n->i == 0) raise_error("divide-by-zero");
        __int128 q = x / n->i;
        if (x % n->i != 0 && ((x < 0) != (n->i < 0))) q--;
        set_time_nanos(out, q);
      } else {
        if (n->d == 0) raise_error("divide-by-zero");
        set_time_nanos(out, (__int128)std::floor((long double)x / n->d));
      }
      return true;
    }
    default: return false;
  }
}

// The day count wraps instead of overflowing.
void date_plus_days(Value* out, const Value* d, int64_t days) {
  *out = *d;
  out->date.day = wrap_add(d->date.day, days);
}

// Moves a date by whole seconds of a time, carrying whole days.
bool date_time(Value* out, const Value* d, const Value* t, ArithOp op) {
  // Only add and subtract are allowed, and a date without a time part raises cannot-use. Example:
  // secs 86000 + 1000 gives 87000, so carry is 1, secs becomes 600 and day moves on by one.
  if (op != OP_ADD && op != OP_SUBTRACT) return false;
  if (!(d->flags & kDateHasTime)) raise_error("cannot-use", arith_op_name(op), "date!");
  int64_t secs = op == OP_ADD ? d->date.secs + t->i : d->date.secs - t->i;
  int64_t carry = floor_div(secs, kDaySeconds);
  *out = *d;
  out->date.secs = secs - carry * kDaySeconds;
  out->date.day = wrap_add(d->date.day, carry);
  return true;
}

}  // namespace

// Number-left orders swap where they read the same: integer + date adds days, and number + time or
// number * time uses time_number. Date - date gives the integer day difference.
bool arith_time_date(Value* out, const Value* a, const Value* b, ArithOp op) {
  int ta = a->type, tb = b->type;
  if (ta == T_TIME) {
    if (tb == T_TIME) return time_time(out, a, b, op);
    if (is_number_type(tb)) return time_number(out, a, b, op);
    if (tb == T_DATE && op == OP_ADD) return date_time(out, b, a, op);
    return false;
  }
  if (ta == T_DATE) {
    if (tb == T_INTEGER) {
      if (op == OP_ADD) { date_plus_days(out, a, b->i); return true; }
      if (op == OP_SUBTRACT) { date_plus_days(out, a, wrap_neg(b->i)); return true; }
      return false;
    }
    if (tb == T_TIME) return date_time(out, a, b, op);
    if (tb == T_DATE && op == OP_SUBTRACT) { set_integer(out, wrap_sub(a->date.day, b->date.day)); return true; }
    return false;
  }
  // A number on the left: the operands swap for the orders that read the same.
  if (tb == T_TIME && (op == OP_ADD || op == OP_MULTIPLY)) return time_number(out, b, a, op);
  if (tb == T_DATE && ta == T_INTEGER && op == OP_ADD) { date_plus_days(out, b, a->i); return true; }
  return false;
}
