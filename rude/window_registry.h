// The window registry: one record per window face ever shown, each with
// the list of controls made for the face's direct children, and the rest
// of the window layer's process-wide state.
#pragma once
#include <cstdint>
#include "core/value.h"
#include "platform/window_system.h"

// Control kinds, chosen from a direct child's style.
enum ControlKind : int32_t {
  KIND_DRAWN = 0, KIND_BUTTON, KIND_FIELD, KIND_AREA, KIND_CHECK, KIND_RADIO, KIND_SLIDER, KIND_PROGRESS
};

struct WindowRecord;

// Records are collector memory: a record unlinked by a rebuild stays valid
// for any handler still holding it, and is reclaimed once nothing does.
struct ControlRecord {
  int32_t kind;
  Value face;
  WinHandle win;
  FontHandle font;
  ControlRecord* next;
  WindowRecord* owner;
  bool live;  // false once its window's controls were rebuilt
};

struct WindowRecord {
  Value face;
  WinHandle win;  // null while the window does not exist
  ControlRecord* controls;
  int32_t in_resize;
  WindowRecord* next;
};

struct RudeState {
  WindowRecord* registry = nullptr;  // newest first
  bool event_loop = false;
  int modal = 0;          // raised while a message box is up: timers are skipped
  int drawing_depth = 0;
  WinHandle hovered = nullptr;
};
extern RudeState g_rude;

// The backend, connected and told where to send events.
const WindowSystem& ws();

WindowRecord* find_window_record(Context* face);
WindowRecord* add_window_record(const Value* face);
// The record whose top-level window is win, or null.
WindowRecord* window_record_of(WinHandle win);
// The control record whose child window is win, or null.
ControlRecord* control_record_of(WinHandle win);
bool any_window_open();
// Destroys the window and its controls' fonts, kills its timer, clears the
// handle, and clears the event-loop flag when no window is left.
void destroy_window(WindowRecord* w);
// Destroys the controls' windows and fonts and empties the list.
void clear_controls(WindowRecord* w);

// QX_RUDE_DEBUG: the trace switch, read once.
bool rude_debug();
// A trace line on standard output, flushed at once.
void rude_trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
