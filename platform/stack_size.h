// The main thread's stack: how much the system lets it grow to.
#pragma once
#include <cstddef>

// Asks for a stack limit of at least want bytes, as far as the hard limit
// allows, and returns the limit now in force (want when there is none, and
// a common 8 MiB when the system does not say).
size_t raise_stack_limit(size_t want);
