// Conversions to the scalar types: integers, decimals, chars, tuples,
// pairs, money, times and dates, including reading numbers from text.
#include <cmath>
#include <cstdlib>
#include <string>
#include "core/calendar.h"
#include "core/error.h"
#include "core/series.h"
#include "loader/load.h"
#include "loader/mold.h"
#include "natives/arith.h"
#include "natives/convert.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Only space, tab, CR and LF count as white space.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A signed decimal integer at the start of the text (after white space).
// Returns false when no digit is there; *overflow reports a number too
// big for 64 bits.
bool read_integer(std::string_view t, size_t& at, int64_t& out, bool* overflow = nullptr) {
  // at moves past the number only on success. When no digit is found it is left where it was.
  size_t p = at;
  while (p < t.size() && is_space(t[p])) p++;
  bool neg = false;
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) neg = t[p++] == '-';
  if (p >= t.size() || !is_digit(t[p])) return false;
  uint64_t mag = 0;
  bool over = false;
  for (; p < t.size() && is_digit(t[p]); p++) {
    // The overflow test comes before the multiply. Once mag passes (UINT64_MAX - 9) / 10 the next
    // step could wrap, so over is set, but the remaining digits are still consumed.
    if (mag > (UINT64_MAX - 9) / 10) over = true;
    mag = mag * 10 + (uint64_t)(t[p] - '0');
  }
  // A negative number may reach one more than INT64_MAX, so "-9223372036854775808" reads as
  // INT64_MIN.
  if (mag > (neg ? (uint64_t)INT64_MAX + 1 : (uint64_t)INT64_MAX)) over = true;
  if (overflow) *overflow = over;
  out = neg ? (int64_t)(0 - mag) : (int64_t)mag;
  at = p;
  return true;
}

// A decimal number at the start of the text: sign, digits, fraction and
// exponent; 0.0 when there is none.
double read_decimal(std::string_view t) {
  size_t p = 0;
  while (p < t.size() && is_space(t[p])) p++;
  size_t start = p;
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) p++;
  size_t digits = 0;
  while (p < t.size() && is_digit(t[p])) { p++; digits++; }
  if (p < t.size() && t[p] == '.') {
    p++;
    while (p < t.size() && is_digit(t[p])) { p++; digits++; }
  }
  // Text with no digit in the integer or fraction part, such as "-." or "abc", reads as 0.0.
  if (digits == 0) return 0.0;
  if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
    size_t q = p + 1;
    if (q < t.size() && (t[q] == '+' || t[q] == '-')) q++;
    // The exponent is taken only when a digit follows, so "1e" reads as 1 and "1e+" as 1.
    if (q < t.size() && is_digit(t[q])) {
      while (q < t.size() && is_digit(t[q])) q++;
      p = q;
    }
  }
  // Only the scanned prefix goes to strtod, so trailing text is ignored.
  return std::strtod(std::string(t.substr(start, p - start)).c_str(), nullptr);
}

// The first value of the loaded text, or none when loading fails.
Value first_loaded(std::string_view text) {
  Value first;
  set_none(&first);
  // A load error is swallowed, and the caller sees none.
  try {
    Value blk = load_text(text);
    if (value_len(&blk) > 0) first = *value_cells(&blk);
  } catch (KelvoError&) {
  }
  return first;
}

void tuple_from_int(Value* out, int64_t n) {
  // The low 32 bits become the bytes, most significant first, so 258 gives 0.0.1.2. A last byte of
  // 255 drops the tuple to its first three bytes.
  uint32_t w = (uint32_t)(uint64_t)n;
  uint8_t b[4] = {(uint8_t)(w >> 24), (uint8_t)(w >> 16), (uint8_t)(w >> 8), (uint8_t)w};
  make_tuple(out, b, b[3] == 255 ? 3 : 4);
}

