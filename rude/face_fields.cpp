// Face field access for the window layer: every reader falls back to a
// default for a missing or mistyped field, so half-built faces still show.
#include "rude/face_fields.h"
#include <algorithm>
#include <unordered_map>
#include "core/context.h"
#include "core/series.h"
#include "core/symbols.h"
#include "loader/mold.h"
#include "natives/native.h"
#include "rude/effect_block.h"
#include "rude/window_registry.h"

namespace {

// Field names are string literals, read for every face on every paint: the
// symbol of each is found once, by the literal's address.
int32_t field_symbol(const char* name) {
  static std::unordered_map<const char*, int32_t> symbols;
  // Keyed by the pointer, not the text: two literals with equal text each get an entry, both
  // holding what intern_symbol answers for that text.
  auto it = symbols.find(name);
  if (it != symbols.end()) return it->second;
  int32_t sym = intern_symbol(name);
  symbols.emplace(name, sym);
  return sym;
}

}  // namespace

const Value* face_field(const Value* face, const char* name) {
  if (!face || face->type != T_OBJECT) return nullptr;
  // Null when the object lacks the field.
  return context_get(face->ctx, field_symbol(name));
}

void set_face_field(const Value* face, const char* name, const Value* v) {
  if (face && face->type == T_OBJECT) context_set(face->ctx, field_symbol(name), v);
}

const Value* face_object(const Value* face, const char* name) {
  const Value* v = face_field(face, name);
  return v && v->type == T_OBJECT ? v : nullptr;
}

// Null counts as false.
bool truthy(const Value* v) { return v && is_true(v); }

bool same_face(const Value* a, const Value* b) {
  // Identity is by context, so two objects with equal fields are different faces, while two values
  // of one object are the same face.
  return a && b && a->type == T_OBJECT && b->type == T_OBJECT && a->ctx == b->ctx;
}

bool pair_field(const Value* face, const char* name, int64_t* x, int64_t* y) {
  const Value* v = face_field(face, name);
  // On false the outputs are left untouched, which lets callers set defaults first, as try_enter
  // does with offset 0x0.
  if (!v || v->type != T_PAIR) return false;
  *x = v->xy.x;
  *y = v->xy.y;
  return true;
}

bool tuple_field(const Value* face, const char* name, Rgb* c) {
  const Value* v = face_field(face, name);
  if (!v || v->type != T_TUPLE) return false;
  *c = {v->bytes[0], v->bytes[1], v->bytes[2]};
  return true;
}

bool word_field_is(const Value* face, const char* name, const char* word) {
  const Value* v = face_field(face, name);
  return v && word_is(v, word);
}

std::string face_text(const Value* face) {
  const Value* t = face_field(face, "text");
  if (!t || t->type == T_NONE || t->type == T_UNSET) return std::string();
  if (is_any_string(t->type)) return std::string(value_bytes(t));
  std::string s = form_value(t);
  // Formed text is cut at 511 bytes; string types are returned whole.
  if (s.size() > 511) s.resize(511);
  return s;
}

namespace {

// A style word, or a block holding it.
bool has_style(const Value* style, const char* word) {
  if (!style) return false;
  // A single style word is compared directly; a block matches when any of its words does.
  if (style->type == T_WORD) return word_is(style, word);
  if (style->type != T_BLOCK || !style->ser) return false;
  const Value* v = value_cells(style);
  for (int32_t i = 0, n = value_len(style); i < n; i++)
    if (word_is(&v[i], word)) return true;
  return false;
}

}  // namespace

FontSpec face_font_spec(const Value* face) {
  FontSpec spec;
  // Arial and FontSpec's own defaults hold for every part the font object leaves out or gives with
  // another type.
  spec.name = "Arial";
  const Value* font = face_object(face, "font");
  if (!font) return spec;
  const Value* size = face_field(font, "size");
  // The size is clamped to 6..4096: 2 becomes 6 and 10000 becomes 4096; a non-integer size keeps
  // the default height.
  if (size && size->type == T_INTEGER) spec.height = (int)std::max<int64_t>(6, std::min<int64_t>(size->i, 4096));
  const Value* style = face_field(font, "style");
  spec.bold = has_style(style, "bold");
  spec.italic = has_style(style, "italic");
  spec.underline = has_style(style, "underline");
  const Value* name = face_field(font, "name");
  // Only the first 127 bytes of the name are used.
  if (name && name->type == T_STRING) spec.name = std::string(value_bytes(name).substr(0, 127));
  return spec;
}

const Value* rude_object() {
  const Value* r = get_system_field("rude");
  return r && r->type == T_OBJECT ? r : nullptr;
}

const Value* screen_face() { return face_object(rude_object(), "screen-face"); }

const Value* screen_pane() {
  const Value* p = face_field(screen_face(), "pane");
  // A block value without a series counts as no pane.
  return p && p->type == T_BLOCK && p->ser ? p : nullptr;
}

bool in_screen_pane(const Value* face) {
  const Value* pane = screen_pane();
  if (!pane) return false;
  const Value* v = value_cells(pane);
  for (int32_t i = 0, n = value_len(pane); i < n; i++)
    if (same_face(&v[i], face)) return true;
  return false;
}

int remove_from_screen_pane(const Value* face) {
  const Value* pane = screen_pane();
  if (!pane) return -1;
  const Value* v = value_cells(pane);
  for (int32_t i = 0, n = value_len(pane); i < n; i++)
    if (same_face(&v[i], face)) {
      // The index is relative to the pane's position, so the removal lands at pos + i of the
      // series.
      series_remove(pane->ser, pane->pos + i, 1);
      return i;
    }
  return -1;
}

const Value* focal_face() {
  // Read in the order set_focal_face writes: system/rude, then screen-face, then the global word.
  const Value* f = face_object(rude_object(), "focal-face");
  if (!f) f = face_object(screen_face(), "focal-face");
  if (!f) {
    const Value* g = context_get(g_root, intern_symbol("focal-face"));
    f = g && g->type == T_OBJECT ? g : nullptr;
  }
  if (rude_debug()) {
    const Value* rf = face_field(rude_object(), "focal-face");
    const Value* style = face_field(rf, "style");
    // The trace shows system/rude's field even when the focal face came from one of the other two
    // places.
    rude_trace("[focusdbg] focal type=%d style=%s\n", rf ? rf->type : 0,
               !rf || rf->type != T_OBJECT ? "(nonobj)"
               : style && style->type == T_WORD ? symbol_text(style->word.sym)
                                                 : "(noword)");
  }
  return f;
}

// Clamped to plus or minus 16777216 (1 << 24): 20000000 becomes 16777216.
int clamp_coord(int64_t v) { return (int)std::max<int64_t>(-(1 << 24), std::min<int64_t>(v, 1 << 24)); }
