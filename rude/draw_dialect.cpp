// The draw dialect's command loop and the `draw` native. Each command
// takes the arguments it recognises from the values after it; the first
// value it does not take is looked at as the next command, so a malformed
// block draws what it can and never raises an error.
#include "rude/draw_dialect.h"
#include <algorithm>
#include <cmath>
#include <strings.h>
#include <vector>
#include "core/context.h"
#include "core/image.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "loader/mold.h"
#include "natives/native.h"
#include "rude/aliased.h"
#include "rude/curves.h"
#include "rude/draw_state.h"
#include "rude/effect_block.h"
#include "rude/effects.h"
#include "rude/glyphs.h"
#include "rude/stroke.h"

namespace {

// Order must match kCmdNames, whose index is the command; slot 0 (C_NONE) is never matched because
// lookups start at 1, and C_COUNT sizes both tables.
enum Cmd {
  C_NONE, C_PEN, C_FILL_PEN, C_LINE_WIDTH, C_COLOR, C_FLOOD, C_EMBOSS, C_LINE, C_BOX, C_POLYGON,
  C_CIRCLE, C_ELLIPSE, C_TRIANGLE, C_CURVE, C_SPLINE, C_IMAGE, C_GRADIENT, C_TEXT, C_FONT,
  C_TRANSLATE, C_SCALE, C_ROTATE, C_SKEW, C_CLIP, C_PUSH, C_POP, C_RESET, C_ANTI_ALIAS,
  C_LINE_CAP, C_LINE_JOIN, C_LINE_PATTERN, C_ARC, C_COUNT
};

const char* const kCmdNames[C_COUNT] = {
  "", "pen", "fill-pen", "line-width", "color", "flood", "emboss", "line", "box", "polygon",
  "circle", "ellipse", "triangle", "curve", "spline", "image", "gradient", "text", "font",
  "translate", "scale", "rotate", "skew", "clip", "push", "pop", "reset", "anti-alias",
  "line-cap", "line-join", "line-pattern", "arc",
};

// Folded symbol of each command name, filled on first use.
int32_t g_cmd_fold[C_COUNT];

Cmd command_of(const Value* v) {
  if (v->type != T_WORD) return C_NONE;
  // A zero in slot 1 is taken as the table not being filled yet; words are matched by folded
  // symbol, so any word whose symbol folds to a name's selects that command.
  if (!g_cmd_fold[1])
    for (int k = 1; k < C_COUNT; k++) g_cmd_fold[k] = symbol_fold(intern_symbol(kCmdNames[k]));
  int32_t f = symbol_fold(v->word.sym);
  for (int k = 1; k < C_COUNT; k++)
    if (g_cmd_fold[k] == f) return (Cmd)k;
  return C_NONE;
}

const Rgb kBlack{0, 0, 0};
const Rgb kWhite{255, 255, 255};

// Only the first three tuple bytes are read, so further bytes are dropped; any other value gives
// black.
Rgb tuple_rgb(const Value* v) { return v->type == T_TUPLE ? Rgb{v->bytes[0], v->bytes[1], v->bytes[2]} : kBlack; }

bool is_number(const Value* v) { return v->type == T_INTEGER || v->type == T_DECIMAL; }
// Both the none value and the plain word none count.
bool is_none(const Value* v) { return v->type == T_NONE || word_is(v, "none"); }

double real(const Value* v) { return v->type == T_INTEGER ? (double)v->i : v->type == T_DECIMAL ? v->d : 0; }

// Whole numbers truncate toward zero; far-out values are pinned so later
// arithmetic stays defined.
int64_t whole(const Value* v) {
  double d = real(v);
  if (v->type == T_INTEGER) return std::clamp<int64_t>(v->i, -(1LL << 40), 1LL << 40);
  if (!(d == d)) return 0;
  return (int64_t)std::clamp(d, -1099511627776.0, 1099511627776.0);
}

// The settings that live for one run of a command block.
struct Run {
  ImageBuf* img;
  const Value* v;
  int32_t n;
  int32_t i;
  Rgb pen;
  Rgb fill;
  bool fill_on;
  int64_t line_width;
  int64_t text_size;
  std::vector<PointF> pts;