// The text is read as up to 10 dot-separated numbers, each clamped to 255, so "1.300" gives
// 1.255.0. Fewer than three numbers are padded with zeros to three, and text that starts with no
// digit gives an empty tuple.
void tuple_from_text(Value* out, std::string_view t) {
  uint8_t b[10] = {0};
  int n = 0;
  size_t p = 0;
  while (n < 10 && p < t.size() && is_digit(t[p])) {
    uint64_t v = 0;
    while (p < t.size() && is_digit(t[p])) {
      // Digits beyond the point where v reaches 1000 are skipped, so a long run cannot overflow
      // and still clamps to 255.
      if (v < 1000) v = v * 10 + (uint64_t)(t[p] - '0');
      p++;
    }
    b[n++] = v > 255 ? 255 : (uint8_t)v;
    // A dot continues the tuple only when a digit follows it, so "1.2." stops after 2.
    if (p + 1 < t.size() && t[p] == '.' && is_digit(t[p + 1])) p++;
    else break;
  }
  make_tuple(out, b, n == 0 ? 0 : n < 3 ? 3 : n);
}

void tuple_from_binary(Value* out, std::string_view bytes) {
  uint8_t b[4] = {0, 0, 0, 0};
  // Only the first four bytes are used. With fewer than four, a three-component tuple is built
  // from the bytes present, padded with zeros.
  size_t n = bytes.size() < 4 ? bytes.size() : 4;
  for (size_t k = 0; k < n; k++) b[k] = (uint8_t)bytes[k];
  if (n == 4) make_tuple(out, b, b[3] == 255 ? 3 : 4);
  else make_tuple(out, b, 3);
}

void tuple_from_block(Value* out, const Value* blk) {
  int32_t n = value_len(blk);
  // More than 10 elements raise out-of-range. Elements that are not numbers count as 0, and each
  // value is clamped to 0..255.
  if (n > 10) raise_error("out-of-range", "11");
  uint8_t b[10] = {0};
  const Value* cells = value_cells(blk);
  for (int32_t k = 0; k < n; k++) {
    int64_t v = element_number(&cells[k]);
    b[k] = v < 0 ? 0 : v > 255 ? 255 : (uint8_t)v;
  }
  make_tuple(out, b, n == 0 ? 0 : n < 3 ? 3 : n);
}

}  // namespace

// A decimal is rounded, and a char gives its code.
int64_t element_number(const Value* v, int64_t fallback) {
  switch (v->type) {
    case T_INTEGER: return v->i;
    case T_DECIMAL: return round_to_int(v->d);
    case T_CHAR: return v->c;
    default: return fallback;
  }
}

void set_epoch_date(Value* out) {
  // The date starts from set_none's value with only the type changed. Callers then fill in day,
  // secs or zone.
  set_none(out);
  out->type = T_DATE;
}

void to_integer(Value* out, const Value* v) {
  switch (v->type) {
    // A logic value gives 1 when its i field is non-zero and 0 otherwise.
    case T_LOGIC: set_integer(out, v->i ? 1 : 0); return;
    case T_INTEGER: set_integer(out, v->i); return;
    case T_DECIMAL:
      // A decimal outside the 64-bit range has no integer to give back.
      if (!(v->d > -9223372036854775809.0 && v->d < 9223372036854775808.0)) {
        std::string text = form_value(v);
        raise_error("invalid-arg", "to-integer", text.c_str());
      }
      set_integer(out, trunc_to_int(v->d));
      return;
    case T_CHAR: set_integer(out, v->c); return;
    case T_PAIR: set_integer(out, v->xy.x); return;
    case T_TIME: set_integer(out, v->i); return;
    // Money is stored in ten-thousandths, and the integer division truncates, so a stored 123456
    // gives 12.
    case T_MONEY: set_integer(out, v->i / 10000); return;
    case T_STRING: {
      std::string_view t = value_bytes(v);
      size_t at = 0;
      int64_t n;
      bool overflow = false;
      // A number too big for 64 bits is no number to give back either.
      if (!read_integer(t, at, n, &overflow) || overflow) raise_error("invalid-arg", "to-integer", std::string(t).c_str());
      set_integer(out, n);
      return;
    }
    // Any other type gives 0.
    default: set_integer(out, 0); return;
  }
}

