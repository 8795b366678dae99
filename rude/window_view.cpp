// Showing faces: window records, the controls of a window's direct
// children, and copying native control state back into faces.
#include "rude/window_view.h"
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "core/memory.h"
#include "core/context.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "rude/effect_block.h"
#include "rude/face_fields.h"

namespace {

// set_parent_faces stops at this depth, so parent-face is set on a window's child (depth 0) and on
// at most eight levels of panes below it.
constexpr int kMaxParentDepth = 9;
// rate_over returns 0 at this depth, so faces nested deeper add no timer rate.
constexpr int kMaxRateDepth = 13;

// style_in compares the face's style word field with each name, so any of these styles gives that
// kind of control.
const char* const kButtonStyles[] = {"button", "btn", "btn-enter", "btn-cancel", "btn-help"};
const char* const kCheckStyles[] = {"check", "check-line", "check-mark", "toggle", "tog"};
const char* const kRadioStyles[] = {"radio", "radio-line", "rotary"};

template <size_t N>
bool style_in(const Value* face, const char* const (&styles)[N]) {
  for (const char* s : styles)
    if (word_field_is(face, "style", s)) return true;
  return false;
}

// The standard text-edit feel, when the layout code defines one.
const Value* standard_edit_feel() {
  // Null when the root has no ctx-text object; drawn_edit then looks only at the effect.
  const Value* ctx = context_get(g_root, intern_symbol("ctx-text"));
  if (!ctx || ctx->type != T_OBJECT) return nullptr;
  return face_object(ctx, "edit");
}

// An edit style stays drawn when it has an effect, or a feel of its own.
bool drawn_edit(const Value* face) {
  // An effect counts when it is anything but none or unset; a feel counts only when it is an
  // object whose context differs from the standard edit feel's.
  const Value* effect = face_field(face, "effect");
  if (effect && effect->type != T_NONE && effect->type != T_UNSET) return true;
  const Value* feel = face_field(face, "feel");
  const Value* standard = standard_edit_feel();
  return standard && feel && feel->type == T_OBJECT && feel->ctx != standard->ctx;
}

// Only the five native kinds get their own class; slider, progress, drawn and unknown kinds become
// a canvas the layer paints.
ControlClass control_class(int kind) {
  switch (kind) {
    case KIND_BUTTON: return CTL_BUTTON;
    case KIND_FIELD: return CTL_FIELD;
    case KIND_AREA: return CTL_AREA;
    case KIND_CHECK: return CTL_CHECK;
    case KIND_RADIO: return CTL_RADIO;
    default: return CTL_CANVAS;
  }
}

// Depends on the kinds button, field, area, check and radio having consecutive values, the same
// five that control_class maps to native classes.
bool native_control(int kind) { return kind >= KIND_BUTTON && kind <= KIND_RADIO; }

// An empty text gives the bare name; otherwise the text is prefixed, as "Main" becoming "KELVO -
// Main", and the result is cut to 511 bytes.
std::string window_title(const Value* face) {
  std::string text = face_text(face);
  if (text.empty()) return "KELVO";
  std::string title = "KELVO - " + text;
  if (title.size() > 511) title.resize(511);
  return title;
}

// Each side of the size pair is raised to at least 20, so 10x500 gives 20x500; a face without a
// size pair gets 400x300.
void client_size_of(const Value* face, int* w, int* h) {
  int64_t x, y;
  if (pair_field(face, "size", &x, &y)) {
    *w = clamp_coord(std::max<int64_t>(x, 20));
    *h = clamp_coord(std::max<int64_t>(y, 20));
  } else {
    *w = 400;
    *h = 300;
  }
}

// Recurses only into block panes, not into a pane holding a single object, and walks a copy of the
// pane's cells rather than the pane's series while setting fields.
void set_parent_faces(const Value* face, const Value* parent, int depth) {
  if (depth >= kMaxParentDepth || face->type != T_OBJECT) return;
  set_face_field(face, "parent-face", parent);
  const Value* pane = face_field(face, "pane");
  if (!pane || pane->type != T_BLOCK || !pane->ser) return;
  std::vector<Value> subs(value_cells(pane), value_cells(pane) + value_len(pane));
  for (const Value& sub : subs) set_parent_faces(&sub, face, depth + 1);
}

// The rate is traced even when there is no window; a zero rate kills the timer, and any other rate
// is clamped to 10..60000 ms, so a 5 ms rate runs every 10 ms.
void start_timer(WindowRecord* w) {
  int ms = window_rate(&w->face);
  if (rude_debug()) rude_trace("[rate] ms=%d\n", ms);
  if (!w->win) return;
  if (ms == 0) ws().kill_timer(w->win);
  else ws().set_timer(w->win, std::max(10, std::min(ms, 60000)));
}

// Gives the smallest nonzero rate over the face and its panes, which may be a block or one object;
// 0 means no timer, so a face with no rate never lowers the result.
int rate_over(const Value* face, int depth) {
  if (depth >= kMaxRateDepth || !face || face->type != T_OBJECT) return 0;
  int best = face_rate(face);
  auto take = [&](const Value* sub) {
    int r = rate_over(sub, depth + 1);
    if (r && (!best || r < best)) best = r;
  };
  const Value* pane = face_field(face, "pane");
  if (pane && pane->type == T_BLOCK && pane->ser) {
    std::vector<Value> subs(value_cells(pane), value_cells(pane) + value_len(pane));
    for (const Value& sub : subs) take(&sub);
  } else if (pane && pane->type == T_OBJECT) {
    Value sub = *pane;
    take(&sub);
  }
  return best;
}

}  // namespace

