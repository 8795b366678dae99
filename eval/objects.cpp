// Objects: making them from a spec block, cloning them from a prototype,
// and listing their words and values.
#include "eval/objects.h"
#include <vector>
#include "core/context.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "eval/func.h"

namespace {

int32_t self_sym() {
  static const int32_t s = intern_symbol("self");
  return s;
}

// Rebinds words deep in a copied body: words bound to from get bound to to.
void rebind_deep(Series* blk, Context* from, Context* to, int depth = 0) {
  if (depth > 256) return;
  series_changed(blk);
  for (int32_t i = 0; i < blk->len; i++) {
    Value* v = &blk->cells[i];
    if (is_any_word(v->type) && v->word.bind == from) {
      bind_word(v, to);
    } else if ((v->type == T_BLOCK || v->type == T_PAREN || is_any_path(v->type)) && v->ser) {
      rebind_deep(v->ser, from, to, depth + 1);
    }
  }
}

Series* deep_copy(const Series* s, int depth = 0) {
  Series* c = copy_series(s, 0, s->len);
  if (c->kind != K_CELLS || depth > 256) return c;
  for (int32_t i = 0; i < c->len; i++) {
    Value* v = &c->cells[i];
    if ((v->type == T_BLOCK || v->type == T_PAREN || is_any_path(v->type)) && v->ser && v->ser != s)
      v->ser = deep_copy(v->ser, depth + 1);
  }
  return c;
}

// A user function copied into a new object: its context and body are new,
// and words that referred to the prototype refer to the new object.
Func* clone_function(const Func* f, Context* proto, Context* obj) {
  Func* c = copy_func(f);
  c->def_ctx = obj;
  Context* fc = new_context(obj, f->ctx ? f->ctx->count + 1 : 4);
  if (f->ctx)
    for (int32_t i = 0; i < f->ctx->count; i++) context_add(fc, f->ctx->syms[i], &f->ctx->vals[i]);
  c->ctx = fc;
  if (f->body.type == T_BLOCK || f->body.type == T_PAREN) {
    c->body.ser = deep_copy(f->body.ser);
    rebind_deep(c->body.ser, proto, obj);
    if (f->ctx) rebind_deep(c->body.ser, f->ctx, fc);
  }
  return c;
}

// Evaluates a spec inside obj: a set-word stores the value of the
// expression after it. Other expressions are evaluated for their effect;
// with word_values (the dialect of `with`), a word instead stores the value
// written after it (a paren evaluated first) and anything else is skipped.
void evaluate_spec(Context* obj, const Value* spec, bool word_values) {
  Series* s = spec->ser;
  ContextGuard guard;
  g_current = obj;
  int32_t i = 0;
  Value v;
  while (i < s->len) {
    const Value* e = &s->cells[i];
    if (e->type == T_SET_WORD) {
      int32_t sym = e->word.sym;
      i++;
      do_next(&v, s, i);
      if (v.type == T_FUNCTION) name_on_assignment(sym, &v);  // so error reports can name methods
      context_set(obj, sym, &v);
    } else if (!word_values) {
      do_next(&v, s, i);
    } else if (e->type == T_WORD) {
      int32_t sym = e->word.sym;
      if (++i >= s->len) break;
      v = s->cells[i++];
      if (v.type == T_PAREN) {
        Value p = v;
        do_series(&v, p.ser, 0);
      }
      context_set(obj, sym, &v);
    } else {
      i++;
    }
    if (g_exit_signal != EXIT_NONE) break;
  }
}

}  // namespace

void bind_spec_words(Context* obj, const Value* spec) {
  if (spec->type != T_BLOCK) return;
  Series* s = spec->ser;
  Value none;
  set_none(&none);
  int collected = 0;
  for (int32_t i = 0; i < s->len && collected < 512; i++) {
    if (s->cells[i].type == T_SET_WORD) {
      if (context_find(obj, s->cells[i].word.sym) < 0) context_add(obj, s->cells[i].word.sym, &none);
      collected++;
    }
  }
  bind_block(s, obj, false);
}

void make_object(Value* out, const Value* spec) {
  Context* obj = new_context(g_current);
  Value self;
  set_object(&self, obj);
  context_add(obj, self_sym(), &self);
  if (spec->type == T_BLOCK) {
    bind_spec_words(obj, spec);
    evaluate_spec(obj, spec, false);
  }
  *out = self;
}

Context* clone_context(Context* proto) {
  Context* obj = new_context(g_current, proto->count + 4);
  for (int32_t i = 0; i < proto->count; i++) {
    Value v = proto->vals[i];
    switch (v.type) {
      case T_STRING: case T_BINARY: case T_BLOCK: case T_PAREN:
        v.ser = copy_series(v.ser, 0, v.ser->len);
        break;
      case T_FUNCTION:
        v.fn = clone_function(v.fn, proto, obj);
        break;
      default:
        break;
    }
    context_add(obj, proto->syms[i], &v);
  }
  Value self;
  set_object(&self, obj);
  context_set(obj, self_sym(), &self);
  return obj;
}

void with_object(Value* out, Context* proto, const Value* spec) {
  Context* obj = clone_context(proto);
  bind_spec_words(obj, spec);
  evaluate_spec(obj, spec, true);
  set_object(out, obj);
}

void clone_object(Value* out, Context* proto, const Value* spec) {
  Context* obj = clone_context(proto);
  if (spec->type == T_BLOCK) {
    bind_spec_words(obj, spec);
    evaluate_spec(obj, spec, false);
  }
  set_object(out, obj);
}

void object_words(Value* out, Context* c) {
  Value blk = make_block(c->count + 1);
  for (int32_t i = 0; i < c->count; i++) {
    if (same_word(c->syms[i], self_sym())) continue;
    Value w;
    set_none(&w);
    w.type = T_WORD;
    w.word.sym = c->syms[i];
    series_append_cell(blk.ser, &w);
  }
  *out = blk;
}

void object_values(Value* out, Context* c) {
  Value blk = make_block(c->count + 1);
  for (int32_t i = 0; i < c->count; i++)
    if (!same_word(c->syms[i], self_sym())) series_append_cell(blk.ser, &c->vals[i]);
  *out = blk;
}

void object_body(Value* out, Context* c) {
  Value blk = make_block(c->count * 2 + 1);
  for (int32_t i = 0; i < c->count; i++) {
    if (same_word(c->syms[i], self_sym())) continue;
    Value w;
    set_none(&w);
    w.type = T_SET_WORD;
    w.word.sym = c->syms[i];
    series_append_cell(blk.ser, &w);
    series_append_cell(blk.ser, &c->vals[i]);
  }
  *out = blk;
}