  const Value* peek() const { return i < n ? &v[i] : nullptr; }
  // An argument value: present and not a word (words are left for the loop).
  const Value* arg() const { return (i < n && v[i].type != T_WORD) ? &v[i] : nullptr; }
  // Advances only on a pair, so a run of pairs ends at the first other value without taking it.
  const Value* take_pair() { return (i < n && v[i].type == T_PAIR) ? &v[i++] : nullptr; }
};

ClipRect& clip() { return g_draw.t.clip; }

// A pattern count of 0 strokes solid, which is how callers turn dashing off.
StrokeStyle stroke_style(const Run& r, bool with_pattern) {
  return {(double)r.line_width, g_draw.cap, g_draw.pen_on, r.pen, g_draw.pen2_on, g_draw.pen2,
          g_draw.pattern, with_pattern ? g_draw.pattern_n : 0};
}

// Fill (when filling is on) then stroke, anti-aliased.
void fill_and_stroke(Run& r, const std::vector<PointF>& pts, bool fill, bool closed, bool with_pattern = true,
                     bool convex = false) {
  if (fill && r.fill_on) fill_polygon(r.img, clip(), pts.data(), (int)pts.size(), r.fill, convex);
  stroke_polyline(r.img, clip(), pts.data(), (int)pts.size(), closed, stroke_style(r, with_pattern));
}

// Takes consecutive pairs up to max; with `box 0x0 10x10 20x20` two are taken, and the third pair
// then reaches the loop as a non-command and is stepped over.
void collect_pairs(Run& r, std::vector<const Value*>& out, size_t max = SIZE_MAX) {
  out.clear();
  while (out.size() < max) {
    const Value* p = r.take_pair();
    if (!p) break;
    out.push_back(p);
  }
}

// A tuple sets the pen, and a second tuple right after it sets pen2; a lone tuple clears pen2.
// none turns the pen off. Any other value switches the pen on in black, taking that value unless
// it is a word, which is left as the next command.
void cmd_pen(Run& r) {
  const Value* a = r.peek();
  if (!a) return;
  if (a->type == T_TUPLE) {
    r.i++;
    g_draw.pen_on = true;
    r.pen = tuple_rgb(a);
    g_draw.pen2_on = false;
    if (const Value* b = r.peek(); b && b->type == T_TUPLE) {
      r.i++;
      g_draw.pen2 = tuple_rgb(b);
      g_draw.pen2_on = true;
    }
  } else if (is_none(a)) {
    r.i++;
    g_draw.pen_on = false;
    r.pen = kWhite;
  } else {
    if (a->type != T_WORD) r.i++;
    g_draw.pen_on = true;
    r.pen = kBlack;
  }
}

// A value other than none turns filling on; a non-tuple gives black through tuple_rgb, and a word
// is left for the loop.
void cmd_fill_pen(Run& r) {
  const Value* a = r.peek();
  if (!a) return;
  if (is_none(a)) {  // `fill-pen none` ends filling
    r.i++;
    r.fill_on = false;
    return;
  }
  if (a->type != T_WORD) r.i++;
  r.fill = tuple_rgb(a);
  r.fill_on = true;
}

void cmd_line(Run& r, const std::vector<const Value*>& pairs) {
  if (pairs.empty()) return;
  // The anti-aliased path draws even with the pen off, since pen_on travels in the stroke style;
  // the aliased path below needs the pen and draws one thick segment per consecutive pair, so a
  // single pair draws nothing there.
  if (g_draw.anti_alias) {
    r.pts.clear();
    for (const Value* p : pairs) r.pts.push_back(to_device(g_draw, (double)p->xy.x, (double)p->xy.y));
    stroke_polyline(r.img, clip(), r.pts.data(), (int)r.pts.size(), false, stroke_style(r, true));
    return;
  }
  if (!g_draw.pen_on) return;
  int64_t px = 0, py = 0;
  for (size_t k = 0; k < pairs.size(); k++) {
    int64_t x, y;
    to_device_int(g_draw, (double)pairs[k]->xy.x, (double)pairs[k]->xy.y, &x, &y);
    if (k > 0) thick_line(r.img, clip(), px, py, x, y, r.line_width, r.pen);
    px = x; py = y;
  }
}

// With one pair the far corner is 0x0. All four corners go through the transform separately, so
// under rotation the box becomes a general quadrilateral; it is filled first and outlined after.
void cmd_box(Run& r, const std::vector<const Value*>& pairs) {
  if (pairs.empty()) return;
  double x1 = (double)pairs[0]->xy.x, y1 = (double)pairs[0]->xy.y;
  double x2 = pairs.size() > 1 ? (double)pairs[1]->xy.x : 0, y2 = pairs.size() > 1 ? (double)pairs[1]->xy.y : 0;
  int64_t xs[4], ys[4];
  to_device_int(g_draw, x1, y1, &xs[0], &ys[0]);
  to_device_int(g_draw, x2, y1, &xs[1], &ys[1]);
  to_device_int(g_draw, x2, y2, &xs[2], &ys[2]);
  to_device_int(g_draw, x1, y2, &xs[3], &ys[3]);
  if (r.fill_on) fill_quad(r.img, clip(), xs, ys, 4, r.fill);
  if (!g_draw.pen_on) return;
  for (int k = 0; k < 4; k++)
    thick_line(r.img, clip(), xs[k], ys[k], xs[(k + 1) % 4], ys[(k + 1) % 4], r.line_width, r.pen);
}

void cmd_polygon(Run& r, const std::vector<const Value*>& pairs) {
  // Fewer than three pairs draw nothing; triangle reaches here with at most three.
  if (pairs.size() < 3) return;
  r.pts.clear();
  for (const Value* p : pairs) r.pts.push_back(to_device(g_draw, (double)p->xy.x, (double)p->xy.y));
  fill_and_stroke(r, r.pts, true, true);
}

// Centre, then a radius or a pair of radii (whole numbers).
bool read_circle(Run& r, double* cx, double* cy, double* rx, double* ry) {
  const Value* c = r.take_pair();
  *cx = c ? (double)c->xy.x : 0;
  *cy = c ? (double)c->xy.y : 0;
  const Value* rad = r.peek();
  if (!rad) return false;
  if (is_number(rad)) { *rx = *ry = (double)whole(rad); r.i++; return true; }
  if (rad->type == T_PAIR) { *rx = (double)rad->xy.x; *ry = (double)rad->xy.y; r.i++; return true; }
  return false;
}

void cmd_circle(Run& r) {
  double cx, cy, rx, ry;
  if (!read_circle(r, &cx, &cy, &rx, &ry)) return;
  // Aliased circles scale the radii by the absolute scale factors and pass only the centre through
  // the transform.
  if (!g_draw.anti_alias) {
    int64_t x, y;
    to_device_int(g_draw, cx, cy, &x, &y);
    int64_t irx = (int64_t)std::clamp(rx * std::fabs(g_draw.t.sx), -1e12, 1e12);
    int64_t iry = (int64_t)std::clamp(ry * std::fabs(g_draw.t.sy), -1e12, 1e12);
    aliased_ellipse(r.img, clip(), x, y, irx, iry, r.fill_on ? &r.fill : nullptr, g_draw.pen_on ? &r.pen : nullptr);
    return;
  }
  PointF c = to_device(g_draw, cx, cy);
  double arx = std::fabs(rx * g_draw.t.sx), ary = std::fabs(ry * g_draw.t.sy);
  double big = std::max(arx, ary) * 2;
  // Points are twice the larger device radius, held between 32 and 720: a radius of 50 gives 100
  // points and 400 gives 720.
  int count = big >= 720 ? 720 : big <= 32 ? 32 : (int)big;
  r.pts.clear();
  for (int m = 0; m < count; m++) {
    double a = 2 * M_PI * m / count;
    r.pts.push_back({c.x + arx * std::cos(a), c.y + ary * std::sin(a)});
  }
  fill_and_stroke(r, r.pts, true, true, false, true);  // outlines of circles are never dashed
}

// Angles run in degrees from start to start + sweep, each point going through the transform; the
// closed word adds the centre so the outline becomes a pie slice.
void cmd_arc(Run& r) {
  double cx, cy, rx, ry;
  if (!read_circle(r, &cx, &cy, &rx, &ry)) return;
  const Value* s = r.peek();
  if (!s || !is_number(s)) return;
  r.i++;
  const Value* w = r.peek();
  if (!w || !is_number(w)) return;
  r.i++;
  bool closed = false;
  if (const Value* c = r.peek(); c && word_is(c, "closed")) { closed = true; r.i++; }
  double start = real(s), sweep = real(w);
  if (!std::isfinite(start) || !std::isfinite(sweep)) return;
  double half = std::fabs(sweep) / 2;
  // One segment per two degrees of sweep, held between 8 and 720: a 90 degree sweep gives 45
  // segments and 46 points.
  int count = half >= 720 ? 720 : half <= 8 ? 8 : (int)half;
  r.pts.clear();
  for (int m = 0; m <= count; m++) {
    double a = (start + sweep * m / count) * M_PI / 180;
    r.pts.push_back(to_device(g_draw, cx + rx * std::cos(a), cy + ry * std::sin(a)));
  }
  if (closed) r.pts.push_back(to_device(g_draw, cx, cy));
  fill_and_stroke(r, r.pts, true, closed);
}

void cmd_curve(Run& r, bool spline) {
  bool closed = false;
  if (const Value* c = r.peek(); c && word_is(c, "closed")) { closed = true; r.i++; }
  if (const Value* k = r.peek(); k && k->type == T_INTEGER) r.i++;
  std::vector<const Value*> pairs;
  collect_pairs(r, pairs);
  if (pairs.size() < 2) return;
  std::vector<PointF> p;
  for (const Value* q : pairs) p.push_back(to_device(g_draw, (double)q->xy.x, (double)q->xy.y));
  r.pts.clear();
  // spline uses the midpoint chain; otherwise three open points make one quadratic and four one
  // cubic Bezier, and any other count, or a closed curve, goes through Catmull-Rom.
  if (spline) spline_chain(p.data(), (int)p.size(), closed, r.pts);
  else if (!closed && p.size() == 3) quad_bezier(p[0], p[1], p[2], r.pts);
  else if (!closed && p.size() == 4) cubic_bezier(p[0], p[1], p[2], p[3], r.pts);
  else catmull_rom(p.data(), (int)p.size(), closed, r.pts);
  // Only closed curves fill; the stroke is drawn as open because closed flattenings already end on
  // their first point.
  fill_and_stroke(r, r.pts, closed, false);
}

// Accepts an image value, or a word or get-word whose value is an image.
const ImageBuf* image_arg(const Value* v) {
  if (v->type == T_IMAGE) return v->img;
  if (v->type == T_WORD || v->type == T_GET_WORD) {
    const Value* got = lookup_word(v);
    if (got && got->type == T_IMAGE) return got->img;
  }
  return nullptr;
}

// The image may be followed by a position and then a size, the size only after a position; a size
// under 1 on an axis uses the source's dimension on that axis.
void cmd_image(Run& r) {
  const Value* a = r.peek();
  const ImageBuf* src = a ? image_arg(a) : nullptr;
  if (!src) return;
  r.i++;
  const Value* pos = r.take_pair();
  const Value* size = pos ? r.take_pair() : nullptr;
  if (!src->px || src->w < 1 || src->h < 1) return;
  int64_t x0 = 0, y0 = 0;
  to_device_int(g_draw, pos ? (double)pos->xy.x : 0, pos ? (double)pos->xy.y : 0, &x0, &y0);
  double fw = size ? (double)size->xy.x : std::fabs(g_draw.t.sx) * src->w;
  double fh = size ? (double)size->xy.y : std::fabs(g_draw.t.sy) * src->h;
  int64_t w = fw < 1 ? src->w : (int64_t)std::min(fw, 1e12);
  int64_t h = fh < 1 ? src->h : (int64_t)std::min(fh, 1e12);
  ImageBuf* img = r.img;
  // Only destination pixels inside the image can change.
  int64_t ja = std::max<int64_t>(0, -y0), jb = std::min<int64_t>(h, (int64_t)img->h - y0);
  int64_t ia = std::max<int64_t>(0, -x0), ib = std::min<int64_t>(w, (int64_t)img->w - x0);
  for (int64_t j = ja; j < jb; j++) {
    // Nearest-neighbour sampling: destination row j reads source row j * src->h / h, and a
    // 10-pixel source drawn 20 wide reads column 3 for i = 7; 128-bit products keep sizes up to
    // 1e12 from overflowing. Only the first three bytes of each pixel are copied.
    const uint8_t* row = src->px + (size_t)((__int128)j * src->h / h) * src->w * 4;
    for (int64_t i = ia; i < ib; i++) {
      const uint8_t* s = row + (size_t)((__int128)i * src->w / w) * 4;
      plot(img, clip(), x0 + i, y0 + j, Rgb{s[0], s[1], s[2]});
    }
  }
}

void cmd_gradient(Run& r) {
  // A leading pair is taken from the block; the gradient covers every row of the image, within the
  // clip.
  r.take_pair();
  Rgb top = r.pen, bottom = r.fill;
  if (const Value* a = r.arg()) {
    r.i++;
    top = tuple_rgb(a);
    if (const Value* b = r.arg()) { r.i++; bottom = tuple_rgb(b); }
  }
  ImageBuf* img = r.img;
  for (int64_t row = 0; row < img->h; row++) {
    // t runs from 0 on the top row to 255 on the bottom; with h = 3 the rows get 0, 127 and 255.
    int64_t t = img->h > 1 ? row * 255 / (img->h - 1) : 0;
    Rgb c{(uint8_t)((top.r * (255 - t) + bottom.r * t) / 255), (uint8_t)((top.g * (255 - t) + bottom.g * t) / 255),
          (uint8_t)((top.b * (255 - t) + bottom.b * t) / 255)};
    plot_rect(img, clip(), 0, row, img->w - 1, row, c);
  }
}

// Alignment words are passed over and the first pair is the position; the text is the first
// string, and anything else ends the command without taking it. A block right after the string is
// passed over.
void cmd_text(Run& r) {
  static const char* const align[] = {"center", "right", "middle", "top", "bottom", "left"};
  const Value* at = nullptr;
  for (;;) {
    const Value* a = r.peek();
    if (!a) return;
    bool skipped = false;
    for (const char* w : align) skipped = skipped || word_is(a, w);
    if (skipped) { r.i++; continue; }
    if (a->type == T_PAIR && !at) { at = a; r.i++; continue; }
    if (a->type == T_STRING) break;
    return;
  }
  const Value* s = &r.v[r.i++];
  if (const Value* b = r.peek(); b && b->type == T_BLOCK) r.i++;
  int64_t x = 0, y = 0;
  to_device_int(g_draw, at ? (double)at->xy.x : 0, at ? (double)at->xy.y : 0, &x, &y);
  // Font sizes below 5 count as 1, others as (size + 4) / 9 in whole numbers, so 12 gives 1 and 14
  // gives 2; that times the horizontal scale is rounded and held to 1 through 8.
  double factor = r.text_size < 5 ? 1 : (double)((r.text_size + 4) / 9);
  double k = std::round(std::fabs(g_draw.t.sx) * factor);
  int scale = k < 1 ? 1 : k > 8 ? 8 : (int)k;
  glyph_text(r.img, clip(), x, y, value_bytes(s), scale, r.fill_on ? r.fill : r.pen);
}

// Size comes from an integer, from the first `size:` followed by an integer in a block, or from
// the size field of an object a word names; a word naming anything else is left for the loop.
void cmd_font(Run& r) {
  const Value* a = r.peek();
  if (!a) return;
  if (a->type == T_INTEGER) { r.text_size = whole(a); r.i++; return; }
  if (a->type == T_BLOCK) {
    r.i++;
    const Value* c = value_cells(a);
    int32_t n = value_len(a);
    for (int32_t k = 0; k + 1 < n; k++)
      if (c[k].type == T_SET_WORD && strcasecmp(symbol_text(c[k].word.sym), "size") == 0 && c[k + 1].type == T_INTEGER) {
        r.text_size = whole(&c[k + 1]);
        break;
      }
    return;
  }
  if (a->type == T_WORD) {
    const Value* obj = lookup_word(a);
    if (!obj || obj->type != T_OBJECT) return;
    r.i++;
    const Value* size = object_field(obj->ctx, "size");
    if (size && size->type == T_INTEGER) r.text_size = whole(size);
  }
}

// A pair sets each axis, a number both (truncated, so 1.5 gives 1), and any other non-word value
// sets both to 1.
void cmd_scale(Run& r) {
  const Value* a = r.arg();
  if (!a) return;
  r.i++;
  double sx = 1, sy = 1;
  if (a->type == T_PAIR) { sx = (double)a->xy.x; sy = (double)a->xy.y; }
  else if (is_number(a)) sx = sy = (double)whole(a);
  g_draw.t.sx = sx;
  g_draw.t.sy = sy;
}

void cmd_clip(Run& r) {
  if (const Value* a = r.take_pair()) {
    ClipRect& c = clip();
    // Each value is held to half the int range so that corner plus size cannot overflow; the
    // second pair is a size added to the first corner, not a corner.
    c.x1 = (int)std::clamp<int64_t>(a->xy.x, INT32_MIN / 2, INT32_MAX / 2);
    c.y1 = (int)std::clamp<int64_t>(a->xy.y, INT32_MIN / 2, INT32_MAX / 2);
    if (const Value* b = r.take_pair()) {
      c.x2 = (int)std::clamp<int64_t>(c.x1 + std::clamp<int64_t>(b->xy.x, INT32_MIN / 2, INT32_MAX / 2), INT32_MIN, INT32_MAX);
      c.y2 = (int)std::clamp<int64_t>(c.y1 + std::clamp<int64_t>(b->xy.y, INT32_MIN / 2, INT32_MAX / 2), INT32_MIN, INT32_MAX);
    }
  }
  // Clipping is switched on even without a pair, using the rectangle already stored.
  clip().on = true;
}

// Words other than off, false and none turn it on; a none value is neither logic nor word, so it
// is left for the loop.
void cmd_anti_alias(Run& r) {
  const Value* a = r.peek();
  if (!a) return;
  if (a->type == T_LOGIC) { g_draw.anti_alias = a->i != 0; r.i++; }
  else if (a->type == T_WORD) {
    g_draw.anti_alias = !(word_is(a, "off") || word_is(a, "false") || word_is(a, "none"));
    r.i++;
  }
}

void cmd_line_pattern(Run& r) {
  g_draw.pattern_n = 0;
  if (const Value* a = r.peek(); a && is_none(a)) { r.i++; return; }
  // Up to eight numbers are taken; none, or no number at all, leaves the count 0 and so a solid
  // line.
  while (g_draw.pattern_n < 8) {
    const Value* a = r.peek();
    if (!a || !is_number(a)) break;
    r.i++;
    double d = real(a);
    // Positive infinity becomes 1e9, while zero, negatives and NaN become 0.
    g_draw.pattern[g_draw.pattern_n++] = (d > 0 && std::isfinite(d)) ? d : (d > 0 ? 1e9 : 0);
  }
}

}  // namespace

