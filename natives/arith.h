// The arithmetic core: one operation over two operand cells that the six
// binary natives (and `for`, `round`, conversions) share, plus the number
// helpers every numeric native needs.
#pragma once
#include <cmath>
#include <cstdint>
#include "core/value.h"

enum ArithOp { OP_ADD, OP_SUBTRACT, OP_MULTIPLY, OP_DIVIDE, OP_REMAINDER, OP_POWER };

// out = a op b by the datatype-pair rules; raises cannot-use for pairs and
// operations that have no meaning, divide-by-zero for zero divisors.
void arith(Value* out, const Value* a, const Value* b, ArithOp op);
const char* arith_op_name(ArithOp op);
// cannot-use names the operation and the operand that does not fit: the
// second one when the first is a number, time, date or money.
[[noreturn]] void raise_cannot_use(ArithOp op, const Value* a, const Value* b);
// Type name as type? shows it (objects that are ports say "port!").
const char* value_type_name(const Value* v);

// Time and date operands; false when the pair is none of theirs.
bool arith_time_date(Value* out, const Value* a, const Value* b, ArithOp op);

// Doubles to integers: toward zero, or half away from zero; anything
// outside the 64-bit range (and not-a-number) gives the most negative one.
inline int64_t trunc_to_int(long double d) {
  if (!(d > -9223372036854775809.0L && d < 9223372036854775808.0L)) return INT64_MIN;
  return (int64_t)d;
}
inline int64_t round_to_int(long double d) { return trunc_to_int(std::round(d)); }

inline int64_t wrap_add(int64_t a, int64_t b) { return (int64_t)((uint64_t)a + (uint64_t)b); }
inline int64_t wrap_sub(int64_t a, int64_t b) { return (int64_t)((uint64_t)a - (uint64_t)b); }
inline int64_t wrap_mul(int64_t a, int64_t b) { return (int64_t)((uint64_t)a * (uint64_t)b); }
inline int64_t wrap_neg(int64_t a) { return (int64_t)(0 - (uint64_t)a); }

inline bool is_number_type(int t) { return t == T_INTEGER || t == T_DECIMAL; }
inline long double number_ld(const Value* v) { return v->type == T_INTEGER ? (long double)v->i : (long double)v->d; }

// Tuples carry up to 10 bytes; one of 3 bytes or fewer reads 255 in its
// fourth slot, which per-byte operations over 4 bytes see.
inline int tuple_len(const Value* t) { return t->extra < 0 ? 0 : t->extra > 10 ? 10 : t->extra; }
inline uint8_t tuple_byte(const Value* t, int k) {
  if (k < tuple_len(t)) return t->bytes[k];
  return k == 3 ? 255 : 0;
}
// Builds a tuple of len bytes (at most 10), with the hidden 255 when short.
inline void make_tuple(Value* out, const uint8_t* bytes, int len) {
  set_none(out);
  out->type = T_TUPLE;
  if (len > 10) len = 10;
  if (len < 0) len = 0;
  out->extra = (int16_t)len;
  for (int k = 0; k < len; k++) out->bytes[k] = bytes[k];
  if (len <= 3) out->bytes[3] = 255;
}
inline uint8_t clamp_byte(long double v) { return v <= 0 ? 0 : v >= 255 ? 255 : (uint8_t)v; }

// Times as one count of nanoseconds; split back so the nanosecond part has
// the sign of the whole (how negative times are written and read).
inline __int128 time_nanos(const Value* t) { return (__int128)t->i * 1000000000 + t->nanos; }
inline void set_time_nanos(Value* out, __int128 total) {
  set_time(out, (int64_t)(total / 1000000000), (int32_t)(total % 1000000000));
}
inline long double time_seconds(const Value* t) { return (long double)t->i + t->nanos / 1e9L; }
