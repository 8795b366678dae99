// The window registry and the layer's process-wide state.
#include "rude/window_registry.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "core/memory.h"
#include "rude/headless_windows.h"

RudeState g_rude;
extern const WindowHandlers kRudeHandlers;

// The display backend when its module is there and a display can be
// opened, else the headless one. QX_WINDOW_SYSTEM set to "headless" or to
// the display backend's name forces the choice.
const WindowSystem& ws() {
  static const WindowSystem* sys = [] {
    const char* want = std::getenv("QX_WINDOW_SYSTEM");
    bool headless = want && !std::strcmp(want, "headless");
    // With no display named and none asked for, none could open: the
    // display module is then not even loaded, which keeps start-up (it
    // reads the screen size) short for scripts run without one.
    const char* named = std::getenv("DISPLAY");
    bool no_display = !want && (!named || !*named);
    const WindowSystem* display = headless || no_display ? nullptr : display_backend();
    const WindowSystem* chosen = &kHeadlessWindows;
    if (display) {
      if (display->open()) chosen = display;
      else if (want && !std::strcmp(want, display->name))
        std::fprintf(stderr, "** no display for the %s window system; windows are headless\n", want);
    } else if (want && !headless) {
      std::fprintf(stderr, "** no %s window system in this program; windows are headless\n", want);
    }
    chosen->set_handlers(&kRudeHandlers);
    return chosen;
  }();
  return *sys;
}

WindowRecord* find_window_record(Context* face) {
  for (WindowRecord* w = g_rude.registry; w; w = w->next)
    if (w->face.type == T_OBJECT && w->face.ctx == face) return w;
  return nullptr;
}

WindowRecord* add_window_record(const Value* face) {
  WindowRecord* w = (WindowRecord*)gc_alloc(sizeof(WindowRecord));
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
