// The natives of the window layer: show, unview, hide, the event loop, the
// face text accessors, and the do-nothing stand-ins that the layout code
// replaces with its own definitions.
#include <algorithm>
#include <string>
#include "core/context.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/objects.h"
#include "natives/native.h"
#include "rude/event_calls.h"
#include "rude/event_pump.h"
#include "rude/face_fields.h"
#include "rude/window_view.h"

namespace {

Value* n_show(Value* r, Value* a, int) {
  Value face = a[0];
  // show_value works on a copy of the argument, and that copy, as show_value leaves it, is
  // returned.
  show_value(&face);
  *r = face;
  return r;
}

// Windows are hidden by a posted message, not destroyed, so their records and handles stay.
void hide_windows_of(const Value* face) {
  for (WindowRecord* w = g_rude.registry; w; w = w->next) {
    if (!w->win || !same_face(&w->face, face)) continue;
    if (rude_debug()) rude_trace("[unview] hiding win %p\n", (void*)w->win);
    ws().post(w->win, POST_HIDE);
  }
}

// /only with an object removes that face from the screen pane and hides its windows. /all, or
// /only without an object, empties the pane, destroys every window and stops the event loop. A
// plain call removes the pane's last child only when the pane holds at least two, then hides that
// child's windows.
Value* n_unview(Value* r, Value* a, int count) {
  RefArg only = refinement(a, count, "only");
  RefArg all = refinement(a, count, "all");
  const Value* face = only.on && only.arg && only.arg->type == T_OBJECT ? only.arg : nullptr;
  if (rude_debug()) {
    std::string line = "[unview] n=" + std::to_string(count);
    for (int i = 0; i < count; i++) line += " arg" + std::to_string(i) + "=" + std::to_string(a[i].type);
    rude_trace("%s\n", line.c_str());
    line = "[unview] target=" + std::string(face ? "" : "(none)");
    char buf[64];
    if (face) { std::snprintf(buf, sizeof buf, "%p", (void*)face->ctx); line += buf; }
    for (WindowRecord* w = g_rude.registry; w; w = w->next) {
      std::snprintf(buf, sizeof buf, " win=%p/%p", (void*)w->face.ctx, (void*)w->win);
      line += buf;
    }
    rude_trace("%s\n", line.c_str());
  }
  const Value* pane = screen_pane();
  if (face) {
    Value target = *face;
    if (rude_debug()) rude_trace("[unview] pane len=%d target=%p\n", pane ? value_len(pane) : 0, (void*)target.ctx);
    // A negative result means the face was not in the pane; its windows are hidden anyway.
    int removed = remove_from_screen_pane(&target);
    if (removed >= 0 && rude_debug()) rude_trace("[unview] removed child %d\n", removed);
    hide_windows_of(&target);
  } else if (all.on || only.on) {
    if (pane) series_clear(pane->ser);
    // destroy_window returns at once for records whose window no longer exists.
    for (WindowRecord* w = g_rude.registry; w; w = w->next) destroy_window(w);
    g_rude.event_loop = false;
  } else if (pane && value_len(pane) >= 2) {
    // Copied before the removal, so it can still be used after series_remove.
    Value last = value_cells(pane)[value_len(pane) - 1];
    series_remove(pane->ser, pane->pos + value_len(pane) - 1, 1);
    if (last.type == T_OBJECT) hide_windows_of(&last);
  }
  return ret_none(r);
}

Value* n_hide(Value* r, Value* a, int) { return ret_value(r, &a[0]); }

// Returns none when the system object is missing. An existing rude object is reused, otherwise one
// is made and stored in the system object.
Value* n_init_view_system(Value* r, Value*, int) {
  Value* sys = get_system_field("");
  if (!sys || sys->type != T_OBJECT) return ret_none(r);
  Value rude;
  if (const Value* existing = rude_object()) {
    rude = *existing;
  } else {
    Value spec = make_block();
    make_object(&rude, &spec);
    context_set(sys->ctx, intern_symbol("rude"), &rude);
  }
  Value v;
  auto add_missing = [&](const char* name, const Value* value) {
    // Only names not already in the object are added, so a second call keeps values set earlier.
    if (context_find(rude.ctx, intern_symbol(name)) < 0) context_add(rude.ctx, intern_symbol(name), value);
  };
  set_none(&v);
  add_missing("screen-gob", &v);
  // The default screen size is 1024x768.
  set_pair(&v, 1024, 768);
  add_missing("screen-size", &v);
  set_pair(&v, 0, 0);
  add_missing("screen-offset", &v);
  return ret_none(r);
}

Value* n_do_events(Value* r, Value*, int) {
  run_event_loop();
  return ret_none(r);
}

Value* n_get_face(Value* r, Value* a, int) {
  // Returns none when the face has no text field.
  const Value* t = face_field(&a[0], "text");
  if (t) return ret_value(r, t);
  return ret_none(r);
}

Value* n_set_face(Value* r, Value* a, int) {
  set_face_field(&a[0], "text", &a[1]);
  // Returns the value that was stored, not the face.
  return ret_value(r, &a[1]);
}

Value* n_nothing(Value* r, Value*, int) { return ret_none(r); }
Value* n_first_arg(Value* r, Value* a, int) { return ret_value(r, &a[0]); }

// Each row gives the name, the argument spec and the handler. rude and layout return none, and
// stylize returns its spec unchanged.
const NativeRow rows[] = {
    {"rude", "spec /no-wait", n_nothing},
    {"unview", "/all /only face", n_unview},
    {"show", "face", n_show},
    {"hide", "face /show", n_hide},
    {"do-events", "", n_do_events},
    {"get-face", "face", n_get_face},
    {"set-face", "face value", n_set_face},
    {"layout", "spec", n_nothing},
    {"stylize", "spec", n_first_arg},
    {"init-view-system", "", n_init_view_system},
};

}  // namespace

NATIVE_FAMILY(window_natives_family, rows);

void store_screen_size() {
  const Value* screen = screen_face();
  if (!screen) return;
  int w, h;
  ws().screen_size(&w, &h);
  Value size;
  // Each axis is replaced on its own: a reported 0x0 becomes 1024x768, and 1920x200 becomes
  // 1920x768.
  set_pair(&size, w < 320 ? 1024 : w, h < 240 ? 768 : h);
  set_face_field(screen, "size", &size);
}
