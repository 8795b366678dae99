// make for every datatype but objects and functions (the evaluator builds
// those and hands everything else here), and make from an example value.
#include "core/hooks.h"
#include "core/error.h"
#include "core/image.h"
#include "core/series.h"
#include "loader/mold.h"
#include "natives/arith.h"
#include "natives/convert.h"
#include "natives/native.h"

namespace {

// A non-integer spec gives a capacity of 1, and an integer is clamped to 1 through 1 << 24: 0
// gives 1, 100 gives 100, and 1 << 30 gives 16777216.
int32_t capacity_of(const Value* spec) {
  if (spec->type != T_INTEGER) return 1;
  return spec->i < 1 ? 1 : spec->i > (1 << 24) ? (1 << 24) : (int32_t)spec->i;
}

// Make from an example value: a string, binary, block or paren example gives a new empty series of
// the same type, sized by capacity_of(spec), and any other example comes back as it is.
Value make_from_example(const Value* example, const Value* spec) {
  int32_t cap = capacity_of(spec);
  switch (example->type) {
    case T_STRING: {
      Value v;
      set_series(&v, T_STRING, new_series(K_TEXT, cap));
      return v;
    }
    case T_BINARY: {
      Value v;
      set_series(&v, T_BINARY, new_series(K_BYTES, cap));
      return v;
    }
    // make_block is given the example's type, so a paren example yields a paren.
    case T_BLOCK: case T_PAREN: return make_block(cap, example->type);
    default: return *example;
  }
}

// A time spec passes through. A block of at least three cells reads its first three as hours,
// minutes and seconds, combined through wrap_mul and wrap_add: [1 2 3] gives 3600 + 120 + 3 = 3723
// seconds. Cells after the third are ignored.
void make_time(Value* out, const Value* spec) {
  if (spec->type == T_TIME) { *out = *spec; return; }
  if (spec->type == T_BLOCK && value_len(spec) >= 3) {
    const Value* c = value_cells(spec);
    int64_t secs = wrap_add(wrap_add(wrap_mul(element_number(&c[0]), 3600), wrap_mul(element_number(&c[1]), 60)),
                            element_number(&c[2]));
    set_time(out, secs, 0);
    return;
  }
  // Any other spec, including a block of fewer than three cells, gives a zero time.
  set_time(out, 0, 0);
}

// An image spec passes through. Otherwise the size comes from a pair or an integer, either given
// directly or as a block's first cell. The block's second cell is used as the fill colour only
// when it is a tuple, and its third as the alpha only when it is an integer.
void make_image(Value* out, const Value* spec) {
  if (spec->type == T_IMAGE) { *out = *spec; return; }
  int64_t w = 1, h = 1;
  const Value* size = spec;
  const Value* color = nullptr;
  const Value* alpha = nullptr;
  if (spec->type == T_BLOCK) {
    int32_t n = value_len(spec);
    const Value* c = value_cells(spec);
    // An empty block leaves size null, so the default 1x1 stays.
    size = n > 0 ? &c[0] : nullptr;
    if (n > 1 && c[1].type == T_TUPLE) color = &c[1];
    if (n > 2 && c[2].type == T_INTEGER) alpha = &c[2];
  }
  // An integer gives a square image, so 5 gives 5x5. Any other size value keeps 1x1.
  if (size && size->type == T_PAIR) { w = size->xy.x; h = size->xy.y; }
  else if (size && size->type == T_INTEGER) { w = h = size->i; }
  // Zero or negative dimensions are raised to 1 before allocation.
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  // Sizes past the image limit are refused rather than tried.
  ImageBuf* img = (w <= INT32_MAX && h <= INT32_MAX) ? image_alloc((int32_t)w, (int32_t)h) : nullptr;
  // A failed allocation, or a dimension beyond int32, raises invalid-arg naming the molded spec.
  if (!img) raise_error("invalid-arg", mold_value(spec).c_str());
  if (color) {
    // The alpha is the tuple's fourth byte, or 0 for a three-byte tuple. An integer third cell
    // replaces it, keeping only its low 8 bits, so 256 gives 0.
    uint8_t t = tuple_len(color) >= 4 ? color->bytes[3] : 0;
    if (alpha) t = (uint8_t)alpha->i;
    image_fill(img, color->bytes[0], color->bytes[1], color->bytes[2], t);
  }
  set_image(out, img);
}

// An integer spec gives an empty bitset and is not used as a size. Any other spec is handed to
// charset_into to fill the new bitset.
void make_bitset(Value* out, const Value* spec) {
  *out = new_bitset();
  if (spec->type != T_INTEGER) charset_into(out, spec);
}

// Series types other than strings, binaries and blocks: a count gives an
// empty value with room for it, a block or paren the same elements, and
// anything else what `to` makes of it.
void make_other_series(Value* out, int type, const Value* spec) {
  // Parens and the path types hold cells. The url, email, issue and tag types hold text, so they
  // get a K_TEXT series.
  bool cells = type == T_PAREN || is_any_path(type);
  if (spec->type == T_INTEGER) {
    if (cells) *out = make_block(capacity_of(spec), type);
    else set_series(out, type, new_series(K_TEXT, capacity_of(spec)));
    return;
  }
  // The cells from the spec's position to its end are copied into a new series of the requested
  // type.
  if (cells && (spec->type == T_BLOCK || spec->type == T_PAREN)) {
    set_series(out, type, copy_series(spec->ser, spec->pos, value_len(spec)));
    return;
  }
  // A string-type spec becomes the requested text type from its bytes, without molding.
  if (!cells && is_any_string(spec->type)) {
    *out = make_string(value_bytes(spec), type);
    return;
  }
  // Anything else is left to convert_to, which may raise for values it cannot convert.
  convert_to(out, type, spec);
}

}  // namespace

