// The arithmetic core for numbers, money, pairs, tuples and chars, the six
// binary arithmetic natives and negate/absolute. Times and dates are in
// arith_dates.cpp. This file also holds the family's native table.
#include "natives/arith.h"
#include <cmath>
#include "core/context.h"
#include "core/datatypes.h"
#include "core/error.h"
#include "core/symbols.h"
#include "natives/arith_natives.h"
#include "natives/native.h"

// Maps an ArithOp to the name shown in cannot-use errors by indexing with the enum value, so this
// table must list the names in ArithOp's order, and each new operation needs an entry here.
const char* arith_op_name(ArithOp op) {
  static const char* const names[] = {"add", "subtract", "multiply", "divide", "remainder", "power"};
  return names[op];
}

const char* value_type_name(const Value* v) { return type_name(value_type_code(v)); }

// The first operand is named unless its type is integer, decimal, time, date or money. Those types
// take part in arithmetic, so with them the fault lies with the second operand: 1 + "x" names the
// string's type, not integer.
void raise_cannot_use(ArithOp op, const Value* a, const Value* b) {
  int t = a->type;
  bool name_second = t == T_INTEGER || t == T_DECIMAL || t == T_TIME || t == T_DATE || t == T_MONEY;
  raise_error("cannot-use", arith_op_name(op), value_type_name(name_second ? b : a));
}

