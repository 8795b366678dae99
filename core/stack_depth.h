// The native stack budget: deep recursion in the evaluator, the scanner or
// the molder ends in a stack-overflow error instead of a crash.
#pragma once
#include <cstddef>

// Sets the budget: usable bytes below base (base null and 0 switch it off).
void set_stack_limit(char* base, size_t usable);
extern char* g_stack_base;
extern char* g_stack_limit;
[[noreturn]] void raise_stack_overflow();
// Raises a script error when the native stack is nearly exhausted.
inline void check_stack_depth() {
  char probe;
  if (&probe < g_stack_limit) raise_stack_overflow();
}
