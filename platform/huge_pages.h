// Advice to back large buffers with huge pages.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kHugePage = 2u << 20;
// Buffers at least this large are worth laying out for huge pages.
constexpr size_t kHugeBufferMin = 4 * kHugePage;

// A large buffer about to be filled from start to end costs far fewer page
// faults on huge pages; the advice covers the whole huge pages inside it.
void advise_huge_pages(void* data, size_t n);

// The same advice for every private anonymous mapping of at least
// kHugeBufferMin lying wholly within [from, to), as listed by the system
// for this process. Allocates nothing, so a memory manager may call it
// while it holds its own lock.
void advise_huge_pages_for_mappings(uintptr_t from, uintptr_t to);
