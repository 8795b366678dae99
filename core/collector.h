// Collector settings and the stress mode used by the test suite.
#pragma once

// KELVO_GC_STRESS=1 makes the collector run a full collection every few
// hundred allocations, so a reference the collector cannot see shows up
// as a fault at once instead of in a rare long run.
void start_collector_mode();
// Called when a script loads a shared library: from then on the static
// data of every library is scanned, not only the program's own.
void collector_scan_every_library();
extern int g_gc_stress;
void gc_stress_collect();
inline void gc_stress_tick() {
  if (g_gc_stress) gc_stress_collect();
}
