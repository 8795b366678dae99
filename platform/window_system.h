// The window-system interface the window layer stands on: top-level
// windows, child controls, timers, the event pump, painting, fonts and the
// modal dialogs. Two backends implement it: one over a real display, one
// headless (windows are records, painting goes into image buffers, events
// are injected) for tests and machines without a display.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "platform/rgb.h"

// Opaque handles; each backend casts its own records to and from them.
struct WinTag;
typedef WinTag* WinHandle;
struct FontTag;
typedef FontTag* FontHandle;

// The child windows the layer creates: a canvas it paints itself, a push
// button it draws itself, single- and multi-line edits, check box, radio.
enum ControlClass : int { CTL_CANVAS, CTL_BUTTON, CTL_FIELD, CTL_AREA, CTL_CHECK, CTL_RADIO };

// Keys the layer distinguishes; everything else arrives as KEY_OTHER and
// only reaches the focused control.
enum Key : int {
  KEY_OTHER = 0,
  KEY_BACKSPACE, KEY_TAB, KEY_ENTER, KEY_ESCAPE,
  KEY_PAGE_UP, KEY_PAGE_DOWN, KEY_END, KEY_HOME,
  KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_INSERT, KEY_DELETE,
  KEY_F1, KEY_F12 = KEY_F1 + 11,
  KEY_LETTER_A = 0x100, KEY_LETTER_Z = KEY_LETTER_A + 25,
};

struct Modifiers {
  bool shift = false, control = false, alt = false;
};

enum MouseAct : int { MOUSE_DOWN, MOUSE_UP, MOUSE_MOVE, MOUSE_LEAVE };

// Requests posted to a top-level window, handled by a later pump.
enum PostedRequest : int { POST_ACTIVATE, POST_HIDE };

struct FontSpec {
  std::string name;
  int height = 12;  // character height in pixels
  bool bold = false, italic = false, underline = false;
};

struct FontMetrics {
  int height;            // ascent plus descent
  int external_leading;  // extra space the font asks for between lines
};

// A paint context: the viewport origin and the clip rectangle (device
// coordinates, end exclusive) are kept here so the common code can nest
// them; a backend only draws its primitives inside the current clip.
struct PaintContext;
struct PaintOps {
  void (*fill)(PaintContext* pc, int x, int y, int w, int h, Rgb c);
  // A polygon filled and outlined in one colour (whole pixels).
  void (*polygon)(PaintContext* pc, const int* xs, const int* ys, int n, Rgb c);
  // Text whose character cell starts at (x, y), transparent background.
  void (*text)(PaintContext* pc, FontHandle f, int x, int y, std::string_view s, Rgb c);
  // An image (iw x ih pixels of red, green, blue and transparency, 0
  // opaque) stretched to the rectangle and blended by its transparency.
  void (*blend)(PaintContext* pc, const uint8_t* px, int iw, int ih, int x, int y, int w, int h);
  void (*clip_changed)(PaintContext* pc);
};
struct PaintContext {
  const PaintOps* ops;
  void* surface;  // the backend's target
  int ox, oy;
  int cx1, cy1, cx2, cy2;
};

// What the layer is told: the backend calls these from its pump (or from
// its own modal loops). Coordinates of mouse events are in the top-level
// window's client area.
struct WindowHandlers {
  void (*paint_background)(WinHandle top, PaintContext* pc, int w, int h);
  void (*paint_canvas)(WinHandle canvas, PaintContext* pc, int w, int h);
  void (*draw_button)(WinHandle button, PaintContext* pc, int w, int h, bool pressed, bool disabled);
  void (*mouse)(WinHandle canvas, MouseAct act, int x, int y, Modifiers m);
  void (*clicked)(WinHandle control);
  void (*focused)(WinHandle control);
  // A key went down while the focus was in target; text is what it types,
  // one byte per character (Latin-1; empty when it types nothing). True
  // when the layer handled it, so the backend drops it instead of
  // delivering it.
  bool (*key_down)(WinHandle target, Key key, Modifiers m, std::string_view text);
  void (*close)(WinHandle top);
  void (*resized)(WinHandle top, int w, int h);
  void (*timer)(WinHandle top);
  void (*posted)(WinHandle top, PostedRequest request);
};

