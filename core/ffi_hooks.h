// Hooks through which the evaluator reaches the foreign-function layer:
// calling a routine! value, and struct! fields in paths. They are weak, as
// the other hooks: that layer defines them, and a build without it still
// links (routines then report that they are not implemented).
#pragma once
#include <cstdint>
#include "core/value.h"

struct Func;

// The foreign call of a routine! value, with its gathered argument slots.
void call_routine(Value* out, Func* f, Value* slots, int count) __attribute__((weak));
// A struct field by name (case-insensitive); false when there is no such
// field.
bool struct_get_field(const Value* st, int32_t sym, Value* out) __attribute__((weak));
bool struct_set_field(const Value* st, int32_t sym, const Value* v) __attribute__((weak));
