// Running the compiled form: the block runner that keeps each block's
// compiled expressions, and the node runners. Each runner checks what its
// node was compiled for where it uses it and hands over to the walker
// (eval.cpp, call.cpp, path.cpp) from the point where a check fails.
#include <alloca.h>
#include <gc.h>
#include <cstdlib>
#include "core/context.h"
#include "core/error.h"
#include "core/series.h"
#include "core/stack_depth.h"
#include "core/symbols.h"
#include "eval/compiled.h"
#include "eval/compiled_chain.h"
#include "eval/compiled_nodes.h"
#include "eval/eval.h"
#include "eval/path.h"
#include "eval/user_call.h"

bool g_walker_only = false;
static bool g_compile_eager = false;

static bool env_flag(const char* name) {
  const char* s = std::getenv(name);
  return s && *s && *s != '0';
}

void read_compile_mode() {
  g_walker_only = env_flag("KELVO_WALKER_ONLY");
  g_compile_eager = env_flag("KELVO_COMPILE_EAGER");
}

namespace {

// Series::compiled below this is a state, not a CBlock.
const uintptr_t kRanOnce = 1;
const uintptr_t kNever = 2;
const uintptr_t kFirstPointer = kFirstCBlockPointer;
// A block whose compiled expressions are dropped this often (its cells
// keep changing, or its calls keep meeting other functions) is left to the
// walker for good.
const int32_t kMaxRebuilds = 16;

void walk(Value* out, Series* blk, int32_t idx) {
  while (idx < blk->len && g_exit_signal == EXIT_NONE) do_next(out, blk, idx);
}

// The block's compiled expressions when the block has run before and is
// worth compiling; null to walk it.
CBlock* hot_block(Series* blk) {
  uintptr_t state = (uintptr_t)series_compiled(blk);
  if (state >= kFirstPointer) {
    CBlock* cb = (CBlock*)series_compiled(blk);
    if (cb->version == blk->version) return cb;
    // Nodes still running elsewhere keep the old CBlock, whose version no
    // longer matches, so they hand over to the walker.
    if (cb->rebuilds >= kMaxRebuilds) {
      set_series_compiled(blk, (void*)kNever);
      return nullptr;
    }
    CBlock* fresh = new_cblock(blk);
    fresh->rebuilds = cb->rebuilds + 1;
    set_series_compiled(blk, fresh);
    return fresh;
  }
  if (state == 0 && !g_compile_eager) {
    set_series_compiled(blk, (void*)kRanOnce);
    return nullptr;
  }
  if (state == kNever) return nullptr;
  CBlock* cb = new_cblock(blk);
  set_series_compiled(blk, cb);
  return cb;
}

}  // namespace

static int32_t run_next_inline(Node* n, Value* out);
static int32_t after_next(Node* n, Value* out, int32_t r);

// After checks failed in the expression at start: it is compiled afresh
// next time, or, when the block's expressions were dropped too often, the
// block goes to the walker for good (false).
static bool forget_expression(CBlock* cb, int32_t start) {
  cb->deopts = 0;
  cb->at[start] = nullptr;
  if (++cb->rebuilds < kMaxRebuilds) return true;
  set_series_compiled(cb->ser, (void*)kNever);
  return false;
}

void run_series(Value* out, Series* blk, int32_t idx) {
  // A block that runs again finds its current expressions here at once.
  CBlock* cb = (CBlock*)series_compiled(blk);
  if ((uintptr_t)cb < kFirstPointer || cb->version != blk->version) cb = g_walker_only ? nullptr : hot_block(blk);
  if (!cb) {
    walk(out, blk, idx);
    return;
  }
  while (idx < blk->len && g_exit_signal == EXIT_NONE) {
    if (cb->version != blk->version) {
      cb = hot_block(blk);
      if (!cb) {
        walk(out, blk, idx);
        return;
      }
    }
    int32_t start = idx;
    Node* e = cb->at[idx];
    if (!e) e = cb->at[idx] = compile_expression(cb, idx);
    idx = index_of(run_next_inline(e, out));
    if (cb->deopts && !forget_expression(cb, start)) {
      walk(out, blk, idx);
      return;
    }
  }
}

