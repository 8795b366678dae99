// The image renderer behind converting a face to an image. Each step reads
// one face field and skips it when it is missing or of the wrong type, so a
// half-built face still renders what it has.
#include "rude/face_render.h"
#include <algorithm>
#include <cmath>
#include "core/context.h"
#include "core/image.h"
#include "core/series.h"
#include "eval/eval.h"
#include "natives/convert.h"
#include "natives/native.h"
#include "rude/draw_dialect.h"
#include "rude/draw_state.h"
#include "rude/effect_block.h"
#include "rude/glyphs.h"

namespace {

// Nesting limit for face_to_image: depths 0 to 8 render, so a face and at most eight levels of
// panes below it. A deeper pane gives null, and render_panes skips it.
constexpr int kMaxFaceDepth = 9;

// Null for a null or non-object value, so lookups can be chained, as in field(field(face, "edge"),
// "color"), without checking the middle step.
const Value* field(const Value* obj, const char* name) {
  if (!obj || obj->type != T_OBJECT) return nullptr;
  return object_field(obj->ctx, name);
}

bool has_pixels(const Value* v) { return v && v->type == T_IMAGE && v->img && v->img->px; }

// The draw commands of an effect: the block after `draw` (directly, or as
// the value of a word), or the `draw` field of an effect object.
const Value* draw_block(const Value* effect) {
  if (effect->type == T_OBJECT) {
    const Value* d = object_field(effect->ctx, "draw");
    return (d && d->type == T_BLOCK) ? d : nullptr;
  }
  if (effect->type != T_BLOCK) return nullptr;
  const Value* v = value_cells(effect);
  int32_t n = value_len(effect);
  // The loop stops one short of the end because `draw` needs a value after it. A `draw` followed
  // by anything but a block, or a word naming one, is passed over and the search goes on.
  for (int32_t i = 0; i + 1 < n; i++) {
    if (!word_is(&v[i], "draw")) continue;
    const Value* b = &v[i + 1];
    if (b->type == T_BLOCK) return b;
    if (b->type == T_WORD || b->type == T_GET_WORD || b->type == T_LIT_WORD) {
      const Value* got = lookup_word(b);
      if (got && got->type == T_BLOCK) return got;
    }
  }
  return nullptr;
}

void draw_face_text(ImageBuf* img, const Value* face) {
  const Value* text = field(face, "text");
  if (!text || (text->type != T_STRING && text->type != T_BLOCK) || !text->ser) return;
  const Value* font = field(face, "font");
  int k = 1;
  // Glyph scale from the font size: below 5 it stays 1, otherwise trunc((size + 4) / 9) capped at
  // 8. Size 12 gives 1, size 14 gives 2 and size 80 gives 9, which is capped to 8.
  if (const Value* s = field(font, "size"); s && (s->type == T_INTEGER || s->type == T_DECIMAL)) {
    double size = s->type == T_INTEGER ? (double)s->i : s->d;
    if (size >= 5) k = (int)std::min(std::trunc((std::min(size, 1e6) + 4) / 9), 8.0);
  }
  Rgb colour{0, 0, 0};
  if (const Value* c = field(font, "color"); c && c->type == T_TUPLE) colour = {c->bytes[0], c->bytes[1], c->bytes[2]};
  ClipRect none{false, 0, 0, 0, 0};
  // A line is 8k pixels tall. When the text is taller than the image, top is negative, y0 is 0 and
  // the text starts at the top row. Height 24 at k = 2 gives top 8 and y0 4.
  int64_t top = (int64_t)img->h - 8 * k;
  int64_t y0 = top < -1 ? 0 : top / 2;
  auto line = [&](const Value* s, int64_t y) {
    std::string_view t = value_bytes(s);
    // Each character advances 6k, so room is the horizontal slack. An image 100 wide at k = 1 with
    // five characters gives 70, so the line starts at x 35.
    int64_t room = (int64_t)img->w - 6 * k * (int64_t)t.size();
    glyph_text(img, none, room < -1 ? 0 : room / 2, y, t, k, colour);
  };
  if (text->type == T_STRING) {
    line(text, y0);
    return;
  }
  // Lines of a block start at the single-line centre and run downward 9k apart. Entries that are
  // not strings take no row.
  const Value* v = value_cells(text);
  int32_t n = value_len(text);
  int64_t row = 0;
  for (int32_t i = 0; i < n; i++)
    if (v[i].type == T_STRING && v[i].ser) line(&v[i], y0 + 9 * k * row++);
}

void paint_edge(ImageBuf* img, const Value* face) {
  const Value* edge = field(face, "edge");
  const Value* colour = field(edge, "color");
  const Value* size = field(edge, "size");
  // The size only decides whether a border is drawn. What is drawn is a one-pixel frame on the
  // outermost rows and columns.
  if (!colour || colour->type != T_TUPLE || !size || size->type != T_PAIR) return;
  if (size->xy.x <= 0 && size->xy.y <= 0) return;
  Rgb c{colour->bytes[0], colour->bytes[1], colour->bytes[2]};
  ClipRect none{false, 0, 0, 0, 0};
  int64_t w = img->w, h = img->h;
  plot_rect(img, none, 0, 0, w - 1, 0, c);
  plot_rect(img, none, 0, h - 1, w - 1, h - 1, c);
  plot_rect(img, none, 0, 0, 0, h - 1, c);
  plot_rect(img, none, w - 1, 0, w - 1, h - 1, c);
}

// Each sub-face is rendered one level deeper at its own size and blended in at its offset, or at
// 0x0 when it has none. Panes go in block order, so later ones cover earlier ones.
void render_panes(ImageBuf* img, const Value* face, int depth) {
  const Value* pane = field(face, "pane");
  if (!pane) return;
  auto one = [&](const Value* sub) {
    if (sub->type != T_OBJECT) return;
    ImageBuf* part = face_to_image(sub, depth + 1);
    if (!part) return;
    int64_t x = 0, y = 0;
    if (const Value* off = field(sub, "offset"); off && off->type == T_PAIR) { x = off->xy.x; y = off->xy.y; }
    composite_image(img, part, x, y, part->w, part->h);
  };
  if (pane->type == T_OBJECT) {
    one(pane);
  } else if (pane->type == T_BLOCK && pane->ser) {
    // Copied first: rendering a sub-face could not change the block, but
    // the cells must not move under the loop if it ever did.
    std::vector<Value> subs(value_cells(pane), value_cells(pane) + value_len(pane));
    for (const Value& sub : subs) one(&sub);
  }
}

}  // namespace

