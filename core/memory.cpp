// Allocation: the collector's allocators behind one failure rule, and all
// C++ heap allocation routed to the collector as uncollectable, scanned
// memory: value cells held in std containers (argument vectors, lists of
// pending refinements, caches) then keep what they reference alive, while
// explicit delete still frees them.
#include "core/memory.h"
#include <gc.h>
#include "core/error.h"

void* gc_alloc(std::size_t n) {
  void* p = GC_MALLOC(n ? n : 1);
  if (!p) raise_out_of_memory();
  return p;
}

void* gc_alloc_atomic(std::size_t n) {
  void* p = GC_MALLOC_ATOMIC(n ? n : 1);
  if (!p) raise_out_of_memory();
  return p;
}

void* gc_try_alloc(std::size_t n) noexcept { return GC_MALLOC(n ? n : 1); }
void* gc_try_alloc_atomic(std::size_t n) noexcept { return GC_MALLOC_ATOMIC(n ? n : 1); }

namespace {
void* gc_new(std::size_t n) {
  void* p = GC_MALLOC_UNCOLLECTABLE(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
}

void* operator new(std::size_t n) { return gc_new(n); }
void* operator new[](std::size_t n) { return gc_new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return GC_MALLOC_UNCOLLECTABLE(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return GC_MALLOC_UNCOLLECTABLE(n ? n : 1); }
void operator delete(void* p) noexcept { GC_FREE(p); }
void operator delete[](void* p) noexcept { GC_FREE(p); }
void operator delete(void* p, std::size_t) noexcept { GC_FREE(p); }
void operator delete[](void* p, std::size_t) noexcept { GC_FREE(p); }