// A block whose compiled form is one expression covering all of it, as
// function bodies and branches mostly are, runs that expression without
// the loop of run_series.
// The rest of run_whole_inline once its expression returned r, other than
// as planned: kept out of line so that the runners it is inlined into
// stay small.
[[gnu::noinline]] static void finish_whole(Value* out, Series* blk, CBlock* cb, Node* e, int32_t r) {
  int32_t idx = index_of(after_next(e, out, r));
  if (cb->deopts && !forget_expression(cb, 0)) {
    walk(out, blk, idx);
    return;
  }
  if (idx < blk->len) run_series(out, blk, idx);
}

static inline __attribute__((always_inline)) void run_whole_inline(Value* out, Series* blk) {
  CBlock* cb = (CBlock*)series_compiled(blk);
  Node* e;
  if ((uintptr_t)cb < kFirstPointer || cb->version != blk->version || !(e = cb->at[0]) || e->end != blk->len ||
      g_exit_signal != EXIT_NONE) {
    run_series(out, blk, 0);
    return;
  }
  int32_t r = e->run(e, out);
  // It ran as planned to the end of the block as it still is: nothing is
  // left to run and no operator can follow.
  if (r == blk->len && !cb->deopts && (e->pure || cb->version == blk->version)) return;
  finish_whole(out, blk, cb, e, r);
}

void run_whole(Value* out, Series* blk) { run_whole_inline(out, blk); }

// run_whole_inline for a block whose value starts unset, as a body, a
// branch or a paren does: the expression covering the whole block writes
// out itself, so only the other ways set it first.
static inline __attribute__((always_inline)) void run_fresh_inline(Value* out, Series* blk) {
  CBlock* cb = (CBlock*)series_compiled(blk);
  Node* e;
  if ((uintptr_t)cb < kFirstPointer || cb->version != blk->version || !(e = cb->at[0]) || e->end != blk->len ||
      g_exit_signal != EXIT_NONE) {
    set_unset(out);
    run_series(out, blk, 0);
    return;
  }
  int32_t r = e->run(e, out);
  if (r == blk->len && !cb->deopts && (e->pure || cb->version == blk->version)) return;
  finish_whole(out, blk, cb, e, r);
}

// run_fresh_inline with the block's one expression kept in c: the block
// runs it without looking up its compiled form. The block runner finds
// and keeps it when the block runs the other way.
[[gnu::noinline]] static void run_fresh_finding(Value* out, Series* blk, WholeCache* c) {
  c->e = nullptr;
  run_fresh_inline(out, blk);
  CBlock* cb = current_cblock(blk);
  Node* e;
  if (cb && !cb->deopts && (e = cb->at[0]) && e->end == blk->len) {
    c->e = e;
    c->version = blk->version;
  }
}

static inline __attribute__((always_inline)) void run_fresh_kept(Value* out, Series* blk, WholeCache* c) {
  Node* e = c->e;
  if (!e || c->version != blk->version || g_exit_signal != EXIT_NONE) {
    run_fresh_finding(out, blk, c);
    return;
  }
  int32_t r = e->run(e, out);
  CBlock* cb = e->cb;
  if (r == blk->len && !cb->deopts && (e->pure || c->version == blk->version)) return;
  c->e = nullptr;
  finish_whole(out, blk, cb, e, r);
}

// The compiled expressions of a block that all, any and reduce run
// expression by expression, or null to walk it.
static CBlock* stepping_block(Series* blk) {
  CBlock* cb = (CBlock*)series_compiled(blk);
  if ((uintptr_t)cb < kFirstPointer || cb->version != blk->version) cb = g_walker_only ? nullptr : hot_block(blk);
  return cb;
}

// One expression at idx with the operators after it, whatever the exit
// signal; the index after it. cb follows the block's changes.
static inline int32_t step_expression(CBlock*& cb, Series* blk, int32_t idx, Value* out) {
  if (cb && cb->version != blk->version) cb = hot_block(blk);
  if (!cb) {
    do_next(out, blk, idx);
    return idx;
  }
  int32_t start = idx;
  Node* e = cb->at[idx];
  if (!e) e = cb->at[idx] = compile_expression(cb, idx);
  idx = index_of(run_next_inline(e, out));
  if (cb->deopts && !forget_expression(cb, start)) cb = nullptr;
  return idx;
}

