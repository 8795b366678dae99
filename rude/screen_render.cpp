// The screen renderer. Fills, outlines and text go straight to the paint
// context; images, effects and draw blocks are rendered by our own
// rasteriser into image buffers that are then blended onto the window.
#include "rude/screen_render.h"
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "core/series.h"
#include "core/symbols.h"
#include "core/image.h"
#include "eval/eval.h"
#include "loader/mold.h"
#include "rude/draw_cache.h"
#include "rude/effect_block.h"
#include "rude/effects.h"
#include "rude/event_calls.h"
#include "rude/face_fields.h"
#include "rude/text_metrics.h"
#include "rude/window_registry.h"

namespace {

// Sub-faces are skipped once this many nested levels are being painted; see paint_sub_faces.
constexpr int kMaxDrawingDepth = 11;
// A pane function is called with indexes 1 to 600 at most.
constexpr int kMaxPaneItems = 600;
const Rgb kLightGrey{224, 224, 224};
// Draw blocks of faces larger than this (64 MB of pixels) are not drawn.
constexpr int64_t kMaxDrawPixels = 1 << 24;

bool is_tuple(const Value* v) { return v && v->type == T_TUPLE; }
// Reads the first three tuple bytes as red, green and blue.
Rgb tuple_rgb(const Value* v) { return {v->bytes[0], v->bytes[1], v->bytes[2]}; }
bool is_number(const Value* v) { return v && (v->type == T_INTEGER || v->type == T_DECIMAL); }
double number(const Value* v) { return v->type == T_INTEGER ? (double)v->i : v->d; }

// One row of a vertical gradient: C1 (255 - t)/255 + C2 t/255 per channel.
Rgb mix(Rgb a, Rgb b, int64_t t) {
  // t runs from 0 to 255, and integer division truncates. Example: a = 0, b = 255, t = 128 gives
  // (0·127 + 255·128)/255 = 128.
  return {(uint8_t)((a.r * (255 - t) + b.r * t) / 255), (uint8_t)((a.g * (255 - t) + b.g * t) / 255),
          (uint8_t)((a.b * (255 - t) + b.b * t) / 255)};
}

// The face-level words of an effect block.
struct EffectWords {
  bool fit = false, tile = false, emboss = false;
  bool gradient = false;
  Rgb g1{}, g2{};
  bool arrow = false;
  Rgb arrow_colour{0, 0, 0};
  // A fraction of half the face's smaller side; see paint_arrow.
  double arrow_scale = 0.7;
  int arrow_degrees = 0;
  // Points into the effect block, or into the word's value, without owning it.
  const Value* draw = nullptr;
  bool crop = false;
  int64_t crop_x = 0, crop_y = 0;
};

// Gives the block itself, or the block a word is bound to; anything else gives null.
const Value* draw_block_of(const Value* v) {
  if (v->type == T_BLOCK) return v;
  if (v->type == T_WORD || v->type == T_GET_WORD || v->type == T_LIT_WORD) {
    const Value* got = lookup_word(v);
    if (got && got->type == T_BLOCK) return got;
  }
  return nullptr;
}

// An object effect contributes only its draw field. A block is scanned word by word; arguments a
// word consumes move i past them, and values that are not words are passed over.
EffectWords scan_effect(const Value* effect) {
  EffectWords e;
  if (!effect) return e;
  if (effect->type == T_OBJECT) {
    const Value* d = face_field(effect, "draw");
    if (d && d->type == T_BLOCK) e.draw = d;
    return e;
  }
  if (effect->type != T_BLOCK || !effect->ser) return e;
  const Value* v = value_cells(effect);
  int32_t n = value_len(effect);
  for (int32_t i = 0; i < n; i++) {
    const Value* w = &v[i];
    if (w->type != T_WORD) continue;
    const Value* next = i + 1 < n ? &v[i + 1] : nullptr;
    if (word_is(w, "fit")) e.fit = true;
    else if (word_is(w, "tile") || word_is(w, "tile-rude")) e.tile = true;
    else if (word_is(w, "emboss")) e.emboss = true;
    else if (word_is(w, "gradient")) {
      int32_t j = i + 1;
      // An optional pair (the direction) may sit before the two colours; the gradient is set only
      // when both colours follow.
      if (j < n && v[j].type == T_PAIR) j++;
      bool both = j + 1 < n && is_tuple(&v[j]) && is_tuple(&v[j + 1]);
      e.gradient = both;
      if (both) { e.g1 = tuple_rgb(&v[j]); e.g2 = tuple_rgb(&v[j + 1]); }
    } else if (word_is(w, "arrow")) {
      e.arrow = true;
      int32_t j = i + 1;
      // Arguments are taken in order: optional colour, optional scale, optional "rotate N".
      if (j < n && is_tuple(&v[j])) e.arrow_colour = tuple_rgb(&v[j++]);
      if (j < n && is_number(&v[j])) {
        double s = number(&v[j++]);
        // A scale above 1 is read as a percentage: 70 gives 0.7, while 0.5 and 1 stay as they are.
        e.arrow_scale = s > 1 ? s / 100 : s;
      }
      if (j + 1 < n && word_is(&v[j], "rotate") && is_number(&v[j + 1])) {
        double d = number(&v[j + 1]);
        // The angle is truncated and reduced with fmod, which keeps its sign: 725.5 gives 5, -450
        // gives -90. A value that is not finite gives 0.
        e.arrow_degrees = std::isfinite(d) ? (int)std::fmod(std::trunc(d), 360.0) : 0;
        j += 2;
      }
      // Set to the last consumed cell so the loop's i++ lands on the first unconsumed one.
      i = j - 1;
    } else if (word_is(w, "draw") && next) {
      // The next cell is consumed even when it is not a block.
      if (const Value* b = draw_block_of(next)) e.draw = b;
      i++;
    } else if (word_is(w, "crop") && next && next->type == T_PAIR) {
      e.crop = true;
      e.crop_x = next->xy.x;
      e.crop_y = next->xy.y;
      i++;
    } else if (word_is(w, "colorize") && is_tuple(next)) {
      // Consumes colorize's colour so the scan skips it.
      i++;
    }
  }
  return e;
}

// The rows of an h-row area that the clip lets through, so a huge face
// costs no more than the part on screen.
void visible_rows(const PaintContext* pc, int h, int* r0, int* r1) {
  *r0 = std::max(0, pc->cy1 - pc->oy);
  *r1 = std::min(h, pc->cy2 - pc->oy);
}

void paint_gradient(PaintContext* pc, int w, int h, Rgb c1, Rgb c2) {
  int r0, r1;
  visible_rows(pc, h, &r0, &r1);
  // Row r gets r·255/(h−1); for h = 3 that is 0, 127 and 255. A single row uses the first colour.
  // Only rows the clip lets through are filled.
  for (int r = r0; r < r1; r++) paint_fill(pc, 0, r, w, 1, mix(c1, c2, h == 1 ? 0 : (int64_t)r * 255 / (h - 1)));
}

// std::round rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int64_t round_half_away(double v) { return (int64_t)std::round(v); }

// Seven points in unit space draw an upward arrow with its tip at y = -0.9. They are scaled by s,
// rotated by the angle and moved to the centre. Example: w = 40, h = 20, scale 0.7 give s = 7, so
// the tip lands at (20, 10 − 6.3), rounded to (20, 4).
void paint_arrow(PaintContext* pc, int w, int h, const EffectWords& e) {
  static const double outline[7][2] = {{-0.2, 0.9}, {0.2, 0.9}, {0.2, -0.15}, {0.5, -0.15},
                                       {0.0, -0.9}, {-0.5, -0.15}, {-0.2, -0.15}};
  double cx = w / 2.0, cy = h / 2.0;
  double s = std::min(w, h) * e.arrow_scale * 0.5;
  double a = e.arrow_degrees * M_PI / 180.0;
  int xs[7], ys[7];
  for (int k = 0; k < 7; k++) {
    double px = outline[k][0], py = outline[k][1];
    xs[k] = clamp_coord(round_half_away(cx + s * px * std::cos(a) - s * py * std::sin(a)));
    ys[k] = clamp_coord(round_half_away(cy + s * px * std::sin(a) + s * py * std::cos(a)));
  }
  paint_polygon(pc, xs, ys, 7, e.arrow_colour);
}

void paint_draw_block(PaintContext* pc, int w, int h, const Value* block) {
  // The product is taken in 64 bits so a large face cannot overflow it. A null render draws
  // nothing.
  if ((int64_t)w * h > kMaxDrawPixels) return;
  if (const ImageBuf* img = rendered_draw_block(block, w, h)) paint_blend(pc, img->px, img->w, img->h, 0, 0, w, h);
}

void paint_edge(PaintContext* pc, const Value* face, int w, int h) {
  const Value* edge = face_object(face, "edge");
  int64_t sx, sy;
  // An edge is drawn only when its size has a positive component; the colour defaults to a grey.
  if (!edge || !pair_field(edge, "size", &sx, &sy) || (sx <= 0 && sy <= 0)) return;
  Rgb c{110, 120, 130};
  tuple_field(edge, "color", &c);
  paint_frame(pc, 1, 1, w - 1, h - 1, c);
}

// Emboss works on a copy, so the face's image is not changed. Pixel effects then apply to the
// result. Placement is chosen in this order: crop, tile, fit, centred at its own size when larger
// than the face, else the same call as fit.
void paint_image(PaintContext* pc, const ImageBuf* img, const Value* effect, const EffectWords& e, int w, int h) {
  const ImageBuf* pic = img;
  if (e.emboss) {
    if (ImageBuf* copy = copy_image(pic)) {
      effect_emboss(copy);
      pic = copy;
    }
  }
  if (effect && effect->type == T_BLOCK)
    if (ImageBuf* done = apply_pixel_effects(pic, effect)) pic = done;
  int iw = pic->w, ih = pic->h;
  if (e.crop) {
    // The image is blended at the negated crop point, so that point lands at the face's origin.
    paint_blend(pc, pic->px, iw, ih, clamp_coord(-e.crop_x), clamp_coord(-e.crop_y), iw, ih);
  } else if (e.tile) {
    // Only the tiles that reach the clip are blended.
    int64_t x0 = std::max(0, pc->cx1 - pc->ox) / iw * iw, y0 = std::max(0, pc->cy1 - pc->oy) / ih * ih;
    int64_t x1 = std::min<int64_t>(w, pc->cx2 - pc->ox), y1 = std::min<int64_t>(h, pc->cy2 - pc->oy);
    for (int64_t y = y0; y < y1; y += ih)
      for (int64_t x = x0; x < x1; x += iw) paint_blend(pc, pic->px, iw, ih, (int)x, (int)y, iw, ih);
  } else if (e.fit) {
    paint_blend(pc, pic->px, iw, ih, 0, 0, w, h);
  } else if (iw > w || ih > h) {
    // Offsets go negative, so the image's middle is shown.
    paint_blend(pc, pic->px, iw, ih, (w - iw) / 2, (h - ih) / 2, iw, ih);
  } else {
    paint_blend(pc, pic->px, iw, ih, 0, 0, w, h);
  }
}

// ---- text ---------------------------------------------------------------

TextFont measuring_font(const Value* face) {
  // Defaults to size 12, proportional; sizes are capped at 2^20.
  TextFont f{12, false};
  const Value* font = face_object(face, "font");
  const Value* size = face_field(font, "size");
  if (size && size->type == T_INTEGER && size->i > 0) f.size = std::min<int64_t>(size->i, 1 << 20);
  const Value* name = face_field(font, "name");
  if (name && name->type == T_STRING) {
    std::string lower(value_bytes(name));
    for (char& c : lower) c = (char)std::tolower((unsigned char)c);
    // A name containing courier, fixed or mono, in any case, is measured as fixed-width.
    f.fixed = lower.find("courier") != std::string::npos || lower.find("fixed") != std::string::npos ||
              lower.find("mono") != std::string::npos;
  }
  return f;
}

// The text split at newlines, tabs expanded to spaces, and wrapped rows.
std::vector<std::string> layout_rows(const std::string& text, const TextFont& f, int64_t tab, int64_t space_w,
                                     bool wrap, int64_t wrap_w) {
  // Lines are split at '\n'. A trailing newline adds no empty line, and empty text yields no rows
  // at all.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    std::string line;
    int64_t w = 0;
    for (size_t i = start; i < nl; i++) {
      unsigned char c = text[i];
      if (c == '\t') {
        // A tab pads with spaces up to the next multiple of tab in pixels and may overshoot.
        // Example: w = 25, tab = 40, space 4 gives four spaces and w = 41.
        int64_t target = (w / tab + 1) * tab;
        while (w < target) {
          line += ' ';
          w += space_w;
        }
      } else {
        line += (char)c;
        w += char_width(f, c);
      }
    }
    lines.push_back(line);
    start = nl + 1;
  }
  if (!wrap) return lines;
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    size_t s = 0;
    bool first = true;
    // first ensures that an empty line still yields one empty row.
    while (first || s < line.size()) {
      first = false;
      size_t last_space = std::string::npos, end = line.size();
      int64_t width = 0;
      for (size_t k = s; k < line.size(); k++) {
        int64_t cw = char_width(f, (unsigned char)line[k]);
        // Each character after a row's first counts 2 pixels narrower, never below 0.
        width += k == s ? cw : std::max<int64_t>(cw - 2, 0);
        if (width > wrap_w) {
          // The row breaks at the last space after its start, else before the overflowing
          // character, else after one character, so every row advances.
          if (last_space != std::string::npos && last_space > s) end = last_space;
          else if (k > s) end = k;
          else end = s + 1;
          break;
        }
        if (line[k] == ' ') last_space = k;
      }
      rows.push_back(line.substr(s, end - s));
      s = end;
      while (s < line.size() && line[s] == ' ') s++;
    }
  }
  return rows;
}

