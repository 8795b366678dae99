// Routes all C++ heap allocation to the collector as uncollectable, scanned
// memory: value cells held in std containers (argument vectors, lists of
// pending refinements, caches) then keep what they reference alive, while
// explicit delete still frees them.
#include <gc.h>
#include <cstdlib>
#include <new>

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
