// Native fast paths for the hottest library functions. append makes about
// a dozen calls of its own for every value it adds, join a loop of them,
// for several calls and a dozen words per step, rejoin, reform and repend
// a few around the reduce they stand for; while a body and the words it
// reads are as the library left them, the plain case does what the body
// would do with the natives the body ends in, in the body's order, so the
// result is the body's by construction.
#include "eval/library_fast.h"
#include <alloca.h>
#include <cstring>
#include <initializer_list>
#include <utility>
#include "core/context.h"
#include "core/equal.h"
#include "core/hooks.h"
#include "core/memory.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/compiled.h"
#include "eval/eval.h"
#include "eval/func.h"
#include "loader/load.h"
#include "loader/mold.h"

Func* g_library_append = nullptr;
Func* g_library_join = nullptr;
Func* g_library_for = nullptr;
Func* g_library_rejoin = nullptr;
Func* g_library_repend = nullptr;
Func* g_library_reform = nullptr;

namespace {

const int kMaxDeps = 48;
const int kMaxBlocks = 24;
const int kMaxProbes = 48;

// A word the body reads and the function it held when the library loaded.
struct Dep {
  int32_t sym;
  Context* start;  // where the body's lookup of the word starts
  uint8_t type;
  Func* fn;
  Value* cell;     // where it was last found
};

// A word of a transparent body that follows a value: it is looked up from
// the caller's context to see whether it names an operator, so what the
// caller's words hold decides what the body does. op is the operator it
// named when the library loaded (null: none).
struct Probe {
  int32_t sym;
  Func* op;
};

// Kept in static storage, which the collector scans: a function the user
// replaces cannot be reclaimed while it is remembered here, so its address
// is never reused by another function that would then pass the checks.
struct Library {
  Func* f;
  int ndeps;
  Dep deps[kMaxDeps];
  int nprobes;
  Probe probes[kMaxProbes];
  int nblocks;
  Series* blocks[kMaxBlocks];  // the body and every block, path and text in it
  uint32_t versions[kMaxBlocks];
  int32_t lens[kMaxBlocks];
  int ntexts;
  Series* texts[kMaxBlocks];   // the text literals among them
  // The epochs when everything above was last found as it was, and the
  // context the probes were looked up from then.
  uint32_t code_epoch;
  uint32_t context_epoch;
  Context* current;
};

Library g_append;
Library g_join;
Library g_for;
Library g_rejoin;
Library g_repend;
Library g_reform;
Func* g_insert;
Func* g_tail;
Func* g_form;

bool add_dep(Library& lib, const Value* word) {
  if (word->word.bind == lib.f->ctx) return true;  // the function's own word
  // A transparent body's free words were bound where it was written;
  // anything still unbound would be looked up from the caller.
  if (!word->word.bind && lib.f->transparent) return false;
  Context* start = word->word.bind ? word->word.bind : lib.f->ctx;
  for (int k = 0; k < lib.ndeps; k++)
    if (lib.deps[k].sym == word->word.sym && lib.deps[k].start == start) return true;
  if (lib.ndeps == kMaxDeps) return false;
  Value* cell = lookup_in_chain(start, word->word.sym);
  if (!cell || !is_callable(cell->type)) return false;
  lib.deps[lib.ndeps++] = {word->word.sym, start, cell->type, cell->fn, cell};
  return true;
}

Func* operator_at(Context* from, int32_t sym) {
  Value* cell = lookup_in_chain(from, sym);
  return cell && cell->type == T_NATIVE && cell->fn->infix ? cell->fn : nullptr;
}

bool add_probe(Library& lib, int32_t sym) {
  for (int k = 0; k < lib.nprobes; k++)
    if (lib.probes[k].sym == sym) return true;
  if (lib.nprobes == kMaxProbes) return false;
  lib.probes[lib.nprobes++] = {sym, operator_at(g_root, sym)};
  return true;
}

bool add_series(Library& lib, Series* s) {
  if (lib.nblocks == kMaxBlocks) return false;
  s->watched = 1;
  lib.blocks[lib.nblocks] = s;
  lib.lens[lib.nblocks] = s->len;
  lib.versions[lib.nblocks++] = s->version;
  return true;
}

// What the body relies on: its blocks and paths, unchanged, and the
// functions its words name. False when the body reads anything else.
bool collect(Library& lib, Series* s, int depth) {
  if (depth > 8 || !add_series(lib, s)) return false;
  for (int32_t i = 0; i < s->len; i++) {
    const Value* v = &s->cells[i];
    if (v->type == T_WORD || v->type == T_GET_WORD) {
      if (!add_dep(lib, v)) return false;
      if (v->type == T_WORD && lib.f->transparent && !add_probe(lib, v->word.sym)) return false;
    } else if ((v->type == T_BLOCK || v->type == T_PAREN) && v->ser) {
      if (!collect(lib, v->ser, depth + 1)) return false;
    } else if (v->type == T_STRING && v->ser) {
      // The fast paths start from empty text where a body copies a literal.
      // Some natives change text without a new version, so texts are
      // checked by their length, which only grows from empty.
      if (v->ser->len != 0 || lib.ntexts == kMaxBlocks || !add_series(lib, v->ser)) return false;
      lib.texts[lib.ntexts++] = v->ser;
    } else if (is_any_path(v->type) && v->ser) {
      if (!add_series(lib, v->ser)) return false;
      const Value* head = v->ser->len > 0 ? &v->ser->cells[0] : nullptr;
      if (head && head->type == T_WORD && !add_dep(lib, head)) return false;
    }
  }
  return true;
}

// append's `insert/dup tail series :value 1`, with the tail taken as tail
// does, by insert's own work.
void insert_at_tail(const Value* series, const Value* value) {
  Value tail = *series;
  tail.pos = series->ser->len;
  with_memory_errors([&] { g_hooks.insert_into(&tail, value, false, 1); });
}

bool probes_hold(const Library& lib) {
  for (int k = 0; k < lib.nprobes; k++) {
    const Probe& p = lib.probes[k];
    // Only spellings ever given to an operator can name one.
    if (symbol_maybe_infix(p.sym) && operator_at(g_current, p.sym) != p.op) return false;
  }
  return true;
}

// Everything the body relies on, looked at afresh.
bool verify(Library& lib) {
  for (int b = 0; b < lib.nblocks; b++)
    if (lib.blocks[b]->version != lib.versions[b] || lib.blocks[b]->len != lib.lens[b]) return false;
  for (int k = 0; k < lib.ndeps; k++) {
    Dep& d = lib.deps[k];
    d.cell = lookup_in_chain(d.start, d.sym);
    if (!d.cell || d.cell->type != d.type || d.cell->fn != d.fn) return false;
  }
  if (!probes_hold(lib)) return false;
  lib.code_epoch = g_epochs.code;
  lib.context_epoch = g_epochs.context;
  lib.current = g_current;
  return true;
}

// Whether the body and its words are as the library made them, during one
// call of it. Neither can change without moving an epoch: the blocks are
// watched, a function stored over a word or taken from it moves the code
// epoch, an entry that comes or goes the context epoch. Texts change
// without either.
bool intact_in_call(Library& lib) {
  if (lib.code_epoch != g_epochs.code || lib.context_epoch != g_epochs.context) return verify(lib);
  for (int t = 0; t < lib.ntexts; t++)
    if (lib.texts[t]->len != 0) return false;
  return true;
}

// The same at the start of a call. What a transparent body's operator
// lookups find depends on the caller: within one call the caller's words
// change only by stores (which move the epochs) or by calls that put them
// back, but another call may come from a frame holding other arguments,
// so only the root is trusted from one call to the next.
bool intact(Library& lib) {
  if (!intact_in_call(lib)) return false;
  if (lib.nprobes > 0 && (lib.current != g_current || g_current != g_root)) {
    if (!probes_hold(lib)) return false;
    lib.current = g_current;
  }
  return true;
}

Func* root_function(const char* name, uint8_t type) {
  Value* v = context_get(g_root, intern_symbol(name));
  return v && v->type == type ? v->fn : nullptr;
}

// append's way with a block going into text: `value: form :value`, then
// the insert of the formed text at the tail, read where it was formed.
// Text too long for a series is left to the body (false).
bool append_formed(const Value* series, const Value* block) {
  std::string text;
  with_memory_errors([&] { mold_into(text, block, true); });
  if (text.size() > (size_t)kMaxSeriesLength) return false;
  Series formed{};
  formed.kind = K_TEXT;
  formed.len = formed.cap = (int32_t)text.size();
  formed.bytes = (uint8_t*)text.data();
  Value value;
  set_series(&value, T_STRING, &formed);
  insert_at_tail(series, &value);
  return true;
}

// append series value, with neither refinement, of a string or block: the
// body's `insert/dup tail series :value 1`, a block into text formed first,
// then the series.
bool fast_append(Value* out, Func* f, Value* slots, int count) {
  if (count < 5 || slots[2].type != T_NONE || slots[3].type != T_NONE) return false;
  const Value* series = &slots[0];
  const Value* value = &slots[1];
  if (series->type != T_STRING && series->type != T_BLOCK) return false;
  if (!series->ser || value->type == T_UNSET) return false;
  if (!intact(g_append)) return false;
  if (series->type == T_STRING && value->type == T_BLOCK) {
    if (!append_formed(series, value)) return false;
  } else {
    insert_at_tail(series, value);
  }
  *out = *series;
  return true;
}

// The join of n values: each formed, one after the other. Forming runs no
// code of the user's; text too long for a series is left to the body,
// whose insert reports it (false).
bool join_cells_molded(Value* out, const Value* cells, int32_t n) {
  bool fits = false;
  with_memory_errors([&] {
    std::string text;
    for (int32_t i = 0; i < n; i++) mold_into(text, &cells[i], true);
    fits = text.size() <= (size_t)kMaxSeriesLength;
    if (fits) *out = make_string(text);
  });
  return fits;
}

// The same, for the values joined most often (strings, integers, chars)
// when their forms are short: written as form writes them into a buffer on
// the stack, then copied once into the new string.
bool join_cells(Value* out, const Value* cells, int32_t n) {
  char buf[256];
  char* at = buf;
  char* const end = buf + sizeof buf;
  for (int32_t i = 0; i < n; i++) {
    const Value* v = &cells[i];
    if (v->type == T_STRING) {
      std::string_view bytes = value_bytes(v);
      if (bytes.size() > (size_t)(end - at)) return join_cells_molded(out, cells, n);
      std::memcpy(at, bytes.data(), bytes.size());
      at += bytes.size();
    } else if (v->type == T_INTEGER) {
      if (end - at < kIntegerDigits) return join_cells_molded(out, cells, n);
      at = format_integer(at, v->i);
    } else if (v->type == T_CHAR) {
      if (at == end) return join_cells_molded(out, cells, n);
      *at++ = (char)v->c;
    } else {
      return join_cells_molded(out, cells, n);
    }
  }
  *out = make_string(std::string_view(buf, (size_t)(at - buf)));
  return true;
}

// join of a block: the body's `out: copy ""` and, for each value from the
// block's head, `insert tail out form :item`. Inserting a string at the
// tail of text adds its bytes, so the formed values are written one after
// the other into one buffer.
bool fast_join(Value* out, Func* f, Value* slots, int count) {
  if (count < 1 || slots[0].type != T_BLOCK || !intact(g_join)) return false;
  const Series* blk = slots[0].ser;
  return join_cells(out, blk->cells, blk->len);
}

// ---- for ---------------------------------------------------------------

// The body the fast path of for stands for, word for word. The step
// block's values are counted below: `set word start` ends at 3, the
// `result: do body` expression at 10.
const char kForBody[] = R"(
    n: 0
    past: either any [
        all [number? bump  negative? bump]
        all [money? bump  bump < $0]
        all [time? bump  bump < 0:00]
    ] [:lesser?] [:greater?]
    while [all [n < 1000000  not past start end]] [
        set word start
        n: n + 1
        result: do body
        start: start + bump
        :result
    ]
)";
const int32_t kAfterSet = 3;
const int32_t kAfterDo = 10;
const int32_t kForLimit = 1000000;

