// Collector settings and the stress mode.
#include "core/collector.h"
#include <gc.h>
#include <cstdlib>

int g_gc_stress = 0;

void start_collector_mode() {
  const char* stress = std::getenv("KELVO_GC_STRESS");
  if (stress && *stress && *stress != '0') g_gc_stress = 1;
}

void gc_stress_collect() {
  static unsigned ticks = 0;
  if (++ticks % 256 == 0) GC_gcollect();
}
