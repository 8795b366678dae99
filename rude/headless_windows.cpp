// The headless window system: windows and controls are records, painting
// goes into one image buffer per top-level window through our own
// rasteriser and glyphs, time is a virtual clock that waiting advances, and
// user input is queued by tests. A pump handles the queue, then due timers,
// then paints what was invalidated, in the order a desktop would.
#include "rude/headless_windows.h"
#include <algorithm>
#include <cstring>
#include <deque>
#include "core/image.h"
#include "platform/pixel_paint.h"
#include "rude/raster.h"
#include "rude/glyphs.h"
#include "rude/text_metrics.h"

namespace {

// One record serves both top-level windows and controls; `top` is the first member, so HWin{true}
// and HWin{false} pick the kind. Records are never deleted, so a destroyed handle still points at
// one whose `live` flag the entry points test.
struct HWin {
  bool top;
  bool live = true;
  // Top-level windows start hidden until h_show; controls start visible.
  bool visible;
  ControlClass cls = CTL_CANVAS;
  HWin* parent = nullptr;
  std::vector<HWin*> children;  // creation order: the last is on top
  std::string text;
  int x, y, w, h;  // top-level: outer corner and client size; control: in the parent
  bool checked = false;
  bool pressed = false;
  // On a control, invalid asks for that control to be repainted. On a top-level, it only makes
  // paint_pending visit the window, which then repaints just its invalid controls.
  bool invalid = true;
  bool erase = true;   // top-level: background and every control to repaint
  bool track_leave = false;
  FontHandle font = nullptr;
  // A timer_ms of 0 or less means no timer. timer_due is in virtual-clock milliseconds.
  int timer_ms = 0;
  int64_t timer_due = 0;
  int mouse_x = 0, mouse_y = 0;
  HWin* under_mouse = nullptr;  // the control the pointer was last over
  // Allocated on first paint and replaced whenever the client size changes.
  ImageBuf* surface = nullptr;
};

struct HFont {
  FontSpec spec;
  TextFont metrics;
};

enum EventKind { EV_MOUSE, EV_KEY, EV_CLOSE, EV_RESIZE, EV_POSTED };
struct HEvent {
  EventKind kind;
  HWin* win;
  // The fields used depend on the kind. Mouse uses a for the act and c, d for the point. Resize
  // uses c, d for the size. Posted uses a for the request. Key uses key, mods and text, and has no
  // window.
  int a, b;  // mouse act / request; point or size
  int c, d;
  Key key;
  Modifiers mods;
  std::string text;
};

const WindowHandlers* g_handlers = nullptr;
// Also the stacking order: h_activate moves a window to the end and h_destroy removes it.
std::vector<HWin*> g_tops;  // every top-level window ever made
// Injected input and posted requests, handled first in, first out by the pump.
std::deque<HEvent> g_queue;
HWin* g_focus = nullptr;
HWin* g_active = nullptr;
// The modifiers of the event being dispatched; default at all other times.
Modifiers g_mods;
int64_t g_clock = 0;
// Canned file-dialog answers, one taken per dialog: whether a choice was made, and the paths
// chosen.
std::deque<std::pair<bool, std::vector<std::string>>> g_file_answers;
FileDialogRequest g_last_dialog;
bool g_had_dialog = false;
std::vector<std::string> g_messages;

// A handle is the record's address, cast in both directions.
HWin* H(WinHandle w) { return (HWin*)w; }
WinHandle W(HWin* h) { return (WinHandle)h; }
bool live(HWin* h) { return h && h->live; }

// ---- painting into the window surface -----------------------------------

// The window's pixels as an image, for our glyphs.
ImageBuf image_of(PaintContext* pc) {
  // The image shares the target's pixel pointer, so glyphs drawn into it land directly in the
  // window surface.
  PixelTarget* t = (PixelTarget*)pc->surface;
  return ImageBuf{t->w, t->h, t->px};
}

// The paint context's clip ends are exclusive and ClipRect's are inclusive, hence the - 1.
ClipRect clip_of(const PaintContext* pc) { return {true, pc->cx1, pc->cy1, pc->cx2 - 1, pc->cy2 - 1}; }

// Glyphs of the built-in 8x8 font, each placed where the width tables put
// it, vertically centred in the line.
int glyph_scale(const HFont* f) { return std::max(1, std::min(8, f->spec.height / 12)); }

// The glyph scale is the font height over 12, clamped to 1..8, so height 24 gives 2 and height 11
// gives 1. Each character is drawn alone at a position from the width tables, not the glyph's 6k
// advance. The first character adds its full width and each later one its width less 2, never
// negative. The underline runs along the row just below the glyphs, as long as string_width says.
void op_text(PaintContext* pc, FontHandle fh, int x, int y, std::string_view s, Rgb c) {
  const HFont* f = (const HFont*)fh;
  ImageBuf img = image_of(pc);
  int k = glyph_scale(f);
  int top = y + ((int)line_height(f->metrics.size) - 8 * k) / 2;
  ClipRect clip = clip_of(pc);
  int64_t advance = 0;
  for (size_t i = 0; i < s.size(); i++) {
    glyph_text(&img, clip, x + advance, top, s.substr(i, 1), k, c);
    int64_t w = char_width(f->metrics, (unsigned char)s[i]);
    advance += i == 0 ? w : std::max<int64_t>(w - 2, 0);
  }
  if (f->spec.underline) plot_rect(&img, clip, x, top + 8 * k, x + string_width(f->metrics, s) - 1, top + 8 * k, c);
}

// The shared pixel painter, with text routed through op_text.
const PaintOps kImageOps = pixel_paint_ops(op_text);

// The backend's own look for the controls the layer does not draw.
void paint_native_control(PaintContext* pc, HWin* c) {
  Rgb white{255, 255, 255}, grey{128, 128, 128}, black{0, 0, 0};
  FontSpec plain;
  // Used by controls never given a font; its line height comes from size 12.
  static HFont fallback{plain, {12, false}};
  FontHandle f = c->font ? c->font : (FontHandle)&fallback;
  // A field draws all its text as one line from (3, 3). An area starts a new line, one line height
  // lower, at each newline, so empty text or a trailing newline still draws an empty line.
  if (c->cls == CTL_FIELD || c->cls == CTL_AREA) {
    paint_fill(pc, 0, 0, c->w, c->h, white);
    paint_frame(pc, 0, 0, c->w, c->h, grey);
    int y = 3;
    size_t start = 0;
    while (start <= c->text.size()) {
      size_t nl = c->cls == CTL_AREA ? c->text.find('\n', start) : std::string::npos;
      std::string_view line = std::string_view(c->text).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      paint_text(pc, f, 3, y, line, black);
      if (nl == std::string::npos) break;
      start = nl + 1;
      y += (int)line_height(((HFont*)f)->metrics.size);
    }
    return;
  }
  // Every other class gets a 13-pixel box centred vertically, filled inside when checked, with its
  // label 4 pixels to the right.
  int box = 13, by = (c->h - box) / 2;
  paint_fill(pc, 0, by, box, box, white);
  paint_frame(pc, 0, by, box, box, grey);
  if (c->checked) paint_fill(pc, 3, by + 3, box - 6, box - 6, black);
  paint_text(pc, f, box + 4, (c->h - (int)line_height(((HFont*)f)->metrics.size)) / 2, c->text, black);
}

void paint_window(HWin* top) {
  if (!top->visible || !live(top)) return;
  // A new surface holds nothing painted yet, so the whole window is repainted. If allocation
  // fails, erase stays set and the next pump tries again.
  if (!top->surface || top->surface->w != top->w || top->surface->h != top->h) {
    top->surface = image_alloc(top->w, top->h);
    top->erase = true;
    if (!top->surface) return;
  }
  PixelTarget target{top->surface->px, 0, 0, top->w, top->h};
  PaintContext pc = pixel_paint_context(&target, &kImageOps);
  bool all = top->erase;
  // The flags are cleared before any handler runs, so a handler that invalidates during painting
  // is repainted on the next pump instead of being lost.
  top->invalid = top->erase = false;
  if (all && g_handlers) g_handlers->paint_background(W(top), &pc, top->w, top->h);
  // Copied: a handler may rebuild the controls while they are painted.
  std::vector<HWin*> kids = top->children;
  // Controls paint in creation order, so later ones cover earlier ones, which matches control_at's
  // hit test.
  for (HWin* c : kids) {
    if (!live(c) || !(all || c->invalid)) continue;
    c->invalid = false;
    PaintScope scope(&pc, c->x, c->y, c->w, c->h);
    if (!g_handlers) continue;
    // Canvases and buttons are drawn by the layer's handlers, buttons with their pressed state.
    // Other classes get this backend's own look.
    if (c->cls == CTL_CANVAS) g_handlers->paint_canvas(W(c), &pc, c->w, c->h);
    else if (c->cls == CTL_BUTTON) g_handlers->draw_button(W(c), &pc, c->w, c->h, c->pressed, false);
    else paint_native_control(&pc, c);
  }
}

void paint_pending() {
  // Copied because paint handlers may create or destroy windows.
  std::vector<HWin*> tops = g_tops;
  for (HWin* t : tops)
    if (live(t) && t->visible && (t->invalid || t->erase)) paint_window(t);
}

// ---- input --------------------------------------------------------------

HWin* control_at(HWin* top, int x, int y) {
  // Searched from the last created, so the topmost control under the point wins. The point is in
  // the window's client coordinates.
  for (auto it = top->children.rbegin(); it != top->children.rend(); ++it) {
    HWin* c = *it;
    if (live(c) && x >= c->x && y >= c->y && x < c->x + c->w && y < c->y + c->h) return c;
  }
  return nullptr;
}

void set_focus_to(HWin* c) {
  if (g_focus == c) return;
  g_focus = c;
  // Only edit controls report gaining focus. Giving it to a top-level or to another class is
  // silent.
  if (live(c) && !c->top && (c->cls == CTL_FIELD || c->cls == CTL_AREA) && g_handlers) g_handlers->focused(W(c));
}

void click_control(HWin* c) {
  if (c->cls == CTL_CHECK) c->checked = !c->checked;
  // All radio controls under one parent form one group: clicking one clears the others.
  if (c->cls == CTL_RADIO) {
    for (HWin* s : c->parent->children)
      if (s->cls == CTL_RADIO) s->checked = false;
    c->checked = true;
  }
  c->invalid = true;
  if (g_handlers) g_handlers->clicked(W(c));
}

void handle_mouse(const HEvent& e) {
  HWin* top = e.win;
  if (!live(top) || !top->visible) return;
  top->mouse_x = e.c;
  top->mouse_y = e.d;
  HWin* c = control_at(top, e.c, e.d);
  MouseAct act = (MouseAct)e.a;
  // The pointer left the control it was over: the one leave asked for.
  HWin* before = top->under_mouse;
  top->under_mouse = c;
  if (before != c && live(before) && before->track_leave && g_handlers) {
    before->track_leave = false;
    g_handlers->mouse(W(before), MOUSE_LEAVE, e.c, e.d, e.mods);
  }
  // Leaving the window also ends hover over the control under the last point.
  if (act == MOUSE_LEAVE) {
    top->under_mouse = nullptr;
    if (live(c) && c->track_leave && g_handlers) {
      c->track_leave = false;
      g_handlers->mouse(W(c), MOUSE_LEAVE, e.c, e.d, e.mods);
    }
    return;
  }
  if (!live(c)) return;
  // Canvases get every mouse action, and edit controls take focus on a press. Any other class is
  // pressed on a press, which gives it focus without the focused handler. It is clicked on a
  // release over it while still pressed.
  switch (c->cls) {
    case CTL_CANVAS:
      if (g_handlers) g_handlers->mouse(W(c), act, e.c, e.d, e.mods);
      break;
    case CTL_FIELD:
    case CTL_AREA:
      if (act == MOUSE_DOWN) set_focus_to(c);
      break;
    default:
      if (act == MOUSE_DOWN) {
        c->pressed = true;
        c->invalid = true;
        g_focus = c;
      } else if (act == MOUSE_UP && c->pressed) {
        c->pressed = false;
        click_control(c);
      }
  }
}

// What an edit control does with a key that reached it.
void deliver_key(HWin* c, Key key, std::string_view text) {
  // Backspace drops the last byte. Enter adds a newline in an area and nothing in a field. Any
  // other key appends its text, which may be empty.
  if (!live(c) || c->top || (c->cls != CTL_FIELD && c->cls != CTL_AREA)) return;
  if (key == KEY_BACKSPACE) {
    if (!c->text.empty()) c->text.pop_back();
  } else if (key == KEY_ENTER) {
    if (c->cls == CTL_AREA) c->text += '\n';
  } else {
    c->text += text;
  }
  c->invalid = true;
}

void handle_key(const HEvent& e, bool keys) {
  // The key goes to the focused record, else to the active window. When keys is true, key_down
  // sees it first, and returning true consumes it. Otherwise only a focused edit control can still
  // take it; the active-window fallback never does.
  HWin* target = live(g_focus) ? g_focus : g_active;
  if (!live(target)) return;
  if (keys && g_handlers && g_handlers->key_down(W(target), e.key, e.mods, e.text)) return;
  deliver_key(live(g_focus) ? g_focus : nullptr, e.key, e.text);
}

void dispatch(const HEvent& e, bool keys) {
  // Set only while the event is handled, so h_modifiers called from a handler reports that event's
  // modifiers.
  g_mods = e.mods;
  switch (e.kind) {
    case EV_MOUSE: handle_mouse(e); break;
    case EV_KEY: handle_key(e, keys); break;
    case EV_CLOSE:
      if (live(e.win) && g_handlers) g_handlers->close(W(e.win));
      break;
    case EV_RESIZE:
      if (live(e.win)) {
        // The size is clamped to at least 1x1, and a full repaint is forced before the handler
        // hears of it.
        e.win->w = std::max(e.c, 1);
        e.win->h = std::max(e.d, 1);
        e.win->erase = true;
        if (g_handlers) g_handlers->resized(W(e.win), e.win->w, e.win->h);
      }
      break;
    case EV_POSTED:
      if (live(e.win) && g_handlers) g_handlers->posted(W(e.win), (PostedRequest)e.a);
      break;
  }
  g_mods = Modifiers();
}

bool fire_due_timers() {
  bool any = false;
  std::vector<HWin*> tops = g_tops;
  for (HWin* t : tops) {
    // A timer is due when timer_due is at or before the clock. The list is copied because timer
    // handlers may create or destroy windows. A 100 ms timer due at 100, with the clock moved to
    // 350, fires once and is next due at 450.
    if (!live(t) || t->timer_ms <= 0 || t->timer_due > g_clock) continue;
    // Ticks missed while nobody pumped are one tick, as on a desktop.
    t->timer_due = g_clock + t->timer_ms;
    any = true;
    if (g_handlers) g_handlers->timer(W(t));
  }
  return any;
}

// ---- the interface --------------------------------------------------------

bool h_open() { return true; }
void h_set_handlers(const WindowHandlers* h) { g_handlers = h; }
// A fixed virtual screen of 1024x768.
void h_screen_size(int* w, int* h) { *w = 1024; *h = 768; }

// A new window starts hidden and inactive, with width and height raised to at least 1, and goes to
// the top of the stacking list.
WinHandle h_create_window(const char* title, int x, int y, int w, int h) {
  HWin* win = new HWin{true};
  win->visible = false;
  win->text = title;
  win->x = x; win->y = y; win->w = std::max(w, 1); win->h = std::max(h, 1);
  g_tops.push_back(win);
  return W(win);
}

WinHandle h_create_control(WinHandle parent, ControlClass cls, std::string_view text, int x, int y, int w, int h) {
  HWin* p = H(parent);
  // The parent must be live, and any record can be one. The control's size is kept as given.
  if (!live(p)) return nullptr;
  HWin* c = new HWin{false};
  c->visible = true;
  c->cls = cls;
  c->parent = p;
  c->text = std::string(text);
  c->x = x; c->y = y; c->w = w; c->h = h;
  p->children.push_back(c);
  return W(c);
}

void h_destroy(WinHandle win) {
  HWin* h = H(win);
  if (!live(h)) return;
  h->live = false;
  // Focus is dropped if it is on the destroyed record or on one of its direct children.
  if (g_focus == h || (g_focus && g_focus->parent == h)) g_focus = nullptr;
  if (g_active == h) g_active = nullptr;
  // A top-level's controls die with it. A destroyed control leaves its parent's list, and the
  // parent is fully repainted to clear its pixels.
  if (h->top) {
    for (HWin* c : h->children) c->live = false;
    h->children.clear();
    h->surface = nullptr;
    g_tops.erase(std::remove(g_tops.begin(), g_tops.end(), h), g_tops.end());
  } else if (h->parent) {
    auto& sib = h->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
    h->parent->erase = true;
  }
}

void h_set_title(WinHandle top, std::string_view t) { if (live(H(top))) H(top)->text = std::string(t); }

void h_show(WinHandle top) {
  HWin* h = H(top);
  if (!live(h)) return;
  h->visible = true;
  h->erase = true;
}

void h_hide(WinHandle top) { if (live(H(top))) H(top)->visible = false; }

void h_activate(WinHandle top) {
  HWin* h = H(top);
  if (!live(h)) return;
  g_active = h;
  // The last window activated is on top of the others.
  g_tops.erase(std::remove(g_tops.begin(), g_tops.end(), h), g_tops.end());
  g_tops.push_back(h);
  // Focus moves to the window itself unless it is already on that window or on one of its
  // controls.
  if (!live(g_focus) || (g_focus != h && g_focus->parent != h)) g_focus = h;
}

void h_client_size(WinHandle top, int* w, int* h) {
  HWin* t = H(top);
  *w = live(t) ? t->w : 0;
  *h = live(t) ? t->h : 0;
}

void h_set_client_size(WinHandle top, int w, int h) {
  HWin* t = H(top);
  if (!live(t)) return;
  // Only records the size: no resize event or handler, just a full repaint.
  t->w = std::max(w, 1);
  t->h = std::max(h, 1);
  t->erase = true;
}

void h_move_control(WinHandle win, int x, int y, int w, int h) {
  HWin* c = H(win);
  if (!live(c)) return;
  c->x = x; c->y = y; c->w = w; c->h = h;
  // The parent repaints fully, since the control's old position must be cleared too.
  if (c->parent) c->parent->erase = true;
}

void h_invalidate(WinHandle win) {
  HWin* h = H(win);
  if (!live(h)) return;
  // A top-level repaints with its background and all its controls; a control repaints alone.
  if (h->top) h->erase = true;
  else h->invalid = true;
}

void h_post(WinHandle top, PostedRequest r) {
  // Queued even for a null or dead window; dispatch drops it at that point.
  HEvent e{EV_POSTED, H(top)};
  e.a = r;
  g_queue.push_back(e);
}

void h_set_text(WinHandle win, std::string_view t) {
  HWin* h = H(win);
  if (!live(h)) return;
  h->text = std::string(t);
  h->invalid = true;
}

std::string h_get_text(WinHandle win) { return live(H(win)) ? H(win)->text : std::string(); }
void h_set_check(WinHandle win, bool on) { if (live(H(win))) { H(win)->checked = on; H(win)->invalid = true; } }
bool h_get_check(WinHandle win) { return live(H(win)) && H(win)->checked; }
void h_set_font(WinHandle win, FontHandle f) { if (live(H(win))) H(win)->font = f; }
void h_set_focus(WinHandle win) { if (live(H(win))) set_focus_to(H(win)); }
WinHandle h_focus() { return live(g_focus) ? W(g_focus) : nullptr; }

WinHandle h_top_of(WinHandle win) {
  // Climbs parents to the top-level. Gives null for null input, and liveness is not checked.
  HWin* h = H(win);
  while (h && !h->top) h = h->parent;
  return W(h);
}

Modifiers h_modifiers() { return g_mods; }

void h_cursor_pos(WinHandle top, int* x, int* y) {
  HWin* t = H(top);
  *x = live(t) ? t->mouse_x : 0;
  *y = live(t) ? t->mouse_y : 0;
}

void h_track_leave(WinHandle canvas) { if (live(H(canvas))) H(canvas)->track_leave = true; }

void h_set_timer(WinHandle top, int ms) {
  HWin* t = H(top);
  if (!live(t)) return;
  t->timer_ms = ms;
  // The first tick comes ms after the current virtual time. Setting the timer again restarts the
  // count, and 0 or less disables it.
  t->timer_due = g_clock + ms;
}

// Tests only for null, so it also acts on a destroyed window's record.
void h_kill_timer(WinHandle top) { if (H(top)) H(top)->timer_ms = 0; }

void h_pump(bool keys) {
  // Events that handlers queue while this runs are handled too.
  while (!g_queue.empty()) {
    HEvent e = g_queue.front();
    g_queue.pop_front();
    dispatch(e, keys);
  }
  // Timers run between two drains, so events their handlers queue are handled in this same pump,
  // before painting.
  fire_due_timers();
  while (!g_queue.empty()) {
    HEvent e = g_queue.front();
    g_queue.pop_front();
    dispatch(e, keys);
  }
  paint_pending();
}

bool h_wait(bool keys) {
  // Queued events, or anything to paint, count as work now, so time does not move.
  bool pending = !g_queue.empty();
  for (HWin* t : g_tops) pending = pending || (live(t) && t->visible && (t->invalid || t->erase));
  if (!pending) {
    // Nothing queued: time runs on to the next timer, if any.
    int64_t next = INT64_MAX;
    for (HWin* t : g_tops)
      if (live(t) && t->timer_ms > 0) next = std::min(next, t->timer_due);
    // False only when nothing is queued, nothing needs painting and no timer runs, which tells a
    // wait loop it would otherwise block forever.
    if (next == INT64_MAX) return false;
    // Time never moves back, so an overdue timer fires at the present clock. With the clock at
    // 1000 and timers due at 1200 and 1500, the clock becomes 1200 and only the first fires.
    g_clock = std::max(g_clock, next);
  }
  h_pump(keys);
  return true;
}

void h_idle(int ms, bool keys) {
  // Zero or negative ms pumps without advancing time.
  if (ms > 0) g_clock += ms;
  h_pump(keys);
}
// Paints without handling events or timers.
void h_flush() { paint_pending(); }
int64_t h_now_ms() { return g_clock; }

FontHandle h_make_font(const FontSpec& spec) {
  // The metric size is the height raised to at least 1. A name containing courier, fixed or mono,
  // in any case, is marked fixed-pitch. The caller frees the font with h_free_font.
  HFont* f = new HFont{spec, {std::max(spec.height, 1), false}};
  std::string lower = spec.name;
  for (char& ch : lower) ch = (char)std::tolower((unsigned char)ch);
  f->metrics.fixed = lower.find("courier") != std::string::npos || lower.find("fixed") != std::string::npos ||
                     lower.find("mono") != std::string::npos;
  return (FontHandle)f;
}

void h_free_font(FontHandle f) { delete (HFont*)f; }

// Line height from the metrics; the second field is always 0.
FontMetrics h_font_metrics(FontHandle f) { return {(int)line_height(((HFont*)f)->metrics.size), 0}; }

int h_text_width(FontHandle f, std::string_view s) { return (int)string_width(((HFont*)f)->metrics, s); }

// Shows nothing and returns at once. Only the text is kept; the title is dropped.
void h_message_box(std::string_view text, std::string_view) { g_messages.emplace_back(text); }

bool h_file_dialog(const FileDialogRequest& req, std::vector<std::string>* chosen) {
  g_last_dialog = req;
  g_had_dialog = true;
  // The request is recorded either way, and no queued answer counts as a cancel.
  if (g_file_answers.empty()) return false;
  auto answer = g_file_answers.front();
  g_file_answers.pop_front();
  if (!answer.first) return false;
  *chosen = answer.second;
  return true;
}

}  // namespace