// Source alpha is transparency. At 0 the pixel is copied, alpha included. At 255 it is skipped. At
// 128, o is about 0.498, so each of the four channels is about half source and half destination.
void composite_image(ImageBuf* dst, const ImageBuf* src, int64_t x, int64_t y, int64_t w, int64_t h) {
  if (!dst || !dst->px || !src || !src->px || w < 1 || h < 1) return;
  // Only rows and columns that land inside dst are visited. With y = -3, h = 10 and a 5-row dst, j
  // runs from 3 to 7, which map to dst rows 0 to 4.
  int64_t ja = std::max<int64_t>(0, -y), jb = std::min<int64_t>(h, (int64_t)dst->h - y);
  int64_t ia = std::max<int64_t>(0, -x), ib = std::min<int64_t>(w, (int64_t)dst->w - x);
  for (int64_t j = ja; j < jb; j++) {
    // The source row is the nearest neighbour, j * src->h / h, computed in 128 bits so the product
    // cannot overflow. A 4-row source drawn 8 rows high maps j = 5 to row 2.
    const uint8_t* srow = src->px + (size_t)((__int128)j * src->h / h) * src->w * 4;
    uint8_t* d = dst->px + ((size_t)(y + j) * dst->w + (x + ia)) * 4;
    for (int64_t i = ia; i < ib; i++, d += 4) {
      const uint8_t* s = srow + (size_t)((__int128)i * src->w / w) * 4;
      double o = 1.0 - s[3] / 255.0;
      if (o <= 0) continue;
      for (int c = 0; c < 4; c++) d[c] = (uint8_t)(o * s[c] + (1 - o) * d[c] + 0.5);
    }
  }
}

ImageBuf* face_to_image(const Value* face, int depth) {
  if (!face || face->type != T_OBJECT || depth >= kMaxFaceDepth) return nullptr;
  const Value* image = field(face, "image");
  const Value* size = field(face, "size");
  int64_t w = 1, h = 1;
  // Each size component is raised to at least 1. If either was below 1 and an image is present,
  // the image's own size wins. Without a size pair the face is 1x1.
  if (size && size->type == T_PAIR) {
    w = std::max<int64_t>(size->xy.x, 1);
    h = std::max<int64_t>(size->xy.y, 1);
    if ((size->xy.x < 1 || size->xy.y < 1) && has_pixels(image)) { w = image->img->w; h = image->img->h; }
  }
  ImageBuf* out = (w <= INT32_MAX && h <= INT32_MAX) ? image_alloc((int32_t)w, (int32_t)h) : nullptr;
  if (!out) return nullptr;
  // Alpha 255 is transparent, so the face starts empty; the colour field then fills it opaque.
  image_fill(out, 0, 0, 0, 255);

  if (const Value* c = field(face, "color"); c && c->type == T_TUPLE) image_fill(out, c->bytes[0], c->bytes[1], c->bytes[2], 0);

  const Value* effect = field(face, "effect");
  if (has_pixels(image)) {
    const ImageBuf* pic = image->img;
    if (effect) {
      if (ImageBuf* done = apply_pixel_effects(pic, effect)) pic = done;
    }
    ImageBuf* layer = image_alloc(out->w, out->h);
    if (layer) {
      image_fill(layer, 0, 0, 0, 255);
      int64_t cx, cy;
      // With a crop offset, the picture keeps its size and is shifted so the cropped corner lands
      // at the origin. Otherwise it is stretched to the face size.
      if (effect && crop_offset(effect, &cx, &cy)) composite_image(layer, pic, -cx, -cy, pic->w, pic->h);
      else composite_image(layer, pic, 0, 0, out->w, out->h);
      composite_image(out, layer, 0, 0, out->w, out->h);
    }
  }

  if (effect && effect->type != T_NONE && effect->type != T_UNSET) {
    if (const Value* block = draw_block(effect)) {
      reset_draw_state();
      run_draw_commands(out, block);
      reset_draw_state();
    }
  }

  // Edge, text and panes are painted in this order, so sub-faces cover the text and the text
  // covers the edge.
  paint_edge(out, face);
  draw_face_text(out, face);
  render_panes(out, face, depth);
  return out;
}

bool render_face_image(const Value* face, Value* out) {
  ImageBuf* img = face_to_image(face);
  // False wherever face_to_image gives null: a non-object, past the depth limit, an oversize face
  // or a failed allocation.
  if (!img) return false;
  set_image(out, img);
  return true;
}
