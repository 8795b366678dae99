// The window system over FLTK: double-buffered top-level windows, child
// widgets placed absolutely (a canvas and a push button that the window
// layer paints, FLTK's own edit, check and radio widgets), timers, the event
// pump with the layer's key handling in front of FLTK's dispatch, Xft fonts,
// and FLTK's message box and file chooser. Nothing thrown by the layer may
// unwind through FLTK: every call into it is guarded here, and what it
// threw is rethrown once the pump is back in the interpreter's code.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>
#include <FL/x.H>
#include <X11/Xft/Xft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <unordered_map>
#include <string>
#include <unordered_set>
#include <vector>
#include "platform/clock.h"
#include "platform/pixel_paint.h"
#include "platform/window_system.h"

namespace {

const WindowHandlers* g_handlers = nullptr;
std::unordered_set<Fl_Widget*> g_live;  // every widget made and not yet destroyed
std::exception_ptr g_pending;
bool g_keys = false;  // the layer's key handling is on (its pumps, not do-events)
int g_quiet = 0;  // inside a call from the layer: FLTK's reactions are not reported

// Runs a call into the window layer; whatever it throws waits for the pump.
// Nothing is reported while the layer itself is calling in (hiding a widget
// makes FLTK send leave and unfocus events, for one), so its lists are never
// walked while it is changing them.
template <class Call>
void guard(Call call) {
  if (g_pending || !g_handlers || g_quiet) return;
  try {
    call();
  } catch (...) {
    g_pending = std::current_exception();
  }
}

struct Quiet {
  Quiet() { g_quiet++; }
  ~Quiet() { g_quiet--; }
};

void rethrow_pending() {
  if (!g_pending) return;
  std::exception_ptr e = g_pending;
  g_pending = nullptr;
  std::rethrow_exception(e);
}

Fl_Widget* W(WinHandle h) {
  Fl_Widget* w = (Fl_Widget*)h;
  return w && g_live.count(w) ? w : nullptr;
}
WinHandle H(Fl_Widget* w) { return (WinHandle)w; }

Modifiers modifiers_now() {
  int s = Fl::event_state();
  Modifiers m;
  m.shift = (s & FL_SHIFT) != 0;
  m.control = (s & FL_CTRL) != 0;
  m.alt = (s & FL_ALT) != 0;
  return m;
}

// ---- fonts ------------------------------------------------------------------

struct Glyph {
  int left, top, w, h, advance;
  std::vector<uint8_t> coverage;  // w * h, 0 to 255
};

// A font: FLTK's face and size for its widgets, and the glyphs the layer's
// text is drawn with, rendered once by FreeType from the same Xft font.
struct FlFont {
  Fl_Font face;
  int size;
  bool underline;
  FontSpec spec;
  XftFont* xft = nullptr;
  std::unordered_map<uint32_t, Glyph> glyphs;
};

// The Xft font FLTK would pick for the same name, style and pixel size.
XftFont* xft_of(FlFont* f) {
  if (!f->xft)
    f->xft = XftFontOpen(fl_display, fl_screen, XFT_FAMILY, XftTypeString, f->spec.name.c_str(), XFT_PIXEL_SIZE,
                         XftTypeDouble, (double)f->size, XFT_WEIGHT, XftTypeInteger,
                         f->spec.bold ? XFT_WEIGHT_BOLD : XFT_WEIGHT_MEDIUM, XFT_SLANT, XftTypeInteger,
                         f->spec.italic ? XFT_SLANT_ITALIC : XFT_SLANT_ROMAN, nullptr);
  return f->xft;
}

const Glyph& glyph_of(FlFont* f, uint32_t code) {
  auto it = f->glyphs.find(code);
  if (it != f->glyphs.end()) return it->second;
  Glyph g{0, 0, 0, 0, 0, {}};
  XftFont* xf = xft_of(f);
  if (FT_Face face = xf ? XftLockFace(xf) : nullptr) {
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
      FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      g = Glyph{slot->bitmap_left, slot->bitmap_top, (int)bm.width, (int)bm.rows, (int)((slot->advance.x + 32) >> 6), {}};
      g.coverage.resize((size_t)g.w * g.h);
      for (int y = 0; y < g.h; y++)
        for (int x = 0; x < g.w; x++) {
          const unsigned char* row = bm.buffer + (ptrdiff_t)y * bm.pitch;
          g.coverage[(size_t)y * g.w + x] =
              bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
        }
    }
    XftUnlockFace(xf);
  }
  return f->glyphs.emplace(code, std::move(g)).first->second;
}