void paint_text_layout(PaintContext* pc, const Value* face, FontHandle font, const std::string& text, int w, int h) {
  Rgb colour{0, 0, 0};
  const Value* fobj = face_object(face, "font");
  tuple_field(fobj, "color", &colour);
  // The shadow is a quarter of the text colour.
  Rgb shadow{(uint8_t)(colour.r / 4), (uint8_t)(colour.g / 4), (uint8_t)(colour.b / 4)};
  int64_t ox = 0, oy = 0, mx = 0, my = 0, tab = 40;
  bool wrap = false;
  if (const Value* para = face_object(face, "para")) {
    // With a para object, origin and margin default to 2 and wrapping is on; without one they are
    // 0 and off.
    ox = oy = mx = my = 2;
    wrap = true;
    pair_field(para, "origin", &ox, &oy);
    pair_field(para, "margin", &mx, &my);
    const Value* t = face_field(para, "tabs");
    if (t && t->type == T_INTEGER && t->i > 0) tab = t->i;
    const Value* wr = face_field(para, "wrap?");
    if (wr && wr->type == T_LOGIC) wrap = wr->i != 0;
  }
  ox = clamp_coord(ox); oy = clamp_coord(oy); mx = clamp_coord(mx); my = clamp_coord(my);
  int64_t sx = 0, sy = 0;
  bool has_shadow = pair_field(fobj, "shadow", &sx, &sy) && (sx != 0 || sy != 0);
  sx = clamp_coord(sx); sy = clamp_coord(sy);
  FontMetrics fm = ws().font_metrics(font);
  // Line height is never below 6, and the wrap width is never below 8.
  int64_t line_h = std::max(6, fm.height + fm.external_leading);
  int64_t wrap_w = std::max<int64_t>(w - ox - mx, 8);
  TextFont tf = measuring_font(face);
  int64_t space_w = string_width(tf, " ");
  // The fallback width keeps the tab loop advancing, since a space width of 0 would never reach
  // the target.
  if (space_w < 1) space_w = 4;
  std::vector<std::string> rows = layout_rows(text, tf, tab, space_w, wrap, wrap_w);
  int64_t total = line_h * (int64_t)rows.size();
  int64_t y = oy;
  // Middle and bottom alignment never place the text above oy.
  if (word_field_is(fobj, "valign", "middle")) y = std::max(oy, oy + (h - oy - my - total) / 2);
  else if (word_field_is(fobj, "valign", "bottom")) y = std::max(oy, h - my - total);
  bool centre = word_field_is(fobj, "align", "center"), right = word_field_is(fobj, "align", "right");
  for (const std::string& row : rows) {
    int64_t rw = string_width(tf, row);
    // Example: wrap_w 100, row width 40, ox 2 gives x = 32 when centred.
    int64_t x = centre ? (wrap_w - rw) / 2 + ox : right ? ox + wrap_w - rw : ox;
    if (has_shadow) paint_text(pc, font, clamp_coord(x + sx), clamp_coord(y + sy), row, shadow);
    paint_text(pc, font, clamp_coord(x), clamp_coord(y), row, colour);
    y += line_h;
    // Painting stops once rows pass 2^24 pixels down.
    if (y > (1 << 24)) break;
  }
}

