// The three-way comparison that orders values for the comparison natives,
// minimum/maximum, sort and the extremes natives.
#pragma once
#include <string_view>
#include "core/value.h"

// -1, 0 or 1. Numbers by value, chars and strings (from their positions)
// byte by byte, words by spelling ignoring case, pairs x then y, tuples
// byte by byte, dates by instant, times, money. Every other pair of values
// (mixed types, other series, objects ...) compares as 0. With
// case_sensitive false, chars and strings compare with ASCII letters folded.
int compare_values(const Value* a, const Value* b, bool case_sensitive = true);
// Unsigned bytes over the shorter length, then the shorter first.
int compare_bytes(std::string_view a, std::string_view b, bool case_sensitive);

inline uint8_t fold_ascii(uint8_t c) { return (c >= 'A' && c <= 'Z') ? (uint8_t)(c + 32) : c; }
// n bytes at a and b are equal, ASCII letters folded unless case_sensitive.
bool bytes_equal(const uint8_t* a, const uint8_t* b, size_t n, bool case_sensitive);
