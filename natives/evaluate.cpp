// Natives that evaluate blocks: do, reduce, compose, collect and keep.
#include "core/context.h"
#include "core/series.h"
#include "eval/eval.h"
#include "eval/func.h"
#include "loader/load.h"
#include "natives/native.h"

namespace {

// The block keep appends to; collect saves and restores it with g_collecting, so a nested collect
// fills its own block and the outer one resumes afterwards.
Value g_collect_target;
bool g_collecting = false;

// Strings are loaded and files resolved as script paths before running in the current context;
// functions are called with no arguments; other values come back unchanged.
Value* n_do(Value* r, Value* a, int count) {
  Value v = a[0];
  switch (v.type) {
    case T_STRING: {
      Value blk = load_text(value_bytes(&v));
      do_block_current(r, &blk);
      return r;
    }
    case T_BLOCK: case T_PAREN:
      do_block_current(r, &v);
      return r;
    case T_FILE: {
      Value blk = load_file(resolve_script_path(value_bytes(&v)));
      do_block_current(r, &blk);
      return r;
    }
    case T_FUNCTION: case T_NATIVE: case T_ROUTINE:
      call_value(r, &v, nullptr, 0);
      return r;
    default:
      return ret_value(r, &v);
  }
}

Value* n_reduce(Value* r, Value* a, int) {
  reduce_value(r, &a[0]);
  return r;
}

Value* n_compose(Value* r, Value* a, int) {
  if (a[0].type != T_BLOCK && a[0].type != T_PAREN) return ret_value(r, &a[0]);
  Value src = a[0];
  // Room for at least 8 cells, more when the source is longer.
  Value out = make_block(src.ser->len > 8 ? src.ser->len : 8);
  for (int32_t i = 0; i < src.ser->len; i++) {
    Value e = src.ser->cells[i];
    if (e.type != T_PAREN) {
      series_append_cell(out.ser, &e);
      continue;
    }
    Value res;
    do_block_current(&res, &e);
    // A paren giving a one-element block is unwrapped, so (reduce [1]) composes as 1 rather than
    // [1].
    if (res.type == T_BLOCK && value_len(&res) == 1) res = res.ser->cells[res.pos];
    series_append_cell(out.ser, &res);
  }
  return ret_value(r, &out);
}

Value* n_collect(Value* r, Value* a, int) {
  Value saved_target = g_collect_target;
  bool saved_flag = g_collecting;
  Value target = make_block();
  g_collect_target = target;
  g_collecting = true;
  struct Restore {
    Value t; bool f;
    ~Restore() { g_collect_target = t; g_collecting = f; }
  } restore{saved_target, saved_flag};
  Value body = a[0];
  Value ignored;
  // A body that is not a block runs nothing and yields an empty block.
  if (body.type == T_BLOCK) do_block_current(&ignored, &body);
  return ret_value(r, &target);
}

Value* n_keep(Value* r, Value* a, int) {
  // Outside any collect keep only passes its value through.
  if (g_collecting && g_collect_target.type == T_BLOCK) series_append_cell(g_collect_target.ser, &a[0]);
  return ret_value(r, &a[0]);
}

const NativeRow rows[] = {
    {"do", "value /args arg /next", n_do, NATIVE_DO},
    {"reduce", "value /only words", n_reduce},
    {"compose", "value /deep /only", n_compose},
    {"collect", "body", n_collect},
    {"keep", "value /only", n_keep},
};

}  // namespace

NATIVE_FAMILY(block_natives_family, rows);
