// Handlers of the text-measuring natives: a face's text measured with the
// built-in width tables.
#pragma once
#include "core/value.h"

Value* n_size_text(Value* r, Value* a, int count);
Value* n_offset_to_caret(Value* r, Value* a, int count);
Value* n_caret_to_offset(Value* r, Value* a, int count);
Value* n_textinfo(Value* r, Value* a, int count);
