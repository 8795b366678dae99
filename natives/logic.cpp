// The logic natives. They work on truth values only: every value but none,
// unset and false counts as true, and integers get no bitwise meaning.
#include "natives/arith_natives.h"
#include "natives/native.h"

Value* n_not(Value* r, Value* a, int) { return ret_logic(r, !is_true(&a[0])); }

// Both arguments are already evaluated by the caller, so "not looking" at
// the second one only means its truth decides nothing.
Value* n_and(Value* r, Value* a, int) { return ret_logic(r, is_true(&a[0]) && is_true(&a[1])); }
Value* n_or(Value* r, Value* a, int) { return ret_logic(r, is_true(&a[0]) || is_true(&a[1])); }
Value* n_xor(Value* r, Value* a, int) { return ret_logic(r, is_true(&a[0]) != is_true(&a[1])); }
