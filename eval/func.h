// The spec reader that fills function records, and the constructors of
// user functions and native records.
#pragma once
#include <cstdint>
#include "core/function.h"

// Reads a spec block into f (arguments, refinements, locals).
void read_spec(Func* f, const Value* spec);
// A new user function from spec and body; binds the body to its context.
Func* make_function(const Value* spec, const Value* body);
// A new native record running row (null: resolved later by the word it is
// assigned to) from a spec block.
Func* make_native_record(const Value* spec, const NativeRow* row);
Func* copy_func(const Func* f);
// Slot index of the refinement spelled exactly name, or -1.
int find_refinement_slot(const Func* f, const char* name);
