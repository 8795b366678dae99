// Function records: reading specs, making user functions and natives, and
// binding a function body to its context.
#include "eval/func.h"
#include <cstring>
#include "core/memory.h"
#include "core/context.h"
#include "core/series.h"
#include "core/stack_depth.h"
#include "core/symbols.h"
#include "eval/eval.h"

namespace {
const int kMaxArgs = 255;
const int kMaxRefs = 64;
const int kMaxRefArgs = 256;
const int kMaxLocals = 255;

bool is_param_word(int t) { return t == T_WORD || t == T_LIT_WORD || t == T_GET_WORD; }
uint8_t param_kind(int t) { return t == T_LIT_WORD ? P_LITERAL : t == T_GET_WORD ? P_GET : P_NORMAL; }
}

void read_spec(Func* f, const Value* spec) {
  Param args[kMaxArgs];
  Refinement refs[kMaxRefs];
  Param ref_args[kMaxRefArgs];
  int32_t locals[kMaxLocals];
  int na = 0, nr = 0, nra = 0, nl = 0;
  enum { ARGS, REF, LOCALS } mode = ARGS;
  static const int32_t local_sym = intern_symbol("local");
  if (spec->type == T_BLOCK || spec->type == T_PAREN) {
    for (int32_t i = 0; i < spec->ser->len; i++) {
      const Value* v = &spec->ser->cells[i];
      if (v->type == T_REFINEMENT) {
        if (same_word(v->word.sym, local_sym)) {
          mode = LOCALS;
        } else if (nr < kMaxRefs) {
          refs[nr] = {v->word.sym, (int16_t)nra, 0, 0};
          nr++;
          mode = REF;
        } else {
          mode = LOCALS;  // past the table's size further refinements are not readable
        }
      } else if (v->type == T_BLOCK && mode == ARGS && v->ser) {
        static const int32_t throw_sym = intern_symbol("throw");
        static const int32_t transparent_sym = intern_symbol("transparent");
        for (int32_t k = 0; k < v->ser->len; k++) {
          const Value* w = &v->ser->cells[k];
          if (w->type != T_WORD) continue;
          if (same_word(w->word.sym, throw_sym)) f->pass_return = true;
          if (same_word(w->word.sym, transparent_sym)) f->transparent = true;
        }
      } else if (is_param_word(v->type)) {
        if (mode == ARGS && na < kMaxArgs) args[na++] = {v->word.sym, param_kind(v->type)};
        else if (mode == REF && nra < kMaxRefArgs) {
          ref_args[nra++] = {v->word.sym, param_kind(v->type)};
          refs[nr - 1].nargs++;
        } else if (mode == LOCALS && nl < kMaxLocals) locals[nl++] = v->word.sym;
      }
    }
  }
  f->nargs = (int16_t)na;
  f->nrefs = (int16_t)nr;
  f->nref_args = (int16_t)nra;
  f->nlocals = (int16_t)nl;
  f->args = (Param*)gc_alloc_atomic(sizeof(Param) * (na ? na : 1));
  f->refinements = (Refinement*)gc_alloc_atomic(sizeof(Refinement) * (nr ? nr : 1));
  f->ref_args = (Param*)gc_alloc_atomic(sizeof(Param) * (nra ? nra : 1));
  f->locals = (int32_t*)gc_alloc_atomic(sizeof(int32_t) * (nl ? nl : 1));
  std::memcpy(f->args, args, sizeof(Param) * na);
  std::memcpy(f->ref_args, ref_args, sizeof(Param) * nra);
  std::memcpy(f->locals, locals, sizeof(int32_t) * nl);
  int slot = na;
  for (int r = 0; r < nr; r++) {
    refs[r].slot = (int16_t)slot;
    slot += 1 + refs[r].nargs;
  }
  std::memcpy(f->refinements, refs, sizeof(Refinement) * nr);
  f->nslots = (int16_t)slot;
}

static Func* new_func() {
  Func* f = (Func*)gc_alloc(sizeof(Func));
  std::memset(f, 0, sizeof(Func));
  f->name = -1;
  return f;
}

// True when the spelling is one of f's arguments, refinements or locals.
static bool names_own_word(const Func* f, int32_t sym) {
  for (int i = 0; i < f->nargs; i++)
    if (same_word(f->args[i].sym, sym)) return true;
  for (int r = 0; r < f->nrefs; r++)
    if (same_word(f->refinements[r].sym, sym)) return true;
  for (int i = 0; i < f->nref_args; i++)
    if (same_word(f->ref_args[i].sym, sym)) return true;
  for (int i = 0; i < f->nlocals; i++)
    if (same_word(f->locals[i], sym)) return true;
  return false;
}

