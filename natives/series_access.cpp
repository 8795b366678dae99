// Series navigation and element access: head, tail, next, back, skip, at,
// the position and length queries, first ... tenth, last, pick and poke.
// Navigation moves only the position of the cell it returns; the buffer is
// never copied or changed, and values of other types come back unchanged.
#include <cstring>
#include "core/hooks.h"
#include "core/calendar.h"
#include "core/context.h"
#include "core/error.h"
#include "core/image.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/func.h"
#include "eval/objects.h"
#include "natives/native.h"
#include "natives/series_common.h"

using namespace series_natives;

namespace {

Value* at_position(Value* r, const Value* s, int64_t pos) {
  *r = *s;
  r->pos = clamp_position(pos, nav_length(s));
  return r;
}

// An image may also be addressed by a pair: x and y pixel coordinates from
// its top-left corner (0x0), which stand for the pixel y * width + x.
int64_t offset_of(const Value* arg, const Value* series) {
  if (arg->type == T_PAIR && series->type == T_IMAGE && series->img)
    return add_sat(mul_sat(arg->xy.y, series->img->w), arg->xy.x);
  return int_arg(arg);
}

Value* n_head(Value* r, Value* a, int) {
  return is_nav_series(a[0].type) ? at_position(r, &a[0], 0) : ret_value(r, &a[0]);
}

Value* n_tail(Value* r, Value* a, int) {
  return is_nav_series(a[0].type) ? at_position(r, &a[0], nav_length(&a[0])) : ret_value(r, &a[0]);
}

Value* n_next(Value* r, Value* a, int) {
  if (is_nav_series(a[0].type) && a[0].pos < nav_length(&a[0])) return at_position(r, &a[0], (int64_t)a[0].pos + 1);
  return ret_value(r, &a[0]);
}

Value* n_back(Value* r, Value* a, int) {
  if (is_nav_series(a[0].type) && a[0].pos > 0) return at_position(r, &a[0], (int64_t)a[0].pos - 1);
  return ret_value(r, &a[0]);
}

Value* n_skip(Value* r, Value* a, int) {
  if (!is_nav_series(a[0].type)) return ret_value(r, &a[0]);
  return at_position(r, &a[0], add_sat(a[0].pos, offset_of(&a[1], &a[0])));
}

// at counts from the head of the buffer, not from the current position.
Value* n_at(Value* r, Value* a, int) {
  if (!is_nav_series(a[0].type)) return ret_value(r, &a[0]);
  int64_t index = a[1].type == T_PAIR ? add_sat(offset_of(&a[1], &a[0]), 1) : int_arg(&a[1]);
  return at_position(r, &a[0], add_sat(index, -1));
}

Value* n_index_q(Value* r, Value* a, int) {
  return ret_int(r, is_nav_series(a[0].type) ? (int64_t)a[0].pos + 1 : 1);
}

Value* n_length_q(Value* r, Value* a, int) {
  const Value* v = &a[0];
  if (is_port(v) && g_hooks.port_length && g_hooks.port_length(v, r)) return r;
  switch (v->type) {
    case T_TUPLE: return ret_int(r, v->extra);
    case T_IMAGE: return ret_int(r, image_length(v->img));
    case T_OBJECT: return ret_int(r, v->ctx ? v->ctx->count : 0);
    case T_FUNCTION: case T_NATIVE: case T_OP: return ret_int(r, 2);
    default:
      // A position left past a shortened buffer counts as no elements.
      if (is_byte_series(v->type) || v->type == T_BLOCK || v->type == T_PAREN) return ret_int(r, value_len(v));
      return ret_int(r, 1);
  }
}

// empty? asks about the whole buffer, whatever the position; tail? asks
// about the position.
Value* n_empty_q(Value* r, Value* a, int) {
  if (is_nav_series(a[0].type)) return ret_logic(r, nav_length(&a[0]) == 0);
  return ret_logic(r, a[0].type == T_NONE);
}

Value* n_head_q(Value* r, Value* a, int) { return ret_logic(r, is_nav_series(a[0].type) && a[0].pos == 0); }

Value* n_tail_q(Value* r, Value* a, int) {
  return ret_logic(r, !is_nav_series(a[0].type) || a[0].pos >= nav_length(&a[0]));
}

// ---- elements -------------------------------------------------------------------

// Element i (0-based) of a buffer, delivered as the type's element kind.
void buffer_element(Value* out, const Value* s, int64_t i) {
  if (s->type == T_IMAGE) {
    if (!image_get_pixel(s->img, i, out)) set_none(out);
    return;
  }
  if (!s->ser || i < 0 || i >= s->ser->len) { set_none(out); return; }
  if (s->type == T_BINARY) set_integer(out, s->ser->bytes[i]);
  else if (is_any_string(s->type)) set_char(out, s->ser->bytes[i]);
  else *out = s->ser->cells[i];
}

// Words of an object's context as word! cells bound to it, self first.
void object_view(Value* out, const Value* obj, int n) {
  static const int32_t self_sym = intern_symbol("self");
  Context* c = obj->ctx;
  if (n == 2) { object_body(out, c); return; }
  Value blk = make_block(c->count + 1);
  Value first;
  if (n == 0) {
    set_none(&first);
    first.type = T_WORD;
    first.word.sym = self_sym;
    bind_word(&first, c);
  } else {
    first = *obj;
  }
  series_append_cell(blk.ser, &first);
  for (int32_t k = 0; k < c->count; k++) {
    if (same_word(c->syms[k], self_sym)) continue;
    if (n == 1) {
      series_append_cell(blk.ser, &c->vals[k]);
      continue;
    }
    Value w = first;
    w.word.sym = c->syms[k];
    series_append_cell(blk.ser, &w);
  }
  *out = blk;
}

// Element n (0-based) from the position, for first ... tenth.
void nth_element(Value* out, const Value* v, int n) {
  switch (v->type) {
    case T_STRING: case T_FILE: case T_URL: case T_EMAIL: case T_ISSUE: case T_TAG:
    case T_BINARY: case T_BLOCK: case T_PAREN: case T_IMAGE:
      buffer_element(out, v, (int64_t)v->pos + n);
      return;
    case T_TUPLE:
      if (n < v->extra) set_integer(out, v->bytes[n]); else set_none(out);
      return;
    case T_PAIR:
      if (n < 2) set_integer(out, n == 0 ? v->xy.x : v->xy.y); else set_none(out);
      return;
    case T_TIME:
      if (n == 0) set_integer(out, v->i / 3600);
      else if (n == 1) set_integer(out, (v->i % 3600) / 60);
      else if (n == 2) set_decimal(out, (double)(v->i % 60) + v->nanos / 1e9);
      else set_none(out);
      return;
    case T_DATE: {
      int64_t y; int m, d;
      civil_from_days(v->date.day, y, m, d);
      if (n == 0) set_integer(out, y);
      else if (n == 1) set_integer(out, m);
      else if (n == 2) set_integer(out, d);
      else set_none(out);
      return;
    }
    case T_OBJECT:
      if (n < 3 && v->ctx) object_view(out, v, n); else set_none(out);
      return;
    case T_FUNCTION: case T_NATIVE: case T_OP: case T_ROUTINE:
      if (n == 0 || n == 2) *out = v->fn->spec;
      else if (n == 1 && !v->fn->native) *out = v->fn->body;
      else set_none(out);
      return;
    case T_STRUCT:
      if (n >= 3 || !g_hooks.struct_element || !g_hooks.struct_element(v, n, out)) set_none(out);
      return;
    default:
      if (n == 0) *out = *v; else set_none(out);
      return;
  }
}

template <int N>
Value* n_ordinal(Value* r, Value* a, int) {
  const Value* v = &a[0];
  if (N == 0) {
    if (is_port(v) && g_hooks.port_first && g_hooks.port_first(v, r)) return r;
    if ((is_byte_series(v->type) || v->type == T_BLOCK || v->type == T_PAREN) && value_len(v) == 0)
      raise_error("past-end");
  }
  nth_element(r, v, N);
  return r;
}

// last reads the final element of the buffer, whatever the position, but
// gives none when the position is at or past the tail.
Value* n_last(Value* r, Value* a, int) {
  const Value* v = &a[0];
  if (v->type == T_TUPLE) return v->extra > 0 ? ret_int(r, v->bytes[v->extra - 1]) : ret_none(r);
  if (!(is_byte_series(v->type) || v->type == T_BLOCK || v->type == T_PAREN)) return ret_none(r);
  if (!v->ser || v->pos >= v->ser->len) return ret_none(r);
  buffer_element(r, v, v->ser->len - 1);
  return r;
}

// An index for pick and poke: true is 1 and false is 2; none when the
// argument is not an index at all.
bool pick_index(const Value* idx, int64_t* out) {
  if (idx->type == T_LOGIC) { *out = idx->i ? 1 : 2; return true; }
  if (idx->type == T_INTEGER || idx->type == T_DECIMAL) { *out = int_arg(idx); return true; }
  return false;
}

// The pixel number an image index names: 1-based from the first pixel, or
// a pair of 0-based coordinates; -1 when outside the image.
int64_t image_pixel(const Value* img, const Value* idx) {
  int64_t n;
  if (idx->type == T_PAIR) {
    if (!img->img || idx->xy.x < 0 || idx->xy.y < 0 || idx->xy.x >= img->img->w || idx->xy.y >= img->img->h)
      return -1;
    n = idx->xy.y * img->img->w + idx->xy.x;
  } else {
    if (!pick_index(idx, &n) || n < 1) return -1;
    n -= 1;
  }
  return n < image_length(img->img) ? n : -1;
}

Value* n_pick(Value* r, Value* a, int) {
  const Value* v = &a[0];
  const Value* idx = &a[1];
  if (v->type == T_IMAGE) {
    int64_t n = image_pixel(v, idx);
    if (n < 0 || !image_get_pixel(v->img, n, r)) set_none(r);
    return r;
  }
  if (v->type == T_OBJECT) {
    Value* cell = is_any_word(idx->type) && v->ctx ? context_get(v->ctx, idx->word.sym) : nullptr;
    return cell ? ret_value(r, cell) : ret_none(r);
  }
  int64_t i;
  if (!pick_index(idx, &i) || i < 1) return ret_none(r);
  switch (v->type) {
    case T_STRING: case T_FILE: case T_URL: case T_EMAIL: case T_ISSUE: case T_TAG:
    case T_BINARY: case T_BLOCK: case T_PAREN:
      if (i > value_len(v)) return ret_none(r);
      buffer_element(r, v, v->pos + i - 1);
      return r;
    case T_TUPLE: case T_PAIR: case T_TIME: case T_DATE:
      if (i > 10) return ret_none(r);
      nth_element(r, v, (int)i - 1);
      return r;
    default:
      return ret_none(r);
  }
}

// A byte for a string or binary element: the code of a char, the low byte
// of an integer. Other values have no byte to store.
bool element_byte(const Value* v, uint8_t* b) {
  if (v->type == T_CHAR) { *b = v->c; return true; }
  if (v->type == T_INTEGER) { *b = (uint8_t)v->i; return true; }
  return false;
}

Value* n_poke(Value* r, Value* a, int) {
  Value* v = &a[0];
  const Value* idx = &a[1];
  const Value* nv = &a[2];
  if (v->type == T_IMAGE) {
    int64_t n = image_pixel(v, idx);
    if (n >= 0 && image_set_pixel(v->img, n, nv)) return ret_value(r, nv);
    return ret_none(r);
  }
  int64_t i;
  if (is_any_string(v->type) && idx->type == T_LOGIC) i = idx->i ? 1 : 0;
  else if (!pick_index(idx, &i)) return ret_none(r);
  switch (v->type) {
    case T_BLOCK: case T_PAREN:
      if (i < 1 || i > value_len(v)) return ret_none(r);
      v->ser->cells[v->pos + i - 1] = *nv;
      series_changed(v->ser);
      return ret_value(r, nv);
    case T_STRING: case T_FILE: case T_URL: case T_EMAIL: case T_ISSUE: case T_TAG: case T_BINARY: {
      uint8_t b;
      if (i < 1 || i > value_len(v) || !element_byte(nv, &b)) return ret_none(r);
      v->ser->bytes[v->pos + i - 1] = b;
      return ret_value(r, nv);
    }
    // Scalars are values, not places: poke reports the element it would
    // have replaced and changes nothing.
    case T_TUPLE: case T_PAIR: case T_TIME: case T_DATE:
      if (i < 1 || i > 10) return ret_none(r);
      nth_element(r, v, (int)i - 1);
      return r;
    default:
      return ret_none(r);
  }
}

// extract series width /index pos: every width-th element from index pos
// (1 without /index; counted from the head like at, and clamped) to the
// tail, in a new block. A width below 1 would never reach the tail.
Value* n_extract(Value* r, Value* a, int count) {
  Slots args{a, count};
  const Value* v = &a[0];
  int64_t width = step_arg(args.at(1), "extract");
  int64_t index = args.flag(2) ? int_arg(args.at(3)) : 1;
  Value out = make_block(8);
  if (is_nav_series(v->type)) {
    int32_t len = nav_length(v);
    for (int64_t k = clamp_position(add_sat(index, -1), len); k < len; k = add_sat(k, width)) {
      Value e;
      buffer_element(&e, v, k);
      series_append_cell(out.ser, &e);
    }
  }
  return ret_value(r, &out);
}

const NativeRow rows[] = {
    {"head", "series", n_head},
    {"tail", "series", n_tail},
    {"next", "series", n_next},
    {"back", "series", n_back},
    {"skip", "series offset", n_skip},
    {"at", "series index", n_at},
    {"index?", "series /xy", n_index_q},
    {"length?", "series", n_length_q},
    {"empty?", "series", n_empty_q},
    {"head?", "series", n_head_q},
    {"tail?", "series", n_tail_q},
    {"first", "value", n_ordinal<0>},
    {"second", "value", n_ordinal<1>},
    {"third", "value", n_ordinal<2>},
    {"fourth", "value", n_ordinal<3>},
    {"fifth", "value", n_ordinal<4>},
    {"sixth", "value", n_ordinal<5>},
    {"seventh", "value", n_ordinal<6>},
    {"eighth", "value", n_ordinal<7>},
    {"ninth", "value", n_ordinal<8>},
    {"tenth", "value", n_ordinal<9>},
    {"last", "value", n_last},
    {"pick", "value index", n_pick, NATIVE_PICK},
    {"poke", "value index new-value", n_poke, NATIVE_POKE},
    {"extract", "series width /index pos", n_extract},
};

}  // namespace

NATIVE_FAMILY(series_access_natives_family, rows);
