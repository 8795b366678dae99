// Native fast paths for the hottest library functions. append makes about
// a dozen calls of its own for every value it adds, join a loop of them;
// while a body and the words it reads are as the library left them, the
// plain case calls the natives the body would end in (tail, insert, form)
// directly, in the body's order, so the result is the body's by
// construction.
#include "eval/library_fast.h"
#include <alloca.h>
#include <initializer_list>
#include <utility>
#include "core/context.h"
#include "core/series.h"
#include "core/symbols.h"
#include "eval/compiled.h"
#include "eval/eval.h"
#include "eval/func.h"

Func* g_library_append = nullptr;
Func* g_library_join = nullptr;

namespace {

const int kMaxDeps = 48;
const int kMaxBlocks = 24;

// A word the body reads and the function it held when the library loaded.
struct Dep {
  int32_t sym;
  Context* start;  // where the body's lookup of the word starts
  uint8_t type;
  Func* fn;
  Value* cell;     // where it was last found, trusted while the epoch holds
};

// Kept in static storage, which the collector scans: a function the user
// replaces cannot be reclaimed while it is remembered here, so its address
// is never reused by another function that would then pass the checks.
struct Library {
  Func* f;
  int ndeps;
  Dep deps[kMaxDeps];
  int nblocks;
  Series* blocks[kMaxBlocks];  // the body and every block, path and text in it
  uint32_t versions[kMaxBlocks];
  int32_t lens[kMaxBlocks];
  uint32_t epoch;              // g_context_epoch when the cells were found
};

Library g_append;
Library g_join;
Func* g_insert;
Func* g_tail;
Func* g_form;
int g_insert_dup = -1;  // slot of insert's /dup flag

bool add_dep(Library& lib, const Value* word) {
  if (word->word.bind == lib.f->ctx) return true;  // the function's own word
  Context* start = word->word.bind ? word->word.bind : lib.f->ctx;
  for (int k = 0; k < lib.ndeps; k++)
    if (lib.deps[k].sym == word->word.sym && lib.deps[k].start == start) return true;
  if (lib.ndeps == kMaxDeps) return false;
  Value* cell = lookup_in_chain(start, word->word.sym);
  if (!cell || !is_callable(cell->type)) return false;
  lib.deps[lib.ndeps++] = {word->word.sym, start, cell->type, cell->fn, cell};
  return true;
}

bool add_series(Library& lib, Series* s) {
  if (lib.nblocks == kMaxBlocks) return false;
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
    } else if ((v->type == T_BLOCK || v->type == T_PAREN) && v->ser) {
      if (!collect(lib, v->ser, depth + 1)) return false;
    } else if (v->type == T_STRING && v->ser) {
      // The fast paths start from empty text where a body copies a literal.
      if (v->ser->len != 0 || !add_series(lib, v->ser)) return false;
    } else if (is_any_path(v->type) && v->ser) {
      if (!add_series(lib, v->ser)) return false;
      const Value* head = v->ser->len > 0 ? &v->ser->cells[0] : nullptr;
      if (head && head->type == T_WORD && !add_dep(lib, head)) return false;
    }
  }
  return true;
}

// Calls a native with the given leading arguments, the rest none.
void call_args(Value* out, Func* native, const Value* given, int ngiven) {
  int n = native->nslots > ngiven ? native->nslots : ngiven;
  Value* args = (Value*)alloca(sizeof(Value) * n);
  for (int i = 0; i < n; i++) {
    if (i < ngiven) args[i] = given[i];
    else set_none(&args[i]);
  }
  call_native(out, native, args, n);
}

// insert tail series value, as /dup 1 when dup_one.
void insert_at_tail(const Value* series, const Value* value, bool dup_one) {
  int n = g_insert->nslots;
  Value* args = (Value*)alloca(sizeof(Value) * n);
  call_args(&args[0], g_tail, series, 1);
  args[1] = *value;
  for (int i = 2; i < n; i++) set_none(&args[i]);
  if (dup_one) {
    set_logic(&args[g_insert_dup], true);
    set_integer(&args[g_insert_dup + 1], 1);
  }
  Value ignored;
  call_native(&ignored, g_insert, args, n);
}

