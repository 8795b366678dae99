// Conversions shared by to, make, the to-* natives, charset and parse:
// one entry per target type, the date-from-block rule, and bitsets.
#pragma once
#include <string_view>
#include "core/series.h"
#include "core/value.h"

// to: v converted to the datatype of the given code (never an error except
// the ones the targets document: to-integer of a text without a number,
// a block of more than 10 tuple components, a block that is no date).
void convert_to(Value* out, int type, const Value* v);

// Scalar targets (convert_numbers.cpp).
void to_integer(Value* out, const Value* v);
void to_decimal(Value* out, const Value* v);
void to_char(Value* out, const Value* v);
void to_tuple(Value* out, const Value* v);
void to_pair(Value* out, const Value* v);
void to_money(Value* out, const Value* v);
void to_time(Value* out, const Value* v);
void to_date(Value* out, const Value* v);
// A block read as day, month, year (or year, month, day), an optional time
// of day and an optional zone; raises invalid-arg "date" when it is none.
void date_from_block(Value* out, const Value* blk);
// A number from an element of a block: integers, decimals rounded, chars
// by code; anything else gives fallback.
int64_t element_number(const Value* v, int64_t fallback = 0);
void set_epoch_date(Value* out);

// Series and word targets (convert_series.cpp).
void to_any_word(Value* out, int type, const Value* v);
void to_path(Value* out, int type, const Value* v);
// The text split at "/" into integers (digits only) and words.
void path_from_text(Value* out, int type, std::string_view text);
void to_datatype(Value* out, const Value* v);
void to_string_value(Value* out, const Value* v);
void to_binary(Value* out, const Value* v);
void to_block(Value* out, const Value* v);
void to_paren(Value* out, const Value* v);
void to_text_type(Value* out, int type, const Value* v);
void to_issue_tag(Value* out, int type, const Value* v);
void to_object(Value* out, const Value* v);
void to_bitset(Value* out, const Value* v);
void to_image(Value* out, const Value* v);

// Bitsets (bitset.cpp): 256 bits in a 32-byte buffer, bit c being bit
// c mod 8 of byte c / 8.
Value new_bitset();
// Sets the bits that a charset spec names into the bitset's buffer.
void charset_into(Value* bits, const Value* chars);
inline bool bitset_has(const Value* bits, uint8_t c) {
  const Series* s = bits->ser;
  return s && (c >> 3) < s->len && ((s->bytes[c >> 3] >> (c & 7)) & 1);
}

// make for every datatype but objects and functions (natives/make.cpp),
// which make_objects.cpp hands everything else to.
Value* make_datatype_value(Value* r, Value* a, int count);

// Handlers of the conversion family defined outside convert.cpp.
Value* n_charset(Value* r, Value* a, int count);
Value* n_complement(Value* r, Value* a, int count);
