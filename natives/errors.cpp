// The guards and the error value natives: try, attempt, catch, throw,
// disarm, error, and raise, which lets library code report its own errors.
#include <cstring>
#include <string>
#include "core/memory.h"
#include "core/context.h"
#include "core/datatypes.h"
#include "core/error.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "eval/guard.h"
#include "loader/mold.h"
#include "natives/native.h"

namespace {

// A block, or any other value as its own result; functions are not called.
bool is_guarded_block(const Value* v) { return v->type == T_BLOCK || v->type == T_PAREN; }

// A non-block argument comes back unchanged; otherwise the block runs with errors stopped, and
// when it ends by error the result is replaced by an error value made from the caught error and
// the block's series.
Value* n_try(Value* r, Value* a, int) {
  Value blk = a[0];
  if (!is_guarded_block(&blk)) return ret_value(r, &blk);
  KelvoError error;
  if (eval_guarded(r, &blk, STOP_ERRORS, &error) == ENDED_BY_ERROR) make_error_value(r, error, blk.ser);
  return r;
}

// Guards errors like try but asks for no error record, so on an error the result is whatever
// eval_guarded leaves in r rather than an error value.
Value* n_attempt(Value* r, Value* a, int) {
  Value blk = a[0];
  if (!is_guarded_block(&blk)) return ret_value(r, &blk);
  eval_guarded(r, &blk, STOP_ERRORS);
  return r;
}

// Stops throws instead of errors, so a throw inside the block ends it and its value becomes the
// result.
Value* n_catch(Value* r, Value* a, int) {
  Value blk = a[0];
  if (!is_guarded_block(&blk)) return ret_value(r, &blk);
  eval_guarded(r, &blk, STOP_THROWS);
  return r;
}

// Raises no-catch when no catch is active, so a throw never unwinds with nothing to stop it;
// otherwise the thrown value travels in a KelvoThrow exception.
Value* n_throw(Value* r, Value* a, int) {
  if (!throw_has_catch()) raise_error("no-catch");
  throw KelvoThrow{a[0]};
}

// The datatypes named in a space-separated list, as a block.
Value datatype_list(const char* names) {
  // For example "any-string! integer!" gives a block of the string and integer datatypes:
  // any-string! stands for string and series! for block.
  Value blk = make_block();
  const char* p = names;
  while (*p) {
    while (*p == ' ') p++;
    const char* start = p;
    while (*p && *p != ' ') p++;
    std::string name(start, p);
    // Trailing spaces leave an empty name at the end; the outer test on *p then ends the loop.
    if (name.empty()) continue;
    int code = -1;
    if (!strcasecmp(name.c_str(), "any-string!")) code = T_STRING;
    else if (!strcasecmp(name.c_str(), "series!")) code = T_BLOCK;
    else
      for (int c = 0; c <= 37; c++)
        if (!strcasecmp(name.c_str(), type_name(c))) { code = c; break; }
    // Names that match no datatype are skipped rather than failing.
    if (code < 0) continue;
    Value dt;
    set_datatype(&dt, code);
    series_append_cell(blk.ser, &dt);
  }
  return blk;
}

// Turns an error into an object with code, type, id, arg1 to arg3, near and where; a missing
// category reads as the word user and a missing id as error.
Value* n_disarm(Value* r, Value* a, int) {
  if (a[0].type != T_ERROR) return ret_value(r, &a[0]);
  ErrorRec* e = a[0].err;
  Context* c = new_context(g_root);
  Value v;
  set_integer(&v, e->code);
  context_add(c, intern_symbol("code"), &v);
  v = make_word(e->category ? e->category : "user", T_WORD);
  context_add(c, intern_symbol("type"), &v);
  v = make_word(e->id ? e->id : "error", T_WORD);
  context_add(c, intern_symbol("id"), &v);
  const char* names[3] = {"arg1", "arg2", "arg3"};
  for (int k = 0; k < 3; k++) {
    const char* text = e->args[k];
    // The kind picks the shape of each argument: 0 or no text gives none, 1 a lit-word, 4 a word,
    // 3 a block of datatypes, anything else a string.
    int kind = e->kinds[k];
    if (!text || kind == 0) set_none(&v);
    else if (kind == 1) v = make_word(text, T_LIT_WORD);
    else if (kind == 4) v = make_word(text, T_WORD);
    else if (kind == 3) v = datatype_list(text);
    else v = make_string(text);
    context_add(c, intern_symbol(names[k]), &v);
  }
  // Near and where are given from their heads, position 0.
  if (e->near) set_series(&v, T_BLOCK, e->near, 0);
  else set_none(&v);
  context_add(c, intern_symbol("near"), &v);
  if (e->where) set_series(&v, T_BLOCK, e->where, 0);
  else set_none(&v);
  context_add(c, intern_symbol("where"), &v);
  set_object(r, c);
  return r;
}

// The argument is not used: the record is zero-filled, so disarm shows it as type user, id error,
// with none for every argument, near and where.
Value* n_error(Value* r, Value* a, int) {
  set_none(r);
  r->type = T_ERROR;
  ErrorRec* e = (ErrorRec*)gc_alloc(sizeof(ErrorRec));
  std::memset(e, 0, sizeof *e);
  r->err = e;
  return r;
}

// Dialects written in the language (the layout dialect among them) report a
// mistake the way natives do: an id, then what was wrong and where.
Value* n_raise(Value* r, Value* a, int) {
  // Each of the three arguments is formed unless it is none or unset; an empty id becomes error
  // and empty texts go to raise_error as null.
  std::string text[3];
  for (int i = 0; i < 3; i++)
    if (a[i].type != T_NONE && a[i].type != T_UNSET) text[i] = form_value(&a[i]);
  if (text[0].empty()) text[0] = "error";
  raise_error(text[0].c_str(), text[1].empty() ? nullptr : text[1].c_str(),
              text[2].empty() ? nullptr : text[2].c_str());
}

const NativeRow rows[] = {
    {"try", "block", n_try},
    {"attempt", "block", n_attempt},
    {"catch", "block /name word", n_catch},
    {"throw", "value /name word", n_throw},
    {"disarm", "error", n_disarm},
    {"error", "value", n_error},
    {"raise", "id arg1 arg2", n_raise},
};

}  // namespace

NATIVE_FAMILY(error_natives_family, rows);