bool run_until_truth(Value* out, Series* blk, int32_t idx, bool stop_on) {
  CBlock* cb = stepping_block(blk);
  while (idx < blk->len) {
    idx = step_expression(cb, blk, idx, out);
    if (is_true(out) == stop_on) return true;
  }
  return false;
}

void run_each_expression(Series* blk, int32_t idx, void (*take)(void* arg, const Value* v), void* arg) {
  CBlock* cb = stepping_block(blk);
  Value v;
  while (idx < blk->len) {
    idx = step_expression(cb, blk, idx, &v);
    take(arg, &v);
  }
}

// ---- shared by the runners -----------------------------------------------------

Value* resolve_slow(WordRef* r, Context* start) {
  r->found = nullptr;
  int nmid = 0;
  for (Context* c = start; c; c = c->parent) {
    int32_t i = context_find(c, r->sym);
    if (i >= 0) {
      r->start = start;
      r->found = c;
      r->slot = i;
      r->found_stamp = c->stamp;
      r->nmid = (int8_t)(nmid > 3 ? -1 : nmid);
      r->epoch = g_epochs.context;
      return &c->vals[i];
    }
    if (r->own_only) return nullptr;
    if (nmid < 3) {
      r->mid[nmid] = c;
      r->mid_count[nmid] = c->count;
      r->mid_stamp[nmid] = c->stamp;
    }
    nmid++;
  }
  return nullptr;
}

int32_t walk_from(Node* n, Value* out) {
  n->cb->deopts++;
  int32_t idx = n->at;
  if (n->in_next) do_next(out, n->cb->ser, idx);
  else eval_value(out, n->cb->ser, idx);
  return ~idx;
}

// After a node in a do_next place ran as planned: operators that appeared
// after it since it was compiled, or the live cells when its code changed
// the block.
static int32_t infix_after(Node* n, Value* out, int32_t idx) {
  int32_t at = idx;
  do_infix_tail(out, n->cb->ser, idx);
  if (idx == at) return idx;
  n->cb->deopts++;
  return ~idx;
}

// What run_next_inline does once the node has run and returned r.
static inline __attribute__((always_inline)) int32_t after_next(Node* n, Value* out, int32_t r) {
  if (deviated(r)) return r;
  if (!n->pure && !block_unchanged(n->cb)) {
    int32_t idx = r;
    do_infix_tail(out, n->cb->ser, idx);
    return ~idx;
  }
  if (n->next_sym >= 0 && symbol_maybe_infix(n->next_sym)) return infix_after(n, out, r);
  return r;
}

static inline __attribute__((always_inline)) int32_t run_next_inline(Node* n, Value* out) {
  return after_next(n, out, n->run(n, out));
}

int32_t run_next(Node* n, Value* out) { return run_next_inline(n, out); }

static inline int32_t run_arg(Node* a, Value* out) { return a->in_next ? run_next_inline(a, out) : a->run(a, out); }

// The child ran as planned and left the block as it was.
static inline bool planned(const Node* child, int32_t r) {
  return !deviated(r) && (child->pure || block_unchanged(child->cb));
}

// Runs an argument node into out, its result in *r; true when it ran as
// planned and left the block as it was. A node in a do_next place hands
// over to the walker itself when its code changed the block, so for it
// not deviating is enough. With chains set, a chain of reads on integers
// (n - 1, n < 2), the commonest argument of the runners that call user
// functions and branch, is computed here rather than through its runner;
// it runs no code, and as an argument it leaves no position to note.
static inline __attribute__((always_inline)) bool run_planned_arg(Node* a, Value* out, int32_t* r,
                                                                 bool chains = false) {
  if (a->in_next) {
    if (chains && a->run == run_read_chain && integer_chain<false>(static_cast<ReadChainNode*>(a), out)) {
      *r = a->next_sym >= 0 && symbol_maybe_infix(a->next_sym) ? infix_after(a, out, a->end) : a->end;
      return !deviated(*r);
    }
    *r = run_next_inline(a, out);
    return !deviated(*r);
  }
  *r = a->run(a, out);
  return planned(a, *r);
}

