// Bitsets of the 256 byte values: charset specs (chars, texts, binaries,
// other bitsets and ranges such as #"a" - #"z") and complement.
#include <cstring>
#include "core/series.h"
#include "core/symbols.h"
#include "natives/convert.h"
#include "natives/native.h"

namespace {

// Bit c lives in bit c & 7 of byte c >> 3, so 32 bytes cover every byte value. 65 sets bit 1 of
// byte 8.
void set_bit(Value* bits, uint8_t c) { bits->ser->bytes[c >> 3] |= (uint8_t)(1u << (c & 7)); }

void set_bytes(Value* bits, std::string_view bytes) {
  for (char c : bytes) set_bit(bits, (uint8_t)c);
}

// ORs in at most 32 bytes. A shorter source leaves the remaining bytes alone, and a null series
// adds nothing.
void merge(Value* bits, const Value* other) {
  const Series* s = other->ser;
  if (!s) return;
  for (int32_t k = 0; k < s->len && k < 32; k++) bits->ser->bytes[k] |= s->bytes[k];
}

// A word counts as a bound by its first byte, which lets words stand as range ends too.
bool is_range_bound(const Value* v) { return v->type == T_CHAR || (v->type == T_WORD && symbol_len(v->word.sym) > 0); }
uint8_t bound_char(const Value* v) { return v->type == T_CHAR ? v->c : (uint8_t)symbol_text(v->word.sym)[0]; }

bool is_dash(const Value* v) {
  // Interned once, on the first call.
  static const int32_t dash = intern_symbol("-");
  return v->type == T_WORD && v->word.sym == dash;
}

}  // namespace

// Sized to 32 bytes so set_bit can index the byte of any value 0 to 255.
Value new_bitset() {
  Series* s = new_series(K_BYTES, 32);
  series_set_len(s, 32);
  Value v;
  set_series(&v, T_BITSET, s);
  return v;
}

void charset_into(Value* bits, const Value* chars) {
  switch (chars->type) {
    case T_CHAR: set_bit(bits, chars->c); return;
    case T_STRING: set_bytes(bits, value_bytes(chars)); return;
    case T_BINARY: set_bytes(bits, value_bytes(chars)); return;
    case T_BITSET: merge(bits, chars); return;
    case T_BLOCK: break;
    default: return;
  }
  int32_t n = value_len(chars);
  const Value* c = value_cells(chars);
  for (int32_t k = 0; k < n; k++) {
    const Value* e = &c[k];
    // A range covers both ends and skips over the dash and the upper bound. If lo is above hi,
    // nothing is set. ch is unsigned int, so a range ending at 255 still stops.
    if (is_range_bound(e) && k + 2 < n && is_dash(&c[k + 1]) && is_range_bound(&c[k + 2])) {
      unsigned lo = bound_char(e), hi = bound_char(&c[k + 2]);
      for (unsigned ch = lo; ch <= hi; ch++) set_bit(bits, (uint8_t)ch);
      k += 2;
      continue;
    }
    switch (e->type) {
      case T_CHAR: set_bit(bits, e->c); break;
      case T_STRING: set_bytes(bits, value_bytes(e)); break;
      case T_BINARY:
        // A binary inside a spec counts all its bytes, from its head.
        if (e->ser) set_bytes(bits, std::string_view((const char*)e->ser->bytes, (size_t)e->ser->len));
        break;
      case T_BITSET: merge(bits, e); break;
      default: break;
    }
  }
}

Value* n_charset(Value* r, Value* a, int) {
  Value chars = a[0];
  *r = new_bitset();
  charset_into(r, &chars);
  return r;
}

Value* n_complement(Value* r, Value* a, int) {
  Value v = a[0];
  switch (v.type) {
    // Integers flip every bit, logic values negate, and a bitset flips all 32 bytes. Bytes beyond
    // a short series read as 0 and become fully set. Other values come back unchanged.
    case T_INTEGER: return ret_int(r, ~v.i);
    case T_LOGIC: return ret_logic(r, !v.i);
    case T_BITSET: {
      *r = new_bitset();
      for (int32_t k = 0; k < 32; k++) {
        uint8_t b = (v.ser && k < v.ser->len) ? v.ser->bytes[k] : 0;
        r->ser->bytes[k] = (uint8_t)~b;
      }
      return r;
    }
    default: return ret_value(r, &v);
  }
}
