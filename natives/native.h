// What every native handler needs: the table row and family, and small
// helpers to read argument slots and build results. The handler signature
// and the row itself are in core/function.h, since the evaluator calls
// them; natives/table.cpp lists the families.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "core/context.h"
#include "core/error.h"
#include "core/function.h"
#include "core/series.h"
#include "core/sizes.h"
#include "core/symbols.h"
#include "core/value.h"
#include "eval/eval.h"

// Each family file ends with its rows; natives/table.cpp lists the
// families, in order, as the single native table.
struct NativeFamily {
  const NativeRow* rows;
  int count;
};
#define NATIVE_FAMILY(name, rows) \
  extern const NativeFamily name = {rows, (int)(sizeof(rows) / sizeof(rows[0]))}

// The table's rows in order (find_native, the lookup by name, is with the
// row in core/function.h).
int native_count();
const NativeRow& native_row(int index);
// The index of the first row of that name, -1 when there is none.
int find_native_index(std::string_view name);

// Refinement flag: slot i passes the truth test.
inline bool ref(const Value* args, int i) { return is_true(&args[i]); }

// A refinement of the running native found by name, so a handler follows
// whatever spec gathered its arguments: whether it was given, and its first
// argument (null when it has none).
struct RefArg {
  bool on = false;
  const Value* arg = nullptr;
};
RefArg refinement(const Value* args, int count, const char* name);

// A native's argument slots by position. Slots beyond those the caller
// passed (apply with a short block) read as none.
struct Slots {
  Value* a;
  int count;
  const Value* at(int i) const {
    static const Value none{};
    return i < count ? &a[i] : &none;
  }
  bool flag(int i) const { return i < count && is_true(&a[i]); }
  // The record size of a /skip refinement whose flag is in slot i and its
  // size in slot i + 1: the size when given and above 1, else 1.
  int32_t record_size(int i) const;
};

// Argument helpers.
int64_t to_int64(const Value* v);          // integer, decimal (truncated), logic, char; else 0
// An offset or index argument: integers, truncated decimals, logic as 1/0,
// anything else 0. Decimals beyond 64 bits saturate (NaN gives 0), so a huge
// offset moves to the end instead of somewhere arbitrary.
int64_t int_arg(const Value* v);
double to_double(const Value* v);          // integer or decimal; else 0
// A step or width argument: anything but a number of at least 1 would
// never advance, so it is an invalid-arg error naming the native.
int64_t step_arg(const Value* v, const char* native);
std::string arg_text(const Value* v);      // string-ish from position, word spelling, else form

// Result helpers.
inline Value* ret_none(Value* r) { set_none(r); return r; }
inline Value* ret_unset(Value* r) { set_unset(r); return r; }
inline Value* ret_logic(Value* r, bool b) { set_logic(r, b); return r; }
inline Value* ret_int(Value* r, int64_t n) { set_integer(r, n); return r; }
inline Value* ret_dec(Value* r, double d) { set_decimal(r, d); return r; }
inline Value* ret_value(Value* r, const Value* v) { *r = *v; return r; }
Value* ret_string(Value* r, std::string_view s, int type = T_STRING);