namespace {

// Marked [[noreturn]] so each divisor check below can fall straight through to the division after
// calling it.
[[noreturn]] void divide_by_zero() { raise_error("divide-by-zero"); }

// Two integers: add, subtract and multiply wrap around in 64 bits. Division stays integer only
// when it is exact, so 6 / 3 gives 2 while 7 / 2 gives decimal 3.5. Power always gives a decimal.
void int_int(Value* out, int64_t a, int64_t b, ArithOp op) {
  switch (op) {
    case OP_ADD: set_integer(out, wrap_add(a, b)); return;
    case OP_SUBTRACT: set_integer(out, wrap_sub(a, b)); return;
    case OP_MULTIPLY: set_integer(out, wrap_mul(a, b)); return;
    case OP_DIVIDE:
      if (b == 0) divide_by_zero();
      // A divisor of -1 goes through wrap_neg because the most negative integer divided by -1
      // overflows in C++. This way it wraps back to itself.
      if (b == -1) { set_integer(out, wrap_neg(a)); return; }
      if (a % b == 0) set_integer(out, a / b);
      else set_decimal(out, (double)a / (double)b);
      return;
    case OP_REMAINDER:
      if (b == 0) divide_by_zero();
      // Any a % -1 is 0, and writing it as 0 avoids the overflowing case. C++ % truncates toward
      // zero, so -7 % 2 gives -1.
      set_integer(out, b == -1 ? 0 : a % b);
      return;
    case OP_POWER: set_decimal(out, std::pow((double)a, (double)b)); return;
  }
}

// Also serves mixed integer and decimal operands once both are widened. Zero divisors raise an
// error instead of giving infinity or NaN. Remainder follows fmod, which keeps the dividend's
// sign: -7.5 remainder 2 gives -1.5.
void dec_dec(Value* out, double a, double b, ArithOp op) {
  switch (op) {
    case OP_ADD: set_decimal(out, a + b); return;
    case OP_SUBTRACT: set_decimal(out, a - b); return;
    case OP_MULTIPLY: set_decimal(out, a * b); return;
    case OP_DIVIDE:
      if (b == 0) divide_by_zero();
      set_decimal(out, a / b);
      return;
    case OP_REMAINDER:
      if (b == 0) divide_by_zero();
      set_decimal(out, std::fmod(a, b));
      return;
    case OP_POWER: set_decimal(out, std::pow(a, b)); return;
  }
}

// A number on the left of money, pairs and tuples.
bool number_other(Value* out, const Value* a, const Value* b, ArithOp op) {
  // Numbers are scaled by 10000 before they meet money's integer count, so money counts
  // ten-thousandths: 2 + $1.50 gives 20000 + 15000. Only add, subtract and multiply are defined
  // with the number on the left.
  long double n = number_ld(a);
  switch (b->type) {
    case T_MONEY:
      if (op == OP_MULTIPLY) { set_money(out, round_to_int((long double)b->i * n)); return true; }
      if (op == OP_ADD) { set_money(out, wrap_add(round_to_int(n * 10000), b->i)); return true; }
      if (op == OP_SUBTRACT) { set_money(out, wrap_sub(round_to_int(n * 10000), b->i)); return true; }
      return false;
    case T_PAIR:
      // Multiply truncates each product (1.5 * 3x5 gives 4x7). Add first rounds the number half
      // away from zero (1.5 + 3x5 adds 2, giving 5x7).
      if (op == OP_MULTIPLY) {
        set_pair(out, trunc_to_int(n * b->xy.x), trunc_to_int(n * b->xy.y));
        return true;
      }
      if (op == OP_ADD) {
        int64_t k = round_to_int(n);
        set_pair(out, wrap_add(k, b->xy.x), wrap_add(k, b->xy.y));
        return true;
      }
      return false;
    case T_TUPLE:
      // Only multiply is defined. The copy keeps the tuple's length and its hidden bytes. Each
      // byte is scaled, rounded and clamped to 0..255, so 0.5 * 1.2.3 gives 1.1.2.
      if (op != OP_MULTIPLY) return false;
      *out = *b;
      for (int k = 0; k < tuple_len(b); k++) out->bytes[k] = clamp_byte(std::round(b->bytes[k] * n));
      return true;
    default: return false;
  }
}

bool tuple_tuple(Value* out, const Value* a, const Value* b, ArithOp op) {
  int n = std::max(tuple_len(a), tuple_len(b));
  // Ten bytes is tuple_len's cap, so n never exceeds this buffer.
  uint8_t r[10] = {0};
  for (int k = 0; k < n; k++) {
    int x = tuple_byte(a, k), y = tuple_byte(b, k);
    int v = 0;
    switch (op) {
      case OP_ADD: v = x + y; break;
      case OP_SUBTRACT: v = x - y; break;
      case OP_MULTIPLY: v = x * y; break;
      case OP_DIVIDE: v = y ? x / y : 0; break;
      case OP_REMAINDER: v = y ? x % y : 0; break;
      case OP_POWER: v = 0; break;
    }
    r[k] = clamp_byte(v);
  }
  make_tuple(out, r, n);
  return true;
}

// Add, subtract, multiply and remainder use the number truncated toward zero (1.2.3 + 1.9 adds 1).
// Divide floors by the full number, so / 0.5 doubles each byte. __int128 keeps a byte times a huge
// integer from overflowing before the clamp. Power leaves the bytes unchanged.
bool tuple_number(Value* out, const Value* a, const Value* b, ArithOp op) {
  int64_t bi = b->type == T_INTEGER ? b->i : trunc_to_int(b->d);
  long double bd = number_ld(b);
  *out = *a;
  for (int k = 0; k < tuple_len(a); k++) {
    __int128 x = a->bytes[k];
    long double v = 0;
    switch (op) {
      case OP_ADD: v = (long double)(x + bi); break;
      case OP_SUBTRACT: v = (long double)(x - bi); break;
      case OP_MULTIPLY: v = (long double)(x * bi); break;
      case OP_DIVIDE: v = bd == 0 ? 0 : std::floor((double)x / (double)bd); break;
      case OP_REMAINDER: v = bi == 0 ? 0 : (long double)(x % bi); break;
      case OP_POWER: v = (long double)x; break;
    }
    out->bytes[k] = clamp_byte(v);
  }
  return true;
}

// Each component is handled on its own and wraps on overflow. A zero in either divisor component
// raises an error. Remainder and power return false and end in cannot-use.
bool pair_pair(Value* out, const Value* a, const Value* b, ArithOp op) {
  int64_t ax = a->xy.x, ay = a->xy.y, bx = b->xy.x, by = b->xy.y;
  switch (op) {
    case OP_ADD: set_pair(out, wrap_add(ax, bx), wrap_add(ay, by)); return true;
    case OP_SUBTRACT: set_pair(out, wrap_sub(ax, bx), wrap_sub(ay, by)); return true;
    case OP_MULTIPLY: set_pair(out, wrap_mul(ax, bx), wrap_mul(ay, by)); return true;
    case OP_DIVIDE: {
      if (bx == 0 || by == 0) divide_by_zero();
      // Negating for -1 avoids the overflowing most-negative-over-minus-one division.
      auto quot = [](int64_t p, int64_t q) { return q == -1 ? wrap_neg(p) : p / q; };
      set_pair(out, quot(ax, bx), quot(ay, by));
      return true;
    }
    default: return false;
  }
}

// Add and subtract round the number first, so 10x20 + 0.5 adds 1. Multiply truncates each product.
bool pair_number(Value* out, const Value* a, const Value* b, ArithOp op) {
  int64_t x = a->xy.x, y = a->xy.y;
  long double n = number_ld(b);
  switch (op) {
    case OP_ADD: case OP_SUBTRACT: {
      int64_t k = round_to_int(n);
      if (op == OP_ADD) set_pair(out, wrap_add(x, k), wrap_add(y, k));
      else set_pair(out, wrap_sub(x, k), wrap_sub(y, k));
      return true;
    }
    case OP_MULTIPLY: set_pair(out, trunc_to_int(x * n), trunc_to_int(y * n)); return true;
    case OP_DIVIDE:
      if (n == 0) divide_by_zero();
      if (b->type == T_INTEGER) {
        // Exact integer division; the one quotient out of range (the most
        // negative value over -1) gives the most negative value, as trunc does.
        int64_t q = b->i;
        set_pair(out, q == -1 ? wrap_neg(x) : x / q, q == -1 ? wrap_neg(y) : y / q);
      } else {
        // A decimal divisor divides in long double and truncates: 10x20 / 4.0 gives 2x5.
        set_pair(out, trunc_to_int(x / n), trunc_to_int(y / n));
      }
      return true;
    default: return false;
  }
}

// Money with money: add and subtract stay in ten-thousandths, and divide gives a plain decimal
// ratio ($3 / $2 gives 1.5). Multiply is not defined. With a number, multiply and divide scale the
// stored count and round half away from zero, so $1 / 3 gives 3333 units.
bool money_other(Value* out, const Value* a, const Value* b, ArithOp op) {
  int64_t m = a->i;
  if (b->type == T_MONEY) {
    switch (op) {
      case OP_ADD: set_money(out, wrap_add(m, b->i)); return true;
      case OP_SUBTRACT: set_money(out, wrap_sub(m, b->i)); return true;
      case OP_DIVIDE:
        if (b->i == 0) divide_by_zero();
        set_decimal(out, (double)m / (double)b->i);
        return true;
      default: return false;
    }
  }
  // Pairs, tuples and other non-number right operands have no meaning with money.
  if (!is_number_type(b->type)) return false;
  long double n = number_ld(b);
  switch (op) {
    case OP_ADD: set_money(out, wrap_add(m, round_to_int(n * 10000))); return true;
    case OP_SUBTRACT: set_money(out, wrap_sub(m, round_to_int(n * 10000))); return true;
    case OP_MULTIPLY: set_money(out, round_to_int(m * n)); return true;
    case OP_DIVIDE:
      if (n == 0) divide_by_zero();
      set_money(out, round_to_int(m / n));
      return true;
    default: return false;
  }
}

}  // namespace