void to_decimal(Value* out, const Value* v) {
  switch (v->type) {
    case T_INTEGER: set_decimal(out, (double)v->i); return;
    case T_DECIMAL: *out = *v; return;
    case T_STRING: set_decimal(out, read_decimal(value_bytes(v))); return;
    case T_TIME: set_decimal(out, (double)time_seconds(v)); return;
    // Money is divided by 10000 in long double before narrowing to double.
    case T_MONEY: set_decimal(out, (double)(v->i / 10000.0L)); return;
    default: set_decimal(out, 0.0); return;
  }
}

void to_char(Value* out, const Value* v) {
  switch (v->type) {
    case T_CHAR: *out = *v; return;
    // Only the low byte of the integer is kept, so 321 gives the char with code 65.
    case T_INTEGER: set_char(out, (uint8_t)v->i); return;
    case T_STRING: {
      std::string_view t = value_bytes(v);
      // An empty string gives char 0, and a longer string gives its first byte.
      set_char(out, t.empty() ? 0 : (uint8_t)t[0]);
      return;
    }
    default: set_char(out, 0); return;
  }
}

void to_tuple(Value* out, const Value* v) {
  switch (v->type) {
    case T_INTEGER: tuple_from_int(out, v->i); return;
    case T_DECIMAL: tuple_from_int(out, round_to_int(v->d)); return;
    case T_CHAR: tuple_from_int(out, v->c); return;
    case T_TUPLE: *out = *v; return;
    case T_PAIR: {
      // Each coordinate is cut to its low byte, and the third component is 0.
      uint8_t b[3] = {(uint8_t)v->xy.x, (uint8_t)v->xy.y, 0};
      make_tuple(out, b, 3);
      return;
    }
    case T_STRING: tuple_from_text(out, value_bytes(v)); return;
    case T_BINARY: tuple_from_binary(out, value_bytes(v)); return;
    case T_BLOCK: case T_PAREN: tuple_from_block(out, v); return;
    default: {
      uint8_t zero[4] = {0, 0, 0, 0};
      make_tuple(out, zero, 4);
      return;
    }
  }
}

void to_pair(Value* out, const Value* v) {
  switch (v->type) {
    case T_INTEGER: set_pair(out, v->i, v->i); return;
    case T_DECIMAL: {
      int64_t n = round_to_int(v->d);
      set_pair(out, n, n);
      return;
    }
    case T_CHAR: set_pair(out, v->c, v->c); return;
    case T_TUPLE: set_pair(out, tuple_byte(v, 0), tuple_byte(v, 1)); return;
    case T_PAIR: *out = *v; return;
    case T_STRING: {
      std::string_view t = value_bytes(v);
      size_t at = 0;
      // For example, "3x4" gives 3x4, "5" gives 5x5 and "5x" gives 5x0. When no integer leads the
      // text, x stays 0 and at stays at 0, so "x4" gives 0x4.
      int64_t x = 0, y;
      read_integer(t, at, x);
      y = x;
      if (at < t.size() && (t[at] == 'x' || t[at] == 'X')) {
        at++;
        if (!read_integer(t, at, y)) y = 0;
      }
      set_pair(out, x, y);
      return;
    }
    case T_BLOCK: case T_PAREN: {
      int32_t n = value_len(v);
      const Value* cells = value_cells(v);
      if (n == 0) { set_pair(out, 0, 0); return; }
      int64_t x = element_number(&cells[0]);
      // A block of one element uses that number for both coordinates.
      set_pair(out, x, n > 1 ? element_number(&cells[1]) : x);
      return;
    }
    default: set_pair(out, 0, 0); return;
  }
}

