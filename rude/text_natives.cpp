// The text-measuring natives. They read the face's text, font and para
// objects, fall back to defaults for anything missing or mistyped, and
// never raise errors.
#include "rude/text_natives.h"
#include <algorithm>
#include <cctype>
#include <string>
#include "core/context.h"
#include "core/series.h"
#include "core/symbols.h"
#include "natives/native.h"
#include "rude/text_metrics.h"

namespace {

// Returns null for a null or non-object holder, so lookups through a missing font or para object
// just return null.
const Value* field(const Value* obj, const char* name) {
  if (!obj || obj->type != T_OBJECT) return nullptr;
  return object_field(obj->ctx, name);
}

const Value* obj_field(const Value* obj, const char* name) {
  const Value* v = field(obj, name);
  return (v && v->type == T_OBJECT) ? v : nullptr;
}

// On failure the outputs are left untouched, so callers' preset defaults survive, as at the
// origin, margin and offset reads.
bool pair_of(const Value* v, int64_t* x, int64_t* y) {
  if (!v || v->type != T_PAIR) return false;
  *x = v->xy.x;
  *y = v->xy.y;
  return true;
}

// What every measuring native needs from the face.
struct FaceText {
  const Value* text;  // the face's text field, or null
  TextFont font;
  int64_t line_h;
  int64_t x0, y0;     // para origin plus font offset
  const Value* para;
};

FaceText face_text(const Value* face) {
  // Value-initialised, so x0 and y0 start at 0 and fixed stays false when the font name is missing
  // or not a string.
  FaceText ft{};
  ft.text = field(face, "text");
  const Value* font = obj_field(face, "font");
  ft.para = obj_field(face, "para");
  ft.font.size = 12;
  if (const Value* s = field(font, "size"); s && s->type == T_INTEGER && s->i > 0)
    ft.font.size = std::min<int64_t>(s->i, 1 << 20);
  if (const Value* n = field(font, "name"); n && n->type == T_STRING) {
    std::string name(value_bytes(n));
    for (char& c : name) c = (char)std::tolower((unsigned char)c);
    // Fixed pitch is chosen when the lowercased name contains courier, fixed or mono.
    ft.font.fixed = name.find("courier") != std::string::npos || name.find("fixed") != std::string::npos ||
                    name.find("mono") != std::string::npos;
  }
  ft.line_h = line_height(ft.font.size);
  int64_t x, y;
  // The para origin and the font offset add up. Origin 4x4 with offset 1x2 gives x0 = 5, y0 = 6.
  if (pair_of(field(ft.para, "origin"), &x, &y)) { ft.x0 += x; ft.y0 += y; }
  if (pair_of(field(font, "offset"), &x, &y)) { ft.x0 += x; ft.y0 += y; }
  return ft;
}

// A string without a series does not count as text.
bool is_text(const Value* v) { return v && v->type == T_STRING && v->ser; }

// The text from its position, or empty when the position is past the tail.
std::string_view text_of(const Value* v) { return value_bytes(v); }

void set_field(Context* c, const char* name, const Value* v) { context_set(c, intern_symbol(name), v); }

}  // namespace

Value* n_size_text(Value* r, Value* a, int count) {
  FaceText ft = face_text(&a[0]);
  // The defaults are a tab width of 40 and no wrapping.
  TextLayout lay{ft.line_h, 40, false, 0};
  if (ft.para) {
    const Value* wrap = field(ft.para, "wrap?");
    const Value* tabs = field(ft.para, "tabs");
    if (tabs && tabs->type == T_INTEGER && tabs->i > 0) lay.tab = tabs->i;
    if (wrap && wrap->type == T_LOGIC) {
      int64_t sx, sy;
      // Wrapping needs wrap? true and a face width above 8. The wrap width is the face width less
      // the origin x and margin x, at least 16: size 200x100, origin 4x4 and margin 2x2 give 194.
      if (wrap->i && pair_of(field(&a[0], "size"), &sx, &sy) && sx > 8) {
        int64_t ox = 0, oy = 0, mx = 0, my = 0;
        pair_of(field(ft.para, "origin"), &ox, &oy);
        pair_of(field(ft.para, "margin"), &mx, &my);
        lay.wrap = true;
        lay.wrap_width = std::max<int64_t>(sx - ox - mx, 16);
      }
    }
  }
  // Without text the result is 0 by one line height.
  int64_t w = 0, h = ft.line_h;
  if (is_text(ft.text)) measure_text(text_of(ft.text), ft.font, lay, &w, &h);
  set_pair(r, w, h);
  return r;
}

