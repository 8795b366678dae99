// The records of the compiled form (eval/compiled.h), shared by the
// compiler and the runners.
//
// A block that has run before gets a CBlock: for each index where an
// expression started, a tree of nodes. A node covers the cells [at, end)
// of its block and runs as the walker would run them, returning the index
// after what it consumed. Every node that runs code (a call, a walk) may
// change the block or the definitions the rest of the tree assumed, so its
// parent checks the index it got back and the block's version before going
// on, and hands the rest to the walker when either is not what was planned.
#pragma once
#include <cstdint>
#include "core/context.h"
#include "core/function.h"
#include "core/series.h"
#include "core/symbols.h"
#include "core/trace.h"
#include "core/value.h"

struct Node;
struct CBlock;
typedef int32_t (*RunFn)(Node* n, Value* out);

// Where a word's value lives, remembered from the last lookup. A lookup
// starts at the word's binding, or at the current context for an unbound
// word (and for an operator, whatever its binding), and goes up through
// the parents. The cached entry holds while the search would take the same
// way: the same start, the contexts passed over without a gain or loss of
// entries (count and stamp), and the context found without an entry
// dropped or shadowed (stamp).
struct WordRef {
  int32_t sym;
  Context* bind;   // the word's binding, null to start at the current context
  bool own_only;   // set-words of bound words look in their own context only
  Context* start;  // where the cached search started
  Context* found;  // null while nothing is cached
  int32_t slot;
  uint32_t found_stamp;
  int8_t nmid;     // contexts passed over; -1: too many, keyed by the epoch alone
  Context* mid[3];
  int32_t mid_count[3];
  uint32_t mid_stamp[3];
  uint32_t epoch;  // g_epochs.context when the entry was last found good
};

Value* resolve_slow(WordRef* r, Context* start);

inline Value* resolve(WordRef* r) {
  Context* start = r->bind ? r->bind : g_current;
  Context* f = r->found;
  if (start == r->start && f) {
    // No context anywhere gained or dropped an entry since the entry was
    // last found good: nothing on the way can have changed.
    if (r->epoch == g_epochs.context) return &f->vals[r->slot];
    if (f->stamp == r->found_stamp && r->nmid >= 0) {
      int n = r->nmid;
      bool same = true;
      for (int k = 0; k < n; k++)
        if (r->mid[k]->count != r->mid_count[k] || r->mid[k]->stamp != r->mid_stamp[k]) { same = false; break; }
      if (same) {
        r->epoch = g_epochs.context;
        return &f->vals[r->slot];
      }
    }
  }
  return resolve_slow(r, start);
}

struct CBlock {
  Series* ser;
  uint32_t version;  // the block's version the expressions were compiled from
  int32_t len;
  Node** at;         // the expression starting at each index, once compiled
  int32_t deopts;    // checks that failed since the expressions were made
  int32_t rebuilds;  // times the expressions were dropped for failing checks
};

struct Node {
  RunFn run;
  CBlock* cb;
  int32_t at;
  int32_t end;       // what the node consumes when it runs as planned
  // The position of the last value the node evaluates when that is a
  // literal or a word read, -1 when the node ends in a call.
  int32_t tail;
  // The spelling of the word after the node when it could name an
  // operator, -1 otherwise: checked before the node's value is final.
  int32_t next_sym;
  uint8_t pure;      // runs no code, so the block cannot change under it
  uint8_t in_next;   // stands where the walker calls do_next (operators follow)
  uint8_t store_tail;  // writes its tail to the evaluation position when done
};

// A node's run returns the index after what it consumed: its end when it
// ran as planned, or the bitwise complement of the index reached when the
// walker took over part of it (then the value is complete, operators
// after it included, and the parent goes on with the walker too).
inline bool deviated(int32_t r) { return r < 0; }
inline int32_t index_of(int32_t r) { return r < 0 ? ~r : r;}

inline bool block_unchanged(const CBlock* cb) { return cb->ser->version == cb->version; }
inline void note_position(Series* blk, int32_t index) {
  g_eval_pos.block = blk;
  g_eval_pos.index = index;
}

struct ConstNode : Node {
  Value v;
};

struct GetNode : Node {
  WordRef ref;
  bool get_word;  // :word reads functions without calling them
};

struct SetNode : Node {
  WordRef ref;
  Node* value;
};

// One object field a path walks through.
struct PathSel {
  int32_t sym;
  int32_t slot;  // the entry the field was last found at, in whichever object
};

// A block a node runs whole (a function's body, a branch, a paren): the
// compiled expression that covered all of it when it last ran, trusted
// while the block's version is the one it had then. Null while unknown.
struct WholeCache {
  Node* e;
  uint32_t version;
};

