// Native fast paths for the hottest library functions (append, join, for,
// rejoin, reform, repend): while the library's definition is still what the boot
// scripts made, the plain case is done by the natives it would call,
// without running its body.
#pragma once
#include "core/function.h"
#include "core/value.h"

// The boot definitions of these functions, or null until the library has
// loaded (or when they are not what this file knows how to run).
extern Func* g_library_append;
extern Func* g_library_join;
extern Func* g_library_for;
extern Func* g_library_rejoin;
extern Func* g_library_repend;
extern Func* g_library_reform;

// Called once the library functions are defined: remembers them and what
// their bodies depend on (nothing under KELVO_WALKER_ONLY).
void note_library_functions();

// Runs a call of a remembered library function natively when its body and
// every word it uses are unchanged and the arguments are the plain case;
// false to run the body as usual.
bool run_library_fast(Value* out, Func* f, Value* slots, int count);

// The same for a remembered function whose fast path works in its frame
// (for, rejoin, repend, reform): called with the frame set up in place of running
// the body.
inline bool is_library_body(const Func* f) {
  return f == g_library_for || f == g_library_rejoin || f == g_library_repend || f == g_library_reform;
}
bool run_library_body(Value* out, Func* f);
