// Function records: the one structure behind user functions, natives,
// actions, infix operators and routines, and the native table row a native
// record runs. The evaluator fills and calls them; the molder and the
// natives read them.
#pragma once
#include <cstdint>
#include <string_view>
#include "core/value.h"

// A native handler: called as handler(result, slots, count), it fills
// *result and returns it. Slots hold the plain arguments, then for each
// refinement its flag slot (true or none) followed by that refinement's
// arguments, in the layout of the native's spec.
typedef Value* (*NativeFn)(Value* result, Value* args, int count);

// What the evaluator does with a native besides calling its handler. The
// integer kinds let an infix operator on two integers be computed in place
// when the result is certain to be the handler's; do and make gather their
// arguments in their own way; the compiled form runs the branch of if,
// either and unless and the loops from all to until itself, and reads and
// writes the elements of pick and poke itself.
enum NativeKind : uint8_t {
  NATIVE_PLAIN = 0,
  NATIVE_DO,
  NATIVE_MAKE,
  NATIVE_INT_ADD,
  NATIVE_INT_SUBTRACT,
  NATIVE_INT_MULTIPLY,
  NATIVE_INT_REMAINDER,
  NATIVE_INT_EQUAL,
  NATIVE_INT_NOT_EQUAL,
  NATIVE_INT_LESSER,
  NATIVE_INT_GREATER,
  NATIVE_INT_LESSER_OR_EQUAL,
  NATIVE_INT_GREATER_OR_EQUAL,
  NATIVE_IF,
  NATIVE_EITHER,
  NATIVE_UNLESS,
  NATIVE_ALL,
  NATIVE_ANY,
  NATIVE_LOOP,
  NATIVE_REPEAT,
  NATIVE_FOREACH,
  NATIVE_WHILE,
  NATIVE_UNTIL,
  NATIVE_PICK,
  NATIVE_POKE,
};

// One row of the native table (natives/table.cpp).
struct NativeRow {
  const char* name;
  const char* spec;  // used when the boot spec block does not define the native
  NativeFn fn;
  NativeKind kind = NATIVE_PLAIN;
};

// The first row of the native table named exactly name, or null. Defined
// with the table; the evaluator uses it to resolve `name: native [...]`.
const NativeRow* find_native(std::string_view name);

enum ParamKind : uint8_t { P_NORMAL = 0, P_LITERAL = 1, P_GET = 2 };

struct Param {
  int32_t sym;
  uint8_t kind;
};

struct Refinement {
  int32_t sym;
  int16_t first_arg;  // index into Func::ref_args
  int16_t nargs;
  int16_t slot;       // slot index of the refinement's flag
};

struct Func {
  int32_t name;         // symbol, or -1 while unnamed
  Context* def_ctx;
  Context* ctx;         // function context: args, refinements and their args, locals
  Value spec;
  Value body;
  bool native;
  bool infix;
  bool routine;
  // Spec attributes, written as a block in the spec such as [throw]:
  // throw       - a return or exit inside passes through to the caller;
  // transparent - the body runs with the caller's context current, so a
  //               block the caller passes in sees the caller's words.
  // The library uses them for loops and function makers written in the
  // language, which must behave like the natives they stand for.
  bool pass_return;
  bool transparent;
  const NativeRow* row;  // a native's table row, null while unresolved
  void* routine_data;
  int16_t nargs;
  int16_t nrefs;
  int16_t nref_args;
  int16_t nlocals;
  int16_t nslots;       // plain args + per refinement (flag + its args)
  Param* args;
  Refinement* refinements;
  Param* ref_args;
  int32_t* locals;
};

inline void set_func_value(Value* v, Func* f) {
  set_none(v); v->type = f->native ? (f->routine ? T_ROUTINE : T_NATIVE) : T_FUNCTION; v->fn = f;
}