// ---- the node runners ------------------------------------------------------------

int32_t run_const(Node* n, Value* out) {
  *out = static_cast<ConstNode*>(n)->v;
  if (n->store_tail && n->tail >= 0) note_position(n->cb->ser, n->tail);
  return n->end;
}

int32_t run_get(Node* n, Value* out) {
  GetNode* g = static_cast<GetNode*>(n);
  Value* cell = resolve(&g->ref);
  if (g->get_word) {
    if (!cell) {
      if (n->tail >= 0) note_position(n->cb->ser, n->tail);
      raise_error("not-defined", symbol_text(g->ref.sym));
    }
  } else if (!cell || is_callable(cell->type)) {
    return walk_from(n, out);
  }
  *out = *cell;
  if (n->store_tail && n->tail >= 0) note_position(n->cb->ser, n->tail);
  return n->end;
}

int32_t run_set(Node* n, Value* out) {
  SetNode* s = static_cast<SetNode*>(n);
  int32_t r = run_next(s->value, out);
  before_assignment(s->ref.sym, s->ref.bind, out);
  Value* cell = resolve(&s->ref);
  if (cell) store_word(cell, out);
  else if (s->ref.bind) context_set(s->ref.bind, s->ref.sym, out);
  else context_add(g_root, s->ref.sym, out);
  if (deviated(r)) return r;
  if (n->store_tail && n->tail >= 0) note_position(n->cb->ser, n->tail);
  return n->end;
}

// A paren runs as do_series runs it, but a paren that is one compiled
// expression, as most are, runs that expression without the block loop.
static inline __attribute__((always_inline)) int32_t run_paren_inline(Node* n, Value* out) {
  note_position(n->cb->ser, n->at);
  check_stack_depth();
  ParenNode* p = static_cast<ParenNode*>(n);
  run_fresh_kept(out, p->ser, &p->whole);
  return n->end;
}

int32_t run_paren(Node* n, Value* out) { return run_paren_inline(n, out); }

int32_t run_walk(Node* n, Value* out) {
  int32_t idx = n->at;
  if (n->end >= 0) {
    eval_value(out, n->cb->ser, idx);
    return idx == n->end ? idx : ~idx;
  }
  if (n->in_next) do_next(out, n->cb->ser, idx);
  else eval_value(out, n->cb->ser, idx);
  return ~idx;
}

// The object fields a path walks from its first word; null when any step
// is not what the node was compiled for.
static Value* walk_path(Series* path, uint32_t version, WordRef* ref, PathSel* sels, int nsel) {
  if (path->version != version) return nullptr;
  Value* cell = resolve(ref);
  for (int k = 0; cell && k < nsel; k++) {
    if (cell->type != T_OBJECT) return nullptr;
    cell = object_field_cached(cell->ctx, &sels[k]);
  }
  return cell;
}

int32_t run_path(Node* n, Value* out) {
  PathNode* p = static_cast<PathNode*>(n);
  Value* cell = walk_path(p->path, p->path_version, &p->ref, p->sels, p->nsel);
  if (!cell || is_callable(cell->type)) return walk_from(n, out);
  *out = *cell;
  if (n->store_tail && n->tail >= 0) note_position(n->cb->ser, n->tail);
  return n->end;
}

int32_t run_set_path(Node* n, Value* out) {
  SetPathNode* p = static_cast<SetPathNode*>(n);
  int32_t r = run_next(p->value, out);
  Value* cell = walk_path(p->path, p->path_version, &p->ref, p->sels, p->nsel - 1);
  if (cell && cell->type == T_OBJECT) cell = object_field_cached(cell->ctx, &p->sels[p->nsel - 1]);
  else cell = nullptr;
  if (!cell) {
    Value pathv;
    set_series(&pathv, T_SET_PATH, p->path, 0);
    assign_set_path(&pathv, out);
    n->cb->deopts++;
    return ~index_of(r);
  }
  store_word(cell, out);
  if (deviated(r)) return r;
  if (n->store_tail && n->tail >= 0) note_position(n->cb->ser, n->tail);
  return n->end;
}

