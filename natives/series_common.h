// Helpers shared by the series natives (access, modification, searching,
// ordering and sets): lengths and /part counts, the element tests they match
// and order by, and the hashes that agree with those tests so that unique
// and the set natives run in linear time.
#pragma once
#include <cstdint>
#include <string>
#include "core/datatypes.h"
#include "core/series.h"
#include "core/value.h"
#include "natives/convert.h"
#include "natives/native.h"

namespace series_natives {

// The types the navigation and access natives treat as series.
inline bool is_nav_series(int t) {
  return is_byte_series(t) || t == T_BLOCK || t == T_PAREN || t == T_IMAGE;
}
// Elements in the whole buffer (an image counts pixels); 0 without a buffer.
int32_t nav_length(const Value* v);

// The element count a /part range stands for against target: an integer
// (negative counts as 0), or a series: in the target's buffer the distance
// from the target's position, in another buffer its own remaining length.
// False when the range is of no usable type.
bool part_count(const Value* target, const Value* range, int32_t* count);

// Replaces up to `remove` elements at pos (clamped to the buffer) by dup
// copies of n new elements, moving the tail once; returns the position
// after them. Growth past what a series can hold raises out-of-range
// before anything changes.
int32_t splice(Series* s, int32_t pos, int64_t remove, const void* data, size_t n, int64_t dup = 1);

// Raises an error instead of growing a buffer beyond what a length can hold.
void check_growth(const Series* s, int64_t extra);

// The membership test of find, select and the set natives: does elem match
// val? A datatype matches elements of its type, chars and strings compare
// ignoring case unless cased, everything else by non-strict equality.
bool member_match(const Value* elem, const Value* val, bool cased);
// The first of cells[from], cells[from + step] ... before hi that matches
// val by member_match, or -1. Only cells of a type that can match are
// compared, strings by length first.
int64_t scan_member(const Value* cells, int64_t from, int64_t hi, int64_t step, const Value* val, bool cased);
// Hashes that agree with values_equal (non-strict) and with member_match:
// equal values always hash alike.
uint64_t equal_hash(const Value* v);
uint64_t member_hash(const Value* v, bool cased);

// The three-way comparison shared with the ordering natives: -1, 0 or 1;
// pairs of types it does not order compare as 0.
int compare_order(const Value* a, const Value* b);

// Text a value contributes to an any-string target: its formed text, or
// for a block the formed elements joined with nothing between.
std::string insert_text(const Value* v);
// insert's work for a block, paren or any-string target t: dup copies of
// what v contributes (a block's elements from its position unless only,
// else v itself; into text, insert_text) at t's position, which is
// clamped to the buffer. Returns the position after them.
int32_t insert_into(const Value* t, const Value* v, bool only, int64_t dup);
// Bytes a value contributes to a binary target.
std::string insert_bytes(const Value* v);

// Handlers of the search family that live in sort.cpp and sets.cpp.
Value* n_sort(Value* r, Value* a, int count);
Value* n_minimum_of(Value* r, Value* a, int count);
Value* n_maximum_of(Value* r, Value* a, int count);
Value* n_unique(Value* r, Value* a, int count);
Value* n_union(Value* r, Value* a, int count);
Value* n_intersect(Value* r, Value* a, int count);
Value* n_difference(Value* r, Value* a, int count);
Value* n_exclude(Value* r, Value* a, int count);

}  // namespace series_natives