// Edit styles that have an effect or a feel of their own are checked first, so they stay drawn
// before the field and area tests can match; any unknown style is drawn.
int control_kind(const Value* face) {
  if ((word_field_is(face, "style", "area") || word_field_is(face, "style", "field")) && drawn_edit(face))
    return KIND_DRAWN;
  if (style_in(face, kButtonStyles)) return KIND_BUTTON;
  if (word_field_is(face, "style", "field")) return KIND_FIELD;
  if (word_field_is(face, "style", "area")) return KIND_AREA;
  if (style_in(face, kCheckStyles)) return KIND_CHECK;
  if (style_in(face, kRadioStyles)) return KIND_RADIO;
  if (word_field_is(face, "style", "slider") || word_field_is(face, "style", "scroller")) return KIND_SLIDER;
  if (word_field_is(face, "style", "progress")) return KIND_PROGRESS;
  return KIND_DRAWN;
}

// An integer rate counts ticks per second, so 4 gives 1000/4 = 250 ms; a zero or negative number
// gives 50; a time gives seconds*1000 plus nanos/1000000, so i=2 with nanos=500000000 gives 2500;
// a missing field or any other type gives 0.
int face_rate(const Value* face) {
  const Value* r = face_field(face, "rate");
  if (!r) return 0;
  switch (r->type) {
    case T_INTEGER: return r->i > 0 ? (int)(1000 / r->i) : 50;
    case T_DECIMAL: {
      if (!(r->d > 0)) return 50;
      double ms = std::trunc(1000 / r->d);
      return ms > 1e9 ? 1000000000 : (int)ms;
    }
    case T_TIME: {
      int64_t ms = r->i > 1000000000 ? 1000000000 : r->i * 1000 + r->nanos / 1000000;
      return ms > 0 ? (int)std::min<int64_t>(ms, 1000000000) : 50;
    }
    default: return 0;
  }
}

int window_rate(const Value* face) { return rate_over(face, 0); }

