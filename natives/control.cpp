// Conditionals, loops and the small exit natives. Blocks arrive unevaluated
// (a block evaluates to itself) and run in the current context; loops
// consume a break and leave a return to the function.
#include <cstdlib>
#include <cstring>
#include "core/context.h"
#include "core/datatypes.h"
#include "core/equal.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "eval/func.h"
#include "eval/loops.h"
#include "natives/native.h"

namespace {

// A branch taken as a single value: words give their value uncalled.
void eval_branch_value(Value* out, const Value* v) {
  // A block or paren runs from index 0 of its series, not from its own position.
  if (v->type == T_BLOCK || v->type == T_PAREN) { do_series(out, v->ser, 0); return; }
  // The value is wrapped in a one-cell series so eval_value can evaluate it starting at index 0.
  Series* one = new_series(K_CELLS, 1);
  series_append_cell(one, v);
  // A word yields its value without calling it, so a function branch comes back as the function
  // itself.
  if (v->type == T_WORD) {
    Value* cell = lookup_word(v);
    if (!cell) raise_error("not-defined", symbol_text(v->word.sym));
    *out = *cell;
    return;
  }
  int32_t i = 0;
  eval_value(out, one, i);
}

Value* n_if(Value* r, Value* a, int) {
  // A false condition gives none.
  if (is_true(&a[0])) run_block_value(r, &a[1]);
  else set_none(r);
  return r;
}

Value* n_either(Value* r, Value* a, int) {
  run_block_value(r, is_true(&a[0]) ? &a[1] : &a[2]);
  return r;
}

Value* n_unless(Value* r, Value* a, int) {
  if (is_true(&a[0])) return ret_none(r);
  run_block_value(r, &a[1]);
  return r;
}

Value* n_all(Value* r, Value* a, int) {
  run_all(r, &a[0]);
  return r;
}

Value* n_any(Value* r, Value* a, int) {
  run_any(r, &a[0]);
  return r;
}

// Each round evaluates one condition expression with do_next, which advances i. It then takes the
// next cell unevaluated as the branch, and skips that branch when the condition is false.
Value* n_case(Value* r, Value* a, int) {
  if (a[0].type != T_BLOCK) return ret_none(r);
  bool all = ref(a, 1);
  Value blk = a[0];
  Series* s = blk.ser;
  set_none(r);
  int32_t i = 0;
  while (i < s->len) {
    Value cond;
    do_next(&cond, s, i);
    // A break or return raised while evaluating a condition ends case with the result so far.
    if (g_exit_signal != EXIT_NONE) return r;
    // A true condition at the very end, with no branch after it, becomes the result itself.
    bool has_branch = i < s->len;
    Value branch;
    if (has_branch) branch = s->cells[i++];
    if (!is_true(&cond)) continue;
    if (has_branch) eval_branch_value(r, &branch);
    else *r = cond;
    // Without /all the first true branch decides the result. With /all every true branch runs and
    // the last one wins.
    if (!all) return r;
  }
  return r;
}

const char* datatype_name_of(const Value* dt) { return type_name((int)dt->i); }

// For example, the word integer matches integer!. The name has 8 characters, the word has 7, and
// those 7 match the name's first 7 ignoring case.
bool word_names_datatype(const Value* word, const Value* dt) {
  const char* name = datatype_name_of(dt);
  const char* w = symbol_text(word->word.sym);
  size_t n = std::strlen(name);
  if (strcasecmp(w, name) == 0) return true;
  return std::strlen(w) == n - 1 && strncasecmp(w, name, n - 1) == 0;
}

// A word spelled like a datatype name in a cases block (integer!) matches
// a word value spelled like the name without its "!" (integer).
bool word_names_type_word(const Value* cand, const Value* v) {
  // Both values must have a type in the range from T_WORD to T_LIT_WORD.
  if (!(cand->type >= T_WORD && cand->type <= T_LIT_WORD && v->type >= T_WORD && v->type <= T_LIT_WORD)) return false;
  const char* c = symbol_text(cand->word.sym);
  const char* w = symbol_text(v->word.sym);
  size_t n = std::strlen(c);
  return n > 1 && c[n - 1] == '!' && std::strlen(w) == n - 1 && strncasecmp(c, w, n - 1) == 0;
}

bool switch_matches(const Value* cand, const Value* v) {
  // Loose equality is tried first. After it come type-name words, then a datatype paired with a
  // word in either order.
  if (values_equal(v, cand, false)) return true;
  if (word_names_type_word(cand, v)) return true;
  if (cand->type == T_DATATYPE && v->type >= T_WORD && v->type <= T_LIT_WORD) return word_names_datatype(v, cand);
  if (v->type == T_DATATYPE && cand->type >= T_WORD && cand->type <= T_LIT_WORD) return word_names_datatype(cand, v);
  return false;
}

// The cases are scanned left to right. Blocks met before a match are skipped, and any candidate
// that matches selects the next block. In [a b [x]], either a or b runs [x].
Value* n_switch(Value* r, Value* a, int) {
  if (a[1].type != T_BLOCK) return ret_none(r);
  Value value = a[0];
  Value cases = a[1];
  Series* s = cases.ser;
  bool matched = false;
  for (int32_t i = 0; i < s->len; i++) {
    Value* e = &s->cells[i];
    if (e->type == T_BLOCK || e->type == T_PAREN) {
      if (matched) {
        Value body = *e;
        do_series(r, body.ser, 0);
        return r;
      }
    } else if (!matched && switch_matches(e, &value)) {
      matched = true;
    }
  }
  // With no match, or a match with no block after it, /default evaluates its argument as a branch
  // value. Without /default the result is none.
  if (ref(a, 2)) {
    Value def = a[3];
    eval_branch_value(r, &def);
    return r;
  }
  return ret_none(r);
}

Value* n_loop(Value* r, Value* a, int) {
  run_loop(r, to_int64(&a[0]), &a[1]);
  return r;
}

Value* n_repeat(Value* r, Value* a, int) {
  WordRef var{};
  run_repeat(r, &a[0], to_int64(&a[1]), &a[2], &var);
  return r;
}

Value* n_foreach(Value* r, Value* a, int) {
  WordRef var{};
  run_foreach(r, &a[0], &a[1], &a[2], &var);
  return r;
}

// A data value that is not a block comes back unchanged. The index advances only when the element
// stays, because a removal shifts the next element into index i.
Value* n_remove_each(Value* r, Value* a, int) {
  Value word = a[0];
  Value data = a[1];
  Value body = a[2];
  if (data.type != T_BLOCK) return ret_value(r, &data);
  int32_t i = data.pos;
  while (i < data.ser->len) {
    Value e = data.ser->cells[i];
    assign_loop_var(&word, &e);
    Value res;
    run_block_value(&res, &body);
    if (is_true(&res)) series_remove(data.ser, i, 1);
    else i++;
  }
  // The result is the same block value, at its original position.
  return ret_value(r, &data);
}

// The word's starting value is saved. The body repeats while the word holds a string, binary or
// block whose position is inside the series. The word is looked up again after each body run,
// because the body may change it, and is restored at the end.
Value* forall_step(Value* r, const Value* word, int64_t step, const Value* body) {
  Value* cell = lookup_word(word);
  Value start;
  if (cell) start = *cell;
  else set_none(&start);
  set_none(r);
  int64_t iterations = 0;
  auto ok = [](const Value* v) {
    return (v->type == T_STRING || v->type == T_BINARY || v->type == T_BLOCK) && v->pos < v->ser->len;
  };
  Value cur = start;
  while (ok(&cur) && !over_limit(iterations++)) {
    run_block_value(r, body);
    if (loop_should_stop()) break;
    cell = lookup_word(word);
    if (!cell || !ok(cell)) break;
    // The step saturates and is clamped to 0..len. A step of 2 at position 4 of a 5-element series
    // gives 5, which ends the loop.
    int64_t p = add_sat(cell->pos, step);
    if (p > cell->ser->len) p = cell->ser->len;
    if (p < 0) p = 0;
    cell->pos = (int32_t)p;
    cur = *cell;
  }
  if ((cell = lookup_word(word))) store_word(cell, &start);
  return r;
}

Value* n_forall(Value* r, Value* a, int) {
  Value word = a[0], body = a[1];
  if (!is_any_word(word.type)) raise_expect_arg("forall", "word", "word!");
  return forall_step(r, &word, 1, &body);
}

Value* n_forskip(Value* r, Value* a, int) {
  Value word = a[0], body = a[2];
  if (!is_any_word(word.type)) raise_expect_arg("forskip", "word", "word!");
  // A skip that is not an integer steps by 1.
  int64_t step = a[1].type == T_INTEGER ? step_arg(&a[1], "forskip") : 1;
  return forall_step(r, &word, step, &body);
}

Value* n_while(Value* r, Value* a, int) {
  run_while(r, &a[0], &a[1]);
  return r;
}

Value* n_until(Value* r, Value* a, int) {
  run_until(r, &a[0]);
  return r;
}

Value* n_forever(Value* r, Value* a, int) {
  Value body = a[0];
  set_none(r);
  // over_limit bounds this loop, so it ends after that many rounds even without a break.
  for (int64_t k = 0; !over_limit(k); k++) {
    run_block_value(r, &body);
    if (loop_should_stop()) break;
  }
  return r;
}

// Calls a native of the table by name on two values (used by `for` to step
// and compare with the arithmetic and comparison rules).
void call_binary_native(Value* out, const char* name, const Value* x, const Value* y) {
  // The three rows are found once, on the first call. Any name other than add or greater? uses the
  // lesser? row.
  static const NativeRow* add_row = find_native("add");
  static const NativeRow* gt_row = find_native("greater?");
  static const NativeRow* lt_row = find_native("lesser?");
  const NativeRow* row = !strcmp(name, "add") ? add_row : !strcmp(name, "greater?") ? gt_row : lt_row;
  if (!row) raise_error("native-not-implemented", name);
  Value args[2] = {*x, *y};
  row->fn(out, args, 2);
}

Value* n_for(Value* r, Value* a, int) {
  Value word = a[0], cur = a[1], end = a[2], bump = a[3], body = a[4];
  // The sign of bump picks the direction. A negative bump stops once cur is lesser than end, and
  // any other bump stops once cur is greater. For i 1 3 1 the body sees 1, 2 and 3, then 4 is
  // greater and the loop ends.
  bool negative = (bump.type == T_INTEGER && bump.i < 0) || (bump.type == T_DECIMAL && bump.d < 0) ||
                  (bump.type == T_MONEY && bump.i < 0) || (bump.type == T_TIME && bump.i < 0);
  // Without a positive loop limit, at most 1000000 rounds run.
  int64_t cap = loop_limit() > 0 ? loop_limit() : 1000000;
  set_none(r);
  for (int64_t k = 0; k < cap; k++) {
    Value past;
    call_binary_native(&past, negative ? "lesser?" : "greater?", &cur, &end);
    if (is_true(&past)) break;
    assign_loop_var(&word, &cur);
    run_block_value(r, &body);
    if (loop_should_stop()) break;
    Value next;
    call_binary_native(&next, "add", &cur, &bump);
    cur = next;
  }
  return r;
}

Value* n_break(Value* r, Value* a, int) {
  // Only the signal is set here. The enclosing loop notices it and consumes it.
  g_exit_signal = EXIT_BREAK;
  return ret_none(r);
}

Value* n_return(Value* r, Value* a, int) {
  // The value waits in the global return slot until the function call picks it up.
  g_return_slot = a[0];
  g_exit_signal = EXIT_RETURN;
  return ret_none(r);
}

Value* n_exit(Value* r, Value* a, int) {
  // exit returns from the function with none as the result.
  set_none(&g_return_slot);
  g_exit_signal = EXIT_RETURN;
  return ret_none(r);
}

Value* n_comment(Value* r, Value* a, int) { return ret_none(r); }

// quit and halt end the program with status 0; quit/return n with n (the
// system keeps its low eight bits), so a script can report its own
// failures to the shell.
Value* n_quit(Value* r, Value* a, int count) {
  RefArg status = refinement(a, count, "return");
  if (!status.on) throw KelvoQuit{0};
  // /return without an integer argument raises an error. Otherwise 257, for example, gives status
  // 1.
  if (!status.arg || status.arg->type != T_INTEGER) raise_expect_arg("quit", "value", "integer!");
  throw KelvoQuit{(int)(status.arg->i & 0xFF)};
}

Value* n_else(Value* r, Value* a, int count) {
  if (count > 0) return ret_value(r, &a[0]);
  return ret_none(r);
}

// halt shares quit's handler, so it always ends the program with status 0.
const NativeRow rows[] = {
    {"if", "condition then-block /else else-block", n_if, NATIVE_IF},
    {"either", "condition true-block false-block", n_either, NATIVE_EITHER},
    {"unless", "condition block", n_unless, NATIVE_UNLESS},
    {"all", "block", n_all, NATIVE_ALL},
    {"any", "block", n_any, NATIVE_ANY},
    {"case", "block /all", n_case},
    {"switch", "value cases /default case /all", n_switch},
    {"else", "", n_else},
    {"loop", "count block", n_loop, NATIVE_LOOP},
    {"repeat", "'word count body", n_repeat, NATIVE_REPEAT},
    {"foreach", "'word data body", n_foreach, NATIVE_FOREACH},
    {"forall", "'word body", n_forall},
    {"forskip", "'word skip body", n_forskip},
    {"for", "'word start end bump body", n_for},
    {"forever", "body", n_forever},
    {"while", "cond-block body-block", n_while, NATIVE_WHILE},
    {"until", "block", n_until, NATIVE_UNTIL},
    {"remove-each", "'word data body", n_remove_each},
    {"break", "/return value", n_break},
    {"return", "value", n_return},
    {"exit", "", n_exit},
    {"comment", "value", n_comment},
    {"quit", "/return value", n_quit},
    {"halt", "", n_quit},
};

}  // namespace

NATIVE_FAMILY(control_natives_family, rows);