// for's frame: its arguments and locals, in the order of its spec.
enum ForEntry { F_WORD, F_START, F_END, F_BUMP, F_BODY, F_N, F_PAST, F_RESULT, F_ENTRIES };
const char* const kForEntryNames[F_ENTRIES] = {"word", "start", "end", "bump", "body", "n", "past", "result"};

struct ForShape {
  int32_t syms[F_ENTRIES];
  Series* cond;     // the while's blocks in for's body
  Series* step;
  int lesser;       // the deps :lesser? and :greater? read
  int greater;
  Func* lesser_fn;
  Func* greater_fn;
  Func* plus;       // the operators the body's + and < name
  Func* less_op;
};
ForShape g_for_shape;

bool is_number(const Value* v) { return v->type == T_INTEGER || v->type == T_DECIMAL; }

// The frame as the body left it is one the native steps handle: numbers
// to count with, the comparison the body chose, a word and a block, and
// no entries added to the frame (its words would find them instead).
bool for_frame_plain(const Context* c, uint32_t stamp) {
  const Value* v = c->vals;
  if (c->count != F_ENTRIES || c->stamp != stamp) return false;
  if (v[F_N].type != T_INTEGER || !is_number(&v[F_START]) || !is_number(&v[F_END]) || !is_number(&v[F_BUMP]))
    return false;
  if (v[F_PAST].type != T_NATIVE || (v[F_PAST].fn != g_for_shape.lesser_fn && v[F_PAST].fn != g_for_shape.greater_fn))
    return false;
  return is_any_word(v[F_WORD].type) && v[F_BODY].type == T_BLOCK;
}

