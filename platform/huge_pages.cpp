// Huge-page advice for large buffers.
#include "platform/huge_pages.h"
#include <sys/mman.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

void advise_huge_pages(void* data, size_t n) {
  constexpr uintptr_t kHuge = kHugePage;
  if (n < kHugeBufferMin) return;
  // Rounds the start up and the end down to huge-page boundaries, so only whole huge pages inside
  // the buffer are advised: with 2 MiB pages, data at 0x1F0000 and n 0x900000 give start 0x200000
  // and end 0xA00000, four huge pages.
  uintptr_t start = ((uintptr_t)data + kHuge - 1) & ~(kHuge - 1);
  uintptr_t end = ((uintptr_t)data + n) & ~(kHuge - 1);
  if (end > start) madvise((void*)start, end - start, MADV_HUGEPAGE);
}

namespace {
// One line of /proc/self/maps: "start-end perms offset dev inode [path]".
// Private anonymous mappings have perms rw-p, inode 0 and no path.
void advise_line(const char* line, const char* end, uintptr_t from, uintptr_t to) {
  char* next;
  uintptr_t start = std::strtoull(line, &next, 16);
  if (*next != '-') return;
  uintptr_t stop = std::strtoull(next + 1, &next, 16);
  if (std::strncmp(next, " rw-p ", 6) != 0) return;
  next += 6;
  std::strtoull(next, &next, 16);        // offset
  while (next < end && *next == ' ') next++;
  while (next < end && *next != ' ') next++;  // device
  unsigned long long inode = std::strtoull(next, &next, 10);
  while (next < end && *next == ' ') next++;
  if (inode != 0 || next != end) return;
  // Mappings smaller than kHugeBufferMin are passed on but then skipped inside advise_huge_pages.
  if (start >= from && stop <= to) advise_huge_pages((void*)start, stop - start);
}
}  // namespace

void advise_huge_pages_for_mappings(uintptr_t from, uintptr_t to) {
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buf[8192];
  size_t held = 0;
  for (;;) {
    // Each read stops one byte short of the buffer, leaving room for the terminator set after it;
    // the first held bytes are a partial line carried over from the last read.
    ssize_t n = read(fd, buf + held, sizeof buf - 1 - held);
    if (n <= 0) break;
    held += (size_t)n;
    buf[held] = 0;
    char* line = buf;
    for (char* nl; (nl = (char*)std::memchr(line, '\n', buf + held - line)); line = nl + 1) {
      *nl = 0;
      advise_line(line, nl, from, to);
    }
    held = (size_t)(buf + held - line);
    std::memmove(buf, line, held);
    // When a full buffer holds no newline at all, the partial line is discarded so that reading
    // can go on.
    if (held == sizeof buf - 1) held = 0;  // a line longer than any mapping's: dropped
  }
  close(fd);
}
