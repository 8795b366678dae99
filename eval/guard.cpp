// Evaluation under a guard: C++ catch blocks for the error and throw
// exceptions, with the current context put back however the code ends.
#include "eval/guard.h"
#include "core/context.h"
#include "core/memory.h"
#include "eval/eval.h"

namespace {
// Guards that stop throws, innermost last.
int g_catch_depth = 0;

struct CatchDepth {
  bool counted;
  explicit CatchDepth(bool count) : counted(count) { g_catch_depth += counted; }
  ~CatchDepth() { g_catch_depth -= counted; }
};

void run(Value* out, const Value* code, const Value* args, int nargs) {
  if (code->type == T_BLOCK || code->type == T_PAREN) do_block_current(out, code);
  else if (is_callable(code->type)) call_value(out, code, args, nargs);
  else *out = *code;
}
}  // namespace

bool throw_has_catch() { return g_catch_depth > 0; }

GuardEnd eval_guarded(Value* out, const Value* code, uint8_t stops, KelvoError* error, const Value* args,
                      int nargs) {
  ContextGuard context;
  CatchDepth depth((stops & STOP_THROWS) != 0);
  Value copy = *code;
  try {
    with_memory_errors([&] { run(out, &copy, args, nargs); });
    return ENDED_NORMALLY;
  } catch (KelvoError& e) {
    if (!(stops & STOP_ERRORS)) throw;
    set_none(out);
    if (error) *error = std::move(e);
    return ENDED_BY_ERROR;
  } catch (KelvoThrow& t) {
    if (!(stops & STOP_THROWS)) throw;
    *out = t.value;
    return ENDED_BY_THROW;
  }
}