// `past start end`, with the comparison native past holds.
bool for_passed(const Value* v) {
  const Value& s = v[F_START];
  const Value& e = v[F_END];
  bool lesser = v[F_PAST].fn == g_for_shape.lesser_fn;
  if (s.type == T_INTEGER && e.type == T_INTEGER) return lesser ? s.i < e.i : s.i > e.i;
  Value args[2] = {s, e};
  Value r;
  call_native(&r, v[F_PAST].fn, args, 2);
  return is_true(&r);
}

// A set-word of the body storing into the frame: the entry it names, found
// afresh when the frame has gained entries.
void for_store(Context* c, ForEntry e, uint32_t stamp, const Value* v) {
  if (v->type == T_NATIVE || v->type == T_FUNCTION) name_on_assignment(g_for_shape.syms[e], v);
  if (c->count == F_ENTRIES && c->stamp == stamp) store_word(&c->vals[e], v);
  else context_set(c, g_for_shape.syms[e], v);
}

// The + of the body: wrapping integer addition in place, as the evaluator
// does it, anything else by the operator's native.
void for_add(Value* out, const Value* a, const Value* b) {
  if (a->type == T_INTEGER && b->type == T_INTEGER && fast_integer_op(out, NATIVE_INT_ADD, a->i, b->i)) return;
  Value args[2] = {*a, *b};
  call_native(out, g_for_shape.plus, args, 2);
}