// Two integers keep integer results where they can. Any other mix of numbers is computed in
// double, so 1 + 2.5 gives 3.5. Every other case dispatches on the left operand's type. A helper
// returns false for a combination it does not define, and only then is cannot-use raised. Helpers
// may raise divide-by-zero before returning.
void arith(Value* out, const Value* a, const Value* b, ArithOp op) {
  int ta = a->type, tb = b->type;
  if (ta == T_INTEGER && tb == T_INTEGER) { int_int(out, a->i, b->i, op); return; }
  if (is_number_type(ta) && is_number_type(tb)) { dec_dec(out, (double)number_ld(a), (double)number_ld(b), op); return; }
  bool done = false;
  switch (ta) {
    case T_INTEGER: case T_DECIMAL:
      // arith_time_date swaps the operands for number-left orders that read the same either way.
      done = (tb == T_TIME || tb == T_DATE) ? arith_time_date(out, a, b, op) : number_other(out, a, b, op);
      break;
    case T_CHAR:
      if (tb == T_INTEGER && (op == OP_ADD || op == OP_SUBTRACT)) {
        // Unsigned arithmetic wraps the char modulo 256, for add and subtract alike: char 250 + 10
        // gives char 4. A char on the right, or any other operation, falls to cannot-use.
        uint64_t d = op == OP_ADD ? (uint64_t)b->i : 0 - (uint64_t)b->i;
        set_char(out, (uint8_t)(a->c + d));
        done = true;
      }
      break;
    case T_TUPLE:
      if (tb == T_TUPLE) done = tuple_tuple(out, a, b, op);
      else if (is_number_type(tb)) done = tuple_number(out, a, b, op);
      break;
    case T_PAIR:
      if (tb == T_PAIR) done = pair_pair(out, a, b, op);
      else if (is_number_type(tb)) done = pair_number(out, a, b, op);
      break;
    case T_MONEY: done = money_other(out, a, b, op); break;
    case T_TIME: case T_DATE: done = arith_time_date(out, a, b, op); break;
    default: break;
  }
  if (!done) raise_cannot_use(op, a, b);
}