// How a call node runs its function once the arguments are in, decided
// when it is compiled: what a function record is (user function, routine,
// native and its kind) never changes.
enum CallMode : uint8_t {
  CALL_GENERAL,  // through call_function (routines)
  CALL_USER,     // the body, in the function's context
  CALL_BRANCH,   // if, either, unless: the branch runs inline
  CALL_NATIVE,   // the handler
  CALL_CONTROL,  // a loop native: the loop runs inline (eval/compiled_control.cpp)
};

// A call with its arguments: a user function or a native, reached through
// a word or a path.
struct CallNode : Node {
  Func* f;
  uint8_t type;        // the callable's type code
  uint8_t mode;        // a CallMode
  // How the function was reached: a word, or a path (its series, version
  // and the object fields walked to a method).
  WordRef ref;
  Series* path;
  uint32_t path_version;
  int nsel;
  PathSel* sels;
  int nargs;
  Node** args;
  int npending;           // refinements the path gives, by index
  int32_t* pending;
  int32_t* pending_syms;  // the path's words, for the walker when it takes over
  int npending_syms;
  int npending_args;      // those refinements' arguments, in gathering order
  Node** pending_args;
  int32_t* pending_slots;
  // When the word was found in the root context: the state in which it
  // last led to f. Root cells gain or lose a function only through
  // store_word, which moves the code epoch, and every search gives what it
  // gave while no context gains or drops an entry, so the word leads to f
  // as long as the epochs and the current context are unchanged.
  Epochs reached_epochs;
  Context* reached_current;
  // run_user_call: the function's body; run_branch_call: the blocks of
  // args[1] and args[2].
  WholeCache whole[2];
};

struct InfixStep {
  int32_t at;     // position of the operator word
  WordRef ref;
  Func* op;
  uint8_t kind;   // the native's NativeKind
  uint8_t plain;  // the native computes from its arguments and runs no code
  int32_t store;  // the evaluation position when the native is called, -1 when code ran before
  Node* rhs;
};

struct InfixNode : Node {
  Node* first;
  int nsteps;
  InfixStep* steps;
  // When every operator word was found in the root context: the state in
  // which each last held its step's native, trusted as a call node trusts
  // where its word led.
  Epochs ops_epochs;
  Context* ops_current;
};

// An operator chain whose operands are all literals or word reads and
// whose operators all compute from their arguments alone (i // 3 = 0,
// n - 1): on integers it is computed in one pass over the steps, anything
// else runs as an InfixNode. reads[0] is the first operand, reads[k + 1]
// the right operand of step k. A chain whose operands also include picks
// and parens ((pick b j) > key) is computed the same way while those are
// read without running code (read_ref), with its own runner.
struct ChainRead {
  const Value* literal;  // the literal's value, null for a word or a node
  WordRef* ref;          // the word, null for a literal or a node
  Node* node;            // a pick or a paren, read by read_ref
};

// The places a chain's words were last found at, trusted while no context
// anywhere gained or dropped an entry (the context epoch), the search
// starts where it did (the current context) and no word's cell gained or
// lost a function (the code epoch). The last one is what keeps an
// operator's native: it holds for operators found in the root context,
// whose cells change only through store_word, so a chain with an operator
// found elsewhere (a function's argument named like one) is not cached.
struct ChainCells {
  Epochs epochs;  // the context epoch is 0 while nothing is cached
  Context* current;
};

inline bool cells_still_good(const ChainCells* c) {
  return c->current == g_current && both_epochs(c->epochs) == both_epochs(g_epochs);
}

inline void keep_cells(ChainCells* c) {
  c->current = g_current;
  c->epochs = g_epochs;
}

// A call of a loop native (all, any, loop, repeat, foreach, while, until)
// with the argument layout its native has: the loop runs in place of the
// native call, and keeps where its word was found from one run to the
// next.
struct ControlNode : CallNode {
  WordRef loop_var;  // the word of repeat and foreach
  ChainCells cached;  // all's or any's word, for read_truth
};

struct ReadChainNode : InfixNode {
  ChainRead* reads;
  ChainCells cached;
  const Value** cells;  // each operand's value: the literal or the word's cell, null for a node
  int32_t misses;       // reads in a row that failed, for a chain with nodes
};

// A set-word of a ReadChainNode, stored in the same step; the word's cell
// is kept under the same rule.
struct SetChainNode : SetNode {
  ChainCells cached;
  Value* cell;
};

// A call of pick or poke that runs in place (eval/compiled_series.cpp),
// keeping where its word and its arguments' words were found under the
// same rule as a ReadChainNode.
struct AccessNode : CallNode {
  ChainCells cached;
  const Value* cells[3];  // each argument's word cell or literal, null for one read another way
};

struct ParenNode : Node {
  Series* ser;
  WholeCache whole;
};

