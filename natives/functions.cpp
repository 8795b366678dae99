// Natives that make and inspect functions: func, does, native and its
// aliases, infix, apply, spec-of, words-of and body-of for functions.
#include <cstring>
#include "core/context.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "eval/func.h"
#include "eval/objects.h"
#include "natives/native.h"

namespace {

// A fresh block of capacity one, standing in for a spec or body that is not a block.
Value empty_block_value() { return make_block(1); }

Value* n_func(Value* r, Value* a, int) {
  Value spec = a[0], body = a[1];
  // Spec and body are replaced by empty blocks when not blocks, so make_function is always given
  // blocks.
  if (spec.type != T_BLOCK) spec = empty_block_value();
  if (body.type != T_BLOCK) body = empty_block_value();
  set_func_value(r, make_function(&spec, &body));
  return r;
}

Value* n_does(Value* r, Value* a, int) {
  Value spec = empty_block_value(), body = a[0];
  if (body.type != T_BLOCK) body = empty_block_value();
  set_func_value(r, make_function(&spec, &body));
  return r;
}

// Builds a record with no handler; the action, op and routine rows share this handler.
Value* n_native(Value* r, Value* a, int) {
  Value spec = a[0];
  if (spec.type != T_BLOCK) spec = empty_block_value();
  set_func_value(r, make_native_record(&spec, nullptr));
  return r;
}

Value* n_infix(Value* r, Value* a, int) {
  // a[0] is the new name as a string and a[1] a word bound to an existing function; anything else
  // gives none.
  if (a[0].type != T_STRING || !is_any_word(a[1].type)) return ret_none(r);
  Value* cell = lookup_in_chain(g_current, a[1].word.sym);
  if (!cell) return ret_none(r);
  int32_t name = intern_symbol(value_bytes(&a[0]));
  // A native is copied, so the original stays prefix, and the copy is marked infix under the new
  // name; a function is bound under the new name unchanged and does not become infix.
  if (cell->type == T_NATIVE) {
    Func* f = copy_func(cell->fn);
    f->infix = true;
    f->name = name;
    mark_symbol_infix(name);
    Value v;
    set_func_value(&v, f);
    context_set(g_current, name, &v);
  } else if (cell->type == T_FUNCTION) {
    Value v = *cell;
    context_set(g_current, name, &v);
  }
  // The result is none in every case, including when nothing was bound.
  return ret_none(r);
}

Value* n_apply(Value* r, Value* a, int) {
  if ((a[0].type != T_FUNCTION && a[0].type != T_NATIVE) || a[1].type != T_BLOCK) return ret_none(r);
  Value fn = a[0];
  Value blk = a[1];
  int32_t n = value_len(&blk);
  // At most 64 arguments are taken from the block's position; further ones are dropped to fit the
  // local array.
  if (n > 64) n = 64;
  Value args[64];
  for (int32_t i = 0; i < n; i++) args[i] = blk.ser->cells[blk.pos + i];
  call_value(r, &fn, args, n);
  return r;
}

Value* n_spec_of(Value* r, Value* a, int) {
  // A value that is not callable gives a new empty block.
  if (is_callable(a[0].type)) return ret_value(r, &a[0].fn->spec);
  *r = make_block();
  return r;
}

Value* n_words_of(Value* r, Value* a, int) {
  if (a[0].type == T_OBJECT) { object_words(r, a[0].ctx); return r; }
  // For functions the spec block itself is returned, the same as spec-of.
  if (is_callable(a[0].type)) return ret_value(r, &a[0].fn->spec);
  *r = make_block();
  return r;
}

Value* n_values_of(Value* r, Value* a, int) {
  if (a[0].type == T_OBJECT) { object_values(r, a[0].ctx); return r; }
  *r = make_block();
  return r;
}

Value* n_body_of(Value* r, Value* a, int) {
  if (a[0].type == T_OBJECT) { object_body(r, a[0].ctx); return r; }
  // Objects give their body from object_body, functions their stored body block, anything else a
  // new empty block.
  if (is_callable(a[0].type)) return ret_value(r, &a[0].fn->body);
  *r = make_block();
  return r;
}

const NativeRow rows[] = {
    {"func", "spec body", n_func},
    {"does", "body", n_does},
    {"native", "spec", n_native},
    {"action", "spec", n_native},
    {"op", "spec", n_native},
    {"routine", "spec", n_native},
    {"infix", "name 'function", n_infix},
    {"apply", "function block /only", n_apply},
    {"spec-of", "function", n_spec_of},
    {"words-of", "value", n_words_of},
    {"values-of", "value", n_values_of},
    {"body-of", "value", n_body_of},
};

}  // namespace

NATIVE_FAMILY(function_natives_family, rows);
