// Calls: gathering argument slots from the block after a function word, and
// running natives (a handler over the slots) or user functions (the body in
// the function's reused context, saved and restored around each call).
#include <alloca.h>
#include <cstring>
#include "core/hooks.h"
#include "core/context.h"
#include "core/error.h"
#include "core/memory.h"
#include "core/series.h"
#include "core/stack_depth.h"
#include "core/symbols.h"
#include "core/trace.h"
#include "eval/eval.h"
#include "eval/library_fast.h"
#include "eval/func.h"
#include "eval/user_call.h"

Func* g_current_native = nullptr;

namespace {

// Fills one argument slot by its kind.
void gather_one(Value* slot, uint8_t kind, Series* blk, int32_t& idx) {
  if (idx >= blk->len) { set_unset(slot); return; }
  switch (kind) {
    case P_NORMAL:
      do_next(slot, blk, idx);
      return;
    case P_LITERAL: {
      const Value* v = &blk->cells[idx++];
      if (v->type == T_GET_WORD) {
        Value* cell = lookup_word(v);
        if (!cell) raise_error("not-defined", symbol_text(v->word.sym));
        *slot = *cell;
      } else {
        *slot = *v;
        if (v->type == T_WORD || v->type == T_SET_WORD || v->type == T_LIT_WORD) slot->type = T_WORD;
      }
      return;
    }
    default:
      *slot = blk->cells[idx++];
      return;
  }
}

bool mentions_unset(const KelvoError& e) {
  for (const auto* text : {&e.arg1, &e.arg2, &e.types})
    if (*text && (*text)->find("unset") != std::string::npos) return true;
  return false;
}

}  // namespace

int find_refinement(const Func* f, int32_t sym) {
  for (int r = 0; r < f->nrefs; r++)
    if (f->refinements[r].sym == sym) return r;
  return -1;
}

namespace {

// "do" evaluates its argument first; a function result then takes its own
// arguments from the block, so `do :f 1 2` calls f with 1 and 2.
void gather_do(Value* out, Func* f, Series* blk, int32_t& idx) {
  Value v;
  do_next(&v, blk, idx);
  if (v.type == T_FUNCTION || v.type == T_NATIVE) {
    call_with_args(out, v.fn, blk, idx, 0, nullptr);
    return;
  }
  Value* slots = (Value*)alloca(sizeof(Value) * (f->nslots > 1 ? f->nslots : 1));
  for (int i = 0; i < f->nslots; i++) set_none(&slots[i]);
  slots[0] = v;
  call_function(out, f, slots, f->nslots > 1 ? f->nslots : 1);
}

bool is_word_make(const Value* v) {
  static const int32_t make_sym = intern_symbol("make");
  return v->type == T_WORD && same_word(v->word.sym, make_sym);
}

// "make" takes a variable number of arguments depending on its first one.
void gather_make(Value* out, Func* f, Series* blk, int32_t& idx) {
  Value slots[4];
  for (auto& s : slots) set_none(&s);
  int n = 1;
  do_next(&slots[0], blk, idx);
  int extra = 1;
  if (slots[0].type == T_DATATYPE) {
    switch (slots[0].i) {
      case T_FUNCTION: {
        do_next(&slots[1], blk, idx);
        do_next(&slots[2], blk, idx);
        n = 3;
        extra = 0;
        if (idx < blk->len && (is_word_make(&blk->cells[idx]) || blk->cells[idx].type == T_PAREN)) {
          do_next(&slots[3], blk, idx);
          n = 4;
        }
        break;
      }
      case T_ROUTINE: extra = 3; break;
      case T_STRUCT:
        do_next(&slots[1], blk, idx);
        n = 2;
        extra = 0;
        if (idx < blk->len) { do_next(&slots[2], blk, idx); n = 3; }
        break;
      default: extra = 1;
    }
  }
  for (int k = 0; k < extra; k++) do_next(&slots[n++], blk, idx);
  call_function(out, f, slots, n);
}

}  // namespace

void finish_refinements(Value* out, Func* f, Value* slots, bool* given, Series* blk, int32_t& idx, int missing) {
  while (idx < blk->len && blk->cells[idx].type == T_REFINEMENT) {
    int r = find_refinement(f, blk->cells[idx].word.sym);
    if (r < 0 || given[r]) break;
    idx++;
    given[r] = true;
    const Refinement& rf = f->refinements[r];
    for (int k = 0; k < rf.nargs; k++)
      gather_one(&slots[rf.slot + 1 + k], f->ref_args[rf.first_arg + k].kind, blk, idx);
  }
  for (int r = 0; r < f->nrefs; r++) {
    if (given[r]) set_logic(&slots[f->refinements[r].slot], true);
    else set_none(&slots[f->refinements[r].slot]);
  }
  if (missing >= 0) call_missing_argument(out, f, slots, f->nslots, missing);
  else call_function(out, f, slots, f->nslots);
}

