// Overflow-safe arithmetic for sizes, counts and positions. Language
// integers are 64-bit while series lengths and positions are 32-bit, so a
// sum or product of an argument and a position can wrap before any range
// check sees it. These saturate instead: a check made after them sees a
// value at least as large as the true one.
#pragma once
#include <cstddef>
#include <cstdint>

inline int64_t add_sat(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}

inline int64_t mul_sat(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
  return r;
}

// A byte or element count from the C++ side as a signed 64-bit number.
inline int64_t size_i64(size_t n) { return n > (size_t)INT64_MAX ? INT64_MAX : (int64_t)n; }

// Saturates a 64-bit count or offset into 32 bits.
inline int32_t clamp_i32(int64_t n) {
  return n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : (int32_t)n;
}

// A position brought into 0 ... len.
inline int32_t clamp_position(int64_t pos, int32_t len) {
  return pos < 0 ? 0 : pos > len ? len : (int32_t)pos;
}
