// Operator chains on integers computed in one pass (ReadChainNode), shared
// by their runners (eval/compiled_run.cpp) and by the reading of values
// without running code (eval/compiled_series.cpp), which both inline it.
#pragma once
#include "eval/compiled_nodes.h"
#include "eval/eval.h"

// Finds the cell of every operand and checks every operator against the
// native it was compiled for; false when a word is not found or an
// operator is not that native any more.
bool find_chain_cells(ReadChainNode* n);

// A chain of reads and plain operators on integers, computed here while
// every operator word still holds the native it was compiled for. False,
// with out untouched, whenever the result might not be the natives': an
// operand that is not an integer (a comparison's result fed on, a word
// holding a function, which would be called), an overflow, a remainder by
// 0 or -1. Reading runs no code, so the caller may then run the chain
// again the general way. With_nodes: operands without a cell (picks,
// parens) are read with read_ref as the steps reach them.
template <bool with_nodes>
inline __attribute__((always_inline)) bool integer_chain(ReadChainNode* n, Value* out) {
  if (!cells_still_good(&n->cached) && !find_chain_cells(n)) return false;
  const Value** cells = n->cells;
  Value spare;
  const Value* a = cells[0];
  if (with_nodes && !a && !(a = read_ref(n->reads[0].node, &spare))) return false;
  if (a->type != T_INTEGER) return false;
  int64_t acc = a->i;
  bool logic = false;
  for (int k = 0; k < n->nsteps; k++) {
    const Value* b = cells[k + 1];
    if (with_nodes && !b && (logic || !(b = read_ref(n->reads[k + 1].node, &spare)))) return false;
    if (b->type != T_INTEGER || logic) return false;
    int64_t v = b->i;
    switch (n->steps[k].kind) {
      case NATIVE_INT_ADD: if (__builtin_add_overflow(acc, v, &acc)) return false; break;
      case NATIVE_INT_SUBTRACT: if (__builtin_sub_overflow(acc, v, &acc)) return false; break;
      case NATIVE_INT_MULTIPLY: if (__builtin_mul_overflow(acc, v, &acc)) return false; break;
      case NATIVE_INT_REMAINDER: if (v == 0 || v == -1) return false; acc %= v; break;
      case NATIVE_INT_EQUAL: acc = acc == v; logic = true; break;
      case NATIVE_INT_NOT_EQUAL: acc = acc != v; logic = true; break;
      case NATIVE_INT_LESSER: acc = acc < v; logic = true; break;
      case NATIVE_INT_GREATER: acc = acc > v; logic = true; break;
      case NATIVE_INT_LESSER_OR_EQUAL: acc = acc <= v; logic = true; break;
      case NATIVE_INT_GREATER_OR_EQUAL: acc = acc >= v; logic = true; break;
      default: return false;
    }
  }
  if (logic) set_logic(out, acc != 0);
  else set_integer(out, acc);
  return true;
}

// read_ref of a chain node (run_read_chain or run_access_chain), inlined
// where chains are read most: spare filled with its value, or null.
inline const Value* read_chain_ref(Node* a, Value* spare) {
  ReadChainNode* n = static_cast<ReadChainNode*>(a);
  if (!(a->run == run_read_chain ? integer_chain<false>(n, spare) : integer_chain<true>(n, spare))) return nullptr;
  if (a->store_tail && a->tail >= 0) note_position(a->cb->ser, a->tail);
  return spare;
}

inline bool is_chain(const Node* a) { return a->run == run_read_chain || a->run == run_access_chain; }