// The characters of a text: UTF-8 where it is valid, else one per byte.
std::vector<uint32_t> code_points(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    int n = c >= 0xC2 && c < 0xE0 ? 1 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xF0 && c < 0xF5 ? 3 : 0;
    uint32_t cp = c & (0x3F >> n);
    bool ok = n > 0 && i + n < s.size();
    for (int k = 1; ok && k <= n; k++) {
      ok = (s[i + k] & 0xC0) == 0x80;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    out.push_back(ok ? cp : c);
    i += ok ? n + 1 : 1;
  }
  return out;
}

// Xft names carry the style as a first character; fontconfig then finds the
// family or a metric-compatible one.
Fl_Font font_face(const std::string& name, bool bold, bool italic) {
  static std::map<std::string, Fl_Font> faces;
  static Fl_Font next = FL_FREE_FONT;
  std::string key = std::string(1, bold ? (italic ? 'P' : 'B') : (italic ? 'I' : ' ')) + name;
  auto it = faces.find(key);
  if (it != faces.end()) return it->second;
  Fl::set_font(next, strdup(key.c_str()));
  faces[key] = next;
  return next++;
}

// ---- painting -----------------------------------------------------------------

// Text in the font's glyphs, blended by their coverage; the cell's top is
// at y, the baseline one ascent below it.
void op_text(PaintContext* pc, FontHandle fh, int x, int y, std::string_view s, Rgb c) {
  FlFont* f = (FlFont*)fh;
  XftFont* xf = xft_of(f);
  if (!xf) return;
  PixelTarget* t = (PixelTarget*)pc->surface;
  int cx1 = std::max(pc->cx1, t->x0), cy1 = std::max(pc->cy1, t->y0);
  int cx2 = std::min(pc->cx2, t->x0 + t->w), cy2 = std::min(pc->cy2, t->y0 + t->h);
  int base = y + xf->ascent, pen = x;
  for (uint32_t code : code_points(s)) {
    const Glyph& g = glyph_of(f, code);
    for (int j = 0; j < g.h; j++) {
      int py = base - g.top + j;
      if (py < cy1 || py >= cy2) continue;
      for (int i = 0; i < g.w; i++) {
        int px = pen + g.left + i;
        int a = g.coverage[(size_t)j * g.w + i];
        if (px < cx1 || px >= cx2 || a == 0) continue;
        uint8_t* d = t->px + ((size_t)(py - t->y0) * t->w + (px - t->x0)) * 4;
        d[0] = (uint8_t)((c.r * a + d[0] * (255 - a) + 127) / 255);
        d[1] = (uint8_t)((c.g * a + d[1] * (255 - a) + 127) / 255);
        d[2] = (uint8_t)((c.b * a + d[2] * (255 - a) + 127) / 255);
      }
    }
    pen += g.advance;
  }
  if (f->underline) paint_fill(pc, x - pc->ox, base + 1 - pc->oy, pen - x, 1, c);
}

const PaintOps kFlOps = pixel_paint_ops(op_text);

// A paint context over a rectangle of the window (window coordinates): the
// layer paints into pixels of our own, which go to the window in one piece.
// Every paint covers its whole rectangle (a canvas starts from the window's
// background), so the pixels of finished paints are reused as they are
// instead of being allocated and cleared for each of the hundreds of
// canvases a window repaints. A paint may nest inside another (a redraw
// function can serve the windows), so each takes a buffer of its own.
std::vector<std::vector<uchar>> g_spare_pixels;

std::vector<uchar> take_pixels(int w, int h) {
  std::vector<uchar> px;
  if (!g_spare_pixels.empty()) {
    px.swap(g_spare_pixels.back());
    g_spare_pixels.pop_back();
  }
  px.resize((size_t)std::max(w, 0) * std::max(h, 0) * 4);
  return px;
}