struct FileDialogRequest {
  std::string title;
  std::string initial_dir;   // empty: the backend's choice
  std::string initial_file;
  std::vector<std::pair<std::string, std::string>> filters;  // name, pattern
  bool save = false;
  bool multiple = false;
};

struct WindowSystem {
  const char* name;
  // Connects to the display; false when there is none.
  bool (*open)();
  void (*set_handlers)(const WindowHandlers* h);
  void (*screen_size)(int* w, int* h);

  // Top-level windows: (x, y) is the outer top-left corner, w x h the
  // client area. Created hidden.
  WinHandle (*create_window)(const char* title, int x, int y, int w, int h);
  WinHandle (*create_control)(WinHandle parent, ControlClass cls, std::string_view text, int x, int y, int w, int h);
  // Destroying a top-level window destroys its controls.
  void (*destroy)(WinHandle win);
  void (*set_title)(WinHandle top, std::string_view title);
  void (*show)(WinHandle top);
  void (*hide)(WinHandle top);
  // Raises the window, makes it active and gives it the keyboard focus
  // unless the focus already lies in it.
  void (*activate)(WinHandle top);
  void (*client_size)(WinHandle top, int* w, int* h);
  void (*set_client_size)(WinHandle top, int w, int h);
  void (*move_control)(WinHandle control, int x, int y, int w, int h);
  void (*invalidate)(WinHandle win);
  void (*post)(WinHandle top, PostedRequest request);

  // Control state.
  void (*set_text)(WinHandle control, std::string_view text);
  std::string (*get_text)(WinHandle control);
  void (*set_check)(WinHandle control, bool on);
  bool (*get_check)(WinHandle control);
  void (*set_font)(WinHandle control, FontHandle font);
  void (*set_focus)(WinHandle control);
  WinHandle (*focus)();  // the control or window with the keyboard focus
  WinHandle (*top_of)(WinHandle win);  // a control's top-level window (itself for one)

  // Input.
  Modifiers (*modifiers)();
  void (*cursor_pos)(WinHandle top, int* x, int* y);
  // Asks for one MOUSE_LEAVE when the pointer next leaves the canvas.
  void (*track_leave)(WinHandle canvas);
  void (*set_timer)(WinHandle top, int ms);
  void (*kill_timer)(WinHandle top);

  // The pump: handle every event already queued (keys go to the layer's
  // key handler first when keys is set); wait blocks until something
  // happens and handles it, false when nothing ever can; idle lets ms
  // milliseconds pass, handling what arrives meanwhile.
  void (*pump)(bool keys);
  bool (*wait)(bool keys);
  void (*idle)(int ms, bool keys);
  // Paints what is pending and returns once the display has shown it.
  void (*flush)();
  int64_t (*now_ms)();

  // Fonts and text.
  FontHandle (*make_font)(const FontSpec& spec);
  void (*free_font)(FontHandle font);
  FontMetrics (*font_metrics)(FontHandle font);
  int (*text_width)(FontHandle font, std::string_view text);

  // Modal dialogs.
  void (*message_box)(std::string_view text, std::string_view caption);
  // The chosen files as full paths; false when cancelled.
  bool (*file_dialog)(const FileDialogRequest& req, std::vector<std::string>* chosen);
};

// The display backend, from the module it is built into (opened at the
// first call); null when the program was built without one or the module
// cannot be opened.
const WindowSystem* display_backend();

// Paint context helpers in the caller's coordinates: they translate by the
// origin and cut to the clip before calling the backend.
void paint_fill(PaintContext* pc, int x, int y, int w, int h, Rgb c);
// The outline of the rectangle [x1, x2) x [y1, y2), one pixel wide.
void paint_frame(PaintContext* pc, int x1, int y1, int x2, int y2, Rgb c);
void paint_polygon(PaintContext* pc, const int* xs, const int* ys, int n, Rgb c);
void paint_text(PaintContext* pc, FontHandle f, int x, int y, std::string_view s, Rgb c);
void paint_blend(PaintContext* pc, const uint8_t* px, int iw, int ih, int x, int y, int w, int h);

// Moves the origin by (dx, dy) and narrows the clip to the w x h
// rectangle at the new origin; restored when the guard ends.
struct PaintScope {
  PaintContext* pc;
  int ox, oy, cx1, cy1, cx2, cy2;
  PaintScope(PaintContext* pc, int dx, int dy, int w, int h);
  ~PaintScope();
};
