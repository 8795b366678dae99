// The two places where wait hands over to layers built on top of the ports.
// Each hook is null until its layer is linked and sets it at start-up; wait
// then behaves as if no window were open and no sound were playing.
#pragma once
#include <cstdint>
#include "core/value.h"

// The window layer's event pump. pump(false) handles every window event
// already queued and returns; pump(true) runs the event loop of `wait []`:
// a pending modal pop-up's loop, or else until no window is left. Both
// answer whether any window is still open.
extern bool (*g_window_pump)(bool run_loop);

// The sound layer: how many milliseconds wait should block on a port-like
// object that is one of its ports (a playing sound), or -1 for objects it
// does not know, which wait then treats by their state field.
extern int64_t (*g_port_like_wait_ms)(const Value* port);
