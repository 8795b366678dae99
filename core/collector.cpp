// Collector settings and the stress mode.
#include "core/collector.h"
#include <gc.h>
#include <cstdlib>
#include <cstring>

int g_gc_stress = 0;

namespace {
// The collector warns on standard error each time it hands out several very
// large blocks; for file contents and images that is the expected pattern,
// not a leak, and the warning would end up in the program's own output.
GC_warn_proc g_previous_warn_proc;

void filter_gc_warning(char* msg, GC_word arg) {
  if (std::strstr(msg, "very large block")) return;
  if (g_previous_warn_proc) g_previous_warn_proc(msg, arg);
}
}  // namespace

void start_collector_mode() {
  g_previous_warn_proc = GC_get_warn_proc();
  GC_set_warn_proc(filter_gc_warning);
  const char* stress = std::getenv("KELVO_GC_STRESS");
  if (stress && *stress && *stress != '0') g_gc_stress = 1;
}

void gc_stress_collect() {
  static unsigned ticks = 0;
  if (++ticks % 256 == 0) GC_gcollect();
}