// Settings kept in Run (pen white, fill white but off, width 1, text size 12) start afresh each
// call, while g_draw's transform, clip, pen switch and pattern carry over until reset_draw_state.
// Values that are not commands are stepped over one at a time.
void run_draw_commands(ImageBuf* img, const Value* block) {
  if (!img || !img->px || block->type != T_BLOCK || !block->ser) return;
  Run r{img, value_cells(block), value_len(block), 0, kWhite, kWhite, false, 1, 12, {}};
  std::vector<const Value*> pairs;
  while (r.i < r.n) {
    Cmd cmd = command_of(&r.v[r.i++]);
    switch (cmd) {
      case C_NONE: break;
      case C_PEN: cmd_pen(r); break;
      case C_FILL_PEN: cmd_fill_pen(r); break;
      case C_LINE_WIDTH:
        // A value that is not a number sets the width back to 1.
        if (const Value* a = r.arg()) { r.i++; r.line_width = is_number(a) ? whole(a) : 1; }
        break;
      case C_COLOR:
        // Paints the whole image, within the clip, in the tuple's colour.
        if (const Value* a = r.arg()) { r.i++; plot_rect(img, clip(), 0, 0, img->w - 1, img->h - 1, tuple_rgb(a)); }
        break;
      case C_FLOOD: plot_rect(img, clip(), 0, 0, img->w - 1, img->h - 1, r.fill_on ? r.fill : r.pen); break;
      case C_EMBOSS: effect_emboss(img); break;
      case C_LINE: collect_pairs(r, pairs); cmd_line(r, pairs); break;
      case C_BOX: collect_pairs(r, pairs, 2); cmd_box(r, pairs); break;
      case C_POLYGON: collect_pairs(r, pairs); cmd_polygon(r, pairs); break;
      case C_TRIANGLE: collect_pairs(r, pairs, 3); cmd_polygon(r, pairs); break;
      case C_CIRCLE: case C_ELLIPSE: cmd_circle(r); break;
      case C_ARC: cmd_arc(r); break;
      case C_CURVE: cmd_curve(r, false); break;
      case C_SPLINE: cmd_curve(r, true); break;
      case C_IMAGE: cmd_image(r); break;
      case C_GRADIENT: cmd_gradient(r); break;
      case C_TEXT: cmd_text(r); break;
      case C_FONT: cmd_font(r); break;
      case C_TRANSLATE:
        if (const Value* a = r.take_pair()) { g_draw.t.tx = (double)a->xy.x; g_draw.t.ty = (double)a->xy.y; }
        break;
      case C_SCALE: cmd_scale(r); break;
      case C_ROTATE:
        // Whole degrees taken modulo 360 keep their sign: 450 gives 90 and -30 stays -30.
        if (const Value* a = r.peek(); a && is_number(a)) { r.i++; g_draw.t.rot = (double)(whole(a) % 360); }
        break;
      // Takes one following value of any kind and keeps nothing from it.
      case C_SKEW: if (r.i < r.n) r.i++; break;
      case C_CLIP: cmd_clip(r); break;
      case C_PUSH: push_draw_state(); break;
      case C_POP: pop_draw_state(); break;
      case C_RESET: reset_draw_command(); break;
      case C_ANTI_ALIAS: cmd_anti_alias(r); break;
      case C_LINE_CAP:
        if (const Value* a = r.peek(); a && a->type == T_WORD) {
          r.i++;
          g_draw.cap = word_is(a, "round") ? kCapRound : (word_is(a, "square") || word_is(a, "projecting")) ? kCapSquare : kCapButt;
        }
        break;
      // Takes a following word and keeps nothing from it.
      case C_LINE_JOIN: if (const Value* a = r.peek(); a && a->type == T_WORD) r.i++; break;
      case C_LINE_PATTERN: cmd_line_pattern(r); break;
      case C_COUNT: break;
    }
  }
}

namespace {

// An image is drawn into in place; a pair makes a new image of at least 1x1, raising invalid-arg
// when it cannot be made, and any other value comes back unchanged. The draw state is reset first
// so transforms left by earlier draws do not apply here.
Value* n_draw(Value* r, Value* a, int count) {
  Value target = a[0];
  ImageBuf* img = nullptr;
  if (target.type == T_IMAGE) {
    img = target.img;
  } else if (target.type == T_PAIR) {
    int64_t w = std::clamp<int64_t>(target.xy.x, 1, INT32_MAX), h = std::clamp<int64_t>(target.xy.y, 1, INT32_MAX);
    img = image_alloc((int32_t)w, (int32_t)h);
    if (!img) raise_error("invalid-arg", mold_value(&target).c_str());
    set_image(&target, img);
  } else {
    return ret_value(r, &target);
  }
  if (img && img->px && count > 1 && a[1].type == T_BLOCK) {
    reset_draw_state();
    run_draw_commands(img, &a[1]);
  }
  return ret_value(r, &target);
}

const NativeRow rows[] = {
    {"draw", "spec commands", n_draw},
};

}  // namespace

NATIVE_FAMILY(draw_natives_family, rows);
