// The loops of the language, written once: their natives (natives/control.cpp)
// and the compiled form, which runs them in place of the native call while
// the loop's word still holds its native (eval/compiled_control.cpp), both
// run these.
#pragma once
#include <cstdint>
#include "core/stack_depth.h"
#include "core/value.h"
#include "eval/compiled.h"
#include "eval/compiled_nodes.h"
#include "eval/eval.h"

// After a body evaluation: true when the loop must end (a break is
// consumed, a return is left for the function).
bool loop_should_stop();

// A block or paren runs in the current context, as do_series runs it;
// any other value is its own result.
inline void run_block_value(Value* out, const Value* v) {
  if (v->type == T_BLOCK || v->type == T_PAREN) {
    check_stack_depth();
    set_unset(out);
    run_series(out, v->ser, 0);
  } else {
    *out = *v;
  }
}

// Loop variables live in the word's context chain (or the current one for
// an unbound word); a missing one is added there, never to the root. A
// loop's WordRef remembers where the word was found, from one iteration
// (and, in the compiled form, one run of the loop) to the next.
void assign_loop_var(const Value* word, const Value* v);
void assign_loop_var(WordRef* ref, const Value* word, const Value* v);

// The natives' work once their arguments are gathered; out is the loop's
// result. var is the cache for the loop word of repeat and foreach (a
// zeroed WordRef the first time).
void run_all(Value* out, const Value* block);
void run_any(Value* out, const Value* block);
void run_loop(Value* out, int64_t count, const Value* body);
void run_repeat(Value* out, const Value* word, int64_t count, const Value* body, WordRef* var);
void run_foreach(Value* out, const Value* words, const Value* data, const Value* body, WordRef* var);
void run_while(Value* out, const Value* cond, const Value* body);
void run_until(Value* out, const Value* body);
