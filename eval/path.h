// Path evaluation: selecting into objects, series, pairs, tuples, dates,
// times and images, and calling functions with refinements from a path.
#pragma once
#include <cstdint>
#include "core/value.h"

void eval_path(Value* out, const Value* path, Series* blk, int32_t& idx);
void eval_set_path(Value* out, const Value* path, Series* blk, int32_t& idx);
void eval_get_path(Value* out, const Value* path);
// The assignment a set-path makes once its value is known.
void assign_set_path(const Value* path, const Value* value);
