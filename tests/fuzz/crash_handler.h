// The fuzz drivers' crash report: the driver's handler runs on a fatal signal,
// and on SIGALRM for a step that ran too long, on a stack of its own so that
// a stack overflow is reported too.
#pragma once
#include <signal.h>

inline void install_crash_handler(void (*handler)(int)) {
  static char alt_stack[1 << 16];
  stack_t ss{};
  ss.ss_sp = alt_stack;
  ss.ss_size = sizeof alt_stack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa{};
  sa.sa_handler = handler;
  sa.sa_flags = SA_ONSTACK;
  for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGALRM}) sigaction(sig, &sa, nullptr);
}
