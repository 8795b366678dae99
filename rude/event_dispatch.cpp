// Event dispatch: what the window system reports (mouse over canvases,
// control clicks and focus, keys, close, resize, timer ticks, paint
// requests) becomes feel calls, actions and event objects.
#include <algorithm>
#include <string>
#include <vector>
#include "core/context.h"
#include "core/datatypes.h"
#include "core/equal.h"
#include "core/series.h"
#include "core/symbols.h"
#include "loader/mold.h"
#include "rude/effect_block.h"
#include "rude/event_calls.h"
#include "rude/face_fields.h"
#include "rude/screen_render.h"
#include "rude/window_view.h"

namespace {

// hit_test stops descending once depth reaches 9, so a face nested deeper, or a pane that leads
// back to an outer face, ends the descent and try_enter reports the face it reached as the hit.
constexpr int kMaxHitDepth = 9;
// Bounds the recursion of key_search and timer_walk to 13 levels of panes.
constexpr int kMaxSearchDepth = 13;
// on_mouse climbs at most 12 parent-face links while turning the reported point into
// canvas-relative coordinates.
constexpr int kMaxOffsetChain = 12;

// Used by the trace lines: a missing field shows as the given placeholder instead of a molded
// value.
std::string molded_or(const Value* v, const char* missing) { return v ? mold_value(v) : missing; }

// ---- hit testing ------------------------------------------------------------

struct Hit {
  // The deepest face found under the point, held as a value rather than a pointer into a pane.
  Value face;
  int64_t x, y;  // the point relative to the face
};

// Declared ahead because try_enter and hit_test call each other.
bool hit_test(const Value* face, int64_t x, int64_t y, int depth, Hit* hit);

// Enters sub when the point lies inside it; the deepest face wins.
bool try_enter(const Value* sub, int64_t x, int64_t y, int depth, Hit* hit) {
  // A sub-face without an offset sits at 0x0, but one without a size pair can never be hit.
  int64_t ox = 0, oy = 0, w, h;
  if (sub->type != T_OBJECT || !pair_field(sub, "size", &w, &h)) return false;
  pair_field(sub, "offset", &ox, &oy);
  // The bounds are half-open: a face at offset 10x10 with size 20x20 takes x and y from 10 to 29,
  // so a point at 30 misses it.
  if (x < ox || y < oy || x >= ox + w || y >= oy + h) return false;
  // When nothing inside sub claims the point, sub itself is the hit, with the point made relative
  // to its offset; true either way, so the caller stops looking at siblings.
  if (!hit_test(sub, x - ox, y - oy, depth + 1, hit)) *hit = Hit{*sub, x - ox, y - oy};
  return true;
}

bool hit_test(const Value* face, int64_t x, int64_t y, int depth, Hit* hit) {
  if (depth >= kMaxHitDepth) return false;
  const Value* pv = face_field(face, "pane");
  if (!pv) return false;
  Value pane = *pv;
  if (pane.type == T_BLOCK && pane.ser) {
    // The sub-faces are taken out of the block first, because an iterated pane further down runs
    // code that could change this block while the loop walks it.
    std::vector<Value> subs(value_cells(&pane), value_cells(&pane) + value_len(&pane));
    // Tested from the last face back, so of two overlapping siblings the later one in the pane
    // wins.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
      if (try_enter(&*it, x, y, depth, hit)) return true;
    return false;
  }
  if (pane.type == T_OBJECT) {
    int64_t ox, oy;
    // An object pane is entered only when it has an offset, although try_enter itself would
    // default it to 0x0.
    if (!pair_field(&pane, "offset", &ox, &oy)) return false;
    return try_enter(&pane, x, y, depth, hit);
  }
  if (!is_callable(pane.type)) return false;
  // An iterated pane answers which row is under the point, then that row.
  Value args[2] = {*face}, id;
  // First call: the face and the point as a pair, answered by the row id under that point.
  set_pair(&args[1], x, y);
  bool ok = guarded_call(&pane, args, 2, &id);
  if (rude_debug())
    rude_trace("[pane-hit] face=%s xy=%lld,%lld id=%s\n", face_text(face).c_str(), (long long)x, (long long)y,
               ok ? mold_value(&id).c_str() : "ERR");
  // Only a positive integer id names a row; zero, negatives, other types or an error leave the hit
  // to the caller's face.
  if (!ok || id.type != T_INTEGER || id.i <= 0) return false;
  Value row;
  // Second call: the same function with the integer id, answered by that row's face.
  args[1] = id;
  bool row_ok = guarded_call(&pane, args, 2, &row);
  if (rude_debug())
    rude_trace("[pane-row] id=%lld ok=%d text=%s\n", (long long)id.i, row_ok ? 1 : 0, face_text(&row).c_str());
  if (!row_ok || row.type != T_OBJECT) return false;
  int64_t ox = 0, oy = 0;
  // The row is entered without any bounds check; only its offset, defaulting to 0x0, shifts the
  // point.
  pair_field(&row, "offset", &ox, &oy);
  if (!hit_test(&row, x - ox, y - oy, depth + 1, hit)) *hit = Hit{row, x - ox, y - oy};
  return true;
}

// ---- keys -------------------------------------------------------------------

// A native field or area has the keyboard focus: it takes typed text itself.
bool native_edit_has_focus() {
  // Null when the focused window is not one of the layer's controls, which counts as no native
  // edit having the focus.
  ControlRecord* focused = control_record_of(ws().focus());
  return focused && (focused->kind == KIND_FIELD || focused->kind == KIND_AREA);
}

// The key value of a key that went down, or none.
Value key_value(Key key, Modifiers m) {
  Value v;
  set_none(&v);
  // Indexed by the Key value itself, so its entries have to follow the enum from KEY_PAGE_UP to
  // KEY_DELETE; the leading nulls are never read.
  static const char* const named[] = {nullptr, nullptr, nullptr, nullptr, nullptr, "page-up", "page-down",
                                       "end", "home", "left", "up", "right", "down", "insert", "delete"};
  if (key >= KEY_F1 && key <= KEY_F12) {
    // F1 becomes the word f1 and F12 the word f12.
    v = make_word("f" + std::to_string(key - KEY_F1 + 1));
  } else if (key >= KEY_LETTER_A && key <= KEY_LETTER_Z) {
    // Letters have a value only with control held: ctrl+A is char 1 and ctrl+Z char 26; without it
    // the key stays none and its typed text is sent instead.
    if (m.control) set_char(&v, (uint8_t)(key - KEY_LETTER_A + 1));
  } else if (key == KEY_BACKSPACE) {
    set_char(&v, 8);
  } else if (key == KEY_TAB) {
    set_char(&v, 9);
  } else if (key == KEY_ENTER) {
    set_char(&v, 13);
  } else if (key == KEY_ESCAPE) {
    set_char(&v, 27);
  } else if (key >= KEY_PAGE_UP && key <= KEY_DELETE) {
    v = make_word(named[key]);
  }
  return v;
}

// The conventional virtual-key number of a key, for the trace lines, so a
// trace reads the same whatever window system produced it; 0 for keys the
// layer does not distinguish.
unsigned virtual_key(Key key) {
  static const unsigned named[] = {0, 8, 9, 13, 27, 33, 34, 35, 36, 37, 38, 39, 40, 45, 46};
  if (key >= KEY_F1 && key <= KEY_F12) return 112 + (key - KEY_F1);
  if (key >= KEY_LETTER_A && key <= KEY_LETTER_Z) return 'A' + (key - KEY_LETTER_A);
  // Keys outside KEY_OTHER to KEY_DELETE trace as 0; F1 gives 112 and the letter keys their
  // capital character code.
  return key >= KEY_OTHER && key <= KEY_DELETE ? named[key] : 0;
}

bool keycode_matches(const Value* code, const Value* key) {
  if (!code) return false;
  // A keycode is either one char or word, or a block listing several; any other type never
  // matches.
  if (code->type == T_CHAR || code->type == T_WORD) return values_equal(code, key, false);
  if (code->type != T_BLOCK || !code->ser) return false;
  const Value* v = value_cells(code);
  for (int32_t i = 0, n = value_len(code); i < n; i++)
    if (values_equal(&v[i], key, false)) return true;
  return false;
}

// Depth first in pane order, a face before its sub-faces, and the first match wins; iterated
// (function) panes are not searched.
bool key_search(const Value* face, const Value* key, int depth, Value* found) {
  if (depth >= kMaxSearchDepth || !face || face->type != T_OBJECT) return false;
  if (keycode_matches(face_field(face, "keycode"), key)) {
    *found = *face;
    return true;
  }
  const Value* pane = face_field(face, "pane");
  if (pane && pane->type == T_BLOCK && pane->ser) {
    std::vector<Value> subs(value_cells(pane), value_cells(pane) + value_len(pane));
    for (const Value& sub : subs)
      if (key_search(&sub, key, depth + 1, found)) return true;
  } else if (pane && pane->type == T_OBJECT) {
    Value sub = *pane;
    return key_search(&sub, key, depth + 1, found);
  }
  return false;
}

// ---- timers -------------------------------------------------------------------

void timer_walk(const Value* face, int depth) {
  // Once an exit is pending the walk stops, so the remaining faces miss this tick.
  if (depth >= kMaxSearchDepth || !face || face->type != T_OBJECT || exit_pending()) return;
  Value f = *face;
  // Only a face with a nonzero rate gets a time event; the face stands as both face and window in
  // it, and engage's answer is not used.
  if (int rate = face_rate(&f)) {
    if (rude_debug()) {
      const Value* eng = face_field(face_object(&f, "feel"), "engage");
      rude_trace("[time] depth=%d rate=%d feel=%s\n", depth, rate, type_name(eng ? eng->type : T_NONE));
    }
    Value event;
    make_event(&event, "time", 0, 0, nullptr, &f, &f, Modifiers());
    engage(&f, "time", &event);
  }
  const Value* pane = face_field(&f, "pane");
  if (pane && pane->type == T_BLOCK && pane->ser) {
    std::vector<Value> subs(value_cells(pane), value_cells(pane) + value_len(pane));
    // The sub-faces get their ticks after the face itself, in pane order.
    for (const Value& sub : subs) timer_walk(&sub, depth + 1);
  } else if (pane && pane->type == T_OBJECT) {
    Value sub = *pane;
    timer_walk(&sub, depth + 1);
  }
}

// ---- native control actions -------------------------------------------------

void native_control_action(ControlRecord* c) {
  WindowRecord* owner = c->owner;
  Value face = c->face;
  const Value* a = face_field(&face, "action");
  // Anything but a function or a block counts as no action; the sync, the stale-window pass and
  // the reposition still run.
  bool callable = a && (is_callable(a->type) || a->type == T_BLOCK);
  sync_controls(owner);
  if (callable) action_call(&face);
  destroy_stale_windows();
  // The action may have closed the owner; its controls are repositioned only while it still has a
  // window handle.
  if (owner->win) {
    if (rude_debug()) rude_trace("[action] reposition\n");
    reposition_controls(owner);
  }
}

// Without a screen-face nothing is stored; otherwise the focal face goes to system/rude,
// screen-face and the global word, the places focal_face reads in that order.
void set_focal_face(const Value* face) {
  const Value* screen = screen_face();
  if (!screen) return;
  set_face_field(rude_object(), "focal-face", face);
  set_face_field(screen, "focal-face", face);
  context_set(g_root, intern_symbol("focal-face"), face);
}

// ---- the handlers -------------------------------------------------------------

void on_paint_background(WinHandle top, PaintContext* pc, int w, int h) {
  // A top-level window with a record paints its face's background; any other gets a plain grey
  // fill.
  if (WindowRecord* rec = window_record_of(top)) {
    Value face = rec->face;
    paint_window_background(&face, pc, 0, w, h, h);
  } else {
    paint_fill(pc, 0, 0, w, h, Rgb{224, 224, 224});
  }
}

void on_paint_canvas(WinHandle canvas, PaintContext* pc, int w, int h) {
  ControlRecord* c = control_record_of(canvas);
  if (!c) {
    paint_fill(pc, 0, 0, w, h, Rgb{224, 224, 224});
    return;
  }
  Value face = c->face;
  g_rude.drawing_depth = 0;
  paint_face(PaintRequest{c->kind, &face, c->font, canvas}, pc, w, h);
}

void on_draw_button(WinHandle button, PaintContext* pc, int w, int h, bool pressed, bool disabled) {
  ControlRecord* c = control_record_of(button);
  if (!c) return;
  Value face = c->face;
  paint_push_button(&face, c->font, pc, w, h, pressed, disabled);
}

void on_mouse(WinHandle canvas, MouseAct act, int x, int y, Modifiers m) {
  ControlRecord* c = control_record_of(canvas);
  // Ignored for unknown canvases, closed owners, and once an exit is pending.
  if (!c || !c->owner->win || exit_pending()) return;
  WindowRecord* owner = c->owner;
  Value face = c->face, window = owner->face;
  sync_controls(owner);
  // The point relative to the canvas face: its offsets up to the window.
  int64_t px = x, py = y;
  Value f = face;
  // Subtracts each face's offset from the canvas face up to, but not including, the window face.
  // Example: the point 40,40, a canvas at 10x20 inside a panel at 5x5 gives 25,15.
  for (int k = 0; k < kMaxOffsetChain && f.type == T_OBJECT && !same_face(&f, &window); k++) {
    int64_t ox, oy;
    if (pair_field(&f, "offset", &ox, &oy)) { px -= ox; py -= oy; }
    const Value* parent = face_field(&f, "parent-face");
    if (!parent) break;
    f = *parent;
  }
  // Any act other than down, up and move is reported as away.
  const char* word = act == MOUSE_DOWN ? "down" : act == MOUSE_UP ? "up" : act == MOUSE_MOVE ? "over" : "away";
  // The first move over a different canvas asks for leave tracking, so an away event follows when
  // the mouse goes; a leave clears the hovered canvas.
  if (act == MOUSE_MOVE && g_rude.hovered != canvas) {
    g_rude.hovered = canvas;
    ws().track_leave(canvas);
  } else if (act == MOUSE_LEAVE) {
    g_rude.hovered = nullptr;
  }
  // The canvas face is the hit unless hit_test finds a deeper face holding the point.
  Hit hit{face, px, py};
  hit_test(&face, px, py, 0, &hit);
  if (rude_debug()) {
    const Value* pane = face_field(&hit.face, "pane");
    std::string t = face_text(&hit.face);
    rude_trace("[hit-target] text=%s pane=%d size=%s off=%s xy=%lld,%lld\n", t.empty() ? "?" : t.c_str(),
               pane ? pane->type : 0, molded_or(face_field(&hit.face, "size"), "?").c_str(),
               molded_or(face_field(&hit.face, "offset"), "?").c_str(), (long long)px, (long long)py);
    rude_trace("[mouse] act=%s target=%s local=%lld,%lld\n", word, t.empty() ? "?" : t.c_str(), (long long)hit.x,
               (long long)hit.y);
  }
  Value event;
  make_event(&event, word, hit.x, hit.y, nullptr, &hit.face, &window, m);
  bool engaged = engage(&hit.face, word, &event);
  // A release that engage did not complete runs the face's action instead.
  if (!engaged && act == MOUSE_UP) action_call(&hit.face);
  // A click that gave a drawn face the keys takes the keyboard from a
  // native edit, or its typing would still land there.
  if (act == MOUSE_DOWN && c->live && c->win && native_edit_has_focus()) {
    const Value* focal = focal_face();
    // The focus moves to the canvas only when the face just pressed became the focal face during
    // the handlers.
    if (focal && same_face(focal, &hit.face)) ws().set_focus(canvas);
  }
  // Only presses and releases reposition controls; moves and leaves do not.
  if ((act == MOUSE_UP || act == MOUSE_DOWN) && owner->win) reposition_controls(owner);
  // The canvas may have gone with a rebuild the handlers made.
  if (c->live && c->win) ws().invalidate(c->win);
}

void on_clicked(WinHandle control) {
  ControlRecord* c = control_record_of(control);
  // Clicks are dropped while an exit is pending.
  if (c && !exit_pending()) native_control_action(c);
}

void on_focused(WinHandle control) {
  ControlRecord* c = control_record_of(control);
  if (!c) return;
  Value face = c->face;
  set_focal_face(&face);
}

// Steps shared by every key with a value: the window's detect sees it
// first, then the first face whose keycode matches gets its action.
bool send_key_event(WindowRecord* w, const Value* k, Modifiers m) {
  int cx, cy;
  ws().cursor_pos(w->win, &cx, &cy);
  Value window = w->face, event;
  make_event(&event, "key", cx, cy, k, &window, &window, m);
  // A swallowing detect ends the key here, before any keycode search.
  if (window_detect(w, &event)) {
    if (rude_debug()) rude_trace("[key] handled by window detect\n");
    return true;
  }
  if (rude_debug()) rude_trace("[key] not handled\n");
  Value found;
  // No face with a matching keycode: the key counts as unhandled.
  if (!key_search(&window, k, 0, &found)) return false;
  action_call(&found);
  if (w->win) reposition_controls(w);
  return true;
}

// A key with no value that types text: a native edit control with the
// focus takes the text itself; otherwise nothing else would ever see it,
// so each typed character goes out as a key event of its own, which is
// how a drawn field with the focus gets its typing.
bool send_typed_text(WindowRecord* w, std::string_view text, Modifiers m) {
  // False with no text or when a native edit has the focus, which then takes the text itself.
  if (text.empty() || native_edit_has_focus()) return false;
  WinHandle top = w->win;
  bool handled = false;
  for (char ch : text) {
    // Control characters typed by odd combinations are not typing.
    if ((uint8_t)ch < 32 || ch == 127) continue;
    // The previous character's handlers may have closed the window.
    w = window_record_of(top);
    if (!w || !w->win || exit_pending()) break;
    Value k;
    set_char(&k, (uint8_t)ch);
    if (rude_debug()) rude_trace("[key] typed %u\n", (unsigned)(uint8_t)ch);
    sync_controls(w);
    // send_key_event comes first so every character is sent even after one was handled.
    handled = send_key_event(w, &k, m) || handled;
  }
  return handled;
}

bool on_key_down(WinHandle target, Key key, Modifiers m, std::string_view text) {
  // The key goes to the top-level window that holds the target.
  WindowRecord* w = window_record_of(ws().top_of(target));
  if (!w || exit_pending()) return false;
  Value k = key_value(key, m);
  if (rude_debug())
    rude_trace("[key] vk=%u ctrl=%d key=%s\n", virtual_key(key), m.control ? 1 : 0,
               k.type == T_CHAR ? "char" : k.type == T_WORD ? symbol_text(k.word.sym) : "none");
  // Keys without a value, plain letters among them, take the typed-text path.
  if (k.type == T_NONE) return send_typed_text(w, text, m);
  sync_controls(w);
  WinHandle focus = ws().focus();
  if (rude_debug())
    for (ControlRecord* c = w->controls; c; c = c->next) {
      if (c->kind != KIND_FIELD && c->kind != KIND_AREA) continue;
      const Value* t = face_field(&c->face, "text");
      bool str = t && t->type == T_STRING;
      rude_trace("[key] sync %s hwnd=%p focus=%p len=%d text=%s\n", c->kind == KIND_AREA ? "area" : "field",
                 (void*)c->win, (void*)focus, str ? (int)value_len(t) : 0,
                 str ? std::string(value_bytes(t)).c_str() : "(non-string)");
    }
  // Enter in a native field of this window runs that field's action and is not sent as a key
  // event; an area gets no such treatment.
  if (k.type == T_CHAR && k.c == 13) {
    ControlRecord* field = control_record_of(focus);
    if (field && field->owner == w && field->kind == KIND_FIELD) {
      native_control_action(field);
      return true;
    }
  }
  return send_key_event(w, &k, m);
}

void on_close(WinHandle top) {
  WindowRecord* w = window_record_of(top);
  if (!w) {
    // A window without a record is destroyed at once.
    ws().destroy(top);
    return;
  }
  // While an exit is pending a close request is ignored and the window stays.
  if (exit_pending()) return;
  sync_controls(w);
  Value face = w->face, event;
  make_event(&event, "close", 0, 0, nullptr, &face, &face, Modifiers());
  // A detect that swallows the close event keeps the window open.
  if (window_detect(w, &event)) return;
  if (w->win != top) return;  // the detect closed it already
  // A window in screen-face's pane is taken out of it and the screen shown again; any other is
  // destroyed.
  if (in_screen_pane(&face)) {
    remove_from_screen_pane(&face);
    Value screen = *screen_face();
    show_value(&screen);
  } else {
    destroy_window(w);
  }
}

void on_resized(WinHandle top, int w, int h) {
  WindowRecord* rec = window_record_of(top);
  // in_resize stops a resize that the rebuild itself causes from re-entering; sizes below 2 in
  // either direction are ignored.
  if (!rec || rec->in_resize || w < 2 || h < 2 || exit_pending()) return;
  Value face = rec->face;
  const Value* opts = face_field(&face, "options");
  // options may be the word resize itself or a block holding it as a word or a lit-word.
  bool wants = opts && word_is(opts, "resize");
  if (opts && opts->type == T_BLOCK && opts->ser) {
    const Value* v = value_cells(opts);
    for (int32_t i = 0, n = value_len(opts); i < n && !wants; i++)
      wants = word_is(&v[i], "resize") ||
              (v[i].type == T_LIT_WORD && same_word(v[i].word.sym, intern_symbol("resize")));
  }
  if (!wants) return;
  rec->in_resize = 1;
  Value size, event;
  set_pair(&size, w, h);
  // The new size is in the face before detect sees the event.
  set_face_field(&face, "size", &size);
  make_event(&event, "resize", w, h, nullptr, &face, &face, Modifiers());
  // The detect's answer does not matter here: the controls are rebuilt either way.
  window_detect(rec, &event);
  rebuild_controls(rec);
  rec->in_resize = 0;
}

void on_timer(WinHandle top) {
  // No ticks are served while the modal count is above zero.
  if (g_rude.modal > 0) return;
  WindowRecord* w = window_record_of(top);
  if (!w) return;
  if (rude_debug()) rude_trace("[timer] wp=%u\n", 1u);
  Value face = w->face;
  timer_walk(&face, 0);
}

void on_posted(WinHandle top, PostedRequest request) {
  // A hide request hides the window; every other request activates it.
  if (request == POST_HIDE) {
    ws().hide(top);
    return;
  }
  ws().activate(top);
  if (rude_debug())
    rude_trace("[activate] hwnd=%p fg=%p act=%p\n", (void*)top, (void*)top, (void*)top);
}

}  // namespace

// Initialized in order, so this list has to follow the field order of WindowHandlers.
extern const WindowHandlers kRudeHandlers = {
    on_paint_background, on_paint_canvas, on_draw_button, on_mouse, on_clicked, on_focused,
    on_key_down, on_close, on_resized, on_timer, on_posted,
};