// if, either and unless with their arguments gathered: the branch runs
// here, as their natives would run it, without the call; false for any
// other native.
static inline bool run_branch(Value* out, uint8_t kind, const Value* slots) {
  const Value* branch;
  switch (kind) {
    case NATIVE_IF: branch = is_true(&slots[0]) ? &slots[1] : nullptr; break;
    case NATIVE_EITHER: branch = is_true(&slots[0]) ? &slots[1] : &slots[2]; break;
    case NATIVE_UNLESS: branch = is_true(&slots[0]) ? nullptr : &slots[1]; break;
    default: return false;
  }
  if (!branch) {
    set_none(out);
  } else if (branch->type == T_BLOCK || branch->type == T_PAREN) {
    check_stack_depth();
    run_fresh_inline(out, branch->ser);
  } else {
    *out = *branch;
  }
  return true;
}

// The function a call node was compiled for, reached again; null when its
// word or path no longer leads to it.
[[gnu::noinline]] static bool reach_function_again(CallNode* n) {
  n->reached_current = nullptr;
  Value* cell = n->path ? walk_path(n->path, n->path_version, &n->ref, n->sels, n->nsel) : resolve(&n->ref);
  if (!cell || cell->type != n->type || cell->fn != n->f) return false;
  if (!n->path && n->ref.found == g_root) {
    n->reached_epochs = g_epochs;
    n->reached_current = g_current;
  }
  return true;
}

static inline bool reach_function(CallNode* n) {
  if (n->reached_current == g_current && both_epochs(n->reached_epochs) == both_epochs(g_epochs)) return true;
  return reach_function_again(n);
}

// After argument k of a call node returned r other than as planned: the
// walker finishes the call from where it got to; the deviated index.
[[gnu::noinline]] static int32_t finish_call_walked(CallNode* n, Func* f, Series* blk, Value* slots, int k,
                                                    Value* out, int32_t r) {
  int32_t idx = index_of(r);
  finish_call(out, f, slots, k + 1, blk, idx, n->npending_syms, n->pending_syms);
  if (n->in_next) do_infix_tail(out, blk, idx);
  return ~idx;
}

// Runs a call node's plain arguments into slots. False when one did not
// run as planned: the walker then finished the call, out holds its value
// and *result the deviated index to return.
static inline __attribute__((always_inline)) bool gather_args(CallNode* n, Func* f, Series* blk, Value* slots,
                                                             Value* out, int32_t* result, bool chains = false) {
  for (int k = 0; k < n->nargs; k++) {
    Node* a = n->args[k];
    // A literal argument with no word after it that could become an
    // operator is its own value.
    if (a->run == run_const && a->next_sym < 0) {
      slots[k] = static_cast<ConstNode*>(a)->v;
      continue;
    }
    int32_t r;
    if (!run_planned_arg(a, &slots[k], &r, chains)) {
      *result = finish_call_walked(n, f, blk, slots, k, out, r);
      return false;
    }
  }
  return true;
}

// Puts a function context back as the caller had it (FrameRestore and
// ContextGuard of run_user_frame).
static inline __attribute__((always_inline)) void put_frame_back(Context* ctx, const Value* saved, int32_t count,
                                                                 Context* caller_ctx) {
  if (ctx->count > count) context_truncate(ctx, count);
  copy_cells(ctx->vals, saved, count);
  g_current = caller_ctx;
}

// The end of run_args_frame after a body that grew the context or left
// with an exit signal.
[[gnu::noinline]] static void leave_args_frame(Value* out, Func* f, Context* ctx, const Value* saved, int32_t count,
                                               Context* caller_ctx, const EvalPosition& caller) {
  put_frame_back(ctx, saved, count, caller_ctx);
  g_eval_pos = caller;
  if (g_exit_signal == EXIT_RETURN && !f->pass_return) {
    g_exit_signal = EXIT_NONE;
    *out = g_return_slot;
  }
}