// ---- sub-faces ------------------------------------------------------------

std::string molded_or(const Value* v, const char* missing) { return v ? mold_value(v) : missing; }

// A face is skipped when its visible? is a false logic, when its size is missing or not positive,
// or when its offset lies past the parent's size (checked only if that size is readable).
void paint_sub_face(PaintContext* pc, const PaintRequest& parent, const Value* sub) {
  if (!sub || sub->type != T_OBJECT) return;
  Value face = *sub;
  const Value* visible = face_field(&face, "visible?");
  if (visible && visible->type == T_LOGIC && !visible->i) return;
  int64_t w, h, x = 0, y = 0, pw, ph;
  if (!pair_field(&face, "size", &w, &h) || w <= 0 || h <= 0) return;
  pair_field(&face, "offset", &x, &y);
  if (pair_field(parent.face, "size", &pw, &ph) && (x >= pw || y >= ph)) return;
  // redraw gets the face, the word draw and 0. Size and offset are then read again, and the offset
  // falls back to 0,0 if it is gone.
  if (const Value* fn = face_field(face_object(&face, "feel"), "redraw"); fn && is_callable(fn->type)) {
    Value args[3] = {face, make_word("draw")};
    set_integer(&args[2], 0);
    feel_call(&face, "redraw", args, 3);
    // The redraw may have moved or resized the face.
    if (!pair_field(&face, "size", &w, &h) || w <= 0 || h <= 0) return;
    x = y = 0;
    pair_field(&face, "offset", &x, &y);
  }
  if (rude_debug()) {
    const Value* pane = face_field(&face, "pane");
    rude_trace("[child-draw] depth=%d text=%s pane=%d size=%s off=%s\n", g_rude.drawing_depth,
               face_text(&face).c_str(), pane ? pane->type : 0, molded_or(face_field(&face, "size"), "?").c_str(),
               molded_or(face_field(&face, "offset"), "?").c_str());
  }
  int cw = clamp_coord(w), ch = clamp_coord(h);
  // While the scope lives, the origin and the clip are moved to the sub-face.
  PaintScope scope(pc, clamp_coord(x), clamp_coord(y), cw, ch);
  FontHandle font = ws().make_font(face_font_spec(&face));
  g_rude.drawing_depth++;
  // Undoes the depth count and frees the font even when paint_face leaves by an exception.
  struct DepthGuard {
    FontHandle f;
    ~DepthGuard() {
      g_rude.drawing_depth--;
      ws().free_font(f);
    }
  } guard{font};
  // Painted as KIND_DRAWN, so the sub-face's text is drawn.
  paint_face(PaintRequest{KIND_DRAWN, &face, font, parent.canvas}, pc, cw, ch);
}

