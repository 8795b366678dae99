// Program entry: sets up the collector and the native stack budget, boots
// the interpreter and hands over to the command line.
#include <gc.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include "boot/boot.h"
#include "boot/console.h"
#include "boot/packed_boot.h"
#include "core/collector.h"
#include "core/error.h"
#include "core/memory.h"
#include "core/stack_depth.h"
#include "platform/stack_size.h"

extern const PackedBoot kPackedBoot;

int main(int argc, char** argv) {
  GC_INIT();
  g_packed_boot = &kPackedBoot;
  // A write past a file-size limit must fail like any other write, not
  // end the process.
  signal(SIGXFSZ, SIG_IGN);
  start_collector_mode();
  // Deep recursion is bounded by a check against the stack in use, so it
  // ends in an error instead of a crash. Ask for a larger stack first.
  size_t stack = raise_stack_limit(64u << 20);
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