// The pixels of a paint cover only the part of its rectangle inside the
// window, as nothing outside can be seen, and a paint of more than 1 GiB
// (the most an image may hold) paints nothing: a face sized in the
// millions must not make every repaint ask for terabytes.
constexpr uint64_t kMaxPaintBytes = (uint64_t)1 << 30;

struct FlPaint {
  std::vector<uchar> pixels;
  PixelTarget target;
  PaintContext pc;
  FlPaint(int x, int y, int w, int h, int win_w, int win_h)
      : target{nullptr, std::max(x, 0), std::max(y, 0), 0, 0} {
    int64_t x2 = std::min<int64_t>((int64_t)x + std::max(w, 0), win_w);
    int64_t y2 = std::min<int64_t>((int64_t)y + std::max(h, 0), win_h);
    int64_t vw = std::max<int64_t>(x2 - target.x0, 0), vh = std::max<int64_t>(y2 - target.y0, 0);
    if ((uint64_t)vw * (uint64_t)vh * 4 > kMaxPaintBytes) vw = vh = 0;
    pixels = take_pixels((int)vw, (int)vh);
    target.px = pixels.data();
    target.w = (int)vw;
    target.h = (int)vh;
    pc = pixel_paint_context(&target, &kFlOps);
    pc.ox = x;
    pc.oy = y;
  }
  explicit FlPaint(Fl_Widget* w)
      : FlPaint(w->x(), w->y(), w->w(), w->h(), w->window() ? w->window()->w() : w->w(),
                w->window() ? w->window()->h() : w->h()) {}
  ~FlPaint() {
    if (target.w > 0 && target.h > 0) fl_draw_image(pixels.data(), target.x0, target.y0, target.w, target.h, 4);
    if (g_spare_pixels.size() < 4) g_spare_pixels.push_back(std::move(pixels));
  }
};

// ---- widgets ----------------------------------------------------------------------

class RudeCanvas;
RudeCanvas* canvas_at(Fl_Window* win, int x, int y);
void paint_uncovered_background(Fl_Window* win);

class RudeWindow : public Fl_Double_Window {
 public:
  RudeWindow(int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h) {
    end();
    size_range(2, 2);
    callback(on_close_box);
  }
  RudeCanvas* dragged_over = nullptr;  // canvas under the pointer during a drag

 protected:
  void draw() override {
    if (damage() & ~FL_DAMAGE_CHILD) paint_uncovered_background(this);
    draw_children();
  }
  // The children keep their places: the layer lays them out itself.
  void resize(int x, int y, int w, int h) override {
    bool sized = w != this->w() || h != this->h();
    Fl_Window::resize(x, y, w, h);
    if (sized && shown()) guard([&] { g_handlers->resized(H(this), w, h); });
  }

 private:
  static void on_close_box(Fl_Widget* w, void*) {
    // FLTK also calls this for Escape; only the close box closes.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    guard([&] { g_handlers->close(H(w)); });
  }
};

