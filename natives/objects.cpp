// Natives over objects and words: construct, with, in, bind, get, set,
// unset, value?, use and their companions.
#include "core/context.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "eval/func.h"
#include "eval/objects.h"
#include "natives/native.h"

namespace {

// The object is built from the block in the first slot; the /with slots are not read here.
Value* n_construct(Value* r, Value* a, int) {
  make_object(r, &a[0]);
  return r;
}

Value* n_with(Value* r, Value* a, int) {
  // A non-object prototype or a non-block spec returns the first argument untouched, without
  // evaluating anything.
  if (a[0].type != T_OBJECT || a[1].type != T_BLOCK) return ret_value(r, &a[0]);
  with_object(r, a[0].ctx, &a[1]);
  return r;
}

Value* n_in(Value* r, Value* a, int) {
  // Only a plain word is accepted. The result is a copy of that word bound to the object's
  // context; the caller's word is left as it was.
  if (a[0].type != T_OBJECT || a[1].type != T_WORD) return ret_none(r);
  *r = a[1];
  bind_word(r, a[0].ctx);
  return r;
}

// Binds every block, paren and function body held in the object's fields to target, descending
// into nested objects. A field that refers to its own object is skipped, and depth stops the
// descent after 64 levels, which also ends longer reference cycles.
void bind_object_fields(Context* obj, Context* target, int depth) {
  if (depth > 64) return;
  for (int32_t i = 0; i < obj->count; i++) {
    Value* v = &obj->vals[i];
    if (v->type == T_BLOCK || v->type == T_PAREN) bind_block(v->ser, target, true);
    else if (v->type == T_FUNCTION && v->fn->body.type == T_BLOCK) bind_block(v->fn->body.ser, target, true);
    else if (v->type == T_OBJECT && v->ctx != obj) bind_object_fields(v->ctx, target, depth + 1);
  }
}

Value* n_bind(Value* r, Value* a, int) {
  Context* target = nullptr;
  // The target is the given word's binding or the object's own context. For any other type the
  // target stays null and nothing is bound.
  if (a[1].type == T_WORD || is_any_word(a[1].type)) target = a[1].word.bind;
  else if (a[1].type == T_OBJECT) target = a[1].ctx;
  if (target) {
    if (a[0].type == T_BLOCK || a[0].type == T_PAREN) bind_block(a[0].ser, target, true);
    else if (a[0].type == T_OBJECT) bind_object_fields(a[0].ctx, target, 0);
  }
  // Binding changes the block or object in place, and that same value is returned.
  return ret_value(r, &a[0]);
}

Value* n_unbind(Value* r, Value* a, int) { return ret_value(r, &a[0]); }
Value* n_bound(Value* r, Value* a, int) { return ret_logic(r, true); }

Value* n_get(Value* r, Value* a, int) {
  // A non-word, or a word with no cell to look up, gives none instead of an error.
  if (!is_any_word(a[0].type)) return ret_none(r);
  Value* cell = lookup_word(&a[0]);
  if (!cell) return ret_none(r);
  return ret_value(r, cell);
}

Value* n_set(Value* r, Value* a, int) {
  if (is_any_word(a[0].type)) {
    set_word_value(&a[0], &a[1]);
  } else if (a[0].type == T_BLOCK && a[1].type == T_BLOCK) {
    // Words and values are paired in order, starting from each block's position. Non-word cells in
    // the words block are skipped without using up a value, and pairing stops at the end of either
    // block: [a 1 b] with [x y] sets a to x and b to y.
    Value words = a[0], vals = a[1];
    int32_t vi = vals.pos;
    for (int32_t i = words.pos; i < words.ser->len && vi < vals.ser->len; i++) {
      const Value* w = &words.ser->cells[i];
      if (!is_any_word(w->type)) continue;
      Value v = vals.ser->cells[vi++];
      set_word_value(w, &v);
    }
  }
  // The value argument is returned in both forms, including when nothing was set.
  return ret_value(r, &a[1]);
}

Value* n_unset(Value* r, Value* a, int) {
  if (is_any_word(a[0].type)) {
    // Only a word that already has a cell is cleared; a word with no cell is silently ignored.
    Value* cell = lookup_word(&a[0]);
    if (cell) {
      Value unset;
      set_unset(&unset);
      store_word(cell, &unset);
    }
  }
  return ret_unset(r);
}

Value* n_value_q(Value* r, Value* a, int) {
  if (!is_any_word(a[0].type)) return ret_logic(r, false);
  Value* cell = lookup_word(&a[0]);
  // True only for a word whose cell exists and does not hold unset.
  return ret_logic(r, cell && cell->type != T_UNSET);
}

Value* n_use(Value* r, Value* a, int) {
  // The new context's parent is the current one, so the body can still reach outer words. Only
  // plain words become locals, each starting as unset, and they are read from the start of the
  // series, not from its position.
  Context* c = new_context(g_current);
  Value unset;
  set_unset(&unset);
  if (a[0].type == T_BLOCK)
    for (int32_t i = 0; i < a[0].ser->len; i++)
      if (a[0].ser->cells[i].type == T_WORD) context_add(c, a[0].ser->cells[i].word.sym, &unset);
  // A non-block body gives none; the context built above is then left unused.
  if (a[1].type != T_BLOCK) return ret_none(r);
  // The body is not rebound: its unbound words find the new words through
  // the current context, and a body shared by several calls (a function's
  // body evaluated recursively) keeps no trace of any one call.
  Value body = a[1];
  do_block(r, &body, c);
  return r;
}

const NativeRow rows[] = {
    {"construct", "block /with object", n_construct},
    {"with", "prototype spec", n_with},
    {"in", "object word", n_in},
    {"bind", "words known-word /copy", n_bind},
    {"unbind", "words /deep", n_unbind},
    {"bound?", "words", n_bound},
    {"get", "word /any", n_get},
    {"set", "word value /any /pad", n_set},
    {"unset", "word", n_unset},
    {"value?", "value", n_value_q},
    {"use", "words body", n_use},
};

}  // namespace

NATIVE_FAMILY(object_natives_family, rows);
