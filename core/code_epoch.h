// The code epoch: a counter that moves whenever code may have come to mean
// something else without being run again, so a cache of what some code
// does (the library fast paths) can be trusted with one comparison while
// it stands still.
#pragma once
#include <cstdint>
#include <cstring>

// The two counters caches of resolved words and code are checked against,
// side by side so that a cache of both compares them in one step.
struct Epochs {
  // Changes whenever any context gains or drops an entry, so a lookup
  // cached under it stays right while it is unchanged.
  uint32_t context;
  // Bumped when a word's cell gains or loses a function (store_word in
  // core/context.h) and when a watched series changes (core/series.h).
  uint32_t code;
};
extern Epochs g_epochs;

// Both epochs as one number, for a cache that depends on both.
inline uint64_t both_epochs(const Epochs& e) {
  uint64_t v;
  std::memcpy(&v, &e, sizeof v);
  return v;
}
