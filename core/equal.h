// The value equality test shared by every part of the system.
#pragma once
#include "core/value.h"

// Equal types compare by payload (series from their positions, words by
// case-folded spelling, dates as instants); different types are unequal,
// except integer and decimal in non-strict mode.
bool values_equal(const Value* a, const Value* b, bool strict);
