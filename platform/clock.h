// The monotonic clock and sleeping, for time-outs and waits: one reading of
// time that never jumps when the wall clock is set.
#pragma once
#include <cstdint>

// Milliseconds on a clock that only moves forward (its start is arbitrary).
int64_t monotonic_ms();
// Sleeps ms milliseconds, the whole time even when a signal interrupts.
void sleep_ms(int64_t ms);