// After a step of the while: a break ends the loop and is consumed, a
// return ends it and is left for the caller.
bool for_step_ends_loop() {
  if (g_exit_signal == EXIT_BREAK) { g_exit_signal = EXIT_NONE; return true; }
  return g_exit_signal == EXIT_RETURN;
}

// The rest of for's while, as that native runs it, from iteration k with
// r the value of the last step.
void for_while_from(Value* out, int64_t k, Value r) {
  for (;; k++) {
    Value c;
    do_series(&c, g_for_shape.cond, 0);
    if (!is_true(&c)) break;
    if (over_limit(k)) break;
    do_series(&r, g_for_shape.step, 0);
    if (for_step_ends_loop()) break;
  }
  *out = r;
}

// The step block from index at on, with value the value of the expressions
// before it: the body's own code takes over in the middle of a step.
// True when the loop ends there.
bool for_finish_step(Value* r, int32_t at, const Value* value) {
  *r = *value;
  if (g_exit_signal == EXIT_NONE && at < g_for_shape.step->len) do_series(r, g_for_shape.step, at);
  return for_step_ends_loop();
}

bool fast_for(Value* out) {
  Context* c = g_library_for->ctx;
  Value* v = c->vals;
  if (c->count != F_ENTRIES) return false;
  const uint32_t stamp = c->stamp;
  if (!is_any_word(v[F_WORD].type) || !is_number(&v[F_START]) || !is_number(&v[F_END]) ||
      !is_number(&v[F_BUMP]) || v[F_BODY].type != T_BLOCK || !intact(g_for))
    return false;
  Value n;
  set_integer(&n, 0);
  for_store(c, F_N, stamp, &n);
  const Value& bump = v[F_BUMP];
  bool negative = bump.type == T_INTEGER ? bump.i < 0 : bump.d < 0;
  Value past = *g_for.deps[negative ? g_for_shape.lesser : g_for_shape.greater].cell;
  for_store(c, F_PAST, stamp, &past);

  // The frame is read back at every step: the body's words are reachable
  // from outside (body-of), so code run by the loop may change it.
  // A step that ends with the frame plain leaves it plain for the next: it
  // stores only numbers into it after that check.
  Value r;
  set_none(&r);
  if (!for_frame_plain(c, stamp)) {
    for_while_from(out, 0, r);
    return true;
  }
  for (int64_t k = 0;; k++) {
    v = c->vals;
    if (v[F_N].i >= kForLimit || for_passed(v)) break;
    if (over_limit(k)) break;
    // `set word start`: unless the word's cell is one of the frame's, the
    // frame is as it was.
    const Value start = v[F_START];
    Value word = v[F_WORD];
    Value* cell = lookup_word(&word);
    if (cell) store_word(cell, &start);
    else set_word_value(&word, &start);
    const bool in_frame = !cell || (cell >= c->vals && cell < c->vals + c->count);
    if (!intact_in_call(g_for) || (in_frame && !for_frame_plain(c, stamp))) {
      if (for_finish_step(&r, kAfterSet, &start)) break;
      for_while_from(out, k + 1, r);
      return true;
    }
    Value one;
    set_integer(&one, 1);
    for_add(&n, &v[F_N], &one);
    for_store(c, F_N, stamp, &n);
    Value body = v[F_BODY];
    Value result;
    do_block_current(&result, &body);
    for_store(c, F_RESULT, stamp, &result);
    if (g_exit_signal != EXIT_NONE || !intact_in_call(g_for) || !for_frame_plain(c, stamp)) {
      if (for_finish_step(&r, kAfterDo, &result)) break;
      for_while_from(out, k + 1, r);
      return true;
    }
    Value next;
    for_add(&next, &v[F_START], &v[F_BUMP]);
    for_store(c, F_START, stamp, &next);
    r = v[F_RESULT];
  }
  *out = r;
  return true;
}