class RudeCanvas : public Fl_Widget {
 public:
  RudeCanvas(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  bool track_leave = false;

  void mouse(MouseAct act) {
    if (act == MOUSE_LEAVE) {
      if (!track_leave) return;
      track_leave = false;
    }
    guard([&] { g_handlers->mouse(H(this), act, Fl::event_x(), Fl::event_y(), modifiers_now()); });
  }

 protected:
  void draw() override {
    FlPaint p(this);
    guard([&] { g_handlers->paint_canvas(H(this), &p.pc, w(), h()); });
  }

  int handle(int event) override {
    RudeWindow* win = (RudeWindow*)window();
    switch (event) {
      case FL_ENTER:
        return 1;
      case FL_MOVE:
        mouse(MOUSE_MOVE);
        return 1;
      case FL_LEAVE:
        mouse(MOUSE_LEAVE);
        return 1;
      case FL_PUSH:
        // A second press of a double click is not a press of its own.
        if (Fl::event_button() != FL_LEFT_MOUSE || Fl::event_clicks()) return 1;
        if (win) win->dragged_over = this;
        mouse(MOUSE_DOWN);
        return 1;
      case FL_DRAG:
      case FL_RELEASE: {
        // The pointer is not captured: the canvas under it gets the event.
        RudeCanvas* under = win ? canvas_at(win, Fl::event_x(), Fl::event_y()) : this;
        RudeCanvas* before = win ? win->dragged_over : nullptr;
        if (win) win->dragged_over = event == FL_DRAG ? under : nullptr;
        if (before && before != under && g_live.count(before)) before->mouse(MOUSE_LEAVE);
        if (!under || !g_live.count(under)) return 1;
        if (event == FL_DRAG) under->mouse(MOUSE_MOVE);
        else if (Fl::event_button() == FL_LEFT_MOUSE) under->mouse(MOUSE_UP);
        return 1;
      }
    }
    return Fl_Widget::handle(event);
  }
};

RudeCanvas* canvas_at(Fl_Window* win, int x, int y) {
  for (int i = win->children() - 1; i >= 0; i--) {
    Fl_Widget* c = win->child(i);
    if (!c->visible() || x < c->x() || y < c->y() || x >= c->x() + c->w() || y >= c->y() + c->h()) continue;
    return dynamic_cast<RudeCanvas*>(c);
  }
  return nullptr;
}

void clicked_cb(Fl_Widget* w, void*) { guard([&] { g_handlers->clicked(H(w)); }); }

class RudeButton : public Fl_Button {
 public:
  RudeButton(int x, int y, int w, int h) : Fl_Button(x, y, w, h) {
    callback(clicked_cb);
    when(FL_WHEN_RELEASE);
  }

 protected:
  void draw() override {
    FlPaint p(this);
    guard([&] { g_handlers->draw_button(H(this), &p.pc, w(), h(), value() != 0, !active_r()); });
  }
};

struct Rect {
  int x1, y1, x2, y2;  // end exclusive
};

// Adds to out the parts of r outside the rectangle cut.
void subtract(const Rect& r, const Rect& cut, std::vector<Rect>* out) {
  if (cut.x1 >= r.x2 || cut.x2 <= r.x1 || cut.y1 >= r.y2 || cut.y2 <= r.y1) {
    out->push_back(r);
    return;
  }
  int ya = std::max(r.y1, cut.y1), yb = std::min(r.y2, cut.y2);
  if (r.y1 < cut.y1) out->push_back({r.x1, r.y1, r.x2, cut.y1});
  if (cut.y2 < r.y2) out->push_back({r.x1, cut.y2, r.x2, r.y2});
  if (r.x1 < cut.x1) out->push_back({r.x1, ya, cut.x1, yb});
  if (cut.x2 < r.x2) out->push_back({cut.x2, ya, r.x2, yb});
}

// The window's background, painted only where no canvas or drawn button
// lies: those paint every pixel of their own (a canvas starts from the
// window's background at its place), and a window full of canvases would
// otherwise paint and send its whole area twice.
void paint_uncovered_background(Fl_Window* win) {
  std::vector<Rect> open{{0, 0, win->w(), win->h()}}, next;
  for (int i = 0; i < win->children() && !open.empty(); i++) {
    Fl_Widget* c = win->child(i);
    if (!c->visible() || !(dynamic_cast<RudeCanvas*>(c) || dynamic_cast<RudeButton*>(c))) continue;
    next.clear();
    for (const Rect& r : open) subtract(r, {c->x(), c->y(), c->x() + c->w(), c->y() + c->h()}, &next);
    open.swap(next);
  }
  for (const Rect& r : open) {
    FlPaint p(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, win->w(), win->h());
    p.pc.ox = p.pc.oy = 0;  // window coordinates, cut to the rectangle
    guard([&] { g_handlers->paint_background(H(win), &p.pc, win->w(), win->h()); });
  }
}

void report_focus(Fl_Widget* w) { guard([&] { g_handlers->focused(H(w)); }); }

class RudeField : public Fl_Input {
 public:
  RudeField(int x, int y, int w, int h) : Fl_Input(x, y, w, h) {}

