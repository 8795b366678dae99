// The native stack budget that check_stack_depth compares against.
#include "core/stack_depth.h"
#include "core/error.h"

char* g_stack_base = nullptr;
char* g_stack_limit = nullptr;

void set_stack_limit(char* base, size_t usable) {
  g_stack_base = base;
  g_stack_limit = base - usable;
}

void raise_stack_overflow() { raise_error("stack-overflow"); }