// What run_user_frame does, for the most common frame: a context that
// holds the function's arguments and nothing else, whose body does not
// run in the caller's context. Fewer steps than the general frame (no
// counts to reconcile, one cell copied in and out for a function of one
// argument), with the same effects on every way out of the body.
static inline __attribute__((always_inline)) void run_args_frame(Value* out, Func* f, Context* ctx,
                                                                 const Value* slots, int32_t count,
                                                                 WholeCache* body) {
  Value saved[kSmallFrame];
  Value* vals = ctx->vals;
  copy_cells(saved, vals, count);
  copy_cells(vals, slots, count);
  Context* caller_ctx = g_current;
  g_current = ctx;
  EvalPosition caller = g_eval_pos;
  try {
    run_fresh_kept(out, f->body.ser, body);
  } catch (KelvoError& e) {
    note_error_frame(e.site, f->name, caller.block, caller.index);
    put_frame_back(ctx, saved, count, caller_ctx);
    throw;
  } catch (...) {
    put_frame_back(ctx, saved, count, caller_ctx);
    throw;
  }
  if (ctx->count == count && g_exit_signal == EXIT_NONE) {
    copy_cells(vals, saved, count);
    g_current = caller_ctx;
    g_eval_pos = caller;
    return;
  }
  leave_args_frame(out, f, ctx, saved, count, caller_ctx, caller);
}

int32_t run_call(Node* nb, Value* out) {
  CallNode* n = static_cast<CallNode*>(nb);
  if (!reach_function(n)) return walk_from(n, out);
  Func* f = n->f;
  Series* blk = n->cb->ser;
  int ns = f->nslots;
  Value small[6];
  Value* slots = ns <= 6 ? small : (Value*)alloca(sizeof(Value) * ns);
  for (int i = f->nargs; i < ns; i++) set_none(&slots[i]);
  int32_t result;
  if (!gather_args(n, f, blk, slots, out, &result)) return result;
  if (f->nrefs > 0) {
    bool* given = (bool*)alloca(f->nrefs);
    for (int r = 0; r < f->nrefs; r++) given[r] = false;
    for (int p = 0; p < n->npending; p++) given[n->pending[p]] = true;
    for (int k = 0; k < n->npending_args; k++) {
      Node* a = n->pending_args[k];
      int32_t r = run_arg(a, &slots[n->pending_slots[k]]);
      if (!planned(a, r)) {
        int32_t idx = index_of(r);
        for (int j = k + 1; j < n->npending_args; j++) do_next(&slots[n->pending_slots[j]], blk, idx);
        finish_refinements(out, f, slots, given, blk, idx, -1);
        if (n->in_next) do_infix_tail(out, blk, idx);
        return ~idx;
      }
    }
    for (int p = 0; p < n->npending; p++) set_logic(&slots[f->refinements[n->pending[p]].slot], true);
  }
  if (n->tail >= 0) note_position(blk, n->tail);
  switch (n->mode) {
    case CALL_USER: call_user_function(out, f, slots, ns); break;
    case CALL_BRANCH: run_branch(out, f->row->kind, slots); break;
    case CALL_CONTROL:
      if (run_control(out, n, slots)) break;
      [[fallthrough]];
    case CALL_NATIVE: call_native(out, f, slots, ns); break;
    default: call_function(out, f, slots, ns);
  }
  return n->end;
}

// A call of a user function without refinements and with a plain body
// (has_plain_body, decided when compiled: what a function record holds
// never changes, and the library fast paths give the body's results):
// run_call's CALL_USER case without its general steps, the body run in
// place when it is one compiled expression.
// run_user_call's frames other than run_args_frame's, kept out of line.
[[gnu::noinline]] static void run_user_other_frame(Value* out, Func* f, Value* slots, int nargs) {
  Context* ctx = f->ctx;
  if (!ctx || ctx->count > kSmallFrame) {
    call_user_large(out, f, slots, nargs);
  } else {
    Value saved[kSmallFrame];
    run_user_frame(out, f, ctx, slots, nargs, saved, run_whole_inline);
  }
}

int32_t run_user_call(Node* nb, Value* out) {
  CallNode* n = static_cast<CallNode*>(nb);
  if (!reach_function(n)) return walk_from(n, out);
  Func* f = n->f;
  Series* blk = n->cb->ser;
  Value slots[kSmallFrame];
  int32_t result;
  if (!gather_args(n, f, blk, slots, out, &result, true)) return result;
  if (n->tail >= 0) note_position(blk, n->tail);
  check_stack_depth();
  Context* ctx = f->ctx;
  int nargs = n->nargs;
  if (ctx && ctx->count == nargs && !f->transparent) run_args_frame(out, f, ctx, slots, nargs, &n->whole[0]);
  else run_user_other_frame(out, f, slots, nargs);
  return n->end;
}