 protected:
  int handle(int event) override {
    int r = Fl_Input::handle(event);
    if (event == FL_FOCUS && r) report_focus(this);
    return r;
  }
};

class RudeArea : public Fl_Text_Editor {
 public:
  RudeArea(int x, int y, int w, int h) : Fl_Text_Editor(x, y, w, h) {
    buffer(new Fl_Text_Buffer());
    wrap_mode(WRAP_AT_BOUNDS, 0);
    scrollbar_align(FL_ALIGN_RIGHT);
  }
  ~RudeArea() override {
    Fl_Text_Buffer* b = buffer();
    buffer(nullptr);
    delete b;
  }

 protected:
  int handle(int event) override {
    int r = Fl_Text_Editor::handle(event);
    if (event == FL_FOCUS && r) report_focus(this);
    return r;
  }
};

// ---- keys ---------------------------------------------------------------------------

Key key_of(int k) {
  if (k >= 'a' && k <= 'z') return (Key)(KEY_LETTER_A + (k - 'a'));
  if (k > FL_F && k <= FL_F + 12) return (Key)(KEY_F1 + (k - FL_F - 1));
  switch (k) {
    case FL_BackSpace: return KEY_BACKSPACE;
    case FL_Tab: return KEY_TAB;
    case FL_Enter: case FL_KP_Enter: return KEY_ENTER;
    case FL_Escape: return KEY_ESCAPE;
    case FL_Page_Up: return KEY_PAGE_UP;
    case FL_Page_Down: return KEY_PAGE_DOWN;
    case FL_End: return KEY_END;
    case FL_Home: return KEY_HOME;
    case FL_Left: return KEY_LEFT;
    case FL_Up: return KEY_UP;
    case FL_Right: return KEY_RIGHT;
    case FL_Down: return KEY_DOWN;
    case FL_Insert: return KEY_INSERT;
    case FL_Delete: return KEY_DELETE;
  }
  return KEY_OTHER;
}

// What the key typed, from FLTK's UTF-8 to the layer's one byte per
// character; characters beyond Latin-1 have no char to become, so they
// are left out.
std::string typed_text() {
  std::string out;
  const char* p = Fl::event_text();
  const char* end = p + Fl::event_length();
  while (p < end) {
    int len = 1;
    unsigned cp = fl_utf8decode(p, end, &len);
    if (cp <= 0xFF) out += (char)cp;
    p += len > 0 ? len : 1;
  }
  return out;
}

// Keys pass through the window layer before FLTK delivers them; a key the
// layer handles never reaches the focused widget.
int dispatch(int event, Fl_Window* w) {
  if (event == FL_KEYBOARD && g_keys && w && g_live.count(w) && !g_pending) {
    Fl_Widget* focus = Fl::focus();
    WinHandle target = H(focus && g_live.count(focus) ? focus : w);
    bool handled = false;
    Key key = key_of(Fl::event_key());
    Modifiers m = modifiers_now();
    std::string text = typed_text();
    guard([&] { handled = g_handlers->key_down(target, key, m, text); });
    if (handled) return 1;
  }
  return Fl::handle_(event, w);
}

// ---- timers and posted requests --------------------------------------------------

std::map<Fl_Widget*, double> g_timers;

void timer_cb(void* data) {
  Fl_Widget* w = (Fl_Widget*)data;
  auto it = g_timers.find(w);
  if (it == g_timers.end() || !g_live.count(w)) return;
  Fl::repeat_timeout(it->second, timer_cb, data);
  guard([&] { g_handlers->timer(H(w)); });
}

struct Posted {
  Fl_Widget* win;
  PostedRequest request;
};

void posted_cb(void* data) {
  Posted* p = (Posted*)data;
  Fl_Widget* w = p->win;
  PostedRequest r = p->request;
  delete p;
  if (g_live.count(w)) guard([&] { g_handlers->posted(H(w), r); });
}

// ---- the interface --------------------------------------------------------------------

bool f_open() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  // A display server that is busy (a loaded machine, a server just
  // started) can refuse a connection for a moment; a few short retries keep
  // a program from quietly falling back to headless windows then.
  Display* d = XOpenDisplay(nullptr);
  for (int attempt = 0; !d && attempt < 10; attempt++) {
    sleep_ms(100);
    d = XOpenDisplay(nullptr);
  }
  if (!d) return false;
  fl_open_display(d);
  Fl::event_dispatch(dispatch);
  Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
  Fl::visible_focus(0);
  fl_close = "OK";
  return true;
}

