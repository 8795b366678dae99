// Evaluation under a guard: the one mechanism behind try, attempt, catch,
// the console trap, the module runner and the window layer's handler calls.
#pragma once
#include <cstdint>
#include "core/error.h"
#include "core/value.h"

// What a guard stops; everything else (quit, and whichever of these the
// guard does not stop) passes on to the guards outside it.
enum GuardStops : uint8_t { STOP_ERRORS = 1, STOP_THROWS = 2 };

// How an evaluation under a guard ended.
enum GuardEnd : uint8_t { ENDED_NORMALLY, ENDED_BY_ERROR, ENDED_BY_THROW };

// Evaluates code under a guard and says how it ended; the current context
// is as it was before, however it ends. A block or paren is evaluated in
// the current context, a function value is called with args (nargs of
// them), any other value is its own result. A stopped error leaves out none
// and fills *error when error is given; a stopped throw leaves the thrown
// value in out. The exit signal is left as the code set it.
GuardEnd eval_guarded(Value* out, const Value* code, uint8_t stops, KelvoError* error = nullptr,
                      const Value* args = nullptr, int nargs = 0);

// True while a guard that stops throws is active, so throw can tell a
// throw nobody catches (an error) from one that has a catch to go to.
bool throw_has_catch();