void paint_iterated_pane(PaintContext* pc, const PaintRequest& req, const Value* fn) {
  Value pane = *fn;
  for (int n = 1; n <= kMaxPaneItems; n++) {
    Value args[2] = {*req.face}, out;
    set_integer(&args[1], n);
    // The loop ends at the first failed call or non-object result.
    bool ok = guarded_call(&pane, args, 2, &out);
    if (rude_debug()) {
      rude_trace("[pane-draw] id=%d ok=%d type=%d text=%s size=%s off=%s\n", n, ok ? 1 : 0, out.type,
                 face_text(&out).c_str(), molded_or(face_field(&out, "size"), "?").c_str(),
                 molded_or(face_field(&out, "offset"), "?").c_str());
    }
    if (!ok || out.type != T_OBJECT) return;
    paint_sub_face(pc, req, &out);
  }
}

void paint_sub_faces(PaintContext* pc, const PaintRequest& req) {
  if (g_rude.drawing_depth >= kMaxDrawingDepth) return;
  const Value* pane = face_field(req.face, "pane");
  if (!pane) return;
  if (pane->type == T_BLOCK && pane->ser) {
    // Copied: a redraw function may change the pane while it is painted.
    std::vector<Value> subs(value_cells(pane), value_cells(pane) + value_len(pane));
    for (const Value& sub : subs) paint_sub_face(pc, req, &sub);
  } else if (is_callable(pane->type)) {
    paint_iterated_pane(pc, req, pane);
  } else if (pane->type == T_OBJECT) {
    Value sub = *pane;
    paint_sub_face(pc, req, &sub);
  }
}

}  // namespace