Value* n_offset_to_caret(Value* r, Value* a, int count) {
  FaceText ft = face_text(&a[0]);
  // A text field that is not usable text is returned as it is; a missing one gives none.
  if (!is_text(ft.text)) return ft.text ? ret_value(r, ft.text) : ret_none(r);
  int64_t x = 0, y = 0;
  // A missing or non-pair offset counts as 0x0.
  pair_of(&a[1], &x, &y);
  int64_t idx = offset_to_index(text_of(ft.text), ft.font, ft.line_h, x - ft.x0, y - ft.y0);
  *r = *ft.text;
  // The result is the text series at the found index, counted from the text's own position.
  r->pos = ft.text->pos + (int32_t)idx;
  return r;
}

Value* n_caret_to_offset(Value* r, Value* a, int count) {
  FaceText ft = face_text(&a[0]);
  if (!is_text(ft.text)) { set_pair(r, 0, 0); return r; }
  const Value* caret = &a[1];
  int64_t k;
  // A string caret must be in the same series as the text, and its index is relative to the text's
  // position. An integer caret is 1-based. Anything else returns just the origin.
  if (caret->type == T_STRING && caret->ser == ft.text->ser) k = (int64_t)caret->pos - ft.text->pos;
  else if (caret->type == T_INTEGER) k = caret->i - 1;
  else { set_pair(r, ft.x0, ft.y0); return r; }
  int64_t x, y;
  index_to_offset(text_of(ft.text), ft.font, ft.line_h, k, &x, &y);
  set_pair(r, x + ft.x0, y + ft.y0);
  return r;
}

Value* n_textinfo(Value* r, Value* a, int count) {
  FaceText ft = face_text(&a[0]);
  const Value* info = &a[1];
  // Returns none unless there is text and the info argument is an object; the results go into
  // info's fields, never into the return value.
  if (!is_text(ft.text) || info->type != T_OBJECT) return ret_none(r);
  std::string_view t = text_of(ft.text);
  const Value* sel = &a[2];
  int64_t n = 0;
  if (sel->type == T_INTEGER) {
    // Taken as a zero-based line number; 0 or below means the first line.
    n = sel->i;
  } else if (sel->type == T_STRING && sel->ser == ft.text->ser) {
    // A string marks a place in the text: describe the line holding it.
    int64_t at = std::clamp<int64_t>((int64_t)sel->pos - ft.text->pos, 0, (int64_t)t.size());
    // The number of newlines before the marked place is the number of its line.
    n = std::count(t.begin(), t.begin() + at, '\n');
  }
  int64_t start, chars, width;
  line_info(t, ft.font, n, &start, &chars, &width);
  Value v = *ft.text;
  v.pos = ft.text->pos + (int32_t)start;
  // start is the text series positioned at the line's first character.
  set_field(info->ctx, "start", &v);
  set_integer(&v, chars);
  set_field(info->ctx, "num-chars", &v);
  set_pair(&v, ft.x0, ft.y0);
  set_field(info->ctx, "offset", &v);
  // size is the line's full-width sum by one line height; offset is the para and font origin.
  set_pair(&v, width, ft.line_h);
  set_field(info->ctx, "size", &v);
  return ret_none(r);
}
