// The compiler of the compiled form: turns one expression of a block into
// a tree of nodes, deciding once what the walker decides on every run
// (where words live, which values are calls and how many arguments they
// take, which words are operators, how a path reaches an object's field).
// Each decision is taken with the definitions current now and checked
// where it is used, so the nodes stay right whatever changes later.
#include <gc.h>
#include <cstring>
#include <vector>
#include "core/context.h"
#include "core/function.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/compiled_nodes.h"
#include "eval/eval.h"
#include "eval/user_call.h"

namespace {

// Deeper expressions are left to the walker, which checks the stack as it
// goes; the compiler itself recurses on the expression's structure.
const int kMaxDepth = 64;
const int kMaxPending = 32;

struct Compiler {
  CBlock* cb;
  Series* blk;
  int depth = 0;
};

template <class T>
T* new_node(Compiler& c, RunFn run, int32_t at) {
  T* n = (T*)GC_MALLOC(sizeof(T));
  n->run = run;
  n->cb = c.cb;
  n->at = at;
  n->end = at;
  n->tail = -1;
  n->next_sym = -1;
  return n;
}

template <class T>
T* gc_array(size_t n) {
  return (T*)GC_MALLOC(sizeof(T) * (n > 0 && n < (1u << 20) ? n : 1));
}

void init_ref(WordRef* r, const Value* word, bool use_binding) {
  std::memset(r, 0, sizeof *r);
  r->sym = word->word.sym;
  r->bind = use_binding ? word->word.bind : nullptr;
}

Node* walk_node(Compiler& c, int32_t at) {
  WalkNode* n = new_node<WalkNode>(c, run_walk, at);
  n->end = -1;
  return n;
}

Node* const_node(Compiler& c, int32_t at, const Value* v, int32_t end, int32_t tail) {
  ConstNode* n = new_node<ConstNode>(c, run_const, at);
  n->v = *v;
  n->end = end;
  n->tail = tail;
  n->pure = 1;
  return n;
}

// The operator named by the cell at idx, looked up as the walker looks it
// up: from the current context, whatever the word's binding.
Func* operator_at(Compiler& c, int32_t idx) {
  if (idx >= c.blk->len) return nullptr;
  const Value* w = &c.blk->cells[idx];
  if (w->type != T_WORD || !symbol_maybe_infix(w->word.sym)) return nullptr;
  Value* cell = lookup_in_chain(g_current, w->word.sym);
  if (cell && cell->type == T_NATIVE && cell->fn->infix) return cell->fn;
  return nullptr;
}

// Natives that compute from their arguments alone and never evaluate code.
bool is_plain_operator(const Func* op) {
  return op->row && op->row->kind >= NATIVE_INT_ADD && op->row->kind <= NATIVE_INT_GREATER_OR_EQUAL;
}

Node* compile_next(Compiler& c, int32_t idx);
Node* compile_value(Compiler& c, int32_t idx);

// A literal, or a word read for its value (not a get-word).
bool is_plain_read(const Node* n) {
  return n->run == run_const || (n->run == run_get && !static_cast<const GetNode*>(n)->get_word);
}

void set_next_sym(Compiler& c, Node* n) {
  n->next_sym = -1;
  if (n->end >= 0 && n->end < c.blk->len) {
    const Value* w = &c.blk->cells[n->end];
    if (w->type == T_WORD) n->next_sym = w->word.sym;
  }
}

// How a call node runs f once its arguments are in. Natives with more
// slots than a call passes go through call_function, which cuts the count.
CallMode call_mode(const Func* f) {
  if (!f->native) return CALL_USER;
  if (f->routine || !f->row || f->nslots > kMaxPassedSlots) return CALL_GENERAL;
  NativeKind k = f->row->kind;
  if (k == NATIVE_IF || k == NATIVE_EITHER || k == NATIVE_UNLESS) return CALL_BRANCH;
  return CALL_NATIVE;
}

// The arguments after a branch native's condition are literals with no
// word after them that could make them an operand.
bool literal_branches(const CallNode* n) {
  for (int k = 1; k < n->nargs; k++)
    if (n->args[k]->run != run_const || n->args[k]->next_sym >= 0) return false;
  return n->nargs >= 2;
}

// The arguments of a call starting at idx, and the refinements a path
// gave; null when the call is better left to the walker.
Node* compile_call(Compiler& c, int32_t at, int32_t idx, Func* f, uint8_t type, const WordRef* ref, Series* path,
                   std::vector<PathSel>* sels, int npending, const int32_t* pending) {
  if (f->native && !f->routine) {
    if (!f->row) return nullptr;
    if (!f->infix && npending == 0 && (f->row->kind == NATIVE_DO || f->row->kind == NATIVE_MAKE)) return nullptr;
  }
  CallNode* n = new_node<CallNode>(c, run_call, at);
  n->f = f;
  n->type = type;
  n->mode = call_mode(f);
  n->ref = *ref;
  if (path) {
    n->path = path;
    n->path_version = path->version;
    n->nsel = sels ? (int)sels->size() : 0;
    n->sels = gc_array<PathSel>(n->nsel);
    for (int k = 0; k < n->nsel; k++) n->sels[k] = (*sels)[k];
  }
  n->nargs = f->nargs;
  n->args = gc_array<Node*>(f->nargs);
  int32_t last = at;  // where the walker's position stands, -1 once code has run
  auto track = [&](Node* a) {
    if (!a->pure) last = -1;
    else if (a->tail >= 0) last = a->tail;
  };
  for (int k = 0; k < f->nargs; k++) {
    Node* a;
    // A call cut short by the end of its block is the walker's: it reports
    // the missing argument when the function fails over it.
    if (idx >= c.blk->len) return nullptr;
    if (f->args[k].kind == P_NORMAL) {
      a = compile_next(c, idx);
    } else {
      const Value* cell = &c.blk->cells[idx];
      if (f->args[k].kind == P_LITERAL && cell->type == T_GET_WORD) {
        GetNode* g = new_node<GetNode>(c, run_get, idx);
        init_ref(&g->ref, cell, true);
        g->get_word = true;
        g->end = idx + 1;
        g->pure = 1;
        a = g;
      } else {
        Value v = *cell;
        if (f->args[k].kind == P_LITERAL && (v.type == T_WORD || v.type == T_SET_WORD || v.type == T_LIT_WORD))
          v.type = T_WORD;
        a = const_node(c, idx, &v, idx + 1, -1);
      }
    }
    if (!a || a->end < 0) return nullptr;
    track(a);
    n->args[k] = a;
    idx = a->end;
  }
  // Refinements named by the path, in path order, each with its arguments.
  if (npending > 0 && f->nrefs > 0) {
    std::vector<int32_t> given;
    std::vector<Node*> nodes;
    std::vector<int32_t> slots;
    for (int p = 0; p < npending; p++) {
      int r = find_refinement(f, pending[p]);
      if (r < 0) continue;
      given.push_back(r);
      const Refinement& rf = f->refinements[r];
      for (int k = 0; k < rf.nargs; k++) {
        Node* a = compile_next(c, idx);
        if (!a || a->end < 0) return nullptr;
        track(a);
        nodes.push_back(a);
        slots.push_back(rf.slot + 1 + k);
        idx = a->end;
      }
    }
    n->npending = (int)given.size();
    n->pending = gc_array<int32_t>(given.size());
    for (size_t k = 0; k < given.size(); k++) n->pending[k] = given[k];
    n->npending_args = (int)nodes.size();
    n->pending_args = gc_array<Node*>(nodes.size());
    n->pending_slots = gc_array<int32_t>(nodes.size());
    for (size_t k = 0; k < nodes.size(); k++) {
      n->pending_args[k] = nodes[k];
      n->pending_slots[k] = slots[k];
    }
  }
  n->npending_syms = npending;
  n->pending_syms = gc_array<int32_t>(npending);
  for (int p = 0; p < npending; p++) n->pending_syms[p] = pending[p];
  // A refinement written after the arguments (f 1 /only) is left to the
  // walker.
  if (f->nrefs > 0 && idx < c.blk->len && c.blk->cells[idx].type == T_REFINEMENT) {
    int r = find_refinement(f, c.blk->cells[idx].word.sym);
    if (r >= 0) {
      bool already = false;
      for (int k = 0; k < n->npending; k++) already |= n->pending[k] == r;
      if (!already) return nullptr;
    }
  }
  n->end = idx;
  n->tail = last;  // where the position stands when the function is called
  // The common calls get runners without the general steps.
  if (n->mode == CALL_USER && f->nrefs == 0 && f->nargs <= kSmallFrame && has_plain_body(f)) n->run = run_user_call;
  if (n->mode == CALL_BRANCH && n->npending == 0 && f->nslots <= 4 && literal_branches(n)) n->run = run_branch_call;
  return control_call(n);
}

// The value of a word now, found the way the walker finds it.
Value* current_value(const Value* word) { return lookup_word(word); }

Node* compile_word(Compiler& c, int32_t idx) {
  const Value* cell = &c.blk->cells[idx];
  Value* v = current_value(cell);
  if (!v) return walk_node(c, idx);
  WordRef ref;
  init_ref(&ref, cell, true);
  if (is_callable(v->type)) {
    Node* n = compile_call(c, idx, idx + 1, v->fn, v->type, &ref, nullptr, nullptr, 0, nullptr);
    return n ? n : walk_node(c, idx);
  }
  GetNode* g = new_node<GetNode>(c, run_get, idx);
  g->ref = ref;
  g->end = idx + 1;
  g->tail = idx;
  g->pure = 1;
  return g;
}

// Object fields reached from the path's first word, for as long as the
// path walks objects by word selectors; false when it does anything else.
bool walk_fields(Series* path, int32_t from, int32_t to, Value cur, std::vector<PathSel>& sels, Value* last,
                 int32_t* method_at) {
  *method_at = -1;
  for (int32_t at = from; at < to; at++) {
    const Value* sel = &path->cells[at];
    if (sel->type != T_WORD || cur.type != T_OBJECT) return false;
    int32_t i = context_find(cur.ctx, sel->word.sym);
    if (i < 0) return false;
    sels.push_back({sel->word.sym, i});
    cur = cur.ctx->vals[i];
    if (is_callable(cur.type)) {
      *method_at = at;
      break;
    }
  }
  *last = cur;
  return true;
}

int pending_from(Series* path, int32_t from, int32_t* pending) {
  int n = 0;
  for (int32_t i = from; i < path->len && n < kMaxPending; i++)
    if (path->cells[i].type == T_WORD) pending[n++] = path->cells[i].word.sym;
  return n;
}

Node* compile_path(Compiler& c, int32_t idx) {
  Series* path = c.blk->cells[idx].ser;
  if (!path || path->len == 0 || path->cells[0].type != T_WORD) return walk_node(c, idx);
  const Value* first = &path->cells[0];
  Value* v = current_value(first);
  if (!v) return walk_node(c, idx);
  WordRef ref;
  init_ref(&ref, first, true);
  int32_t pending[kMaxPending];
  if (is_callable(v->type)) {
    int np = pending_from(path, 1, pending);
    Node* n = compile_call(c, idx, idx + 1, v->fn, v->type, &ref, path, nullptr, np, pending);
    return n ? n : walk_node(c, idx);
  }
  if (v->type != T_OBJECT || path->len < 2) return walk_node(c, idx);
  std::vector<PathSel> sels;
  Value last;
  int32_t method_at;
  if (!walk_fields(path, 1, path->len, *v, sels, &last, &method_at)) return walk_node(c, idx);
  if (method_at >= 0) {
    int np = pending_from(path, method_at + 1, pending);
    Node* n = compile_call(c, idx, idx + 1, last.fn, last.type, &ref, path, &sels, np, pending);
    return n ? n : walk_node(c, idx);
  }
  PathNode* n = new_node<PathNode>(c, run_path, idx);
  n->path = path;
  n->path_version = path->version;
  n->ref = ref;
  n->nsel = (int)sels.size();
  n->sels = gc_array<PathSel>(sels.size());
  for (size_t k = 0; k < sels.size(); k++) n->sels[k] = sels[k];
  n->end = idx + 1;
  n->tail = idx;
  n->pure = 1;
  return n;
}

Node* compile_set_path(Compiler& c, int32_t idx) {
  Series* path = c.blk->cells[idx].ser;
  if (!path || path->len < 2 || path->cells[0].type != T_WORD) return walk_node(c, idx);
  const Value* first = &path->cells[0];
  Value* v = current_value(first);
  if (!v || v->type != T_OBJECT) return walk_node(c, idx);
  std::vector<PathSel> sels;
  Value last;
  int32_t method_at;
  if (!walk_fields(path, 1, path->len, *v, sels, &last, &method_at) || (int32_t)sels.size() != path->len - 1)
    return walk_node(c, idx);
  if (method_at >= 0 && method_at != path->len - 1) return walk_node(c, idx);
  SetPathNode* n = new_node<SetPathNode>(c, run_set_path, idx);
  n->path = path;
  n->path_version = path->version;
  init_ref(&n->ref, first, true);
  n->nsel = (int)sels.size();
  n->sels = gc_array<PathSel>(sels.size());
  for (size_t k = 0; k < sels.size(); k++) n->sels[k] = sels[k];
  n->value = compile_next(c, idx + 1);
  n->value->store_tail = 0;
  n->end = n->value->end;
  n->tail = n->value->tail;
  n->pure = n->value->pure;
  return n;
}

Node* compile_value(Compiler& c, int32_t idx) {
  if (idx >= c.blk->len) {
    Value unset;
    set_unset(&unset);
    return const_node(c, idx, &unset, idx, -1);
  }
  if (c.depth > kMaxDepth) return walk_node(c, idx);
  c.depth++;
  struct Leave { int& d; ~Leave() { d--; } } leave{c.depth};
  const Value* cell = &c.blk->cells[idx];
  switch (cell->type) {
    case T_WORD:
      return compile_word(c, idx);
    case T_SET_WORD: {
      Node* value = compile_next(c, idx + 1);
      SetNode* n = value->run == run_read_chain ? new_node<SetChainNode>(c, run_set_chain, idx)
                                                : new_node<SetNode>(c, run_set, idx);
      init_ref(&n->ref, cell, true);
      n->ref.own_only = cell->word.bind != nullptr;
      n->value = value;
      n->end = n->value->end;
      n->tail = n->value->tail;
      n->pure = n->value->pure;
      return n;
    }
    case T_GET_WORD: {
      GetNode* g = new_node<GetNode>(c, run_get, idx);
      init_ref(&g->ref, cell, true);
      g->get_word = true;
      g->end = idx + 1;
      g->tail = idx;
      g->pure = 1;
      return g;
    }
    case T_LIT_WORD: {
      Value w = *cell;
      w.type = T_WORD;
      return const_node(c, idx, &w, idx + 1, idx);
    }
    case T_PAREN: {
      ParenNode* n = new_node<ParenNode>(c, run_paren, idx);
      n->ser = cell->ser;
      n->end = idx + 1;
      return n;
    }
    case T_PATH:
      return compile_path(c, idx);
    case T_SET_PATH:
      return compile_set_path(c, idx);
    case T_GET_PATH: {
      Node* n = walk_node(c, idx);
      n->end = idx + 1;
      n->tail = idx;
      n->pure = 1;
      return n;
    }
    default:
      return const_node(c, idx, cell, idx + 1, idx);
  }
}

// The chain's operands are all literals or word reads and its operators
// all plain: it may be computed in one pass (ReadChainNode).
bool is_read_chain(Node* first, const std::vector<InfixStep>& steps) {
  if (!is_plain_read(first)) return false;
  for (const InfixStep& s : steps)
    if (!is_plain_read(s.rhs) || !is_plain_operator(s.op)) return false;
  return true;
}

// An operand read_ref may read that is not a literal or a word: a pick
// or a paren.
bool is_read_node(const Node* n) { return n->run == run_pick || n->run == run_paren; }

// A chain of plain operators whose operands are literals, word reads,
// picks and parens, at least one of the last two.
bool is_access_chain(Node* first, const std::vector<InfixStep>& steps) {
  bool nodes = is_read_node(first);
  if (!nodes && !is_plain_read(first)) return false;
  for (const InfixStep& s : steps) {
    if (!is_plain_operator(s.op)) return false;
    if (is_read_node(s.rhs)) nodes = true;
    else if (!is_plain_read(s.rhs)) return false;
  }
  return nodes;
}

ChainRead chain_read_of(Node* n) {
  if (n->run == run_const) return {&static_cast<ConstNode*>(n)->v, nullptr, nullptr};
  if (n->run == run_get) return {nullptr, &static_cast<GetNode*>(n)->ref, nullptr};
  return {nullptr, nullptr, n};
}

InfixNode* new_infix(Compiler& c, Node* first, std::vector<InfixStep>& steps) {
  bool access = !is_read_chain(first, steps) && is_access_chain(first, steps);
  bool chain = access || is_read_chain(first, steps);
  InfixNode* n = !chain   ? new_node<InfixNode>(c, run_infix, first->at)
                 : access ? new_node<ReadChainNode>(c, run_access_chain, first->at)
                          : new_node<ReadChainNode>(c, run_read_chain, first->at);
  n->first = first;
  n->nsteps = (int)steps.size();
  n->steps = gc_array<InfixStep>(steps.size());
  bool pure = first->pure;
  int32_t last = first->pure ? first->tail : -1;
  for (size_t k = 0; k < steps.size(); k++) {
    InfixStep& s = n->steps[k];
    s = steps[k];
    s.plain = is_plain_operator(s.op);
    if (!s.rhs->pure) last = -1;
    else if (s.rhs->tail >= 0) last = s.rhs->tail;
    s.store = last;
    if (!s.plain) last = -1;
    pure = pure && s.rhs->pure && s.plain;
  }
  n->end = steps.back().rhs->end;
  n->tail = last;
  n->pure = pure;
  if (chain) {
    ChainRead* reads = gc_array<ChainRead>(steps.size() + 1);
    reads[0] = chain_read_of(first);
    for (size_t k = 0; k < steps.size(); k++) reads[k + 1] = chain_read_of(n->steps[k].rhs);
    static_cast<ReadChainNode*>(n)->reads = reads;
    static_cast<ReadChainNode*>(n)->cells = gc_array<const Value*>(steps.size() + 1);
  }
  return n;
}

Node* compile_next(Compiler& c, int32_t idx) {
  Node* first = compile_value(c, idx);
  Node* result = first;
  if (first->end >= 0) {
    std::vector<InfixStep> steps;
    int32_t pos = first->end;
    while (Func* op = operator_at(c, pos)) {
      InfixStep s;
      std::memset(&s, 0, sizeof s);
      s.at = pos;
      init_ref(&s.ref, &c.blk->cells[pos], false);
      s.op = op;
      s.kind = op->row ? op->row->kind : NATIVE_PLAIN;
      s.rhs = compile_value(c, pos + 1);
      steps.push_back(s);
      if (s.rhs->end < 0) break;
      pos = s.rhs->end;
    }
    if (!steps.empty()) {
      if (steps.back().rhs->end < 0) {
        // The walker takes the whole expression when its last operand is
        // one it evaluates anyway.
        result = walk_node(c, idx);
      } else {
        result = new_infix(c, first, steps);
      }
    }
  }
  result->in_next = 1;
  set_next_sym(c, result);
  return result;
}

}  // namespace

CBlock* new_cblock(Series* blk) {
  CBlock* cb = (CBlock*)GC_MALLOC(sizeof(CBlock));
  cb->ser = blk;
  cb->version = blk->version;
  cb->len = blk->len;
  cb->at = (Node**)GC_MALLOC(sizeof(Node*) * (blk->len ? blk->len : 1));
  return cb;
}

Node* compile_expression(CBlock* cb, int32_t idx) {
  Compiler c{cb, cb->ser};
  Node* n = compile_next(c, idx);
  n->store_tail = 1;
  return n;
}
