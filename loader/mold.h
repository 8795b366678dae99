// Molding and forming: values to text. Mold writes source text that loads
// back as an equal value; form writes what a user expects to read. It sits
// with the loader as its output side: what the scanner reads, mold writes.
#pragma once
#include <cstdint>
#include <string>
#include "core/value.h"

void mold_into(std::string& out, const Value* v, bool form);
std::string mold_value(const Value* v, bool form = false);
inline std::string form_value(const Value* v) { return mold_value(v, true); }
// The console's echo: the mold, except that an image of more than
// kEchoImagePixels pixels, wherever it sits, is written with its size
// only ("make image! [16384x16384 ...]"), so echoing what a small image
// file decodes to stays quick. mold itself always writes every pixel.
constexpr int64_t kEchoImagePixels = 65536;
std::string mold_for_echo(const Value* v);
// A new string! holding the mold or form of v.
Value mold_to_string(const Value* v, bool form);
// The text of an integer, as mold and form write it, into buf (room for
// kIntegerDigits bytes); returns the end of the text.
constexpr int kIntegerDigits = 24;
char* format_integer(char* buf, int64_t n);
// Decimal formatting shared with conversions: "%.15g" with ".0" added when
// the text would otherwise read back as an integer, three-digit exponents.
void format_decimal(std::string& out, double d);
