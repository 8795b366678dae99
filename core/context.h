// Contexts: named value cells with a parent link. Objects, function frames
// and the global word space are all contexts. Lookup ignores letter case and
// the newest entry of a spelling wins; large contexts keep a hash index from
// folded symbol to newest entry so the root context is not scanned.
#pragma once
#include <cstdint>
#include "core/code_epoch.h"
#include "core/value.h"

struct Context {
  int32_t count;
  int32_t cap;
  uint32_t stamp;     // changes whenever an entry is dropped or shadowed by a newer one
  int32_t* syms;      // interned spellings, one per entry
  int32_t* folds;     // their case-folded symbols, for matching
  Value* vals;        // parallel value cells
  Context* parent;
  int32_t* index;     // open-addressing table of entry+1 by folded symbol, or null
  int32_t index_cap;
};

Context* new_context(Context* parent, int32_t capacity = 16);
// Appends an entry (even when the spelling exists) and returns its index.
int32_t context_add(Context* c, int32_t sym, const Value* v);
// Newest entry of the spelling in this context only, or -1.
int32_t context_find(const Context* c, int32_t sym);
Value* context_get(Context* c, int32_t sym);  // null when missing
int32_t context_set(Context* c, int32_t sym, const Value* v);
// Drops entries beyond count (used when a function call restores its frame).
void context_truncate(Context* c, int32_t count);


// Stores v in a word's cell. A function coming or going changes what the
// code naming the word does, so that moves the code epoch; every store
// into a context's cells other than a function call's own frame goes
// through here.
inline void store_word(Value* cell, const Value* v) {
  if (is_callable(cell->type) || is_callable(v->type)) g_epochs.code++;
  *cell = *v;
}

extern Context* g_root;
extern Context* g_current;

// Binds a word cell to c and drops the lookup it cached, so that its next
// lookup searches c afresh.
inline void bind_word(Value* w, Context* c) {
  w->word.bind = c;
  w->stamp = -1;
  w->word.slot = 0;
}

// Puts the current context back as it was when the guard was made, however
// the evaluation in between ends (normally, by an error or by a throw).
struct ContextGuard {
  Context* saved = g_current;
  ContextGuard() = default;
  ContextGuard(const ContextGuard&) = delete;
  ContextGuard& operator=(const ContextGuard&) = delete;
  ~ContextGuard() { g_current = saved; }
};

// The system object and a field of an object reached by a path of names,
// such as get_system_field("options/binary-base"); null when missing.
Value* get_system_field(const char* path);
Value* object_field(Context* c, const char* name);
