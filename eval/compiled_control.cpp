// Loop natives in the compiled form: all, any, loop, repeat, foreach,
// while and until. Once a call node has checked that the word still holds
// the native and gathered the arguments, the loop runs here in place of
// the native call, with the loop word's place remembered from one run of
// the loop to the next; the loops themselves are the natives' own
// (eval/loops.cpp).
#include <gc.h>
#include "eval/compiled_nodes.h"
#include "eval/loops.h"

namespace {

// True when f is a loop native with the arguments its native reads (none
// of them has refinements).
bool is_loop_native(const Func* f) {
  if (!f->native || f->routine || f->infix || !f->row || f->nrefs != 0) return false;
  switch (f->row->kind) {
    case NATIVE_ALL: case NATIVE_ANY: case NATIVE_UNTIL: return f->nargs == 1;
    case NATIVE_LOOP: case NATIVE_WHILE: return f->nargs == 2;
    case NATIVE_REPEAT: case NATIVE_FOREACH: return f->nargs == 3;
    default: return false;
  }
}

}  // namespace

CallNode* control_call(CallNode* n) {
  if (n->mode != CALL_NATIVE) return n;
  if (!is_loop_native(n->f)) return series_access_call(n);
  ControlNode* c = (ControlNode*)GC_MALLOC(sizeof(ControlNode));
  *static_cast<CallNode*>(c) = *n;
  c->mode = CALL_CONTROL;
  return c;
}

bool run_control(Value* out, CallNode* n, Value* a) {
  WordRef* var = &static_cast<ControlNode*>(n)->loop_var;
  switch (n->f->row->kind) {
    case NATIVE_ALL: run_all(out, &a[0]); return true;
    case NATIVE_ANY: run_any(out, &a[0]); return true;
    case NATIVE_WHILE: run_while(out, &a[0], &a[1]); return true;
    case NATIVE_UNTIL: run_until(out, &a[0]); return true;
    // Counts other than integers take the native's conversions.
    case NATIVE_LOOP:
      if (a[0].type != T_INTEGER) return false;
      run_loop(out, a[0].i, &a[1]);
      return true;
    case NATIVE_REPEAT:
      if (a[1].type != T_INTEGER) return false;
      run_repeat(out, &a[0], a[1].i, &a[2], var);
      return true;
    case NATIVE_FOREACH: run_foreach(out, &a[0], &a[1], &a[2], var); return true;
    default: return false;
  }
}
