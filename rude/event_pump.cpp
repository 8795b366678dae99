// The window layer's pumps: what do-events, the window side of wait and the
// test driver run.
#include "rude/event_pump.h"
#include <algorithm>
#include <chrono>
#include <thread>
#include "core/series.h"
#include "rude/event_calls.h"
#include "rude/face_fields.h"
#include "rude/window_registry.h"

namespace {

// Before any window was made there is nothing to serve, and the display
// need not even be opened.
bool layer_started() { return g_rude.registry != nullptr; }

// A face whose feel object has a pop-detect field is taken as a pending pop-up.
bool has_pop_detect(const Value* face) {
  const Value* feel = face_object(face, "feel");
  return feel && face_field(feel, "pop-detect");
}

}  // namespace

bool pump_for_wait(bool run_loop) {
  // Without run_loop a single pump; with it, a pending pop-up's loop, or the full loop when there
  // is none.
  if (!run_loop) pump_window_events();
  else if (!modal_wait()) pump_windows_for(-1);
  return any_window_open();
}

void pump_window_events() {
  if (!layer_started()) return;
  ws().pump(true);
  // The held quit or throw unwinds here, in the interpreter's own code, after the window system
  // returned.
  rethrow_pending_exit();
}

void pump_windows_for(int64_t ms) {
  if (ms == 0) {
    pump_window_events();
    return;
  }
  if (ms > 0) {
    // With no window open the time is slept away.
    if (!any_window_open()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return;
    }
    int64_t start = ws().now_ms();
    for (;;) {
      pump_window_events();
      int64_t left = ms - (ws().now_ms() - start);
      if (left <= 0) return;
      // Idles in slices of at most 10 ms, so the deadline is checked often: 25 ms pumps at about
      // 10, 20 and then waits the last 5.
      ws().idle((int)std::min<int64_t>(left, 10), true);
      rethrow_pending_exit();
    }
  }
  if (!any_window_open()) {
    g_rude.event_loop = false;
    return;
  }
  g_rude.event_loop = true;
  for (;;) {
    pump_window_events();
    // A handler can clear event_loop during the pump, which ends the loop.
    if (!g_rude.event_loop) break;
    if (!any_window_open()) break;
    bool more = ws().wait(true);
    rethrow_pending_exit();
    if (!more) break;  // nothing can happen any more (headless)
  }
  g_rude.event_loop = false;
}

int modal_wait() {
  const Value* pane = screen_pane();
  if (!pane) return 0;
  Value target;
  set_none(&target);
  const Value* v = value_cells(pane);
  int32_t n = value_len(pane);
  // The last face with a pop-detect is the target; failing that, the topmost face, but only when
  // the pane holds at least two faces.
  for (int32_t i = n - 1; i >= 0 && target.type == T_NONE; i--)
    if (v[i].type == T_OBJECT && has_pop_detect(&v[i])) target = v[i];
  if (target.type == T_NONE) {
    if (n < 2 || v[n - 1].type != T_OBJECT) return 0;
    target = v[n - 1];
  }
  while (any_window_open()) {
    // Returns as soon as the target has left screen-face's pane.
    if (!in_screen_pane(&target)) return 1;
    bool more = ws().wait(true);
    rethrow_pending_exit();
    if (!more) break;
  }
  return 1;
}

void run_event_loop() {
  g_rude.event_loop = true;
  while (g_rude.event_loop && any_window_open()) {
    bool more = ws().wait(false);
    rethrow_pending_exit();
    if (!more) break;
  }
}
