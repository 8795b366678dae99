// The loops of the language: all, any, loop, repeat, foreach, while and
// until once their arguments are in hand. Their natives and the compiled
// form both come here, so a loop behaves the same whichever way it runs.
#include "eval/loops.h"
#include <cstring>
#include "core/context.h"
#include "core/series.h"
#include "eval/compiled.h"
#include "eval/eval.h"

bool loop_should_stop() {
  if (g_exit_signal == EXIT_BREAK) { g_exit_signal = EXIT_NONE; return true; }
  return g_exit_signal == EXIT_RETURN;
}

void assign_loop_var(const Value* word, const Value* v) {
  if (!is_any_word(word->type)) return;
  Context* start = word->word.bind ? word->word.bind : g_current;
  Value* cell = lookup_in_chain(start, word->word.sym);
  if (cell) store_word(cell, v);
  else context_add(start, word->word.sym, v);
}

// The same search through a remembered entry: the WordRef starts where
// the search starts (the binding, else the current context) and looks
// through the parents.
void assign_loop_var(WordRef* ref, const Value* word, const Value* v) {
  if (!is_any_word(word->type)) return;
  if (ref->sym != word->word.sym || ref->bind != word->word.bind) {
    std::memset(ref, 0, sizeof *ref);
    ref->sym = word->word.sym;
    ref->bind = word->word.bind;
  }
  if (Value* cell = resolve(ref)) store_word(cell, v);
  else context_add(ref->bind ? ref->bind : g_current, ref->sym, v);
}

// all and any first try to read their expressions without running code;
// when one cannot be read nothing ran, and the block runs the general way.
void run_all(Value* out, const Value* block) {
  if (block->type != T_BLOCK) { *out = *block; return; }
  Value blk = *block;
  set_none(out);
  int r = read_until_truth(out, blk.ser, blk.pos, false);
  if (r < 0) {
    set_none(out);
    r = run_until_truth(out, blk.ser, blk.pos, false);
  }
  if (r) set_none(out);
}

void run_any(Value* out, const Value* block) {
  if (block->type != T_BLOCK) { *out = *block; return; }
  Value blk = *block;
  int r = read_until_truth(out, blk.ser, blk.pos, true);
  if (r < 0) r = run_until_truth(out, blk.ser, blk.pos, true);
  if (!r) set_none(out);
}

void run_loop(Value* out, int64_t count, const Value* body) {
  Value b = *body;
  set_none(out);
  for (int64_t k = 0; k < count && !over_limit(k); k++) {
    run_block_value(out, &b);
    if (loop_should_stop()) break;
  }
}

void run_repeat(Value* out, const Value* word, int64_t count, const Value* body, WordRef* var) {
  Value w = *word, b = *body;
  set_none(out);
  for (int64_t k = 1; k <= count && !over_limit(k - 1); k++) {
    Value n;
    set_integer(&n, k);
    assign_loop_var(var, &w, &n);
    run_block_value(out, &b);
    if (loop_should_stop()) break;
  }
}

void run_foreach(Value* out, const Value* words_arg, const Value* data_arg, const Value* body_arg, WordRef* var) {
  Value words[32];
  int nwords = 0;
  if (words_arg->type == T_BLOCK) {
    for (int32_t i = words_arg->pos; i < words_arg->ser->len && nwords < 32; i++)
      if (is_any_word(words_arg->ser->cells[i].type)) words[nwords++] = words_arg->ser->cells[i];
  } else {
    words[nwords++] = *words_arg;
  }
  Value data = *data_arg;
  Value body = *body_arg;
  set_none(out);
  if (nwords == 0) return;
  int64_t iterations = 0;
  if (is_any_string(data.type)) {
    for (int32_t i = data.pos; i < data.ser->len && !over_limit(iterations); i++, iterations++) {
      Value c;
      set_char(&c, data.ser->bytes[i]);
      assign_loop_var(var, &words[0], &c);
      run_block_value(out, &body);
      if (loop_should_stop()) break;
    }
  } else if (data.type == T_BLOCK || data.type == T_PAREN) {
    for (int32_t i = data.pos; i < data.ser->len && !over_limit(iterations); i += nwords, iterations++) {
      for (int k = 0; k < nwords; k++) {
        Value v;
        if (i + k < data.ser->len) v = data.ser->cells[i + k];
        else set_none(&v);
        if (nwords == 1) assign_loop_var(var, &words[k], &v);
        else assign_loop_var(&words[k], &v);
      }
      run_block_value(out, &body);
      if (loop_should_stop()) break;
    }
  }
}

// The truth of a condition block that is one expression read without
// running code ([i < n], [all [j > 0  (pick b j) > key]]); -1 when it is
// not, or not now. The position is left where the runner would leave it.
static inline int read_condition(const Value* cond) {
  if (cond->type != T_BLOCK || g_exit_signal != EXIT_NONE) return -1;
  CBlock* cb = current_cblock(cond->ser);
  Node* e = cb ? cb->at[0] : nullptr;
  if (!e || e->end != cond->ser->len || cb->deopts) return -1;
  if (e->run != run_read_chain) return read_truth(e);
  Value c;
  if (!read_plain_chain(static_cast<ReadChainNode*>(e), &c)) return -1;
  if (e->tail >= 0) note_position(cond->ser, e->tail);
  return is_true(&c);
}

void run_while(Value* out, const Value* cond_arg, const Value* body_arg) {
  Value cond = *cond_arg, body = *body_arg;
  set_none(out);
  for (int64_t k = 0;; k++) {
    int truth = read_condition(&cond);
    if (truth < 0) {
      Value c;
      run_block_value(&c, &cond);
      truth = is_true(&c);
    }
    if (!truth) break;
    if (over_limit(k)) break;
    run_block_value(out, &body);
    if (loop_should_stop()) break;
  }
}

void run_until(Value* out, const Value* body_arg) {
  Value body = *body_arg;
  set_none(out);
  for (int64_t k = 0; !over_limit(k); k++) {
    run_block_value(out, &body);
    if (loop_should_stop()) break;
    if (is_true(out)) break;
  }
}