// The first gradient followed by two colours wins. Each row's colour comes from its place in the
// whole window: (top + r)·255/(win_h − 1), held within 0 to 255. Example: top 50, r 0, win_h 201
// gives 63. Otherwise the window colour, or light grey, fills the area.
void paint_window_background(const Value* window_face, PaintContext* pc, int top, int w, int h, int win_h) {
  const Value* effect = face_field(window_face, "effect");
  if (effect && effect->type == T_BLOCK && effect->ser) {
    const Value* v = value_cells(effect);
    int32_t n = value_len(effect);
    for (int32_t i = 0; i < n; i++) {
      if (!word_is(&v[i], "gradient")) continue;
      int32_t j = i + 1;
      if (j < n && v[j].type == T_PAIR) j++;
      // A gradient without two colours is passed over, and a later one may still match.
      if (j + 1 >= n || !is_tuple(&v[j]) || !is_tuple(&v[j + 1])) continue;
      Rgb c1 = tuple_rgb(&v[j]), c2 = tuple_rgb(&v[j + 1]);
      int64_t span = std::max(win_h - 1, 1);
      int r0, r1;
      visible_rows(pc, h, &r0, &r1);
      for (int r = r0; r < r1; r++) {
        int64_t u = std::min<int64_t>(std::max<int64_t>((int64_t)(top + r) * 255 / span, 0), 255);
        paint_fill(pc, 0, r, w, 1, mix(c1, c2, u));
      }
      return;
    }
  }
  Rgb c = kLightGrey;
  tuple_field(window_face, "color", &c);
  paint_fill(pc, 0, 0, w, h, c);
}