void f_set_handlers(const WindowHandlers* h) { g_handlers = h; }

void f_screen_size(int* w, int* h) {
  *w = Fl::w();
  *h = Fl::h();
}

WinHandle f_create_window(const char* title, int x, int y, int w, int h) {
  RudeWindow* win = new RudeWindow(x, y, w, h);
  win->copy_label(title);
  g_live.insert(win);
  return H(win);
}

WinHandle f_create_control(WinHandle parent, ControlClass cls, std::string_view text, int x, int y, int w, int h) {
  Fl_Window* win = (Fl_Window*)W(parent);
  if (!win) return nullptr;
  std::string t(text);
  Fl_Widget* c = nullptr;
  switch (cls) {
    case CTL_CANVAS: c = new RudeCanvas(x, y, w, h); break;
    case CTL_BUTTON: c = new RudeButton(x, y, w, h); c->copy_label(t.c_str()); break;
    case CTL_FIELD: {
      RudeField* f = new RudeField(x, y, w, h);
      f->value(t.c_str());
      c = f;
      break;
    }
    case CTL_AREA: {
      RudeArea* a = new RudeArea(x, y, w, h);
      a->buffer()->text(t.c_str());
      c = a;
      break;
    }
    case CTL_CHECK:
    case CTL_RADIO: {
      Fl_Button* b = cls == CTL_CHECK ? (Fl_Button*)new Fl_Check_Button(x, y, w, h)
                                      : (Fl_Button*)new Fl_Round_Button(x, y, w, h);
      if (cls == CTL_RADIO) b->type(FL_RADIO_BUTTON);
      b->copy_label(t.c_str());
      b->callback(clicked_cb);
      b->when(FL_WHEN_RELEASE_ALWAYS);
      c = b;
      break;
    }
  }
  win->add(c);
  g_live.insert(c);
  c->redraw();
  return H(c);
}

void forget(Fl_Widget* w) {
  g_live.erase(w);
  g_timers.erase(w);
  Fl::remove_timeout(timer_cb, w);
  if (Fl_Group* g = w->as_group())
    for (int i = 0; i < g->children(); i++) forget(g->child(i));
}

void f_destroy(WinHandle h) {
  Quiet quiet;
  Fl_Widget* w = W(h);
  if (!w) return;
  forget(w);
  w->hide();
  if (Fl_Group* parent = w->parent()) {
    parent->remove(w);
    parent->redraw();
  }
  // Deleted once FLTK is out of any callback that may still use it.
  Fl::delete_widget(w);
}

void f_set_title(WinHandle top, std::string_view t) {
  if (Fl_Widget* w = W(top)) w->copy_label(std::string(t).c_str());
}

void f_show(WinHandle top) {
  Quiet quiet;
  if (Fl_Window* w = (Fl_Window*)W(top)) w->show();
}

void f_hide(WinHandle top) {
  Quiet quiet;
  if (Fl_Window* w = (Fl_Window*)W(top)) w->hide();
}

// With visible focus off, windows and canvases refuse take_focus; the
// keys must still come to them rather than stay in a field elsewhere.
void give_focus(Fl_Widget* w) {
  if (!w->take_focus()) Fl::focus(w);
}

void f_activate(WinHandle top) {
  Quiet quiet;
  Fl_Window* w = (Fl_Window*)W(top);
  if (!w || !w->visible()) return;
  w->show();
  Fl_Widget* f = Fl::focus();
  if (!f || (f != w && f->window() != w)) give_focus(w);
}

void f_client_size(WinHandle top, int* w, int* h) {
  Fl_Widget* win = W(top);
  *w = win ? win->w() : 0;
  *h = win ? win->h() : 0;
}

void f_set_client_size(WinHandle top, int w, int h) {
  Quiet quiet;
  Fl_Widget* win = W(top);
  if (!win) return;
  win->size(w, h);
}

void f_move_control(WinHandle h, int x, int y, int w, int hh) {
  Quiet quiet;
  Fl_Widget* c = W(h);
  if (!c) return;
  c->resize(x, y, w, hh);
  if (c->window()) c->window()->redraw();
}

