// The code epoch: a counter that moves whenever code may have come to mean
// something else without being run again, so a cache of what some code
// does (the library fast paths) can be trusted with one comparison while
// it stands still.
#pragma once
#include <cstdint>

// Bumped when a word's cell gains or loses a function (store_word in
// core/context.h) and when a watched series changes (core/series.h).
extern uint32_t g_code_epoch;
