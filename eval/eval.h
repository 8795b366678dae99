// The evaluator: blocks reduce to values one expression at a time, directly
// on the cells. Paths, calls, binding and control flow build on these.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/function.h"
#include "core/value.h"

struct Context;

// break, return and exit are not C++ exceptions: they set the exit signal,
// which stops block evaluation until a loop (break) or a function call
// (return, exit) consumes it. A return's value waits in g_return_slot.
enum ExitSignal : uint8_t { EXIT_NONE = 0, EXIT_BREAK, EXIT_RETURN };
extern ExitSignal g_exit_signal;
extern Value g_return_slot;

// QX_LOOP_LIMIT caps the iterations of every loop: read when the
// interpreter boots (read_eval_settings), 0 means unlimited. Loops test it
// on every iteration, so it is a plain variable.
extern int64_t g_loop_limit;
inline int64_t loop_limit() { return g_loop_limit; }
inline bool over_limit(int64_t iterations) { return g_loop_limit > 0 && iterations >= g_loop_limit; }

// Evaluates one value at idx (no infix), advancing idx past what it used.
void eval_value(Value* out, Series* blk, int32_t& idx);
// eval_value followed by any infix operators.
void do_next(Value* out, Series* blk, int32_t& idx);
// The operators after a value: while the word at idx is an operator, its
// right operand is evaluated and the operator applied to out and it.
void do_infix_tail(Value* out, Series* blk, int32_t& idx);
// QX_SETTRACE, read when the interpreter boots: assignments of a few words
// are traced on standard error.
extern bool g_trace_assignments;
// Reads QX_LOOP_LIMIT and QX_SETTRACE.
void read_eval_settings();
void trace_assignment(int32_t sym, Context* bind);
void name_on_assignment(int32_t sym, const Value* v);
// Before a set-word stores v: the assignment trace and the naming of an
// unnamed function or unresolved native by the word. Only those two kinds
// of value are named, so other assignments skip the call.
inline void before_assignment(int32_t sym, Context* bind, const Value* v) {
  if (g_trace_assignments) trace_assignment(sym, bind);
  if (v->type == T_NATIVE || v->type == T_FUNCTION) name_on_assignment(sym, v);
}

// Operators on two integers are computed in place when the result is
// certain to be what the native gives (kind is the native's NativeKind);
// false for anything else (other operators, overflow).
inline __attribute__((always_inline)) bool fast_integer_op(Value* out, uint8_t kind, int64_t a, int64_t b) {
  int64_t r;
  switch (kind) {
    case NATIVE_INT_ADD: if (__builtin_add_overflow(a, b, &r)) return false; set_integer(out, r); return true;
    case NATIVE_INT_SUBTRACT: if (__builtin_sub_overflow(a, b, &r)) return false; set_integer(out, r); return true;
    case NATIVE_INT_MULTIPLY: if (__builtin_mul_overflow(a, b, &r)) return false; set_integer(out, r); return true;
    case NATIVE_INT_LESSER: set_logic(out, a < b); return true;
    case NATIVE_INT_GREATER: set_logic(out, a > b); return true;
    case NATIVE_INT_LESSER_OR_EQUAL: set_logic(out, a <= b); return true;
    case NATIVE_INT_GREATER_OR_EQUAL: set_logic(out, a >= b); return true;
    case NATIVE_INT_EQUAL: set_logic(out, a == b); return true;
    case NATIVE_INT_NOT_EQUAL: set_logic(out, a != b); return true;
    case NATIVE_INT_REMAINDER: if (b == 0 || b == -1) return false; set_integer(out, a % b); return true;
    default: return false;
  }
}
// Evaluates a whole block from its head in the given context.
void do_block(Value* out, const Value* block, Context* ctx);
void do_block_current(Value* out, const Value* block);
// Evaluates from idx to the tail of the series in the current context.
void do_series(Value* out, Series* blk, int32_t idx);
void reduce_value(Value* out, const Value* v);

// The cell a word refers to (binding, else current context, then parents),
// or null when no context holds it.
Value* lookup_word(const Value* word);
Value* lookup_in_chain(Context* start, int32_t sym);
// Assigns like a set-word does.
void set_word_value(const Value* word, const Value* v);

// The record of the native whose handler is running (its refinement layout).
extern Func* g_current_native;

// Gathers arguments for f from blk at idx and calls it.
void call_with_args(Value* out, Func* f, Series* blk, int32_t& idx, int npending, const int32_t* pending);
// The rest of call_with_args once the plain arguments before first are in
// slots (refinement slots none): the other arguments, the refinements the
// path gave (pending) and those written after the arguments, then the call.
void finish_call(Value* out, Func* f, Value* slots, int first, Series* blk, int32_t& idx, int npending,
                 const int32_t* pending);
// The last step of that: refinements written after the arguments, the
// refinement flags from given (one per refinement), and the call.
// missing is the first plain argument the block ended before, or -1.
void finish_refinements(Value* out, Func* f, Value* slots, bool* given, Series* blk, int32_t& idx, int missing);
// f's refinement spelled exactly sym, or -1.
int find_refinement(const Func* f, int32_t sym);
// Calls a native (not a routine) with ready argument slots.
void call_native(Value* out, Func* f, Value* slots, int count);
// Calls f with ready argument slots, passing at most kMaxPassedSlots.
const int kMaxPassedSlots = 500;
void call_function(Value* out, Func* f, Value* slots, int count);
// call_function for a call whose block ended before its argument number
// missing: an error it fails with becomes "f is missing its x argument"
// (error no-arg, with the function's and the argument's names).
void call_missing_argument(Value* out, Func* f, Value* slots, int count, int missing);
// Calls a function value with the given arguments: a native gets none in
// its other slots, a user function keeps its context values in its other
// words.
void call_value(Value* out, const Value* fnv, const Value* args, int nargs);

// Binds words of a block (deep) to ctx: all words when all_words, otherwise
// only those whose spelling ctx holds.
void bind_block(Series* blk, Context* ctx, bool all_words);
