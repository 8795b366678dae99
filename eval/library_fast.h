// Native fast paths for the hottest library functions (append, join, for):
// while the library's definition is still what the boot scripts made, the
// plain case is done by the natives it would call, without running its body.
#pragma once
#include "core/function.h"
#include "core/value.h"

// The boot definitions of append and join, or null until the library has
// loaded (or when they are not what this file knows how to run).
extern Func* g_library_append;
extern Func* g_library_join;
extern Func* g_library_for;

// Called once the library functions are defined: remembers them and what
// their bodies depend on (nothing under KELVO_WALKER_ONLY).
void note_library_functions();

// Runs a call of a remembered library function natively when its body and
// every word it uses are unchanged and the arguments are the plain case;
// false to run the body as usual.
bool run_library_fast(Value* out, Func* f, Value* slots, int count);

// The same for a remembered function whose fast path works in its frame
// (for): called with the frame set up in place of running the body.
bool run_library_body(Value* out, Func* f);