// The available area starts from the face's size (default 400x300) and is replaced by the live
// client size on each side where that exceeds 10 pixels. Each direct object child of a block pane
// becomes a control; children that are not objects are skipped.
void rebuild_controls(WindowRecord* w) {
  if (w->win) ws().set_title(w->win, window_title(&w->face));
  clear_controls(w);
  int avail_w = 400, avail_h = 300;
  int64_t sx, sy;
  if (pair_field(&w->face, "size", &sx, &sy)) {
    avail_w = clamp_coord(sx);
    avail_h = clamp_coord(sy);
  }
  if (w->win) {
    int cw, ch;
    ws().client_size(w->win, &cw, &ch);
    if (cw > 10) avail_w = cw;
    if (ch > 10) avail_h = ch;
  }
  const Value* pane = face_field(&w->face, "pane");
  if (pane && pane->type == T_BLOCK && pane->ser) {
    std::vector<Value> subs(value_cells(pane), value_cells(pane) + value_len(pane));
    // Appending through the tail pointer keeps the records in pane order.
    ControlRecord** tail = &w->controls;
    for (const Value& child : subs) {
      if (child.type != T_OBJECT) continue;
      set_parent_faces(&child, &w->face, 0);
      ControlRecord* c = (ControlRecord*)gc_alloc(sizeof(ControlRecord));
      c->face = child;
      c->owner = w;
      c->live = true;
      c->kind = control_kind(&child);
      *tail = c;
      tail = &c->next;
      // A child without offset or size is placed at 0x0 with 100x24, and each side is kept at 2 or
      // more.
      int64_t x = 0, y = 0, cw = 100, ch = 24;
      pair_field(&child, "offset", &x, &y);
      pair_field(&child, "size", &cw, &ch);
      cw = std::max<int64_t>(cw, 2);
      ch = std::max<int64_t>(ch, 2);
      std::string text = native_control(c->kind) ? face_text(&child) : std::string();
      if (w->win)
        c->win = ws().create_control(w->win, control_class(c->kind), text, clamp_coord(x), clamp_coord(y),
                                     std::min<int>(clamp_coord(cw), avail_w), std::min<int>(clamp_coord(ch), avail_h));
      // The font is made even when no native control could be created.
      c->font = ws().make_font(face_font_spec(&child));
      if (c->win) {
        ws().set_font(c->win, c->font);
        if (c->kind == KIND_CHECK || c->kind == KIND_RADIO) {
          const Value* data = face_field(&child, "data");
          // A check or radio starts checked when either its data or its state field is truthy.
          ws().set_check(c->win, truthy(data) || truthy(face_field(&child, "state")));
        }
      }
    }
  }
  if (w->win) ws().invalidate(w->win);
}

// Moves only controls that already have a handle, using the face's current offset and size; unlike
// rebuild_controls, sizes are not capped to the window, and no records are added or removed.
void reposition_controls(WindowRecord* w) {
  for (ControlRecord* c = w->controls; c; c = c->next) {
    if (!c->win) continue;
    int64_t x = 0, y = 0, cw = 100, ch = 24;
    pair_field(&c->face, "offset", &x, &y);
    pair_field(&c->face, "size", &cw, &ch);
    cw = std::max<int64_t>(cw, 2);
    ch = std::max<int64_t>(ch, 2);
    if (rude_debug()) {
      std::string t = face_text(&c->face);
      rude_trace("[repos] %s %d,%d %dx%d\n", t.empty() ? "?" : t.c_str(), clamp_coord(x), clamp_coord(y),
                 clamp_coord(cw), clamp_coord(ch));
    }
    ws().move_control(c->win, clamp_coord(x), clamp_coord(y), clamp_coord(cw), clamp_coord(ch));
    ws().invalidate(c->win);
  }
  if (w->win) ws().invalidate(w->win);
}

// Field and area text is copied into text, cut to 4095 bytes; check and radio state goes into data
// as a logic. Other kinds are left alone.
void sync_controls(WindowRecord* w) {
  for (ControlRecord* c = w->controls; c; c = c->next) {
    if (!c->win) continue;
    if (c->kind == KIND_FIELD || c->kind == KIND_AREA) {
      std::string text = ws().get_text(c->win);
      if (text.size() > 4095) text.resize(4095);
      Value s = make_string(text);
      set_face_field(&c->face, "text", &s);
    } else if (c->kind == KIND_CHECK || c->kind == KIND_RADIO) {
      Value v;
      set_logic(&v, ws().get_check(c->win));
      set_face_field(&c->face, "data", &v);
    }
  }
}

