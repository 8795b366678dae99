// The one-argument math natives (roots, exponentials, logarithms and the
// trigonometric functions in degrees), the numeric tests and shift.
#include <cmath>
#include "core/error.h"
#include "natives/arith.h"
#include "natives/arith_natives.h"
#include "natives/native.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kLn2 = 0.6931471805599452862;

// Integers and decimals only: any other cell has no number to read, so
// the function names it instead of computing from unrelated bits.
double math_arg(const Value* v, const char* name) {
  if (v->type == T_INTEGER) return (double)v->i;
  if (v->type == T_DECIMAL) return v->d;
  raise_error("cannot-use", name, value_type_name(v));
}

double radians(double deg) { return deg * kPi / 180; }
double degrees(double rad) { return rad * 180 / kPi; }

}  // namespace

Value* n_square_root(Value* r, Value* a, int) { return ret_dec(r, std::sqrt(math_arg(&a[0], "square-root"))); }
Value* n_exp(Value* r, Value* a, int) { return ret_dec(r, std::exp(math_arg(&a[0], "exp"))); }
Value* n_log_e(Value* r, Value* a, int) { return ret_dec(r, std::log(math_arg(&a[0], "log-e"))); }
Value* n_log_10(Value* r, Value* a, int) { return ret_dec(r, std::log10(math_arg(&a[0], "log-10"))); }
Value* n_log_2(Value* r, Value* a, int) { return ret_dec(r, std::log(math_arg(&a[0], "log-2")) / kLn2); }

Value* n_sine(Value* r, Value* a, int) { return ret_dec(r, std::sin(radians(math_arg(&a[0], "sine")))); }
Value* n_cosine(Value* r, Value* a, int) { return ret_dec(r, std::cos(radians(math_arg(&a[0], "cosine")))); }
Value* n_tangent(Value* r, Value* a, int) { return ret_dec(r, std::tan(radians(math_arg(&a[0], "tangent")))); }
Value* n_arcsine(Value* r, Value* a, int) { return ret_dec(r, degrees(std::asin(math_arg(&a[0], "arcsine")))); }
Value* n_arccosine(Value* r, Value* a, int) {
  return ret_dec(r, degrees(std::acos(math_arg(&a[0], "arccosine"))));
}
Value* n_arctangent(Value* r, Value* a, int) {
  return ret_dec(r, degrees(std::atan(math_arg(&a[0], "arctangent"))));
}

Value* n_even_q(Value* r, Value* a, int) { return ret_logic(r, a[0].type == T_INTEGER && !(a[0].i & 1)); }
Value* n_odd_q(Value* r, Value* a, int) { return ret_logic(r, a[0].type == T_INTEGER && (a[0].i & 1)); }

Value* n_zero_q(Value* r, Value* a, int) {
  const Value& v = a[0];
  return ret_logic(r, (v.type == T_INTEGER && v.i == 0) || (v.type == T_DECIMAL && v.d == 0));
}

Value* n_positive_q(Value* r, Value* a, int) {
  const Value& v = a[0];
  return ret_logic(r, (v.type == T_INTEGER && v.i > 0) || (v.type == T_DECIMAL && v.d > 0));
}

Value* n_negative_q(Value* r, Value* a, int) {
  const Value& v = a[0];
  return ret_logic(r, (v.type == T_INTEGER && v.i < 0) || (v.type == T_DECIMAL && v.d < 0));
}

// Left for a non-negative count, arithmetic right for a negative one; the
// count wraps at 64 so every count is defined.
Value* n_shift(Value* r, Value* a, int) {
  if (a[0].type != T_INTEGER || a[1].type != T_INTEGER) return ret_value(r, &a[0]);
  int64_t v = a[0].i, bits = a[1].i;
  if (bits >= 0) return ret_int(r, (int64_t)((uint64_t)v << (bits % 64)));
  unsigned n = (unsigned)((0 - (uint64_t)bits) % 64);
  return ret_int(r, v >> n);
}
