// Program entry: sets up the collector and the native stack budget, boots
// the interpreter and hands over to the command line.
#include <gc.h>
#include <sys/resource.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include "boot/boot.h"
#include "boot/console.h"
#include "core/collector.h"
#include "core/error.h"
#include "core/memory.h"
#include "core/stack_depth.h"

int main(int argc, char** argv) {
  GC_INIT();
  // A write past a file-size limit must fail like any other write, not
  // end the process.
  signal(SIGXFSZ, SIG_IGN);
  start_collector_mode();
  // Deep recursion is bounded by a check against the stack in use, so it
  // ends in an error instead of a crash. Ask for a larger stack first.
  rlimit rl;
  size_t stack = 8u << 20;
  if (getrlimit(RLIMIT_STACK, &rl) == 0) {
    rlim_t want = 64u << 20;
    if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < want) {
      rlim_t target = (rl.rlim_max == RLIM_INFINITY || rl.rlim_max >= want) ? want : rl.rlim_max;
      rlimit nl = {target, rl.rlim_max};
      if (setrlimit(RLIMIT_STACK, &nl) == 0) rl.rlim_cur = target;
    }
    stack = rl.rlim_cur == RLIM_INFINITY ? (size_t)want : (size_t)rl.rlim_cur;
  }
  char base;
  set_stack_limit(&base, stack - (stack / 8 > (2u << 20) ? (2u << 20) : stack / 8) - (512u << 10));
  try {
    int status = 0;
    with_memory_errors([&] {
      boot_interpreter();
      status = run_command_line(argc, argv);
    });
    return status;
  } catch (KelvoError& e) {
    report_script_error(e);
    return 1;
  } catch (KelvoQuit& q) {
    std::fflush(stdout);
    return q.status;
  } catch (KelvoThrow&) {
    std::fflush(stdout);
    return 1;
  }
}
