// Conversions to series and word types: words from spellings, paths from
// blocks or "a/1/b" texts, and datatypes looked up by name.
#include <strings.h>
#include <string>
#include <utility>
#include "core/hooks.h"
#include "core/context.h"
#include "core/datatypes.h"
#include "core/image.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "eval/objects.h"
#include "loader/load.h"
#include "loader/mold.h"
#include "natives/arith.h"
#include "natives/convert.h"

namespace {

bool all_digits(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

void to_any_word(Value* out, int type, const Value* v) {
  if (is_any_word(v->type)) {
    *out = *v;
    out->type = (uint8_t)type;
    return;
  }
  if (v->type == T_STRING) { *out = make_word(value_bytes(v), type); return; }
  *out = make_word(form_value(v), type);
}

void path_from_text(Value* out, int type, std::string_view text) {
  *out = make_block(8, type);
  size_t p = 0;
  while (p <= text.size()) {
    size_t slash = text.find('/', p);
    if (slash == std::string_view::npos) slash = text.size();
    std::string_view part = text.substr(p, slash - p);
    if (!part.empty()) {
      Value e;
      if (all_digits(part)) set_integer(&e, std::strtoll(std::string(part).c_str(), nullptr, 10));
      else e = make_word(part);
      series_append_cell(out->ser, &e);
    }
    p = slash + 1;
  }
}

void to_path(Value* out, int type, const Value* v) {
  if (v->type == T_BLOCK || v->type == T_PAREN) {
    set_series(out, type, copy_series(v->ser, v->pos, value_len(v)));
    return;
  }
  if (v->type == T_STRING) { path_from_text(out, type, value_bytes(v)); return; }
  *out = make_block(8, type);
  if (is_any_word(v->type)) {
    Value w = *v;
    w.type = T_WORD;
    series_append_cell(out->ser, &w);
  }
}

void to_datatype(Value* out, const Value* v) {
  std::string text = form_value(v);
  Value* found = lookup_in_chain(g_current, intern_symbol(text));
  if (found && found->type == T_DATATYPE) { *out = *found; return; }
  for (int code = 0; code <= T_BITSET; code++) {
    if (strcasecmp(type_name(code), text.c_str()) == 0) { set_datatype(out, code); return; }
  }
  set_datatype(out, T_NONE);
}

// A binary becomes the text of its bytes: its formed text would be the
// hex notation, which is never what converting bytes to text means.
void to_string_value(Value* out, const Value* v) {
  if (v->type == T_STRING) { *out = *v; return; }
  if (v->type == T_BINARY) { *out = make_string(value_bytes(v)); return; }
  *out = mold_to_string(v, true);
}

void to_binary(Value* out, const Value* v) {
  switch (v->type) {
    case T_CHAR: *out = make_binary(&v->c, 1); return;
    case T_TUPLE: *out = make_binary(v->bytes, (size_t)tuple_len(v)); return;
    case T_STRING: {
      std::string_view b = value_bytes(v);
      *out = make_binary(b.data(), b.size());
      return;
    }
    case T_BINARY: *out = *v; return;
    case T_IMAGE: {
      const ImageBuf* img = v->img;
      size_t n = (img && img->px) ? (size_t)img->w * (size_t)img->h * 4 : 0;
      *out = make_binary(n ? img->px : nullptr, n);
      uint8_t* p = out->ser->bytes;
      // Pixels go out in blue, green, red, transparency order.
      for (size_t k = 0; k < n; k += 4) std::swap(p[k], p[k + 2]);
      return;
    }
    default: {
      std::string t = form_value(v);
      *out = make_binary(t.data(), t.size());
      return;
    }
  }
}

void to_block(Value* out, const Value* v) {
  if (v->type == T_BLOCK) { *out = *v; return; }
  if (v->type == T_STRING || v->type == T_BINARY) { *out = load_text(value_bytes(v)); return; }
  *out = make_block(1);
  series_append_cell(out->ser, v);
}

void to_paren(Value* out, const Value* v) {
  if (v->type == T_BLOCK || v->type == T_PAREN) {
    *out = *v;
    out->type = T_PAREN;
    return;
  }
  *out = make_block(1, T_PAREN);
  series_append_cell(out->ser, v);
}

// file!, url! and email!: the same type is kept, a string gives its text
// from the position, anything else its formed text.
void to_text_type(Value* out, int type, const Value* v) {
  if (v->type == type) { *out = *v; return; }
  if (v->type == T_STRING) { *out = make_string(value_bytes(v), type); return; }
  *out = make_string(form_value(v), type);
}

// issue! and tag! always make a new value. A tag gives its own text: its
// formed text would wrap it in a second pair of angle brackets.
void to_issue_tag(Value* out, int type, const Value* v) {
  if (v->type == T_TAG) { *out = make_string(value_bytes(v), type); return; }
  *out = make_string(form_value(v), type);
}

void to_object(Value* out, const Value* v) {
  if (v->type == T_BLOCK) { make_object(out, v); return; }
  Value empty = make_block(1);
  make_object(out, &empty);
}

void to_bitset(Value* out, const Value* v) {
  if (v->type == T_BITSET) { *out = *v; return; }
  *out = new_bitset();
  charset_into(out, v);
}

void to_image(Value* out, const Value* v) {
  if (v->type == T_OBJECT && g_hooks.render_face_image && g_hooks.render_face_image(v, out)) return;
  *out = *v;
}