// A window is created only when its record has no handle, at the face's offset or 60x60. Creating
// it shows it, turns the event loop on and posts an activation. Every call also restores the
// face's client size, rebuilds all controls and restarts the timer.
void show_window(const Value* face) {
  int cw, ch;
  client_size_of(face, &cw, &ch);
  WindowRecord* w = find_window_record(face->ctx);
  if (rude_debug()) {
    const Value* t = face_field(face, "text");
    rude_trace("[view] Show_One_Window text=%s size=%dx%d hwnd=%p\n",
               t && t->type == T_STRING ? std::string(value_bytes(t)).c_str() : "(none)", cw, ch,
               w ? (void*)w->win : nullptr);
  }
  if (!w) w = add_window_record(face);
  if (!w->win) {
    int64_t x = 60, y = 60;
    pair_field(face, "offset", &x, &y);
    w->win = ws().create_window(window_title(face).c_str(), clamp_coord(x), clamp_coord(y), cw, ch);
    if (w->win) {
      ws().show(w->win);
      g_rude.event_loop = true;
      ws().post(w->win, POST_ACTIVATE);
    }
  }
  if (w->win) {
    int now_w, now_h;
    ws().client_size(w->win, &now_w, &now_h);
    if (now_w != cw || now_h != ch) ws().set_client_size(w->win, cw, ch);
  }
  rebuild_controls(w);
  start_timer(w);
}

void destroy_stale_windows() {
  if (!screen_face()) return;
  for (WindowRecord* w = g_rude.registry; w; w = w->next)
    if (w->win && !in_screen_pane(&w->face)) destroy_window(w);
}

void show_value(const Value* v, int depth) {
  if (v->type == T_BLOCK && v->ser) {
    // Blocks nested deeper than 64 levels are ignored.
    if (depth > 64) return;
    std::vector<Value> items(value_cells(v), value_cells(v) + value_len(v));
    for (const Value& item : items) show_value(&item, depth + 1);
    return;
  }
  if (v->type != T_OBJECT) return;
  Value face = *v;
  const Value* screen = screen_face();
  // Showing screen-face destroys windows whose faces left its pane, then shows every object in the
  // pane, existing windows included.
  if (screen && same_face(screen, &face)) {
    for (WindowRecord* w = g_rude.registry; w; w = w->next) {
      if (!w->win || in_screen_pane(&w->face)) continue;
      if (rude_debug()) {
        std::fflush(stdout);
        std::fprintf(stderr, "[view] destroy stale window\n");
      }
      destroy_window(w);
    }
    // The event loop is turned off only once no window remains open.
    if (!any_window_open()) g_rude.event_loop = false;
    if (const Value* pane = screen_pane()) {
      std::vector<Value> wins(value_cells(pane), value_cells(pane) + value_len(pane));
      for (const Value& win : wins)
        if (win.type == T_OBJECT) show_window(&win);
    }
    return;
  }
  // A window face of screen-face's pane is shown as a whole window.
  if (screen && in_screen_pane(&face)) {
    show_window(&face);
    return;
  }
  if (rude_debug()) rude_trace("[show] child face\n");
  ControlRecord* found = nullptr;
  // Any other face is looked up among the controls of every window; a face that is not a direct
  // child of a shown window matches nothing and is ignored.
  for (WindowRecord* w = g_rude.registry; w && !found; w = w->next)
    for (ControlRecord* c = w->controls; c && !found; c = c->next)
      if (same_face(&c->face, &face)) found = c;
  const Value* focal = focal_face();
  bool is_focal = focal && same_face(focal, &face);
  if (rude_debug()) {
    const Value* style = face_field(focal, "style");
    rude_trace("[show] entry=%p owner=%p hwnd=%p kind=%d focal-style=%s match=%d\n", (void*)found,
               found ? (void*)found->owner : nullptr, found ? (void*)found->win : nullptr, found ? found->kind : -1,
               style && style->type == T_WORD ? symbol_text(style->word.sym) : "?", is_focal ? 1 : 0);
  }
  if (!found) return;
  if (!found->win) {
    // A control without a native handle makes its whole window's controls be rebuilt instead.
    rebuild_controls(found->owner);
    return;
  }
  // Only native controls take the face's text; canvases are just repainted.
  if (native_control(found->kind)) ws().set_text(found->win, face_text(&face));
  ws().invalidate(found->win);
  // A focal field or area activates its top-level window and takes the keyboard focus.
  if (is_focal && (found->kind == KIND_FIELD || found->kind == KIND_AREA)) {
    WinHandle top = ws().top_of(found->win);
    ws().activate(top);
    ws().set_focus(found->win);
    if (rude_debug())
      rude_trace("[focus] hwnd=%p top=%p focus=%p active=%p\n", (void*)found->win, (void*)top, (void*)ws().focus(),
                 (void*)top);
  }
}