void f_invalidate(WinHandle h) {
  if (Fl_Widget* w = W(h)) w->redraw();
}

void f_post(WinHandle top, PostedRequest r) {
  if (Fl_Widget* w = W(top)) Fl::add_timeout(0.0, posted_cb, new Posted{w, r});
}

void f_set_text(WinHandle h, std::string_view text) {
  Fl_Widget* w = W(h);
  if (!w) return;
  std::string t(text);
  if (RudeField* f = dynamic_cast<RudeField*>(w)) f->value(t.c_str());
  else if (RudeArea* a = dynamic_cast<RudeArea*>(w)) a->buffer()->text(t.c_str());
  else w->copy_label(t.c_str());
  w->redraw();
}

std::string f_get_text(WinHandle h) {
  Fl_Widget* w = W(h);
  if (!w) return std::string();
  if (RudeField* f = dynamic_cast<RudeField*>(w)) return f->value();
  if (RudeArea* a = dynamic_cast<RudeArea*>(w)) {
    char* t = a->buffer()->text();
    std::string s(t ? t : "");
    free(t);
    return s;
  }
  return w->label() ? w->label() : "";
}

void f_set_check(WinHandle h, bool on) {
  if (Fl_Button* b = dynamic_cast<Fl_Button*>(W(h))) b->value(on ? 1 : 0);
}

bool f_get_check(WinHandle h) {
  Fl_Button* b = dynamic_cast<Fl_Button*>(W(h));
  return b && b->value();
}

void f_set_font(WinHandle h, FontHandle fh) {
  Fl_Widget* w = W(h);
  const FlFont* f = (const FlFont*)fh;
  if (!w || !f) return;
  if (Fl_Input* i = dynamic_cast<Fl_Input*>(w)) {
    i->textfont(f->face);
    i->textsize(f->size);
  } else if (Fl_Text_Editor* e = dynamic_cast<Fl_Text_Editor*>(w)) {
    e->textfont(f->face);
    e->textsize(f->size);
  } else {
    w->labelfont(f->face);
    w->labelsize(f->size);
  }
  w->redraw();
}

void f_set_focus(WinHandle h) {
  Quiet quiet;
  if (Fl_Widget* w = W(h)) give_focus(w);
}

WinHandle f_focus() {
  Fl_Widget* f = Fl::focus();
  return f && g_live.count(f) ? H(f) : nullptr;
}

WinHandle f_top_of(WinHandle h) {
  Fl_Widget* w = W(h);
  if (!w) return nullptr;
  return w->as_window() ? h : H(w->top_window());
}

Modifiers f_modifiers() { return modifiers_now(); }

void f_cursor_pos(WinHandle top, int* x, int* y) {
  Fl_Window* w = (Fl_Window*)W(top);
  int mx = 0, my = 0;
  Fl::get_mouse(mx, my);
  *x = w ? mx - w->x_root() : 0;
  *y = w ? my - w->y_root() : 0;
}

void f_track_leave(WinHandle h) {
  if (RudeCanvas* c = dynamic_cast<RudeCanvas*>(W(h))) c->track_leave = true;
}

void f_set_timer(WinHandle top, int ms) {
  Fl_Widget* w = W(top);
  if (!w) return;
  Fl::remove_timeout(timer_cb, w);
  g_timers[w] = ms / 1000.0;
  Fl::add_timeout(ms / 1000.0, timer_cb, w);
}

void f_kill_timer(WinHandle top) {
  Fl_Widget* w = (Fl_Widget*)top;
  g_timers.erase(w);
  Fl::remove_timeout(timer_cb, w);
}

// Key handling is on for the duration of one pump and restored after it,
// so a pump nested inside a handler keeps the outer setting afterwards.
struct KeyMode {
  bool saved;
  explicit KeyMode(bool keys) : saved(g_keys) { g_keys = keys; }
  ~KeyMode() { g_keys = saved; }
};

void f_pump(bool keys) {
  {
    KeyMode mode(keys);
    Fl::check();
  }
  rethrow_pending();
}

bool f_wait(bool keys) {
  {
    KeyMode mode(keys);
    Fl::wait(1e20);
  }
  rethrow_pending();
  return true;
}

