// The evaluator: blocks reduce to values one expression at a time, directly
// on the cells. Paths, calls, binding and control flow build on these.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/value.h"

struct Func;

// break, return and exit are not C++ exceptions: they set the exit signal,
// which stops block evaluation until a loop (break) or a function call
// (return, exit) consumes it. A return's value waits in g_return_slot.
enum ExitSignal : uint8_t { EXIT_NONE = 0, EXIT_BREAK, EXIT_RETURN };
extern ExitSignal g_exit_signal;
extern Value g_return_slot;

// Evaluates one value at idx (no infix), advancing idx past what it used.
void eval_value(Value* out, Series* blk, int32_t& idx);
// eval_value followed by any infix operators.
void do_next(Value* out, Series* blk, int32_t& idx);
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
// Names an unnamed function (for error reports) or resolves an unresolved
// native by the word it is first assigned to.
void name_on_assignment(int32_t sym, const Value* v);

// The record of the native whose handler is running (its refinement layout).
extern Func* g_current_native;

// Gathers arguments for f from blk at idx and calls it.
void call_with_args(Value* out, Func* f, Series* blk, int32_t& idx, int npending, const int32_t* pending);
// Calls a native (not a routine) with ready argument slots.
void call_native(Value* out, Func* f, Value* slots, int count);
// Calls f with ready argument slots.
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
