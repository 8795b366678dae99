// Huge-page advice for large buffers.
#include "platform/huge_pages.h"
#include <sys/mman.h>
#include <cstdint>

void advise_huge_pages(void* data, size_t n) {
  constexpr uintptr_t kHuge = kHugePage;
  if (n < kHugeBufferMin) return;
  uintptr_t start = ((uintptr_t)data + kHuge - 1) & ~(kHuge - 1);
  uintptr_t end = ((uintptr_t)data + n) & ~(kHuge - 1);
  if (end > start) madvise((void*)start, end - start, MADV_HUGEPAGE);
}
