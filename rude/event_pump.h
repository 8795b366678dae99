// The pumps that serve windows while the interpreter waits: once, for a
// time, until the last window closes, and the loop of a modal pop-up.
#pragma once
#include <cstdint>

void pump_window_events();
// What wait runs (its hook in core/hooks.h): the queued events between its
// polls, and for `wait []` a pending pop-up's loop, else until no window is
// left. Answers whether any window is still open.
bool pump_for_wait(bool run_loop);
// ms < 0: until every window is closed; 0: one pump; > 0: that long.
void pump_windows_for(int64_t ms);
// 1 when a pop-up was pending and the loop ran until it left the screen
// (or every window closed); 0 when there was none.
int modal_wait();
// The native do-events: serves windows until the last one closes, without
// the layer's key handling.
void run_event_loop();