// a[0] is the datatype or example, and a[1] is the spec when count >= 2. A kind that is not a
// datatype is treated as an example value. Otherwise the switch picks the builder by the
// datatype's id held in kind.i.
Value* make_datatype_value(Value* r, Value* a, int count) {
  Value kind = a[0];
  Value spec;
  // Without a second argument the spec is none, which every branch below accepts.
  if (count >= 2) spec = a[1];
  else set_none(&spec);
  if (kind.type != T_DATATYPE) {
    *r = make_from_example(&kind, &spec);
    return r;
  }
  int type = (int)kind.i;
  switch (type) {
    // Only a spec of the same type passes through; other numbers are not converted, so making an
    // integer from 2.5 gives 0.
    case T_INTEGER:
      if (spec.type == T_INTEGER) *r = spec;
      else set_integer(r, 0);
      return r;
    case T_DECIMAL:
      if (spec.type == T_DECIMAL) *r = spec;
      else set_decimal(r, 0);
      return r;
    case T_TUPLE: case T_PAIR: case T_CHAR: case T_LOGIC: case T_MONEY:
      convert_to(r, type, &spec);
      return r;
    // An integer reserves capacity, a binary's bytes become the text, and anything else is molded.
    case T_STRING:
      if (spec.type == T_INTEGER) set_series(r, T_STRING, new_series(K_TEXT, capacity_of(&spec)));
      else if (spec.type == T_BINARY) *r = make_string(value_bytes(&spec));
      else *r = mold_to_string(&spec, true);
      return r;
    // A string's bytes are copied into a new binary, and a binary spec passes through. Any other
    // spec gives an empty binary, with capacity 1 unless the spec was an integer.
    case T_BINARY:
      if (spec.type == T_STRING) {
        std::string_view b = value_bytes(&spec);
        *r = make_binary(b.data(), b.size());
      } else if (spec.type == T_BINARY) {
        *r = spec;
      } else {
        set_series(r, T_BINARY, new_series(K_BYTES, capacity_of(&spec)));
      }
      return r;
    // A block passes through and an integer reserves capacity. Any other spec is wrapped as the
    // single element of a new block.
    case T_BLOCK:
      if (spec.type == T_BLOCK) *r = spec;
      else if (spec.type == T_INTEGER) *r = make_block(capacity_of(&spec));
      else {
        *r = make_block(1);
        series_append_cell(r->ser, &spec);
      }
      return r;
    case T_WORD: case T_SET_WORD: case T_GET_WORD: case T_LIT_WORD: case T_REFINEMENT:
      to_any_word(r, type, &spec);
      return r;
    // A string keeps its bytes; any other spec is formed first, so its formed text becomes the
    // file name.
    case T_FILE:
      if (spec.type == T_STRING) *r = make_string(value_bytes(&spec), T_FILE);
      else *r = make_string(form_value(&spec), T_FILE);
      return r;
    case T_PAREN: case T_PATH: case T_SET_PATH: case T_GET_PATH: case T_LIT_PATH:
    case T_URL: case T_EMAIL: case T_ISSUE: case T_TAG:
      make_other_series(r, type, &spec);
      return r;
    case T_TIME: make_time(r, &spec); return r;
    // A block or paren is decoded by date_from_block and a date passes through; anything else
    // gives the epoch date.
    case T_DATE:
      if (spec.type == T_BLOCK || spec.type == T_PAREN) date_from_block(r, &spec);
      else if (spec.type == T_DATE) *r = spec;
      else set_epoch_date(r);
      return r;
    case T_IMAGE: make_image(r, &spec); return r;
    case T_BITSET: make_bitset(r, &spec); return r;
    // Routines and structs are built only through their hooks, which receive the full argument
    // list; without a hook the datatype value itself is returned.
    case T_ROUTINE:
      if (g_hooks.make_routine_value) return g_hooks.make_routine_value(r, a, count);
      return ret_value(r, &kind);
    case T_STRUCT:
      if (g_hooks.make_struct_value) return g_hooks.make_struct_value(r, a, count);
      return ret_value(r, &kind);
    // Datatypes not listed here return the datatype value unchanged.
    default: return ret_value(r, &kind);
  }
}