// Positional initialisation: the order must follow WindowSystem's member order.
const WindowSystem kHeadlessWindows = {
    "headless", h_open, h_set_handlers, h_screen_size,
    h_create_window, h_create_control, h_destroy, h_set_title, h_show, h_hide, h_activate,
    h_client_size, h_set_client_size, h_move_control, h_invalidate, h_post,
    h_set_text, h_get_text, h_set_check, h_get_check, h_set_font, h_set_focus, h_focus, h_top_of,
    h_modifiers, h_cursor_pos, h_track_leave, h_set_timer, h_kill_timer,
    h_pump, h_wait, h_idle, h_flush, h_now_ms,
    h_make_font, h_free_font, h_font_metrics, h_text_width,
    h_message_box, h_file_dialog,
};

// Queued only; nothing happens until a pump, wait or idle dispatches it.
void headless_mouse(WinHandle top, MouseAct act, int x, int y, Modifiers m) {
  HEvent e{EV_MOUSE, H(top)};
  e.a = act; e.c = x; e.d = y; e.mods = m;
  g_queue.push_back(e);
}

void headless_key(Key key, Modifiers m, std::string_view text) {
  // No window is given: the target is chosen at dispatch time from the focus at that moment.
  HEvent e{EV_KEY, nullptr};
  e.key = key; e.mods = m; e.text = std::string(text);
  g_queue.push_back(e);
}