// if, either and unless called without refinements, their blocks written
// in place (literals with no operator after them): the condition runs, and
// the branch it picks runs here as run_branch runs it, without gathering
// the blocks into slots.
int32_t run_branch_call(Node* nb, Value* out) {
  CallNode* n = static_cast<CallNode*>(nb);
  if (!reach_function(n)) return walk_from(n, out);
  Node* c = n->args[0];
  Value cond;
  int32_t r;
  if (!run_planned_arg(c, &cond, &r, true)) {
    Value slots[4];
    slots[0] = cond;
    for (int i = 1; i < 4; i++) set_none(&slots[i]);
    return finish_call_walked(n, n->f, n->cb->ser, slots, 0, out, r);
  }
  // The block is picked by a jump on the condition, not by an index
  // computed from it: the processor then goes on along the branch it
  // predicts rather than wait for the condition.
  bool truth = is_true(&cond);
  if (n->tail >= 0) note_position(n->cb->ser, n->tail);
  int picked;  // the argument that runs, 0 for none
  switch (n->f->row->kind) {
    case NATIVE_IF: picked = truth ? 1 : 0; break;
    case NATIVE_EITHER: picked = truth ? 1 : 2; break;
    default: picked = truth ? 0 : 1; break;
  }
  if (!picked) {
    set_none(out);
    return n->end;
  }
  Node* arg;
  WholeCache* kept;
  if (picked == 1) {
    arg = n->args[1];
    kept = &n->whole[0];
  } else {
    arg = n->args[2];
    kept = &n->whole[1];
  }
  const Value* branch = &static_cast<ConstNode*>(arg)->v;
  if (branch->type == T_BLOCK || branch->type == T_PAREN) {
    check_stack_depth();
    run_fresh_kept(out, branch->ser, kept);
  } else {
    *out = *branch;
  }
  return n->end;
}

// An operator's operand: a literal or a word's value is read here rather
// than through its node's runner.
static inline __attribute__((always_inline)) int32_t run_operand(Node* a, Value* out) {
  if (a->run == run_const && !a->store_tail) {
    *out = static_cast<ConstNode*>(a)->v;
    return a->end;
  }
  if (a->run == run_get && !a->store_tail) {
    GetNode* g = static_cast<GetNode*>(a);
    Value* cell = resolve(&g->ref);
    if (cell && !g->get_word && !is_callable(cell->type)) {
      *out = *cell;
      return a->end;
    }
  }
  return a->run(a, out);
}

static inline bool is_operator_still(InfixStep* s) {
  Value* cell = resolve(&s->ref);
  return cell && cell->type == T_NATIVE && cell->fn == s->op;
}

// Whether the operator word of step s still holds its native. When every
// operator word of the node does and was found in the root context, the
// node keeps that (operators_kept) under the rule reach_function follows.
[[gnu::noinline]] static bool operator_still(InfixNode* n, InfixStep* s) {
  if (!is_operator_still(s)) return false;
  n->ops_current = nullptr;
  for (int k = 0; k < n->nsteps; k++) {
    InfixStep* t = &n->steps[k];
    if (!is_operator_still(t) || t->ref.found != g_root) return true;
  }
  n->ops_epochs = g_epochs;
  n->ops_current = g_current;
  return true;
}

static inline bool operators_kept(const InfixNode* n) {
  return n->ops_current == g_current && both_epochs(n->ops_epochs) == both_epochs(g_epochs);
}