// for's body is the one kForBody spells, its frame holds the spec's words
// in order, and the words of the body name what they named when the
// library loaded.
Func* note_for() {
  Func* f = root_function("for", T_FUNCTION);
  if (!f || !f->transparent || !f->pass_return || f->body.type != T_BLOCK || !f->ctx) return nullptr;
  if (f->nargs != 5 || f->nrefs != 0 || f->nlocals != 3 || f->args[0].kind != P_LITERAL) return nullptr;
  for (int i = 1; i < 5; i++)
    if (f->args[i].kind != P_NORMAL) return nullptr;
  if (f->ctx->count != F_ENTRIES) return nullptr;
  for (int e = 0; e < F_ENTRIES; e++) {
    int32_t sym = intern_symbol(kForEntryNames[e]);
    if (!same_word(f->ctx->syms[e], sym) || context_find(f->ctx, sym) != e) return nullptr;
    g_for_shape.syms[e] = f->ctx->syms[e];
  }
  Value expected = load_text(kForBody);
  Value body = f->body;
  body.pos = 0;
  if (!values_equal(&body, &expected, true)) return nullptr;
  const Value* w = &f->body.ser->cells[f->body.ser->len - 3];
  if (w[1].type != T_BLOCK || w[2].type != T_BLOCK) return nullptr;
  g_for_shape.cond = w[1].ser;
  g_for_shape.step = w[2].ser;
  g_for.f = f;
  if (!collect(g_for, f->body.ser, 0) || !verify(g_for)) return nullptr;
  g_for_shape.lesser = g_for_shape.greater = -1;
  for (int k = 0; k < g_for.ndeps; k++) {
    const Dep& d = g_for.deps[k];
    const char* name = symbol_text(d.sym);
    if (!std::strcmp(name, "lesser?")) g_for_shape.lesser = k, g_for_shape.lesser_fn = d.fn;
    if (!std::strcmp(name, "greater?")) g_for_shape.greater = k, g_for_shape.greater_fn = d.fn;
    if (!std::strcmp(name, "+")) g_for_shape.plus = d.fn;
    if (!std::strcmp(name, "<")) g_for_shape.less_op = d.fn;
  }
  if (g_for_shape.lesser < 0 || g_for_shape.greater < 0 || !g_for_shape.plus || !g_for_shape.less_op) return nullptr;
  if (!g_for_shape.plus->infix || !g_for_shape.plus->row || g_for_shape.plus->row->kind != NATIVE_INT_ADD) return nullptr;
  if (!g_for_shape.less_op->infix || !g_for_shape.less_op->row || g_for_shape.less_op->row->kind != NATIVE_INT_LESSER)
    return nullptr;
  return f;
}

