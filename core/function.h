// Function records: the one structure behind user functions, natives,
// actions, infix operators and routines. The evaluator fills and calls
// them; the molder and the natives read them.
#pragma once
#include <cstdint>
#include "core/value.h"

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
  int32_t refs;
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
  int32_t native_index; // row of the native table, -1 when unresolved
  void* handler;        // the row's handler, cached on the first call
  int8_t fast_op;       // integer fast path of an infix operator (eval.cpp); 0 until known
  void* routine_data;
  int16_t nargs;
  int16_t nrefs;
  int16_t nref_args;
  int16_t nlocals;
  int16_t nslots;       // plain args + per refinement (flag + its args)
  Param* args;
  Refinement* refs_;
  Param* ref_args;
  int32_t* locals;
};

inline void set_func_value(Value* v, Func* f) {
  set_none(v); v->type = f->native ? (f->routine ? T_ROUTINE : T_NATIVE) : T_FUNCTION; v->fn = f;
}