void headless_close(WinHandle top) { g_queue.push_back(HEvent{EV_CLOSE, H(top)}); }

void headless_resize(WinHandle top, int w, int h) {
  HEvent e{EV_RESIZE, H(top)};
  e.c = w; e.d = h;
  g_queue.push_back(e);
}

void headless_answer_file_dialog(bool chosen, std::vector<std::string> paths) {
  g_file_answers.emplace_back(chosen, std::move(paths));
}

// Points at storage that the next dialog overwrites.
const FileDialogRequest* headless_last_file_dialog() { return g_had_dialog ? &g_last_dialog : nullptr; }

std::vector<std::string> headless_take_messages() {
  std::vector<std::string> out;
  // Swapping hands over the list and leaves it empty.
  out.swap(g_messages);
  return out;
}

HeadlessWindowInfo headless_window_info(WinHandle win) {
  HWin* h = H(win);
  // Dead windows are still reported, with live false; null gives an empty record.
  if (!h) return {"", false, false, 0, 0, 0, 0};
  return {h->text, h->visible, h->live, h->x, h->y, h->w, h->h};
}

ImageBuf* headless_snapshot(WinHandle top) {
  HWin* t = H(top);
  if (!live(t) || !t->top) return nullptr;
  paint_pending();
  // A window never painted, such as one still hidden, is painted once as if shown. An existing
  // surface is returned as last painted.
  if (!t->surface) {
    bool was = t->visible;
    t->visible = true;  // a hidden window's pixels are what it would show
    paint_window(t);
    t->visible = was;
  }
  // A copy, so later painting does not change the returned image.
  return t->surface ? copy_image(t->surface) : nullptr;
}