void finish_call(Value* out, Func* f, Value* slots, int first, Series* blk, int32_t& idx, int npending,
                 const int32_t* pending) {
  int missing = -1;  // the first argument the block ended before
  for (int i = first; i < f->nargs; i++) {
    if (idx >= blk->len && missing < 0) missing = i;
    if (f->args[i].kind == P_NORMAL && idx < blk->len) {
      // A literal (a block, number, string...) not followed by anything that
      // could be an operator is its own value: no evaluation step needed.
      const Value* a = &blk->cells[idx];
      if (is_inert(a->type) && (idx + 1 >= blk->len || blk->cells[idx + 1].type != T_WORD ||
                                !symbol_maybe_infix(blk->cells[idx + 1].word.sym))) {
        g_eval_pos.block = blk;
        g_eval_pos.index = idx;
        slots[i] = *a;
        idx++;
      } else {
        do_next(&slots[i], blk, idx);
      }
    } else {
      gather_one(&slots[i], f->args[i].kind, blk, idx);
    }
  }
  if (f->nrefs == 0) {
    if (missing >= 0) call_missing_argument(out, f, slots, f->nslots, missing);
    else call_function(out, f, slots, f->nslots);
    return;
  }
  bool* given = (bool*)alloca(f->nrefs);
  std::memset(given, 0, f->nrefs);
  for (int p = 0; p < npending; p++) {
    int r = find_refinement(f, pending[p]);
    if (r < 0) continue;
    given[r] = true;
    const Refinement& rf = f->refinements[r];
    for (int k = 0; k < rf.nargs; k++) do_next(&slots[rf.slot + 1 + k], blk, idx);
  }
  finish_refinements(out, f, slots, given, blk, idx, missing);
}

void call_with_args(Value* out, Func* f, Series* blk, int32_t& idx, int npending, const int32_t* pending) {
  if (f->native && !f->infix && npending == 0 && f->row) {
    if (f->row->kind == NATIVE_DO) { gather_do(out, f, blk, idx); return; }
    if (f->row->kind == NATIVE_MAKE) { gather_make(out, f, blk, idx); return; }
  }
  int n = f->nslots;
  // Most functions take a few slots: a fixed buffer avoids a dynamic
  // stack allocation on every call.
  Value small[6];
  Value* slots = n <= 6 ? small : (Value*)alloca(sizeof(Value) * n);
  // Plain arguments are always written by gathering; only refinement slots
  // start as none.
  for (int i = f->nargs; i < n; i++) set_none(&slots[i]);
  finish_call(out, f, slots, 0, blk, idx, npending, pending);
}

// The missing arguments are unset, which some functions accept. One that
// fails over it instead is reported as lacking that argument: a native
// whatever its error, a user function when its error is about an unset
// value.
void call_missing_argument(Value* out, Func* f, Value* slots, int count, int missing) {
  EvalPosition call = g_eval_pos;
  try {
    call_function(out, f, slots, count);
  } catch (KelvoError& e) {
    if (!f->native && !mentions_unset(e)) throw;
    KelvoError lacking{"no-arg", std::string(f->name >= 0 ? symbol_text(f->name) : "function"),
                       std::string(symbol_text(f->args[missing].sym)), std::nullopt};
    lacking.site.block = g_error_site_block = call.block;
    lacking.site.index = call.index;
    throw lacking;
  }
}

void call_native(Value* out, Func* f, Value* slots, int count) {
  if (!f->row) raise_error("native-not-implemented", f->name >= 0 ? symbol_text(f->name) : "?");
  Func* saved = g_current_native;
  g_current_native = f;
  struct Restore { Func* s; ~Restore() { g_current_native = s; } } restore{saved};
  set_none(out);
  NativeFn fn = f->row->fn;
  with_memory_errors([&] { fn(out, slots, count); });
}

void call_function(Value* out, Func* f, Value* slots, int count) {
  if (f->routine) {
    if (!g_hooks.call_routine) raise_error("native-not-implemented", f->name >= 0 ? symbol_text(f->name) : "?");
    g_hooks.call_routine(out, f, slots, count);
    return;
  }
  if (f->native) {
    call_native(out, f, slots, count > kMaxPassedSlots ? kMaxPassedSlots : count);
    return;
  }
  call_user_function(out, f, slots, count);
}

void call_user_large(Value* out, Func* f, Value* slots, int count) {
  Context* ctx = f->ctx;
  if (!ctx) ctx = f->ctx = new_context(g_current);
  Value* saved = (Value*)alloca(sizeof(Value) * (ctx->count ? ctx->count : 1));
  run_user_frame(out, f, ctx, slots, count, saved);
}

void call_value(Value* out, const Value* fnv, const Value* args, int nargs) {
  Func* f = fnv->fn;
  int n = f->nslots > nargs ? f->nslots : nargs;
  Value* slots = (Value*)alloca(sizeof(Value) * (n ? n : 1));
  for (int i = 0; i < n; i++) set_none(&slots[i]);
  for (int i = 0; i < nargs; i++) slots[i] = args[i];
  // A native reads every slot of its layout, so it gets them all (none
  // where nothing was given). A user function takes only the values given:
  // its other words keep what its context holds, such as the first
  // argument's preset from make function!.
  call_function(out, f, slots, f->native ? n : nargs);
}
