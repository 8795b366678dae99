// The window registry and the layer's process-wide state.
#include "rude/window_registry.h"
#include <gc.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

RudeState g_rude;
extern const WindowHandlers kRudeHandlers;

const WindowSystem& ws() {
  static const WindowSystem& sys = [] () -> const WindowSystem& {
    const WindowSystem& s = window_system();
    s.set_handlers(&kRudeHandlers);
    return s;
  }();
  return sys;
}

WindowRecord* find_window_record(Context* face) {
  for (WindowRecord* w = g_rude.registry; w; w = w->next)
    if (w->face.type == T_OBJECT && w->face.ctx == face) return w;
  return nullptr;
}

WindowRecord* add_window_record(const Value* face) {
  WindowRecord* w = (WindowRecord*)GC_MALLOC(sizeof(WindowRecord));
  w->face = *face;
  w->next = g_rude.registry;
  g_rude.registry = w;
  return w;
}

WindowRecord* window_record_of(WinHandle win) {
  if (!win) return nullptr;
  for (WindowRecord* w = g_rude.registry; w; w = w->next)
    if (w->win == win) return w;
  return nullptr;
}

ControlRecord* control_record_of(WinHandle win) {
  if (!win) return nullptr;
  for (WindowRecord* w = g_rude.registry; w; w = w->next)
    for (ControlRecord* c = w->controls; c; c = c->next)
      if (c->win == win) return c;
  return nullptr;
}

bool any_window_open() {
  for (WindowRecord* w = g_rude.registry; w; w = w->next)
    if (w->win) return true;
  return false;
}

void clear_controls(WindowRecord* w) {
  // Unlinked first: nothing may reach these records while they go.
  ControlRecord* list = w->controls;
  w->controls = nullptr;
  for (ControlRecord* c = list; c; c = c->next) {
    c->live = false;
    WinHandle win = c->win;
    FontHandle font = c->font;
    c->win = nullptr;
    c->font = nullptr;
    if (win && win == g_rude.hovered) g_rude.hovered = nullptr;
    if (win) ws().destroy(win);
    if (font) ws().free_font(font);
  }
}

void destroy_window(WindowRecord* w) {
  if (!w->win) return;
  WinHandle win = w->win;
  ws().kill_timer(win);
  for (ControlRecord* c = w->controls; c; c = c->next) {
    if (c->win == g_rude.hovered) g_rude.hovered = nullptr;
    c->win = nullptr;  // destroyed with their window
  }
  w->win = nullptr;
  ws().destroy(win);
  if (!any_window_open()) g_rude.event_loop = false;
}

bool rude_debug() {
  static const bool on = std::getenv("QX_RUDE_DEBUG") != nullptr;
  return on;
}

void rude_trace(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stdout, fmt, ap);
  va_end(ap);
  std::fflush(stdout);
}
