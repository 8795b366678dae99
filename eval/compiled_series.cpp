// pick and poke in the compiled form. A call of either native whose
// arguments are all read without running code (literals, words' values,
// operator chains of those, other such picks) reads or writes the element
// here, for a block or a string and an integer index, instead of going
// through the native call. Anything else, or a word that no longer holds
// the native, runs as the call node it is, which reads the arguments again
// (reading them ran no code).
#include "core/series.h"
#include "eval/compiled_nodes.h"
#include "eval/eval.h"

int32_t run_const(Node* n, Value* out);
int32_t run_get(Node* n, Value* out);
int32_t run_call(Node* n, Value* out);
int32_t run_read_chain(Node* n, Value* out);
int32_t run_pick(Node* n, Value* out);
int32_t run_poke(Node* n, Value* out);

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

bool still_the_native(CallNode* n) {
  Value* cell = resolve(&n->ref);
  return cell && cell->type == n->type && cell->fn == n->f;
}

bool read_value(Node* a, Value* out);

// The arguments of an access node, read into slots; false when one cannot
// be read without running code.
bool read_args(CallNode* n, Value* slots) {
  for (int k = 0; k < n->nargs; k++)
    if (!read_value(n->args[k], &slots[k])) return false;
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
    CallNode* n = static_cast<CallNode*>(a);
    Value slots[2];
    if (!still_the_native(n) || !read_args(n, slots) || !pick_element(out, &slots[0], &slots[1])) return false;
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
  CallNode* n = static_cast<CallNode*>(nb);
  Value slots[2];
  if (!still_the_native(n) || !read_args(n, slots)) return run_call(nb, out);
  if (n->tail >= 0) note_position(n->cb->ser, n->tail);
  if (!pick_element(out, &slots[0], &slots[1])) call_native(out, n->f, slots, 2);
  return n->end;
}

// poke on a block with an integer index stores the value and gives it,
// and marks the block changed; an index outside the elements gives none
// and changes nothing. Other cases are the native's, with the arguments
// already read.
int32_t run_poke(Node* nb, Value* out) {
  CallNode* n = static_cast<CallNode*>(nb);
  Value slots[3];
  if (!still_the_native(n) || !read_args(n, slots)) return run_call(nb, out);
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
  n->run = run;
  return n;
}