namespace {

// arith reads its operands from local copies, so writing r cannot disturb them even if r shares
// storage with the argument cells.
template <ArithOp op>
Value* n_arith(Value* r, Value* a, int) {
  Value x = a[0], y = a[1];
  arith(r, &x, &y, op);
  return r;
}

// Integers, pairs, times and money wrap, so the most negative value negates to itself. A time
// negates both its seconds and its nanoseconds, which keeps the sign rule. Other types come back
// unchanged instead of raising an error.
Value* n_negate(Value* r, Value* a, int) {
  const Value& v = a[0];
  switch (v.type) {
    case T_INTEGER: return ret_int(r, wrap_neg(v.i));
    case T_DECIMAL: return ret_dec(r, -v.d);
    case T_PAIR: set_pair(r, wrap_neg(v.xy.x), wrap_neg(v.xy.y)); return r;
    case T_TIME: set_time(r, wrap_neg(v.i), -v.nanos); return r;
    case T_MONEY: set_money(r, wrap_neg(v.i)); return r;
    default: return ret_value(r, &v);
  }
}

// Only integers and decimals change. The most negative integer stays itself through wrap_neg, and
// money and pairs are returned as they are.
Value* n_absolute(Value* r, Value* a, int) {
  const Value& v = a[0];
  if (v.type == T_INTEGER) return ret_int(r, v.i < 0 ? wrap_neg(v.i) : v.i);
  if (v.type == T_DECIMAL) return ret_dec(r, std::fabs(v.d));
  return ret_value(r, &v);
}

// The family's single table gives, for each native, its name, its argument spec and its handler,
// and some rows also set a fourth field. Most handlers are declared in arith_natives.h.
const NativeRow rows[] = {
    {"add", "value1 value2", n_arith<OP_ADD>, NATIVE_INT_ADD},
    {"subtract", "value1 value2", n_arith<OP_SUBTRACT>, NATIVE_INT_SUBTRACT},
    {"multiply", "value1 value2", n_arith<OP_MULTIPLY>, NATIVE_INT_MULTIPLY},
    {"divide", "value1 value2", n_arith<OP_DIVIDE>},
    {"remainder", "value1 value2", n_arith<OP_REMAINDER>, NATIVE_INT_REMAINDER},
    {"power", "number exponent", n_arith<OP_POWER>},
    {"negate", "value", n_negate},
    {"absolute", "value", n_absolute},
    {"minimum", "value1 value2", n_minimum},
    {"maximum", "value1 value2", n_maximum},
    {"round", "n /even /down /half-down /floor /ceiling /half-ceiling /to scale", n_round},
    {"square-root", "value", n_square_root},
    {"exp", "value", n_exp},
    {"log-e", "value", n_log_e},
    {"log-10", "value", n_log_10},
    {"log-2", "value", n_log_2},
    {"sine", "value /radians", n_sine},
    {"cosine", "value /radians", n_cosine},
    {"tangent", "value /radians", n_tangent},
    {"arccosine", "value /radians", n_arccosine},
    {"arcsine", "value /radians", n_arcsine},
    {"arctangent", "value /radians", n_arctangent},
    {"random", "value /seed /secure /only", n_random},
    {"random/seed", "value", n_random_seed},
    {"even?", "number", n_even_q},
    {"odd?", "number", n_odd_q},
    {"zero?", "number", n_zero_q},
    {"positive?", "number", n_positive_q},
    {"negative?", "number", n_negative_q},
    {"equal?", "value1 value2", n_equal_q, NATIVE_INT_EQUAL},
    {"not-equal?", "value1 value2", n_not_equal_q, NATIVE_INT_NOT_EQUAL},
    {"lesser?", "value1 value2", n_lesser_q, NATIVE_INT_LESSER},
    {"greater?", "value1 value2", n_greater_q, NATIVE_INT_GREATER},
    {"lesser-or-equal?", "value1 value2", n_lesser_or_equal_q, NATIVE_INT_LESSER_OR_EQUAL},
    {"greater-or-equal?", "value1 value2", n_greater_or_equal_q, NATIVE_INT_GREATER_OR_EQUAL},
    {"same?", "value1 value2", n_same_q},
    {"strict-equal?", "value1 value2", n_strict_equal_q},
    {"strict-not-equal?", "value1 value2", n_strict_not_equal_q},
    {"not", "value", n_not},
    {"and~", "value1 value2", n_and},
    {"or~", "value1 value2", n_or},
    {"xor~", "value1 value2", n_xor},
    {"shift", "data bits /left /logical /part length", n_shift},
};

}  // namespace

NATIVE_FAMILY(arith_natives_family, rows);
