// Expression evaluation: words, set-words, parens, infix operators and the
// block-level loops built on them. Blocks are walked in place; nothing is
// compiled.
#include "eval/eval.h"
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include "core/context.h"
#include "core/error.h"
#include "core/series.h"
#include "core/stack_depth.h"
#include "core/symbols.h"
#include "core/trace.h"
#include "eval/compiled.h"
#include "eval/func.h"
#include "eval/path.h"
#include "loader/mold.h"

ExitSignal g_exit_signal = EXIT_NONE;
Value g_return_slot;
EvalPosition g_eval_pos;

int64_t g_loop_limit = 0;
bool g_trace_assignments = false;

void read_eval_settings() {
  const char* s = std::getenv("QX_LOOP_LIMIT");
  g_loop_limit = s ? (int64_t)std::atoi(s) : (int64_t)0;
  g_trace_assignments = std::getenv("QX_SETTRACE") != nullptr;
}

// ---- word lookup -----------------------------------------------------------

Value* lookup_in_chain(Context* c, int32_t sym) {
  for (; c; c = c->parent) {
    int32_t i = context_find(c, sym);
    if (i >= 0) return &c->vals[i];
  }
  return nullptr;
}

// Unbound words are looked up from the current context through its parents.
// A word found in the root context caches that entry together with the
// context the search started from; the cache holds while no context has
// gained or dropped an entry since (the epoch is unchanged).
static inline Value* lookup_unbound(const Value* word) {
  Context* cur = g_current;
  if (word->word.cache_key == cur && (uint32_t)word->stamp == g_epochs.context) return &g_root->vals[word->word.slot];
  int32_t sym = word->word.sym;
  for (Context* c = cur; c; c = c->parent) {
    int32_t i = context_find(c, sym);
    if (i < 0) continue;
    if (c == g_root) {
      Value* w = const_cast<Value*>(word);
      w->word.cache_key = cur;
      w->stamp = (int32_t)g_epochs.context;
      w->word.slot = i;
    }
    return &c->vals[i];
  }
  return nullptr;
}

static inline Value* lookup_word_inline(const Value* word) {
  Context* c = word->word.bind;
  if (!c) return lookup_unbound(word);
  // A bound word caches the entry it found, valid while the context's
  // entries are unchanged (its stamp matches).
  if ((uint32_t)word->stamp == c->stamp && word->word.slot < c->count && c->folds[word->word.slot] == symbol_fold(word->word.sym))
    return &c->vals[word->word.slot];
  int32_t i = context_find(c, word->word.sym);
  if (i >= 0) {
    Value* w = const_cast<Value*>(word);
    w->stamp = (int32_t)c->stamp;
    w->word.slot = i;
    return &c->vals[i];
  }
  return lookup_in_chain(c->parent, word->word.sym);
}

Value* lookup_word(const Value* word) { return lookup_word_inline(word); }

// Names an unnamed function or resolves an unresolved native by the word
// it is first assigned to.
void name_on_assignment(int32_t sym, const Value* v) {
  if (v->type == T_NATIVE && !v->fn->row) {
    if (const NativeRow* row = find_native(symbol_text(sym))) {
      v->fn->row = row;
      v->fn->name = sym;
    }
  } else if (v->type == T_FUNCTION && v->fn->name < 0) {
    v->fn->name = sym;
  }
}

void trace_assignment(int32_t sym, Context* bind) {
  const char* s = symbol_text(sym);
  if (strcmp(s, "facet-words") && strcmp(s, "layout-words") && strcmp(s, "track")) return;
  std::fflush(stdout);
  std::fprintf(stderr, "SET %s wc=%p Current=%p Root=%p\n", s, (void*)bind, (void*)g_current, (void*)g_root);
}

// Stores v the way a set-word does: a bound word writes into its own
// context (adding the entry there if missing); an unbound one overwrites the
// first entry in the current chain, else adds a global word.
static void assign_set_word(const Value* word, const Value* v) {
  int32_t sym = word->word.sym;
  name_on_assignment(sym, v);
  Context* c = word->word.bind;
  if (c) {
    if ((uint32_t)word->stamp == c->stamp && word->word.slot < c->count && c->folds[word->word.slot] == symbol_fold(sym)) {
      store_word(&c->vals[word->word.slot], v);
      return;
    }
    context_set(c, sym, v);
    return;
  }
  Value* cell = lookup_unbound(word);
  if (cell) store_word(cell, v);
  else context_add(g_root, sym, v);
}

void set_word_value(const Value* word, const Value* v) {
  Value* cell = lookup_word(word);
  if (cell) { store_word(cell, v); return; }
  Context* c = word->word.bind ? word->word.bind : g_root;
  context_add(c, word->word.sym, v);
}

// ---- diagnostics -----------------------------------------------------------

// Diagnostics show code, and code may hold urls with a password in them
// (ftp://user:password@host): the password is masked wherever a url's
// user part has one.
void mask_url_passwords(std::string& text) {
  for (size_t at = text.find("://"); at != std::string::npos; at = text.find("://", at + 3)) {
    size_t start = at + 3;
    size_t end = text.find_first_of("/ \t\n]\")", start);
    if (end == std::string::npos) end = text.size();
    size_t user_end = text.rfind('@', end);
    if (user_end == std::string::npos || user_end < start) continue;
    size_t colon = text.find(':', start);
    if (colon < user_end) text.replace(colon + 1, user_end - colon - 1, "********");
  }
}

void write_neighbourhood(Series* blk, int32_t index) {
  int32_t from = index - 6 < 0 ? 0 : index - 6;
  int32_t to = index + 5 > blk->len ? blk->len : index + 5;
  for (int32_t k = from; k < to; k++) {
    std::string m = mold_value(&blk->cells[k]);
    mask_url_passwords(m);
    std::fprintf(stderr, " %s", m.c_str());
  }
}

