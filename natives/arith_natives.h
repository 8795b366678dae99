// Handlers of the arithmetic family that live outside natives/arith.cpp,
// declared here so the family's one table can list them.
#pragma once
#include "core/value.h"

// compare.cpp
Value* n_equal_q(Value* r, Value* a, int count);
// Each handler has the shared native signature (result cell, argument cells, an int count) and
// fills exactly one row of the table in natives/arith.cpp.
Value* n_not_equal_q(Value* r, Value* a, int count);
Value* n_strict_equal_q(Value* r, Value* a, int count);
Value* n_strict_not_equal_q(Value* r, Value* a, int count);
Value* n_same_q(Value* r, Value* a, int count);
Value* n_lesser_q(Value* r, Value* a, int count);
Value* n_greater_q(Value* r, Value* a, int count);
Value* n_lesser_or_equal_q(Value* r, Value* a, int count);
Value* n_greater_or_equal_q(Value* r, Value* a, int count);
// minimum and maximum are defined alongside the comparison handlers.
Value* n_minimum(Value* r, Value* a, int count);
Value* n_maximum(Value* r, Value* a, int count);

// logic.cpp
Value* n_not(Value* r, Value* a, int count);
// These handle the and~, or~ and xor~ rows.
Value* n_and(Value* r, Value* a, int count);
Value* n_or(Value* r, Value* a, int count);
Value* n_xor(Value* r, Value* a, int count);

// math.cpp
Value* n_square_root(Value* r, Value* a, int count);
Value* n_exp(Value* r, Value* a, int count);
Value* n_log_e(Value* r, Value* a, int count);
Value* n_log_10(Value* r, Value* a, int count);
Value* n_log_2(Value* r, Value* a, int count);
Value* n_sine(Value* r, Value* a, int count);
Value* n_cosine(Value* r, Value* a, int count);
Value* n_tangent(Value* r, Value* a, int count);
Value* n_arcsine(Value* r, Value* a, int count);
Value* n_arccosine(Value* r, Value* a, int count);
Value* n_arctangent(Value* r, Value* a, int count);
Value* n_even_q(Value* r, Value* a, int count);
Value* n_odd_q(Value* r, Value* a, int count);
Value* n_zero_q(Value* r, Value* a, int count);
Value* n_positive_q(Value* r, Value* a, int count);
Value* n_negative_q(Value* r, Value* a, int count);
// Backs the shift row with its /left, /logical and /part refinements.
Value* n_shift(Value* r, Value* a, int count);

// round.cpp
Value* n_round(Value* r, Value* a, int count);

// random.cpp
Value* n_random(Value* r, Value* a, int count);
// Backs the separate random/seed row, apart from random's /seed refinement.
Value* n_random_seed(Value* r, Value* a, int count);
