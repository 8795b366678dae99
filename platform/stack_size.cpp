// The main thread's stack limit, over getrlimit and setrlimit: the main
// stack grows on demand up to the soft limit, so raising it takes effect
// for the running program.
#include "platform/stack_size.h"
#include <sys/resource.h>

size_t raise_stack_limit(size_t want) {
  rlimit rl;
  if (getrlimit(RLIMIT_STACK, &rl) != 0) return 8u << 20;
  if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < want) {
    rlim_t target = (rl.rlim_max == RLIM_INFINITY || rl.rlim_max >= want) ? want : rl.rlim_max;
    rlimit raised = {target, rl.rlim_max};
    if (setrlimit(RLIMIT_STACK, &raised) == 0) rl.rlim_cur = target;
  }
  return rl.rlim_cur == RLIM_INFINITY ? want : (size_t)rl.rlim_cur;
}