void trace_error_position(const char* id, const char* arg1, const char* arg2) {
  Series* blk = g_eval_pos.block;
  if (!blk || blk->len == 0) return;
  std::fflush(stdout);
  std::fprintf(stderr, "** error '%s %s %s' near:", id, arg1, arg2);
  write_neighbourhood(blk, g_eval_pos.index);
  std::fprintf(stderr, "\n");
}

[[noreturn]] static void raise_not_defined(const Value* word, Series* blk, int32_t after) {
  std::fflush(stdout);
  int32_t sym = word->word.sym;
  std::fprintf(stderr, "** not-defined '%s' idx=%d len=%d root?=%d near:", symbol_text(sym), after, blk->len,
               context_find(g_root, sym) >= 0 ? 1 : 0);
  write_neighbourhood(blk, after);
  std::fprintf(stderr, "\n");
  raise_error("not-defined", symbol_text(sym));
}

// ---- evaluation --------------------------------------------------------------

// The less common kinds of value, kept out of eval_value so its frame
// stays small.
[[gnu::noinline]] static void eval_other(Value* out, const Value* v, Series* blk, int32_t& idx) {
  switch (v->type) {
    case T_GET_WORD: {
      Value* cell = lookup_word(v);
      if (!cell) raise_error("not-defined", symbol_text(v->word.sym));
      *out = *cell;
      return;
    }
    case T_LIT_WORD:
      *out = *v;
      out->type = T_WORD;
      return;
    case T_PAREN: {
      Value paren = *v;
      do_series(out, paren.ser, 0);
      return;
    }
    case T_PATH: {
      Value path = *v;
      eval_path(out, &path, blk, idx);
      return;
    }
    case T_SET_PATH: {
      Value path = *v;
      eval_set_path(out, &path, blk, idx);
      return;
    }
    case T_GET_PATH: {
      Value path = *v;
      eval_get_path(out, &path);
      return;
    }
    default:
      *out = *v;
      return;
  }
}

[[gnu::noinline]] static void eval_set_word(Value* out, const Value* v, Series* blk, int32_t& idx) {
  Value word = *v;
  check_stack_depth();
  do_next(out, blk, idx);
  if (g_trace_assignments) trace_assignment(word.word.sym, word.word.bind);
  assign_set_word(&word, out);
}

static inline __attribute__((always_inline)) void eval_value_inline(Value* out, Series* blk, int32_t& idx) {
  if (idx >= blk->len) { set_unset(out); return; }
  g_eval_pos.block = blk;
  g_eval_pos.index = idx;
  const Value* v = &blk->cells[idx++];
  switch (v->type) {
    case T_WORD: {
      Value* cell = lookup_word_inline(v);
      if (!cell) raise_not_defined(v, blk, idx);
      if (is_callable(cell->type)) call_with_args(out, cell->fn, blk, idx, 0, nullptr);
      else *out = *cell;
      return;
    }
    case T_SET_WORD:
      eval_set_word(out, v, blk, idx);
      return;
    case T_GET_WORD: case T_LIT_WORD: case T_PAREN: case T_PATH: case T_SET_PATH: case T_GET_PATH:
      eval_other(out, v, blk, idx);
      return;
    default:
      *out = *v;
      return;
  }
}

void eval_value(Value* out, Series* blk, int32_t& idx) { eval_value_inline(out, blk, idx); }

// An infix operator named by the value at idx, looked up from the current
// context whatever the word's own binding; null when there is none.
static inline Func* infix_at(Series* blk, int32_t idx) {
  if (idx >= blk->len) return nullptr;
  const Value* w = &blk->cells[idx];
  if (w->type != T_WORD || !symbol_maybe_infix(w->word.sym)) return nullptr;
  Value* cell = w->word.bind ? lookup_in_chain(g_current, w->word.sym) : lookup_unbound(w);
  if (cell && cell->type == T_NATIVE && cell->fn->infix) return cell->fn;
  return nullptr;
}

void do_infix_tail(Value* out, Series* blk, int32_t& idx) {
  while (Func* op = infix_at(blk, idx)) {
    idx++;
    Value args[2];
    args[0] = *out;
    eval_value_inline(&args[1], blk, idx);
    if (args[0].type == T_INTEGER && args[1].type == T_INTEGER &&
        fast_integer_op(out, op->row ? op->row->kind : NATIVE_PLAIN, args[0].i, args[1].i))
      continue;
    call_native(out, op, args, 2);
  }
}

void do_next(Value* out, Series* blk, int32_t& idx) {
  eval_value_inline(out, blk, idx);
  do_infix_tail(out, blk, idx);
}

void do_series(Value* out, Series* blk, int32_t idx) {
  check_stack_depth();
  set_unset(out);
  run_series(out, blk, idx);
}

void do_block(Value* out, const Value* block, Context* ctx) {
  ContextGuard guard;
  g_current = ctx;
  do_series(out, block->ser, 0);
}

void do_block_current(Value* out, const Value* block) { do_series(out, block->ser, 0); }

void reduce_value(Value* out, const Value* v) {
  if (v->type != T_BLOCK && v->type != T_PAREN) { *out = *v; return; }
  const Value src = *v;
  // Each expression takes at least one cell, so a short block needs no
  // more room than its cells.
  const int32_t cells = value_len(&src);
  Value result = make_block(cells < 8 ? cells : 8);
  run_each_expression(
      src.ser, src.pos, [](void* block, const Value* item) { series_append_cell(((Value*)block)->ser, item); },
      &result);
  *out = result;
}
