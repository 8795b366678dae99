// pick and poke in the compiled form. A call of either native whose
// arguments are all read without running code (literals, words' values,
// operator chains of those, other such picks) reads or writes the element
// here, for a block or a string and an integer index, instead of going
// through the native call. Anything else, or a word that no longer holds
// the native, runs as the call node it is, which reads the arguments again
// (reading them ran no code). Reading values without running code
// (read_ref) lives here too: picks and parens are what it reads beyond
// literals, words and integer chains.
#include <gc.h>
#include "core/series.h"
#include "core/stack_depth.h"
#include "eval/compiled_chain.h"
#include "eval/compiled_nodes.h"
#include "eval/eval.h"

namespace {

bool is_block(int t) { return t == T_BLOCK || t == T_PAREN; }

// Where pick's value lies on a block, a string or a binary with an
// integer index: the element of a block, or spare holding the element of
// a byte series as its element kind, or none outside the elements from
// the position on. Null for any other case, which the native decides.
inline const Value* pick_element(const Value* v, const Value* index, Value* spare) {
  if (index->type != T_INTEGER || !(is_block(v->type) || is_byte_series(v->type))) return nullptr;
  int64_t i = index->i;
  if (i < 1 || i > value_len(v)) {
    set_none(spare);
    return spare;
  }
  int64_t at = (int64_t)v->pos + i - 1;
  if (is_block(v->type)) return &v->ser->cells[at];
  if (v->type == T_BINARY) set_integer(spare, v->ser->bytes[at]);
  else set_char(spare, v->ser->bytes[at]);
  return spare;
}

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

const Value* read_pick(AccessNode* n, Value* spare);

// Argument k of an access node where it lies (a word's cell, a literal)
// or read into spare; null when it cannot be read without running code. A
// word's cell may hold a function only when a call wrote its frame, which
// moves no epoch, so that is checked on every read.
inline const Value* access_arg(AccessNode* n, int k, Value* spare) {
  const Value* cell = n->cells[k];
  if (cell) return is_callable(cell->type) ? nullptr : cell;
  // A pick in a pick or poke (poke b j pick b k) is read without the
  // dispatch; an argument's position is never stored at its end.
  Node* a = n->args[k];
  if (a->run == run_pick) return read_pick(static_cast<AccessNode*>(a), spare);
  return is_chain(a) ? read_chain_ref(a, spare) : read_ref(a, spare);
}

// The arguments of an access node, in order; false when one cannot be
// read without running code.
inline bool access_args(AccessNode* n, const Value** args, Value* spare) {
  if (!cells_still_good(&n->cached) && !find_access_cells(n)) return false;
  for (int k = 0; k < n->nargs; k++)
    if (!(args[k] = access_arg(n, k, &spare[k]))) return false;
  return true;
}

// A pick read in place: the position left where the call node would
// leave it.
const Value* read_pick(AccessNode* n, Value* spare) {
  if (!cells_still_good(&n->cached) && !find_access_cells(n)) return nullptr;
  Value arg_spare[2];
  const Value* series = access_arg(n, 0, &arg_spare[0]);
  if (!series) return nullptr;
  const Value* index = access_arg(n, 1, &arg_spare[1]);
  if (!index) return nullptr;
  if (n->tail >= 0) note_position(n->cb->ser, n->tail);
  return pick_element(series, index, spare);
}

// A paren read as run_paren runs it, when it is one expression read_ref
// reads.
inline const Value* read_paren(ParenNode* p, Value* spare) {
  CBlock* cb = current_cblock(p->ser);
  Node* e;
  if (!cb || cb->deopts || !(e = cb->at[0]) || e->end != p->ser->len || g_exit_signal != EXIT_NONE) return nullptr;
  note_position(p->cb->ser, p->at);
  check_stack_depth();
  if (e->run != run_pick) return read_ref(e, spare);
  // (pick b j), the commonest paren in a chain, without the dispatch.
  const Value* v = read_pick(static_cast<AccessNode*>(e), spare);
  if (v && e->store_tail && e->tail >= 0) note_position(e->cb->ser, e->tail);
  return v;
}

}  // namespace

const Value* read_ref(Node* a, Value* spare) {
  RunFn run = a->run;
  const Value* v;
  if (run == run_get) {
    GetNode* g = static_cast<GetNode*>(a);
    v = resolve(&g->ref);
    if (!v || g->get_word || is_callable(v->type)) return nullptr;
  } else if (run == run_const) {
    v = &static_cast<ConstNode*>(a)->v;
  } else if (run == run_read_chain || run == run_access_chain) {
    return read_chain_ref(a, spare);
  } else if (run == run_pick) {
    if (!(v = read_pick(static_cast<AccessNode*>(a), spare))) return nullptr;
  } else if (run == run_paren) {
    if (!(v = read_paren(static_cast<ParenNode*>(a), spare))) return nullptr;
  } else {
    return nullptr;
  }
  if (a->store_tail && a->tail >= 0) note_position(a->cb->ser, a->tail);
  return v;
}

bool readable(const Node* a) {
  return a->run == run_const || (a->run == run_get && !static_cast<const GetNode*>(a)->get_word) ||
         a->run == run_read_chain || a->run == run_access_chain || a->run == run_pick || a->run == run_paren;
}

int32_t run_pick(Node* nb, Value* out) {
  AccessNode* n = static_cast<AccessNode*>(nb);
  const Value* args[2];
  Value spare[2];
  if (!access_args(n, args, spare)) return run_call(nb, out);
  if (n->tail >= 0) note_position(n->cb->ser, n->tail);
  if (const Value* v = pick_element(args[0], args[1], out)) {
    if (v != out) *out = *v;
  } else {
    Value slots[2] = {*args[0], *args[1]};
    call_native(out, n->f, slots, 2);
  }
  return n->end;
}

// poke on a block with an integer index stores the value and gives it,
// and marks the block changed; an index outside the elements gives none
// and changes nothing. Other cases are the native's, with the arguments
// already read.
int32_t run_poke(Node* nb, Value* out) {
  AccessNode* n = static_cast<AccessNode*>(nb);
  const Value* args[3];
  Value spare[3];
  if (!access_args(n, args, spare)) return run_call(nb, out);
  if (n->tail >= 0) note_position(n->cb->ser, n->tail);
  const Value* v = args[0];
  if (!is_block(v->type) || args[1]->type != T_INTEGER) {
    Value slots[3] = {*v, *args[1], *args[2]};
    call_native(out, n->f, slots, 3);
    return n->end;
  }
  int64_t i = args[1]->i;
  if (i < 1 || i > value_len(v)) {
    set_none(out);
    return n->end;
  }
  Series* ser = v->ser;
  *out = *args[2];
  ser->cells[v->pos + i - 1] = *out;
  series_changed(ser);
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
