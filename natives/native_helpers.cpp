// Small shared helpers for native handlers: reading arguments and building
// results.
#include <cstring>
#include <string>
#include "core/context.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/func.h"
#include "loader/mold.h"
#include "natives/native.h"

// NaN is the only value unequal to itself, so it maps to 0. The ±9.2e18 cut-offs lie just inside
// the int64 range, so the cast below always fits: 1e19 gives INT64_MAX, and -3.7 truncates to -3.
int64_t int_arg(const Value* v) {
  switch (v->type) {
    case T_INTEGER: return v->i;
    case T_DECIMAL:
      if (v->d != v->d) return 0;
      if (v->d >= 9.2e18) return INT64_MAX;
      if (v->d <= -9.2e18) return INT64_MIN;
      return (int64_t)v->d;
    case T_LOGIC: return v->i ? 1 : 0;
    default: return 0;
  }
}

// A char reads as its code point; every other type follows int_arg.
int64_t to_int64(const Value* v) { return v->type == T_CHAR ? v->c : int_arg(v); }

double to_double(const Value* v) {
  if (v->type == T_INTEGER) return (double)v->i;
  if (v->type == T_DECIMAL) return v->d;
  return 0;
}

int64_t step_arg(const Value* v, const char* native) {
  // Non-numbers count as 0, and decimals truncate first, so 0.5 becomes 0 and raises just like a
  // missing number.
  int64_t n = v->type == T_INTEGER || v->type == T_DECIMAL ? int_arg(v) : 0;
  if (n < 1) raise_error("invalid-arg", native, form_value(v).c_str());
  return n;
}

std::string arg_text(const Value* v) {
  if (is_byte_series(v->type)) return std::string(value_bytes(v));
  if (is_any_word(v->type)) return symbol_text(v->word.sym);
  return form_value(v);
}

int32_t Slots::record_size(int i) const {
  // With the flag set and a size of 3, the result is 3; a size of 0 or 1, or no size slot, gives
  // 1. Larger values are clamped to int32.
  return flag(i) && int_arg(at(i + 1)) > 1 ? clamp_i32(int_arg(at(i + 1))) : 1;
}

RefArg refinement(const Value* a, int count, const char* name) {
  RefArg out;
  // With no running native, or a name the native's spec lacks, the slot is -1 and the refinement
  // reads as off. The argument pointer is set only when its slot lies within count.
  int slot = g_current_native ? find_refinement_slot(g_current_native, name) : -1;
  if (slot >= 0 && slot < count && ref(a, slot)) {
    out.on = true;
    if (slot + 1 < count) out.arg = &a[slot + 1];
  }
  return out;
}

Value* ret_string(Value* r, std::string_view s, int type) {
  *r = make_string(s, type);
  return r;
}
