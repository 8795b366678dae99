// Mapping face trees onto windows: each window face of screen-face's pane
// becomes a top-level window, each of its direct children a control (a
// native one for some styles, else a canvas the layer paints).
#pragma once
#include "core/value.h"
#include "rude/window_registry.h"

// The control kind a direct child's style asks for.
int control_kind(const Value* face);
// What show does with one value (a block shows each of its values).
void show_value(const Value* v, int depth = 0);
void show_window(const Value* face);
void rebuild_controls(WindowRecord* w);
void reposition_controls(WindowRecord* w);
// Copies edit texts and check states of the window's controls into their faces.
void sync_controls(WindowRecord* w);
// Destroys every window whose face left screen-face's pane (all of them
// when the pane is not a block). Nothing when there is no screen-face.
void destroy_stale_windows();
// The timer interval of one face in milliseconds (0: no timer), and the
// smallest over a window face and its panes.
int face_rate(const Value* face);
int window_rate(const Value* face);