// The binding of the first bound word found in a block, searching nested
// blocks, parens and paths. Words that f's own context is about to take are
// passed over: in a body shared by every function made from one literal they
// are bound to the previous such function's context, and taking that as the
// definition context would chain each function to all the earlier ones and
// keep them alive.
static Context* first_binding(const Series* s, const Func* f, int depth = 0) {
  if (!s || depth > 64) return nullptr;
  for (int32_t i = 0; i < s->len; i++) {
    const Value* v = &s->cells[i];
    if (is_any_word(v->type) && v->word.bind && !names_own_word(f, v->word.sym)) return v->word.bind;
    if ((v->type == T_BLOCK || v->type == T_PAREN || is_any_path(v->type)) && v->ser) {
      if (Context* c = first_binding(v->ser, f, depth + 1)) return c;
    }
  }
  return nullptr;
}

static Context* build_function_context(Func* f) {
  Context* c = new_context(f->def_ctx, f->nslots + f->nlocals + 1);
  Value none;
  set_none(&none);
  for (int i = 0; i < f->nargs; i++) context_add(c, f->args[i].sym, &none);
  for (int r = 0; r < f->nrefs; r++) {
    context_add(c, f->refinements[r].sym, &none);
    for (int k = 0; k < f->refinements[r].nargs; k++) context_add(c, f->ref_args[f->refinements[r].first_arg + k].sym, &none);
  }
  for (int i = 0; i < f->nlocals; i++) context_add(c, f->locals[i], &none);
  return c;
}

// A transparent body runs with its caller's context current, where an
// unbound word would find whatever the caller calls by that name (a caller's
// argument named tail, form or item). Its words that are read are bound to
// the definition context instead, so they mean what they meant where the
// function was written. Set-words are left alone: binding one would add an
// entry to the definition context on assignment.
static void bind_free_words(Series* blk, Context* ctx, int depth = 0) {
  if (depth > 64) return;
  series_changed(blk);
  for (int32_t i = 0; i < blk->len; i++) {
    Value* v = &blk->cells[i];
    if ((v->type == T_WORD || v->type == T_GET_WORD) && !v->word.bind) {
      bind_word(v, ctx);
    } else if ((v->type == T_BLOCK || v->type == T_PAREN || is_any_path(v->type)) && v->ser && v->ser != blk) {
      bind_free_words(v->ser, ctx, depth + 1);
    }
  }
}

Func* make_function(const Value* spec, const Value* body) {
  Func* f = new_func();
  f->spec = *spec;
  f->body = *body;
  read_spec(f, spec);
  Context* def = nullptr;
  if (has_series(body->type) && body->type != T_STRING) def = first_binding(body->ser, f);
  if (!def && has_series(spec->type)) def = first_binding(spec->ser, f);
  f->def_ctx = def ? def : g_current;
  f->ctx = build_function_context(f);
  if (body->type == T_BLOCK || body->type == T_PAREN) {
    bind_block(body->ser, f->ctx, false);
    if (f->transparent) bind_free_words(body->ser, f->def_ctx);
  }
  return f;
}

Func* make_native_record(const Value* spec, const NativeRow* row) {
  Func* f = new_func();
  f->native = true;
  f->row = row;
  f->spec = *spec;
  f->body = make_block(1);
  read_spec(f, spec);
  return f;
}

Func* copy_func(const Func* f) {
  Func* c = (Func*)gc_alloc(sizeof(Func));
  std::memcpy(c, f, sizeof(Func));
  return c;
}

// Natives ask for their refinements by name on every call (a socket read
// asks three times), so the name is turned into its symbol once and the
// refinements are compared by symbol, not by text.
int find_refinement_slot(const Func* f, const char* name) {
  int32_t sym = named_symbol(name);
  for (int r = 0; r < f->nrefs; r++)
    if (f->refinements[r].sym == sym) return f->refinements[r].slot;
  return -1;
}

void bind_block(Series* blk, Context* ctx, bool all_words) {
  series_changed(blk);
  for (int32_t i = 0; i < blk->len; i++) {
    Value* v = &blk->cells[i];
    if (v->type == T_WORD || v->type == T_SET_WORD || v->type == T_GET_WORD) {
      if (all_words || context_find(ctx, v->word.sym) >= 0) bind_word(v, ctx);
    } else if ((v->type == T_BLOCK || v->type == T_PAREN || is_any_path(v->type)) && v->ser && v->ser != blk) {
      check_stack_depth();
      bind_block(v->ser, ctx, all_words);
    }
  }
}
