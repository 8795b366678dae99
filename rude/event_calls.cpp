// The window layer's calls into the language and its event objects.
#include "rude/event_calls.h"
#include <algorithm>
#include <cstdio>
#include <exception>
#include "core/context.h"
#include "core/error.h"
#include "core/symbols.h"
#include "eval/eval.h"
#include "eval/func.h"
#include "eval/guard.h"
#include "rude/face_fields.h"
#include "rude/window_registry.h"

namespace {

std::exception_ptr g_pending_exit;

enum Trap { ACTION_TRAP, EVENT_TRAP };

// Evaluates code (a block, or a function called with the arguments it
// declares) under a guard. An error prints the layer's error line; a quit
// or a throw that no guard stops is held for the pump. False unless the
// code ran to its end.
bool trapped(Trap trap, Value* out, const Value* code, const Value* args = nullptr, int n = 0) {
  set_none(out);
  if (g_pending_exit) return false;
  // Functions take the arguments they declare; extra ones are left off so
  // they never land in a refinement's slot.
  if (is_callable(code->type)) n = std::min(n, (int)code->fn->nargs);
  bool ok = false;
  try {
    KelvoError error;
    if (eval_guarded(out, code, STOP_ERRORS, &error, args, n) == ENDED_NORMALLY) {
      ok = true;
    } else {
      const char* id = error.id.empty() ? "?" : error.id.c_str();
      const char* arg = error.arg1 ? error.arg1->c_str() : "";
      if (trap == ACTION_TRAP) {
        std::printf("** Rude action error: %s %s\n", id, arg);
        std::fflush(stdout);
      } else {
        std::fflush(stdout);
        std::fprintf(stderr, "** Rude event error: %s %s\n", id, arg);
      }
    }
  } catch (...) {
    g_pending_exit = std::current_exception();
  }
  // A break or return left over from the handler must not stop whatever
  // block the interpreter resumes.
  g_exit_signal = EXIT_NONE;
  return ok;
}

}  // namespace

bool exit_pending() { return (bool)g_pending_exit; }

void rethrow_pending_exit() {
  if (!g_pending_exit) return;
  std::exception_ptr e = g_pending_exit;
  g_pending_exit = nullptr;
  std::rethrow_exception(e);
}

void action_call(const Value* face) {
  const Value* a = face_field(face, "action");
  if (!a) return;
  Value action = *a, out;
  Value args[2] = {*face};
  set_none(&args[1]);
  if (is_callable(action.type) || action.type == T_BLOCK) trapped(ACTION_TRAP, &out, &action, args, 2);
}

bool guarded_call(const Value* fn, const Value* args, int n, Value* out) {
  Value result;
  bool ok = trapped(EVENT_TRAP, &result, fn, args, n);
  if (out) *out = result;
  return ok;
}

bool feel_call(const Value* face, const char* name, const Value* args, int n, Value* out) {
  const Value* fn = face_field(face_object(face, "feel"), name);
  if (out) set_none(out);
  if (!fn || !is_callable(fn->type)) return false;
  return guarded_call(fn, args, n, out);
}

void make_event(Value* out, const char* type, int64_t x, int64_t y, const Value* key, const Value* face,
                const Value* window, Modifiers m) {
  Context* c = new_context(g_root, 12);
  Value v, none;
  set_none(&none);
  v = make_word(type);
  context_add(c, intern_symbol("type"), &v);
  context_add(c, intern_symbol("time"), &none);
  set_pair(&v, x, y);
  context_add(c, intern_symbol("offset"), &v);
  context_add(c, intern_symbol("key"), key ? key : &none);
  context_add(c, intern_symbol("face"), face);
  context_add(c, intern_symbol("window"), window);
  context_add(c, intern_symbol("value"), &none);
  set_logic(&v, m.shift);
  context_add(c, intern_symbol("shift"), &v);
  set_logic(&v, m.control);
  context_add(c, intern_symbol("control"), &v);
  set_logic(&v, m.alt);
  context_add(c, intern_symbol("alt"), &v);
  set_logic(&v, false);
  context_add(c, intern_symbol("double-click"), &v);
  set_object(out, c);
}

bool window_detect(WindowRecord* w, const Value* event) {
  Value face = w->face;
  const Value* fn = face_field(face_object(&face, "feel"), "detect");
  if (!fn || !is_callable(fn->type)) return false;
  Value args[2] = {face, *event}, out;
  if (!feel_call(&face, "detect", args, 2, &out)) return true;
  return out.type != T_OBJECT;
}

bool engage(const Value* face, const char* act, const Value* event) {
  Value args[3] = {*face, make_word(act), *event};
  return feel_call(face, "engage", args, 3);
}