void f_idle(int ms, bool keys) {
  {
    KeyMode mode(keys);
    Fl::wait(ms / 1000.0);
  }
  rethrow_pending();
}

void f_flush() {
  Fl::flush();
  XSync(fl_display, False);
  rethrow_pending();
}

int64_t f_now_ms() { return monotonic_ms(); }

FontHandle f_make_font(const FontSpec& spec) {
  // Fonts are few and small; each distinct one is made once and kept.
  static std::map<std::string, FlFont*> made;
  std::string key = spec.name + "|" + std::to_string(spec.height) + (spec.bold ? "b" : "") + (spec.italic ? "i" : "") +
                    (spec.underline ? "u" : "");
  auto it = made.find(key);
  if (it != made.end()) return (FontHandle)it->second;
  FlFont* f = new FlFont{font_face(spec.name, spec.bold, spec.italic), std::max(spec.height, 1), spec.underline, spec};
  made[key] = f;
  return (FontHandle)f;
}

void f_free_font(FontHandle) {}

FontMetrics f_font_metrics(FontHandle fh) {
  XftFont* xf = xft_of((FlFont*)fh);
  return {xf ? xf->ascent + xf->descent : ((FlFont*)fh)->size, 0};
}

int f_text_width(FontHandle fh, std::string_view s) {
  int w = 0;
  for (uint32_t code : code_points(s)) w += glyph_of((FlFont*)fh, code).advance;
  return w;
}

void f_message_box(std::string_view text, std::string_view caption) {
  {
    KeyMode mode(false);
    fl_message_title(std::string(caption).c_str());
    fl_message("%s", std::string(text).c_str());
  }
  rethrow_pending();
}

// Patterns in the chooser's notation: "*.*" means every file, and a list
// separated by semicolons becomes a set of alternatives.
std::string chooser_pattern(const std::string& p) {
  if (p == "*.*") return "*";
  if (p.find(';') == std::string::npos) return p;
  std::string out = "{";
  for (char c : p) out += c == ';' ? ',' : c;
  return out + "}";
}

bool f_file_dialog(const FileDialogRequest& req, std::vector<std::string>* chosen) {
  Fl_Native_File_Chooser chooser(req.save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                                 : req.multiple ? Fl_Native_File_Chooser::BROWSE_MULTI_FILE
                                                : Fl_Native_File_Chooser::BROWSE_FILE);
  chooser.title(req.title.c_str());
  std::string filter;
  // The chooser shows each pattern after its name itself.
  for (auto& f : req.filters) {
    std::string name = f.first, tail = " (" + f.second + ")";
    if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
      name.resize(name.size() - tail.size());
    filter += name + "\t" + chooser_pattern(f.second) + "\n";
  }
  chooser.filter(filter.c_str());
  if (!req.initial_dir.empty()) chooser.directory(req.initial_dir.c_str());
  if (!req.initial_file.empty()) chooser.preset_file(req.initial_file.c_str());
  if (req.save) chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM);
  int r;
  {
    KeyMode mode(false);
    r = chooser.show();
  }
  rethrow_pending();
  if (r != 0) return false;
  for (int i = 0; i < chooser.count(); i++) chosen->push_back(chooser.filename(i));
  return !chosen->empty();
}

const WindowSystem kFltkWindows = {
    "fltk", f_open, f_set_handlers, f_screen_size,
    f_create_window, f_create_control, f_destroy, f_set_title, f_show, f_hide, f_activate,
    f_client_size, f_set_client_size, f_move_control, f_invalidate, f_post,
    f_set_text, f_get_text, f_set_check, f_get_check, f_set_font, f_set_focus, f_focus, f_top_of,
    f_modifiers, f_cursor_pos, f_track_leave, f_set_timer, f_kill_timer,
    f_pump, f_wait, f_idle, f_flush, f_now_ms,
    f_make_font, f_free_font, f_font_metrics, f_text_width,
    f_message_box, f_file_dialog,
};

}  // namespace

// The module's one export (platform/display_module.cpp opens it).
extern "C" __attribute__((visibility("default"))) const WindowSystem* kelvo_display_windows() {
  return &kFltkWindows;
}
