// How code outside the window layer lets windows live while it waits: the
// window layer fills this record at start-up; it stays null in a program
// built without one. Waiting on ports or time calls these between its
// polls so windows keep being served.
#pragma once
#include <cstdint>

struct WindowPump {
  // True while any window exists.
  bool (*windows_open)();
  // Handles every window event already queued.
  void (*pump_once)();
  // Serves windows for ms milliseconds (zero: one pump; negative: until
  // every window is closed). Waits for a time should use this while
  // windows are open: the headless window system keeps a virtual clock
  // that only this advances.
  void (*pump_for)(int64_t ms);
  // The event loop of a modal pop-up: 1 when it ran, 0 when no pop-up is
  // pending (the caller then pumps with a negative time).
  int (*modal_wait)();
};

extern const WindowPump* g_window_pump;
