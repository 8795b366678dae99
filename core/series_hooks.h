// Hooks through which the series natives hand ports and structs to the
// layers that own them. They are weak: a build without those layers still
// links, and the series natives then treat the values as plain objects.
// Each hook returns false when it did not handle the value.
#pragma once
#include "core/port_hooks.h"
#include "core/value.h"

// first ... third of a struct! value: element n (0, 1 or 2).
bool struct_element(const Value* st, int n, Value* out) __attribute__((weak));
