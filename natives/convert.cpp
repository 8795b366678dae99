// to and its per-type natives, as-string/as-binary, and the table of the
// conversion family. Each target type has its own conversion function in
// convert_numbers.cpp or convert_series.cpp; this file only dispatches.
#include "core/series.h"
#include "natives/convert.h"
#include "natives/native.h"

// Logic goes by truthiness. Each group of word, path, text or issue/tag types shares one
// converter, which receives the target type. Types not listed here come back as a copy of v.
void convert_to(Value* out, int type, const Value* v) {
  switch (type) {
    case T_LOGIC: set_logic(out, is_true(v)); return;
    case T_INTEGER: to_integer(out, v); return;
    case T_DECIMAL: to_decimal(out, v); return;
    case T_CHAR: to_char(out, v); return;
    case T_TUPLE: to_tuple(out, v); return;
    case T_PAIR: to_pair(out, v); return;
    case T_STRING: to_string_value(out, v); return;
    case T_BINARY: to_binary(out, v); return;
    case T_BLOCK: to_block(out, v); return;
    case T_WORD: case T_SET_WORD: case T_GET_WORD: case T_LIT_WORD: case T_REFINEMENT:
      to_any_word(out, type, v);
      return;
    case T_PAREN: to_paren(out, v); return;
    case T_PATH: case T_SET_PATH: case T_GET_PATH: case T_LIT_PATH: to_path(out, type, v); return;
    case T_FILE: case T_URL: case T_EMAIL: to_text_type(out, type, v); return;
    case T_ISSUE: case T_TAG: to_issue_tag(out, type, v); return;
    case T_OBJECT: to_object(out, v); return;
    case T_DATATYPE: to_datatype(out, v); return;
    case T_TIME: to_time(out, v); return;
    case T_DATE: to_date(out, v); return;
    case T_MONEY: to_money(out, v); return;
    case T_IMAGE: to_image(out, v); return;
    case T_BITSET: to_bitset(out, v); return;
    default: *out = *v; return;
  }
}

namespace {

Value* n_to(Value* r, Value* a, int) {
  Value type = a[0], v = a[1];
  // A first argument that is not a datatype gives back the value unchanged. A datatype carries its
  // type code in i.
  if (type.type != T_DATATYPE) return ret_value(r, &v);
  convert_to(r, (int)type.i, &v);
  return r;
}

// The target type is fixed at compile time, so each to-* row is its own instantiation.
template <int type>
Value* n_to_type(Value* r, Value* a, int) {
  Value v = a[0];
  convert_to(r, type, &v);
  return r;
}

Value* n_as_string(Value* r, Value* a, int) {
  Value v = a[0];
  // Any value other than a binary is returned unchanged.
  if (v.type != T_BINARY) return ret_value(r, &v);
  // A binary buffer seen as text must end in a NUL like every text
  // buffer; the binary sharing it sees the same bytes.
  series_set_kind(v.ser, K_TEXT);
  // The string starts at index 0 of the buffer, not at the binary's position.
  set_series(r, T_STRING, v.ser, 0);
  return r;
}

Value* n_as_binary(Value* r, Value* a, int) {
  Value v = a[0];
  // Any value other than a string is returned unchanged. Otherwise the binary shares the string's
  // buffer from index 0.
  if (v.type != T_STRING) return ret_value(r, &v);
  set_series(r, T_BINARY, v.ser, 0);
  return r;
}

const NativeRow rows[] = {
    {"to", "type value", n_to},
    {"to-integer", "value", n_to_type<T_INTEGER>},
    {"to-decimal", "value", n_to_type<T_DECIMAL>},
    {"to-string", "value", n_to_type<T_STRING>},
    {"to-block", "value", n_to_type<T_BLOCK>},
    {"to-binary", "value", n_to_type<T_BINARY>},
    {"to-char", "value", n_to_type<T_CHAR>},
    {"to-logic", "value", n_to_type<T_LOGIC>},
    {"to-word", "value", n_to_type<T_WORD>},
    {"to-lit-word", "value", n_to_type<T_LIT_WORD>},
    {"to-set-word", "value", n_to_type<T_SET_WORD>},
    {"to-get-word", "value", n_to_type<T_GET_WORD>},
    {"to-refinement", "value", n_to_type<T_REFINEMENT>},
    {"to-file", "value", n_to_type<T_FILE>},
    {"to-tuple", "value", n_to_type<T_TUPLE>},
    {"to-pair", "value", n_to_type<T_PAIR>},
    {"to-hash", "value", n_to_type<T_BLOCK>},
    {"to-list", "value", n_to_type<T_BLOCK>},
    {"to-map", "value", n_to_type<T_BLOCK>},
    {"to-typeset", "value", n_to_type<T_BLOCK>},
    {"to-path", "value", n_to_type<T_PATH>},
    {"to-set-path", "value", n_to_type<T_SET_PATH>},
    {"to-get-path", "value", n_to_type<T_GET_PATH>},
    {"to-lit-path", "value", n_to_type<T_LIT_PATH>},
    {"to-datatype", "value", n_to_type<T_DATATYPE>},
    {"to-date", "value", n_to_type<T_DATE>},
    {"to-time", "value", n_to_type<T_TIME>},
    {"to-money", "value", n_to_type<T_MONEY>},
    {"to-email", "value", n_to_type<T_EMAIL>},
    {"to-url", "value", n_to_type<T_URL>},
    {"to-tag", "value", n_to_type<T_TAG>},
    {"to-issue", "value", n_to_type<T_ISSUE>},
    {"to-object", "value", n_to_type<T_OBJECT>},
    {"to-paren", "value", n_to_type<T_PAREN>},
    {"to-bitset", "value", n_to_type<T_BITSET>},
    {"as-string", "value", n_as_string},
    {"as-binary", "value", n_as_binary},
    {"charset", "chars", n_charset},
    {"complement", "value", n_complement},
};

}  // namespace

NATIVE_FAMILY(convert_natives_family, rows);
