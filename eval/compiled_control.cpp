// Loop natives in the compiled form: all, any, loop, repeat, foreach,
// while and until. Once a call node has checked that the word still holds
// the native and gathered the arguments, the loop runs here in place of
// the native call, with the loop word's place remembered from one run of
// the loop to the next; the loops themselves are the natives' own
// (eval/loops.cpp).
#include <gc.h>
#include "core/stack_depth.h"
#include "eval/compiled_chain.h"
#include "eval/compiled_nodes.h"
#include "eval/loops.h"

namespace {

// True when f is a loop native with the arguments its native reads (none
// of them has refinements).
bool is_loop_native(const Func* f) {
  if (!f->native || f->routine || f->infix || !f->row || f->nrefs != 0) return false;
  switch (f->row->kind) {
    case NATIVE_ALL: case NATIVE_ANY: case NATIVE_UNTIL: return f->nargs == 1;
    case NATIVE_LOOP: case NATIVE_WHILE: return f->nargs == 2;
    case NATIVE_REPEAT: case NATIVE_FOREACH: return f->nargs == 3;
    default: return false;
  }
}

}  // namespace

CallNode* control_call(CallNode* n) {
  if (n->mode != CALL_NATIVE) return n;
  if (!is_loop_native(n->f)) return series_access_call(n);
  ControlNode* c = (ControlNode*)GC_MALLOC(sizeof(ControlNode));
  *static_cast<CallNode*>(c) = *n;
  c->mode = CALL_CONTROL;
  return c;
}

bool run_control(Value* out, CallNode* n, Value* a) {
  WordRef* var = &static_cast<ControlNode*>(n)->loop_var;
  switch (n->f->row->kind) {
    case NATIVE_ALL: run_all(out, &a[0]); return true;
    case NATIVE_ANY: run_any(out, &a[0]); return true;
    case NATIVE_WHILE: run_while(out, &a[0], &a[1]); return true;
    case NATIVE_UNTIL: run_until(out, &a[0]); return true;
    // Counts other than integers take the native's conversions.
    case NATIVE_LOOP:
      if (a[0].type != T_INTEGER) return false;
      run_loop(out, a[0].i, &a[1]);
      return true;
    case NATIVE_REPEAT:
      if (a[1].type != T_INTEGER) return false;
      run_repeat(out, &a[0], a[1].i, &a[2], var);
      return true;
    case NATIVE_FOREACH: run_foreach(out, &a[0], &a[1], &a[2], var); return true;
    default: return false;
  }
}

// run_until_truth's loop over values read in place: 1 when a value
// stopped it, 0 when none did, -1 when an expression cannot be read. *last
// is where the last value read lies (spare, or a cell), null for none.
static inline int scan_truth(Series* blk, int32_t idx, bool stop_on, Value* spare, const Value** last) {
  CBlock* cb = current_cblock(blk);
  if (!cb || cb->deopts) return -1;
  const Value* v = nullptr;
  int stopped = 0;
  while (idx < blk->len) {
    Node* e = cb->at[idx];
    if (!e || !(v = is_chain(e) ? read_chain_ref(e, spare) : read_ref(e, spare))) return -1;
    idx = e->end;
    if (is_true(v) == stop_on) {
      stopped = 1;
      break;
    }
  }
  *last = v;
  return stopped;
}

int read_until_truth(Value* out, Series* blk, int32_t idx, bool stop_on) {
  const Value* v;
  int r = scan_truth(blk, idx, stop_on, out, &v);
  if (r >= 0 && v && v != out) *out = *v;
  return r;
}

// The truth of all or any on a literal block, as run_call and run_all
// would run it, while the word still holds the native; -1 when it cannot
// be read.
static int all_any_truth(ControlNode* n) {
  uint8_t kind = n->f->row->kind;
  if ((kind != NATIVE_ALL && kind != NATIVE_ANY) || n->path) return -1;
  if (!cells_still_good(&n->cached)) {
    n->cached.current = nullptr;
    Value* cell = resolve(&n->ref);
    if (!cell || cell->type != n->type || cell->fn != n->f) return -1;
    if (n->ref.found == g_root) keep_cells(&n->cached);
  }
  Node* a = n->args[0];
  if (a->run != run_const || (a->next_sym >= 0 && symbol_maybe_infix(a->next_sym))) return -1;
  const Value* block = &static_cast<ConstNode*>(a)->v;
  if (block->type != T_BLOCK) return -1;
  if (n->tail >= 0) note_position(n->cb->ser, n->tail);
  Value spare;
  const Value* last;
  int r = scan_truth(block->ser, block->pos, kind == NATIVE_ANY, &spare, &last);
  // all gives none when a value stopped it and its last value otherwise
  // (none for no values), which every read value passed as true; any
  // gives the value that stopped it, or none.
  if (r < 0 || kind == NATIVE_ANY) return r;
  return !r && last;
}

int read_truth(Node* e) {
  check_stack_depth();
  if (e->run == run_call && static_cast<CallNode*>(e)->mode == CALL_CONTROL)
    return all_any_truth(static_cast<ControlNode*>(e));
  Value spare;
  const Value* v = read_ref(e, &spare);
  return v ? is_true(v) : -1;
}
