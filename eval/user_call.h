// The call of a user function: its context's cells saved, the argument
// slots assigned, the body run with the context current, the cells put
// back. Inline, so that a call node of the compiled form runs the body from
// its own frame rather than through the general call machinery.
#pragma once
#include <cstring>
#include "core/context.h"
#include "core/error.h"
#include "core/stack_depth.h"
#include "core/trace.h"
#include "core/value.h"
#include "eval/compiled.h"
#include "eval/eval.h"
#include "eval/library_fast.h"

// Contexts of up to this many cells are saved in a buffer of the caller's
// frame; larger ones go through call_user_large.
const int kSmallFrame = 6;

// Most function contexts hold a few cells: copied one by one they cost less
// than a call to memcpy.
inline void copy_cells(Value* to, const Value* from, int32_t n) {
  // One cell, the context of a function of one argument, is the most
  // common case of all.
  if (n == 1) {
    to[0] = from[0];
    return;
  }
  switch (n) {
    case 4: to[3] = from[3]; [[fallthrough]];
    case 3: to[2] = from[2]; [[fallthrough]];
    case 2: to[1] = from[1]; [[fallthrough]];
    case 1: to[0] = from[0]; [[fallthrough]];
    case 0: return;
    default: std::memcpy(to, from, sizeof(Value) * n);
  }
}

// Puts a function context back as the caller had it, also when an error or
// throw leaves the body early, so a caught error in a recursive call does
// not leave the caller's arguments overwritten.
struct FrameRestore {
  Context* ctx;
  Value* saved;
  int32_t count;
  ~FrameRestore() {
    if (ctx->count > count) context_truncate(ctx, count);
    copy_cells(ctx->vals, saved, count);
  }
};

// Runs f's body in ctx with the first count slots assigned; saved has room
// for ctx's cells. The caller has checked the stack. A caller that knows
// the body is a block no library fast path takes over passes plain_body, a
// runner that runs a block from its head as run_whole does.
inline __attribute__((always_inline)) void run_user_frame(Value* out, Func* f, Context* ctx, Value* slots, int count,
                                                           Value* saved,
                                                           void (*plain_body)(Value*, Series*) = nullptr) {
  int32_t saved_count = ctx->count;
  Value* vals = ctx->vals;
  copy_cells(saved, vals, saved_count);
  ContextGuard guard;
  FrameRestore restore{ctx, saved, saved_count};
  // Slots map onto the context entries in spec order: arguments, then each
  // refinement and its arguments.
  int assign = count < f->nslots ? count : f->nslots;
  if (assign > saved_count) assign = saved_count;
  copy_cells(vals, slots, assign);
  if (!f->transparent) g_current = ctx;
  // Where the call was made from: an error leaving the body names this
  // function and, when the body was not loaded from a file, this place;
  // after a normal return, an error in the caller's expression is placed
  // there rather than at the last value the body evaluated.
  EvalPosition caller = g_eval_pos;
  set_unset(out);
  try {
    // The stack was checked already, so the body runs without do_series.
    if (plain_body) {
      plain_body(out, f->body.ser);
    } else if (f->body.type == T_BLOCK || f->body.type == T_PAREN) {
      if (!is_library_body(f) || !run_library_body(out, f)) run_whole(out, f->body.ser);
    }
  } catch (KelvoError& e) {
    note_error_frame(e.site, f->name, caller.block, caller.index);
    throw;
  }
  g_eval_pos = caller;
  if (g_exit_signal == EXIT_RETURN && !f->pass_return) {
    g_exit_signal = EXIT_NONE;
    *out = g_return_slot;
  }
}

// call_user_function for a function without a context yet or with more
// cells than kSmallFrame.
void call_user_large(Value* out, Func* f, Value* slots, int count);

// A function whose calls need none of call_user_function's special cases:
// its body is a block that no library fast path takes over.
inline bool has_plain_body(const Func* f) {
  return (f->body.type == T_BLOCK || f->body.type == T_PAREN) && !is_library_body(f) && f != g_library_append &&
         f != g_library_join;
}

// call_function for a user function (neither native nor routine).
inline __attribute__((always_inline)) void call_user_function(Value* out, Func* f, Value* slots, int count) {
  if (count > kMaxPassedSlots) count = kMaxPassedSlots;
  if ((f == g_library_append || f == g_library_join) && run_library_fast(out, f, slots, count)) return;
  check_stack_depth();
  Context* ctx = f->ctx;
  if (!ctx || ctx->count > kSmallFrame) {
    call_user_large(out, f, slots, count);
    return;
  }
  Value saved[kSmallFrame];
  run_user_frame(out, f, ctx, slots, count, saved);
}