int32_t run_infix(Node* nb, Value* out) {
  InfixNode* n = static_cast<InfixNode*>(nb);
  Series* blk = n->cb->ser;
  // A paren is the usual first operand that is neither a literal nor a
  // word: (f a) + f b.
  Node* first = n->first;
  int32_t r = first->run == run_paren ? run_paren_inline(first, out) : run_operand(first, out);
  if (!planned(first, r)) {
    int32_t idx = index_of(r);
    do_infix_tail(out, blk, idx);
    return ~idx;
  }
  for (int k = 0; k < n->nsteps; k++) {
    InfixStep* s = &n->steps[k];
    // Checked at each step: operands that ran code may have changed what
    // an operator word holds.
    if (!operators_kept(n) && !operator_still(n, s)) {
      n->cb->deopts++;
      int32_t idx = s->at;
      do_infix_tail(out, blk, idx);
      return ~idx;
    }
    Value args[2];
    r = run_operand(s->rhs, &args[1]);
    bool ok = planned(s->rhs, r);
    if (!(out->type == T_INTEGER && args[1].type == T_INTEGER && fast_integer_op(out, s->kind, out->i, args[1].i))) {
      args[0] = *out;
      if (ok && s->store >= 0) note_position(blk, s->store);
      call_native(out, s->op, args, 2);
      if (!s->plain) ok = ok && block_unchanged(n->cb);
    }
    if (!ok) {
      int32_t idx = index_of(r);
      do_infix_tail(out, blk, idx);
      return ~idx;
    }
  }
  if (n->store_tail && n->tail >= 0) note_position(blk, n->tail);
  return n->end;
}

// The operand of a chain step: a literal's value or a word's cell.
static inline const Value* chain_read(const ChainRead* r) { return r->literal ? r->literal : resolve(r->ref); }

[[gnu::noinline]] bool find_chain_cells(ReadChainNode* n) {
  n->cached.current = nullptr;
  bool keep = true;
  for (int k = 0; k <= n->nsteps; k++) {
    if (n->reads[k].node) {
      n->cells[k] = nullptr;
      continue;
    }
    const Value* v = chain_read(&n->reads[k]);
    if (!v) return false;
    n->cells[k] = v;
  }
  for (int k = 0; k < n->nsteps; k++) {
    InfixStep* s = &n->steps[k];
    Value* op = resolve(&s->ref);
    if (!op || op->type != T_NATIVE || op->fn != s->op) return false;
    keep = keep && s->ref.found == g_root;
  }
  if (keep) keep_cells(&n->cached);
  return true;
}

bool read_plain_chain(ReadChainNode* n, Value* out) { return integer_chain<false>(n, out); }

[[gnu::hot]] int32_t run_read_chain(Node* nb, Value* out) {
  if (!integer_chain<false>(static_cast<ReadChainNode*>(nb), out)) return run_infix(nb, out);
  if (nb->store_tail && nb->tail >= 0) note_position(nb->cb->ser, nb->tail);
  return nb->end;
}

// A chain whose picks or parens keep failing to be read (a paren that
// calls a function, operands that are not integers) becomes a plain
// operator chain for good.
const int32_t kMaxChainMisses = 16;

int32_t run_access_chain(Node* nb, Value* out) {
  ReadChainNode* n = static_cast<ReadChainNode*>(nb);
  if (!integer_chain<true>(n, out)) {
    if (++n->misses >= kMaxChainMisses) n->run = run_infix;
    return run_infix(nb, out);
  }
  n->misses = 0;
  if (nb->store_tail && nb->tail >= 0) note_position(nb->cb->ser, nb->tail);
  return nb->end;
}

// A set-word of a chain (i: i + 1): computed and stored in one step, with
// no operator appeared after the chain since it was compiled and no
// assignment trace on; the general set otherwise, which computes the
// chain again.
int32_t run_set_chain(Node* nb, Value* out) {
  SetChainNode* s = static_cast<SetChainNode*>(nb);
  Node* v = s->value;
  if (g_trace_assignments || (v->next_sym >= 0 && symbol_maybe_infix(v->next_sym))) return run_set(nb, out);
  if (!cells_still_good(&s->cached)) {
    s->cached.current = nullptr;
    s->cell = resolve(&s->ref);
    if (!s->cell) return run_set(nb, out);
    keep_cells(&s->cached);
  }
  if (!integer_chain<false>(static_cast<ReadChainNode*>(v), out)) return run_set(nb, out);
  store_word(s->cell, out);
  if (nb->store_tail && nb->tail >= 0) note_position(nb->cb->ser, nb->tail);
  return nb->end;
}