// Layers are painted in order, each over the last: window background (top level only), colour,
// gradient, arrow, draw block, edge, image, text, sub-faces.
void paint_face(const PaintRequest& req, PaintContext* pc, int w, int h) {
  Value face = *req.face;
  const Value* effect = face_field(&face, "effect");
  Value effect_v;
  // A missing effect becomes none, which scan_effect turns into all defaults.
  if (effect) effect_v = *effect;
  else set_none(&effect_v);
  EffectWords e = scan_effect(&effect_v);
  std::string text = face_text(&face);

  if (g_rude.drawing_depth == 0) {
    WinHandle top = req.canvas ? ws().top_of(req.canvas) : nullptr;
    WindowRecord* w_rec = window_record_of(top);
    if (w_rec) {
      int cw, chh;
      ws().client_size(top, &cw, &chh);
      // pc->oy is passed as top so the window gradient lines up with the face's place in the
      // window.
      paint_window_background(&w_rec->face, pc, pc->oy, w, h, chh);
    } else {
      paint_fill(pc, 0, 0, w, h, kLightGrey);
    }
  }
  Rgb colour;
  if (tuple_field(&face, "color", &colour)) paint_fill(pc, 0, 0, w, h, colour);
  if (e.gradient) paint_gradient(pc, w, h, e.g1, e.g2);
  if (e.arrow) paint_arrow(pc, w, h, e);
  if (e.draw && w > 0 && h > 0) paint_draw_block(pc, w, h, e.draw);
  paint_edge(pc, &face, w, h);
  const Value* image = face_field(&face, "image");
  if (image && image->type == T_IMAGE && image->img && image->img->px) {
    const ImageBuf* img = image->img;
    paint_image(pc, img, &effect_v, e, w, h);
  }
  if (req.kind == KIND_DRAWN && !text.empty()) paint_text_layout(pc, &face, req.font, text, w, h);
  paint_sub_faces(pc, PaintRequest{req.kind, &face, req.font, req.canvas});
}