// ---- rejoin and repend -------------------------------------------------

// The function a word of the library's body names (checked by intact).
Func* dep_function(const Library& lib, int32_t sym) {
  for (int k = 0; k < lib.ndeps; k++)
    if (lib.deps[k].sym == sym) return lib.deps[k].cell->fn;
  return nullptr;
}

// What reduce makes of a block, while it is consumed at once: the values
// of the first few expressions are kept here rather than in a new block,
// the rest (when the block is longer or grows as it runs) in one.
struct Reduced {
  static const int kHeld = 8;
  Value held[kHeld];
  int32_t n = 0;
  Value block;

  explicit Reduced(const Value* v) {
    set_none(&block);
    with_memory_errors([&] { run_each_expression(v->ser, v->pos, take, this); });
  }
  static void take(void* self, const Value* item) {
    Reduced& r = *(Reduced*)self;
    if (r.block.type == T_NONE && r.n < kHeld) {
      r.held[r.n++] = *item;
      return;
    }
    if (r.block.type == T_NONE) {
      r.block = make_block(2 * kHeld);
      for (int32_t i = 0; i < r.n; i++) series_append_cell(r.block.ser, &r.held[i]);
    }
    series_append_cell(r.block.ser, item);
  }
  bool in_place() const { return block.type == T_NONE; }
  // While in place: a block over the values, through a header that only
  // natives which read it (insert, form) may see.
  Value over_held(Series* header) {
    *header = Series{};
    header->kind = K_CELLS;
    header->len = header->cap = n;
    header->cells = held;
    Value v;
    set_series(&v, T_BLOCK, header);
    return v;
  }
  // The block reduce would have returned.
  Value as_block() {
    if (in_place()) {
      block = make_block(n);
      for (int32_t i = 0; i < n; i++) series_append_cell(block.ser, &held[i]);
    }
    return block;
  }
};