// A path that reads object fields.
struct PathNode : Node {
  Series* path;
  uint32_t path_version;
  WordRef ref;
  int nsel;
  PathSel* sels;
};

struct SetPathNode : Node {
  Series* path;
  uint32_t path_version;
  WordRef ref;
  int nsel;
  PathSel* sels;  // the last one is the field assigned
  Node* value;
};

// Whatever the compiler leaves to the walker: one value, or one value and
// the operators after it (in_next). Its end is -1 unless the value is one
// the walker takes as a single cell without running code.
struct WalkNode : Node {};

// ---- shared between the compiler and the runners -----------------------------

CBlock* new_cblock(Series* blk);
Node* compile_expression(CBlock* cb, int32_t idx);

// The node runners (eval/compiled_run.cpp, and pick and poke in
// eval/compiled_series.cpp): the compiler picks one for each node, and a
// runner tells a node's kind by its runner.
int32_t run_const(Node* n, Value* out);
int32_t run_get(Node* n, Value* out);
int32_t run_set(Node* n, Value* out);
int32_t run_call(Node* n, Value* out);
int32_t run_user_call(Node* n, Value* out);
int32_t run_branch_call(Node* n, Value* out);
int32_t run_infix(Node* n, Value* out);
int32_t run_read_chain(Node* n, Value* out);
int32_t run_access_chain(Node* n, Value* out);
int32_t run_set_chain(Node* n, Value* out);
int32_t run_paren(Node* n, Value* out);
int32_t run_path(Node* n, Value* out);
int32_t run_set_path(Node* n, Value* out);
int32_t run_walk(Node* n, Value* out);
int32_t run_pick(Node* n, Value* out);
int32_t run_poke(Node* n, Value* out);

// Runs a node that stands where the walker would call do_next: the node,
// then operators after it when some appeared since it was compiled.
int32_t run_next(Node* n, Value* out);

// The compiled call of f, made a ControlNode when f is a loop native with
// the argument layout its native has, or a series access (below).
CallNode* control_call(CallNode* n);
// A call of pick or poke whose arguments are all read without running code
// gets their runner (eval/compiled_series.cpp); other calls are returned
// as they are.
CallNode* series_access_call(CallNode* n);
// The value of a chain of literals and words only (run_read_chain) when
// it is computed on integers without running code; false otherwise, with
// nothing changed.
bool read_plain_chain(ReadChainNode* n, Value* out);
// The value of a node found without running any code, the evaluation
// position left where the node's runner leaves it: literals, words'
// values, operator chains on integers, picks and parens of those. read_ref
// gives where the value lies (a word's cell, a literal, a block's element)
// or spare filled with it; null when that cannot be done now. Then nothing
// but the position was changed, and the node may be run the general way.
// The caller has made sure no operator appeared after a node in an
// operator place: a word becomes one only by a store that moves the code
// or context epoch, which access nodes check, and a block's next
// expression starting at such a word is not one read_ref reads.
const Value* read_ref(Node* a, Value* spare);
// A node read_ref may be able to read.
bool readable(const Node* a);
// How all and any run their block (run_until_truth) when every expression
// they reach is read by read_ref: 1 when one's value stopped them, 0
// when none did, -1 when an expression cannot be read (nothing ran, the
// caller runs the block).
int read_until_truth(Value* out, Series* blk, int32_t idx, bool stop_on);
// The truth of the value of a block's one expression e, read without
// running code when read_ref reads it or it is a call of all or any on a
// literal block whose expressions it reads: 1 or 0, -1 when it is not, or
// not now.
int read_truth(Node* e);
// Series::compiled at or above this is a CBlock; below it, a state of the
// block runner's.
const uintptr_t kFirstCBlockPointer = 4096;
// The block's compiled expressions when it has them for its cells as they
// are, else null.
inline CBlock* current_cblock(Series* blk) {
  CBlock* cb = (CBlock*)series_compiled(blk);
  return (uintptr_t)cb >= kFirstCBlockPointer && cb->version == blk->version ? cb : nullptr;
}
// The loop of a ControlNode's native, run with the call's gathered slots;
// false when the native is better called (a count it must convert).
bool run_control(Value* out, CallNode* n, Value* slots);

// When a node finds that what it was compiled for no longer holds, it runs
// as the walker from its first cell and marks its block for recompiling.
int32_t walk_from(Node* n, Value* out);

// Field lookup in an object with a cached entry index, shared by every
// object the path meets: the entry is trusted when it holds the spelling
// and the object never had entries dropped or shadowed.
inline Value* object_field_cached(Context* c, PathSel* s) {
  int32_t i = s->slot;
  if (i < c->count && c->stamp == 0 && c->folds[i] == symbol_fold(s->sym)) return &c->vals[i];
  i = context_find(c, s->sym);
  if (i < 0) return nullptr;
  s->slot = i;
  return &c->vals[i];
}
