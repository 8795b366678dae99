// Collector settings and the stress mode.
#include "core/collector.h"
#include "core/stack_depth.h"
#include "platform/huge_pages.h"
#include <gc.h>
#include <gc/gc_mark.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

int g_gc_stress = 0;

namespace {
// The collector warns on standard error each time it hands out several very
// large blocks; for file contents and images that is the expected pattern,
// not a leak, and the warning would end up in the program's own output.
// Its warnings about memory running out are dropped too: the allocation
// that failed reports it as the out-of-memory error, which a script can
// catch, so the text would only be noise beside it.
GC_warn_proc g_previous_warn_proc;

void filter_gc_warning(char* msg, GC_word arg) {
  for (const char* expected : {"very large block", "Out of Memory", "Failed to expand heap"})
    if (std::strstr(msg, expected)) return;
  if (g_previous_warn_proc) g_previous_warn_proc(msg, arg);
}

// Only the program's own static data can hold our values: the libraries
// loaded beside it (the C and C++ runtimes, the window toolkit, X, TLS,
// name-service modules) keep nothing of ours outside the malloc heap, which
// the collector never scans, yet their writable data was half of what every
// collection marked. The collector's own data stays, and so does that of
// our own modules (the display window system), as when they were part of
// the program. Once a script loads a library of its choosing every library
// is scanned again, since foreign code may keep a pointer it was handed in
// a global.
std::atomic<bool> g_scan_every_library{false};

int GC_CALLBACK is_root_segment(const char* library, void*, size_t) {
  if (g_scan_every_library.load(std::memory_order_relaxed)) return 1;
  if (!library || !*library) return 1;
  return std::strstr(library, "libgc") != nullptr || std::strstr(library, "/kelvo-") != nullptr;
}
// A large heap is being filled at a high rate, and on these machines a
// page fault costs far more than the bytes it brings in: a script that
// builds a block of a million strings spent more time in page faults than
// in running. So once the heap has grown past kHugeHeapMin its mappings
// are backed by huge pages, one fault per 2 MiB, while smaller heaps (most
// scripts') keep small pages and their small resident size. The
// collector's sections lie within its plausible bounds; the mappings there
// are looked at afresh each time the heap grows, since a new section may
// lie beside one already advised, or join it.
const GC_word kHugeHeapMin = 16u << 20;

void GC_CALLBACK on_heap_resize(GC_word size) {
  if (size < kHugeHeapMin) return;
  advise_huge_pages_for_mappings((uintptr_t)GC_least_plausible_heap_addr, (uintptr_t)GC_greatest_plausible_heap_addr);
}
}  // namespace

void collector_scan_every_library() { g_scan_every_library = true; }

void start_collector_mode() {
  GC_register_has_static_roots_callback(is_root_segment);
  // With the collector's own default a small heap is collected after every
  // few hundred KiB allocated, so a loop that makes short-lived strings or
  // buffers (a socket read is 8 KiB) spends most of its time marking the
  // same live data again. At least 4 MiB between collections costs a few
  // MiB of resident memory and takes a quarter to a third off such loops.
  GC_set_min_bytes_allocd(4 << 20);
  GC_set_on_heap_resize(on_heap_resize);
  g_previous_warn_proc = GC_get_warn_proc();
  GC_set_warn_proc(filter_gc_warning);
  const char* stress = std::getenv("KELVO_GC_STRESS");
  if (stress && *stress && *stress != '0') g_gc_stress = 1;
}

// A collection scans the whole native stack, so inside a deep recursion
// (a text nested a hundred thousand levels) every collection is long and
// their total grows with the square of the depth. The period lengthens by
// one step per MiB of stack in use, which keeps the total linear while
// deep recursions still see collections.
void gc_stress_collect() {
  static unsigned ticks = 0;
  char probe;
  size_t depth = g_stack_base > &probe ? (size_t)(g_stack_base - &probe) : 0;
  if (++ticks < 256 * (1 + (depth >> 20))) return;
  ticks = 0;
  GC_gcollect();
}