bool unchanged(Library& lib) {
  // Some natives change text without a new version, but the bodies' only
  // text is empty literals, which change only by growing.
  for (int b = 0; b < lib.nblocks; b++)
    if (lib.blocks[b]->version != lib.versions[b] || lib.blocks[b]->len != lib.lens[b]) return false;
  if (lib.epoch != g_context_epoch) {
    for (int k = 0; k < lib.ndeps; k++) {
      Dep& d = lib.deps[k];
      d.cell = lookup_in_chain(d.start, d.sym);
      if (!d.cell) return false;
    }
    lib.epoch = g_context_epoch;
  }
  for (int k = 0; k < lib.ndeps; k++) {
    const Dep& d = lib.deps[k];
    if (d.cell->type != d.type || d.cell->fn != d.fn) return false;
  }
  return true;
}

Func* root_function(const char* name, uint8_t type) {
  Value* v = context_get(g_root, intern_symbol(name));
  return v && v->type == type ? v->fn : nullptr;
}

// append series value, with neither refinement, of a string or block: the
// body's `insert/dup tail series :value 1`, then the series. A block into
// a string is formed first by the body, so it takes the body's way.
bool fast_append(Value* out, Func* f, Value* slots, int count) {
  if (count < 5 || slots[2].type != T_NONE || slots[3].type != T_NONE) return false;
  const Value* series = &slots[0];
  const Value* value = &slots[1];
  if (series->type != T_STRING && series->type != T_BLOCK) return false;
  if (value->type == T_UNSET || (series->type == T_STRING && value->type == T_BLOCK)) return false;
  if (!unchanged(g_append)) return false;
  insert_at_tail(series, value, true);
  *out = *series;
  return true;
}

// join of a block: the body's `out: copy ""` and, for each value from the
// block's head, `insert tail out form :item`.
bool fast_join(Value* out, Func* f, Value* slots, int count) {
  if (count < 1 || slots[0].type != T_BLOCK || !unchanged(g_join)) return false;
  Series* blk = slots[0].ser;
  Value text = make_string("");
  for (int32_t i = 0; i < blk->len; i++) {
    Value item = blk->cells[i];
    Value formed;
    call_args(&formed, g_form, &item, 1);
    insert_at_tail(&text, &formed, false);
  }
  *out = text;
  return true;
}

// Remembers the library function named name when its body reads nothing
// but functions and names each of the natives it will be run with.
Func* note(Library& lib, const char* name, int nslots, std::initializer_list<std::pair<const char*, Func*>> natives) {
  Func* f = root_function(name, T_FUNCTION);
  if (!f || f->nslots != nslots || f->body.type != T_BLOCK) return nullptr;
  lib.f = f;
  lib.epoch = g_context_epoch;
  if (!collect(lib, f->body.ser, 0)) return nullptr;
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
  g_insert = root_function("insert", T_NATIVE);
  g_tail = root_function("tail", T_NATIVE);
  g_form = root_function("form", T_NATIVE);
  if (!g_insert || !g_tail || !g_form) return;
  g_insert_dup = find_refinement_slot(g_insert, "dup");
  if (g_insert_dup < 2 || g_insert_dup + 1 >= g_insert->nslots) return;
  g_library_append = note(g_append, "append", 5, {{"insert", g_insert}, {"tail", g_tail}});
  g_library_join = note(g_join, "join", 1, {{"insert", g_insert}, {"tail", g_tail}, {"form", g_form}});
}

bool run_library_fast(Value* out, Func* f, Value* slots, int count) {
  if (f == g_library_append) return fast_append(out, f, slots, count);
  if (f == g_library_join) return fast_join(out, f, slots, count);
  return false;
}