void to_money(Value* out, const Value* v) {
  switch (v->type) {
    case T_MONEY: *out = *v; return;
    case T_INTEGER: set_money(out, wrap_mul(v->i, 10000)); return;
    // The decimal is rounded to hundredths and then scaled to ten-thousandths, so 1.237 gives
    // 12400, which is 1.24.
    case T_DECIMAL: set_money(out, wrap_mul(round_to_int((long double)v->d * 100), 100)); return;
    default: set_money(out, 0); return;
  }
}

void to_time(Value* out, const Value* v) {
  switch (v->type) {
    case T_TIME: *out = *v; return;
    case T_STRING: {
      Value first = first_loaded(value_bytes(v));
      if (first.type == T_TIME) *out = first;
      else set_time(out, 0, 0);
      return;
    }
    // An integer becomes that many whole seconds with no fraction.
    case T_INTEGER: set_time(out, v->i, 0); return;
    case T_DECIMAL:
      // Whole seconds and the fraction as nanoseconds, with both parts
      // carrying the sign so negative times read back as written.
      if (std::fabs(v->d) < 9e18) set_time_nanos(out, (__int128)std::round((long double)v->d * 1000000000.0L));
      else set_time(out, trunc_to_int(v->d), 0);
      return;
    default: set_time(out, 0, 0); return;
  }
}

void to_date(Value* out, const Value* v) {
  switch (v->type) {
    case T_DATE: *out = *v; return;
    case T_STRING: {
      Value first = first_loaded(value_bytes(v));
      if (first.type == T_DATE) *out = first;
      else set_epoch_date(out);
      return;
    }
    case T_INTEGER:
      set_epoch_date(out);
      // An integer becomes the day count, with secs and zone left as the epoch date has them.
      out->date.day = v->i;
      return;
    case T_BLOCK: case T_PAREN: date_from_block(out, v); return;
    default: set_epoch_date(out); return;
  }
}

void date_from_block(Value* out, const Value* blk) {
  int32_t n = value_len(blk);
  const Value* c = value_cells(blk);
  auto fail = [] { raise_error("invalid-arg", "date"); };
  // The block must hold 3 to 5 elements. A month that is not a number reads as -1 and fails the
  // range check.
  if (n < 3 || n > 5) fail();
  int64_t first = element_number(&c[0]);
  int64_t month = element_number(&c[1], -1);
  int64_t third = element_number(&c[2]);
  if (month < 1 || month > 12) fail();
  // A first value above 99 is taken as the year. So [1 2 2024] and [2024 2 1] both give day 1 of
  // month 2 in 2024.
  int64_t year = first > 99 ? first : third;
  int64_t day = first > 99 ? third : first;
  if (year < 0 || year > 9999) fail();
  if (day < INT32_MIN || day > INT32_MAX) fail();
  set_epoch_date(out);
  out->date.day = days_from_civil(year, (int)month, (int)day);
  if (n >= 4) {
    if (c[3].type != T_TIME) fail();
    // A time of day past midnight moves on to the following days.
    int64_t secs = c[3].i;
    // This is floor division, so negative times borrow from the previous day. An i of 90000 gives
    // carry 1 and secs 3600, and -3600 gives carry -1 and secs 82800.
    int64_t carry = secs / 86400 - (secs % 86400 < 0 ? 1 : 0);
    out->date.day += carry;
    out->date.secs = secs - carry * 86400;
    // The flag records that the date carries a time of day.
    out->flags |= kDateHasTime;
  }
  if (n == 5) {
    if (c[4].type != T_TIME) fail();
    // The zone time is turned into minutes and must fit 16 bits. An i of 19800 gives 330.
    int64_t zone = c[4].i / 60;
    if (zone < INT16_MIN || zone > INT16_MAX) fail();
    out->extra = (int16_t)zone;
  }
}