void paint_push_button(const Value* face, FontHandle font, PaintContext* pc, int w, int h, bool pressed,
                       bool disabled) {
  Rgb fill{212, 208, 200}, text_c{0, 0, 0}, edge;
  tuple_field(face, "color", &fill);
  tuple_field(face_object(face, "font"), "color", &text_c);
  Rgb outer{110, 120, 130}, light{218, 221, 223}, dark{55, 60, 65};
  if (tuple_field(face_object(face, "edge"), "color", &edge)) {
    outer = edge;
    // Light is (edge + 765)/4: 0 gives 191 and 255 stays 255. Dark is half the edge.
    light = {(uint8_t)((edge.r + 765) / 4), (uint8_t)((edge.g + 765) / 4), (uint8_t)((edge.b + 765) / 4)};
    dark = {(uint8_t)(edge.r / 2), (uint8_t)(edge.g / 2), (uint8_t)(edge.b / 2)};
  }
  // Disabled takes precedence over pressed: the fill drops to 2/3 and the text turns grey; pressed
  // alone drops it to 3/4.
  if (disabled) {
    text_c = {120, 120, 120};
    fill = {(uint8_t)(fill.r * 2 / 3), (uint8_t)(fill.g * 2 / 3), (uint8_t)(fill.b * 2 / 3)};
  } else if (pressed) {
    fill = {(uint8_t)(fill.r * 3 / 4), (uint8_t)(fill.g * 3 / 4), (uint8_t)(fill.b * 3 / 4)};
  }
  paint_fill(pc, 0, 0, w, h, fill);
  // The outer ring uses the edge colour on all sides. The inner ring is light at top and left,
  // dark at bottom and right. A face too small for a ring stops the loop.
  for (int ring = 0; ring < 2; ring++) {
    int x1 = ring, y1 = ring, x2 = w - ring, y2 = h - ring;
    if (x2 <= x1 || y2 <= y1) break;
    Rgb tl = ring == 0 ? outer : light, br = ring == 0 ? outer : dark;
    paint_fill(pc, x1, y1, x2 - x1, 1, tl);
    paint_fill(pc, x1, y1, 1, y2 - y1, tl);
    paint_fill(pc, x1, y2 - 1, x2 - x1, 1, br);
    paint_fill(pc, x2 - 1, y1, 1, y2 - y1, br);
  }
  std::string text = face_text(face);
  if (text.empty()) return;
  // A single centred line inside the frame; the clip keeps it there.
  PaintScope inset(pc, 3, 1, std::max(w - 6, 0), std::max(h - 2, 0));
  FontMetrics fm = ws().font_metrics(font);
  int tw = ws().text_width(font, text);
  // Coordinates are relative to the inset scope, so the text is centred in its w−6 by h−2 area.
  paint_text(pc, font, (w - 6 - tw) / 2, (h - 2 - fm.height) / 2, text, text_c);
}
