// The make native's evaluator side: objects, clones of objects and
// functions. Every other datatype is built by the conversion natives.
#include "core/context.h"
#include "core/error.h"
#include "core/series.h"
#include "eval/eval.h"
#include "eval/func.h"
#include "eval/objects.h"
#include "natives/convert.h"
#include "natives/native.h"


namespace {

Value* n_make(Value* r, Value* a, int count) {
  const Value& kind = a[0];
  if (kind.type == T_DATATYPE && kind.i == T_OBJECT) {
    make_object(r, &a[1]);
    return r;
  }
  if (kind.type == T_OBJECT) {
    clone_object(r, kind.ctx, &a[1]);
    return r;
  }
  if (kind.type == T_DATATYPE && kind.i == T_FUNCTION) {
    Value spec = a[1];
    Value body = count >= 3 && a[2].type == T_BLOCK ? a[2] : make_block(1);
    if (spec.type != T_BLOCK) spec = make_block(1);
    Func* f = make_function(&spec, &body);
    if (count >= 4 && f->nargs > 0 && f->ctx->count > 0) f->ctx->vals[0] = a[3];
    set_func_value(r, f);
    return r;
  }
  return make_datatype_value(r, a, count);
}

const NativeRow rows[] = {
    {"make", "type spec", n_make, NATIVE_MAKE},
};

}  // namespace

NATIVE_FAMILY(make_natives_family, rows);