// The body rejoin and reform share: `either block? :block [F reduce head
// block] [copy ""]`, F being join or form. The functions of an expression
// are found before its arguments are evaluated, so the F called is the one
// named before reduce ran. finish does F's work on the values where reduce
// gathered them, or declines (false) and F is called on the block reduce
// would have returned.
bool reduce_then(Value* out, Func* self, Library& lib, int32_t sym, bool (*finish)(Value*, Func*, Reduced&)) {
  Context* c = self->ctx;
  if (c->count != 1 || !intact(lib)) return false;
  if (c->vals[0].type != T_BLOCK) {
    *out = make_string("");
    return true;
  }
  Func* f = dep_function(lib, sym);
  Value head = c->vals[0];
  head.pos = 0;
  Reduced reduced(&head);
  if (reduced.in_place() && g_exit_signal == EXIT_NONE && finish(out, f, reduced)) return true;
  Value block = reduced.as_block();
  call_function(out, f, &block, 1);
  return true;
}

// rejoin: the library's join of the reduced values is their forms joined.
bool fast_rejoin(Value* out) {
  static const int32_t join_sym = intern_symbol("join");
  return reduce_then(out, g_library_rejoin, g_rejoin, join_sym, [](Value* out, Func* join, Reduced& r) {
    return join == g_library_join && intact(g_join) && join_cells(out, r.held, r.n);
  });
}

// reform: the form native's text of the reduced values, formed through a
// block header over them that form only reads.
bool fast_reform(Value* out) {
  static const int32_t form_sym = intern_symbol("form");
  return reduce_then(out, g_library_reform, g_reform, form_sym, [](Value* out, Func* form, Reduced& r) {
    if (form != g_form) return false;
    Series header;
    const Value block = r.over_held(&header);
    bool fits = false;
    with_memory_errors([&] {
      std::string text;
      mold_into(text, &block, true);
      fits = text.size() <= (size_t)kMaxSeriesLength;
      if (fits) *out = make_string(text);
    });
    return fits;
  });
}

// repend's body without /only: `append series reduce :value`, the series
// taken before reduce runs. The library's append of a block to a block
// inserts its values at the tail, and to text inserts the block's form, so
// the values are inserted or formed from where they were gathered, through
// a block header over them that insert and form only read.
bool fast_repend(Value* out) {
  Context* c = g_library_repend->ctx;
  if (c->count != 3 || is_true(&c->vals[2]) || !intact(g_repend)) return false;
  static const int32_t append_sym = intern_symbol("append");
  Func* append = dep_function(g_repend, append_sym);
  const int n = append->nslots;
  if (n < 2) return false;
  Value* slots = (Value*)alloca(sizeof(Value) * n);
  for (int i = 0; i < n; i++) set_none(&slots[i]);
  slots[0] = c->vals[0];
  const Value value = c->vals[1];
  if (value.type != T_BLOCK && value.type != T_PAREN) {
    slots[1] = value;
  } else {
    Reduced reduced(&value);
    const Value& series = slots[0];
    if (append == g_library_append && reduced.in_place() && g_exit_signal == EXIT_NONE &&
        (series.type == T_BLOCK || series.type == T_STRING) && series.ser && intact(g_append)) {
      Series header;
      const Value block = reduced.over_held(&header);
      bool done = true;
      if (series.type == T_BLOCK) insert_at_tail(&series, &block);
      else done = append_formed(&series, &block);
      if (done) {
        *out = series;
        return true;
      }
    }
    slots[1] = reduced.as_block();
  }
  call_function(out, append, slots, n);
  return true;
}

// Whether two values are the same code: equal, with paths compared by their
// elements as blocks are (the equality test finds two paths equal only
// when they are the same path, so a body holding one, as append/only,
// would never equal its text loaded again).
bool same_code(const Value* a, const Value* b) {
  if (a->type != b->type) return false;
  if (!is_any_path(a->type) && a->type != T_BLOCK && a->type != T_PAREN) return values_equal(a, b, true);
  const int32_t n = value_len(a);
  if (n != value_len(b)) return false;
  for (int32_t i = 0; i < n; i++)
    if (!same_code(&a->ser->cells[a->pos + i], &b->ser->cells[b->pos + i])) return false;
  return true;
}

