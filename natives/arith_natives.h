// Handlers of the arithmetic family that live outside natives/arith.cpp,
// declared here so the family's one table can list them.
#pragma once
#include "core/value.h"

// compare.cpp
Value* native_equal_q(Value* r, Value* a, int count);
Value* native_not_equal_q(Value* r, Value* a, int count);
Value* native_strict_equal_q(Value* r, Value* a, int count);
Value* native_strict_not_equal_q(Value* r, Value* a, int count);
Value* native_same_q(Value* r, Value* a, int count);
Value* native_lesser_q(Value* r, Value* a, int count);
Value* native_greater_q(Value* r, Value* a, int count);
Value* native_lesser_or_equal_q(Value* r, Value* a, int count);
Value* native_greater_or_equal_q(Value* r, Value* a, int count);
Value* native_minimum(Value* r, Value* a, int count);
Value* native_maximum(Value* r, Value* a, int count);

// logic.cpp
Value* native_not(Value* r, Value* a, int count);
Value* native_and(Value* r, Value* a, int count);
Value* native_or(Value* r, Value* a, int count);
Value* native_xor(Value* r, Value* a, int count);

// math.cpp
Value* native_square_root(Value* r, Value* a, int count);
Value* native_exp(Value* r, Value* a, int count);
Value* native_log_e(Value* r, Value* a, int count);
Value* native_log_10(Value* r, Value* a, int count);
Value* native_log_2(Value* r, Value* a, int count);
Value* native_sine(Value* r, Value* a, int count);
Value* native_cosine(Value* r, Value* a, int count);
Value* native_tangent(Value* r, Value* a, int count);
Value* native_arcsine(Value* r, Value* a, int count);
Value* native_arccosine(Value* r, Value* a, int count);
Value* native_arctangent(Value* r, Value* a, int count);
Value* native_even_q(Value* r, Value* a, int count);
Value* native_odd_q(Value* r, Value* a, int count);
Value* native_zero_q(Value* r, Value* a, int count);
Value* native_positive_q(Value* r, Value* a, int count);
Value* native_negative_q(Value* r, Value* a, int count);
Value* native_shift(Value* r, Value* a, int count);

// round.cpp
Value* native_round(Value* r, Value* a, int count);

// random.cpp
Value* native_random(Value* r, Value* a, int count);
Value* native_random_seed(Value* r, Value* a, int count);
