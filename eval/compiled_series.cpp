// pick and poke in the compiled form. A call of either native whose
// arguments are all read without running code (literals, words' values,
// operator chains of those, other such picks) reads or writes the element
// here, for a block or a string and an integer index, instead of going
// through the native call. Anything else, or a word that no longer holds
// the native, runs as the call node it is, which reads the arguments again
// (reading them ran no code).
#include <gc.h>
#include "core/series.h"
#include "eval/compiled_nodes.h"
#include "eval/eval.h"

namespace {

bool is_block(int t) { return t == T_BLOCK || t == T_PAREN; }

// What pick gives on a block, a string or a binary with an integer index:
// none outside the elements from the position on, else the element as the
// series' element kind. False for any other case, which the native
// decides.
bool pick_element(Value* out, const Value* v, const Value* index) {
  if (index->type != T_INTEGER || !(is_block(v->type) || is_byte_series(v->type))) return false;
  int64_t i = index->i;
  if (i < 1 || i > value_len(v)) {
    set_none(out);
    return true;
  }
  int64_t at = (int64_t)v->pos + i - 1;
  if (is_block(v->type)) *out = v->ser->cells[at];
  else if (v->type == T_BINARY) set_integer(out, v->ser->bytes[at]);
  else set_char(out, v->ser->bytes[at]);
  return true;
}

bool read_value(Node* a, Value* out);

// Checks that the word still holds the native and finds the cells of the
// arguments that are words or literals; false when the word does not, a
// word is not found or an operator may have appeared after an argument.
// What it found is kept while the word was found in the root context
// (whose cells change only through store_word).
[[gnu::noinline]] bool find_access_cells(AccessNode* n) {
  n->cached.current = nullptr;
  Value* fn = resolve(&n->ref);
  if (!fn || fn->type != n->type || fn->fn != n->f) return false;
  for (int k = 0; k < n->nargs; k++) {
    Node* a = n->args[k];
    if (a->in_next && a->next_sym >= 0 && symbol_maybe_infix(a->next_sym)) return false;
    n->cells[k] = nullptr;
    if (a->run == run_const) {
      n->cells[k] = &static_cast<ConstNode*>(a)->v;
    } else if (a->run == run_get) {
      n->cells[k] = resolve(&static_cast<GetNode*>(a)->ref);
      if (!n->cells[k]) return false;
    }
  }
  if (n->ref.found == g_root) keep_cells(&n->cached);
  return true;
}

// The arguments of an access node, read into slots; false when one cannot
// be read without running code. A word's cell may hold a function only
// when a call wrote its frame, which moves no epoch, so that is checked on
// every read.
bool read_args(AccessNode* n, Value* slots) {
  if (!cells_still_good(&n->cached) && !find_access_cells(n)) return false;
  for (int k = 0; k < n->nargs; k++) {
    const Value* cell = n->cells[k];
    if (cell) {
      if (is_callable(cell->type)) return false;
      slots[k] = *cell;
    } else if (!read_value(n->args[k], &slots[k])) {
      return false;
    }
  }
  return true;
}

// The value of an argument node, found without running any code: false
// when that cannot be done (a word now holding a function, an operator
// that appeared after the argument, a chain that is not on integers, a
// pick the native must do), and nothing was changed.
bool read_value(Node* a, Value* out) {
  if (a->in_next && a->next_sym >= 0 && symbol_maybe_infix(a->next_sym)) return false;
  if (a->run == run_const) {
    *out = static_cast<ConstNode*>(a)->v;
    return true;
  }
  if (a->run == run_get) {
    GetNode* g = static_cast<GetNode*>(a);
    Value* cell = resolve(&g->ref);
    if (!cell || g->get_word || is_callable(cell->type)) return false;
    *out = *cell;
    return true;
  }
  if (a->run == run_read_chain) return read_chain_value(static_cast<ReadChainNode*>(a), out);
  if (a->run == run_pick) {
    // The position is left where the call node would leave it.
    AccessNode* n = static_cast<AccessNode*>(a);
    Value slots[2];
    if (!read_args(n, slots) || !pick_element(out, &slots[0], &slots[1])) return false;
    if (n->tail >= 0) note_position(n->cb->ser, n->tail);
    return true;
  }
  return false;
}

// The argument kinds read_value can read.
bool readable(const Node* a) {
  return a->run == run_const || (a->run == run_get && !static_cast<const GetNode*>(a)->get_word) ||
         a->run == run_read_chain || a->run == run_pick;
}

}  // namespace

int32_t run_pick(Node* nb, Value* out) {
  AccessNode* n = static_cast<AccessNode*>(nb);
  Value slots[2];
  if (!read_args(n, slots)) return run_call(nb, out);
  if (n->tail >= 0) note_position(n->cb->ser, n->tail);
  if (!pick_element(out, &slots[0], &slots[1])) call_native(out, n->f, slots, 2);
  return n->end;
}

// poke on a block with an integer index stores the value and gives it,
// and marks the block changed; an index outside the elements gives none
// and changes nothing. Other cases are the native's, with the arguments
// already read.
int32_t run_poke(Node* nb, Value* out) {
  AccessNode* n = static_cast<AccessNode*>(nb);
  Value slots[3];
  if (!read_args(n, slots)) return run_call(nb, out);
  if (n->tail >= 0) note_position(n->cb->ser, n->tail);
  const Value* v = &slots[0];
  if (!is_block(v->type) || slots[1].type != T_INTEGER) {
    call_native(out, n->f, slots, 3);
    return n->end;
  }
  int64_t i = slots[1].i;
  if (i < 1 || i > value_len(v)) {
    set_none(out);
    return n->end;
  }
  v->ser->cells[v->pos + i - 1] = slots[2];
  series_changed(v->ser);
  *out = slots[2];
  return n->end;
}

CallNode* series_access_call(CallNode* n) {
  if (n->mode != CALL_NATIVE || n->path || n->f->nrefs != 0 || n->npending_syms != 0) return n;
  RunFn run;
  switch (n->f->row->kind) {
    case NATIVE_PICK: run = run_pick; break;
    case NATIVE_POKE: run = run_poke; break;
    default: return n;
  }
  if (n->f->nargs != (run == run_pick ? 2 : 3) || n->f->nslots != n->f->nargs) return n;
  for (int k = 0; k < n->nargs; k++)
    if (!readable(n->args[k])) return n;
  AccessNode* a = (AccessNode*)GC_MALLOC(sizeof(AccessNode));
  *static_cast<CallNode*>(a) = *n;
  a->run = run;
  return a;
}