// f's body is the code text spells, word for word.
bool body_is(const Func* f, const char* text) {
  Value expected = load_text(text);
  Value body = f->body;
  body.pos = 0;
  return same_code(&body, &expected);
}

// Remembers the library function named name when its body reads nothing
// but functions and names each of the natives it will be run with.
Func* note(Library& lib, const char* name, int nslots, std::initializer_list<std::pair<const char*, Func*>> natives) {
  Func* f = root_function(name, T_FUNCTION);
  if (!f || f->nslots != nslots || f->body.type != T_BLOCK) return nullptr;
  lib.f = f;
  if (!collect(lib, f->body.ser, 0) || !verify(lib)) return nullptr;
  for (const auto& [word, native] : natives) {
    if (!native) return nullptr;
    const int32_t sym = intern_symbol(word);
    bool named = false;
    for (int k = 0; k < lib.ndeps; k++) {
      const Dep& d = lib.deps[k];
      if (d.sym != sym) continue;
      if (d.fn != native) return nullptr;
      named = true;
    }
    if (!named) return nullptr;
  }
  return f;
}

}  // namespace

void note_library_functions() {
  if (g_walker_only) return;  // the reference mode runs every body
  g_library_for = note_for();
  g_insert = root_function("insert", T_NATIVE);
  g_tail = root_function("tail", T_NATIVE);
  g_form = root_function("form", T_NATIVE);
  if (!g_insert || !g_tail || !g_form || !g_hooks.insert_into) return;
  g_library_append = note(g_append, "append", 5, {{"insert", g_insert}, {"tail", g_tail}, {"form", g_form}});
  g_library_join = note(g_join, "join", 1, {{"insert", g_insert}, {"tail", g_tail}, {"form", g_form}});
  Func* either = root_function("either", T_NATIVE);
  Func* reduce = root_function("reduce", T_NATIVE);
  Func* rejoin = note(g_rejoin, "rejoin", 1,
                      {{"either", either}, {"block?", root_function("block?", T_NATIVE)}, {"reduce", reduce},
                       {"head", root_function("head", T_NATIVE)}, {"copy", root_function("copy", T_NATIVE)}});
  if (rejoin && rejoin->transparent && rejoin->nrefs == 0 && rejoin->nlocals == 0 &&
      body_is(rejoin, "either block? :block [join reduce head block] [copy \"\"]"))
    g_library_rejoin = rejoin;
  Func* repend = note(g_repend, "repend", 3, {{"either", either}, {"reduce", reduce}});
  Func* reform = note(g_reform, "reform", 1,
                      {{"either", either}, {"block?", root_function("block?", T_NATIVE)}, {"form", g_form},
                       {"reduce", reduce}, {"head", root_function("head", T_NATIVE)}, {"copy", root_function("copy", T_NATIVE)}});
  if (reform && reform->transparent && reform->nrefs == 0 && reform->nlocals == 0 &&
      body_is(reform, "either block? :block [form reduce head block] [copy \"\"]"))
    g_library_reform = reform;
  if (repend && repend->transparent && repend->nargs == 2 && repend->nlocals == 0 &&
      body_is(repend, "either only [append/only series reduce :value] [append series reduce :value]"))
    g_library_repend = repend;
}

// A call made while a break or return is on its way (from an argument)
// runs nothing of its body, and consumes a return: the body's way.
bool run_library_fast(Value* out, Func* f, Value* slots, int count) {
  if (g_exit_signal != EXIT_NONE) return false;
  if (f == g_library_append) return fast_append(out, f, slots, count);
  if (f == g_library_join) return fast_join(out, f, slots, count);
  return false;
}

bool run_library_body(Value* out, Func* f) {
  if (g_exit_signal != EXIT_NONE) return false;
  if (f == g_library_for) return fast_for(out);
  if (f == g_library_rejoin) return fast_rejoin(out);
  if (f == g_library_repend) return fast_repend(out);
  if (f == g_library_reform) return fast_reform(out);
  return false;
}
