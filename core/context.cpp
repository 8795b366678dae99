// Contexts: parallel arrays of spellings and value cells with a parent link.
// Small contexts (function frames, most objects) are scanned from the newest
// entry; larger ones keep an open-addressing index from folded symbol to the
// newest entry, so lookups in the root context are constant time.
#include "core/context.h"
#include <cstring>
#include <string_view>
#include "core/memory.h"
#include "core/collector.h"
#include "core/symbols.h"

Epochs g_epochs = {1, 1};
Context* g_root = nullptr;
Context* g_current = nullptr;

// Contexts holding more than this many entries get a hash index; truncating back to this many or
// fewer drops it again.
static const int32_t kIndexThreshold = 12;

// Capacity is raised to at least 4 so that the doubling in context_add always grows the arrays.
// The symbol arrays hold only integers and go in atomic blocks, while the value cells are
// allocated as scanned memory. No index is built until the context passes kIndexThreshold.
Context* new_context(Context* parent, int32_t capacity) {
  if (capacity < 4) capacity = 4;
  gc_stress_tick();
  Context* c = (Context*)gc_alloc(sizeof(Context));
  c->count = 0;
  c->cap = capacity;
  c->stamp = 0;
  c->syms = (int32_t*)gc_alloc_atomic(sizeof(int32_t) * capacity);
  c->folds = (int32_t*)gc_alloc_atomic(sizeof(int32_t) * capacity);
  c->vals = (Value*)gc_alloc(sizeof(Value) * capacity);
  c->parent = parent;
  c->index = nullptr;
  c->index_cap = 0;
  return c;
}

// Multiplying spreads nearby fold numbers across the table; callers keep only the low bits with
// the mask.
static inline uint32_t hash_fold(int32_t f) { return (uint32_t)f * 2654435761u; }

// Linear probing. Slots hold entry+1, so 0 marks an empty slot. A slot already holding the same
// fold is overwritten, which keeps the index pointing at the newest entry of each spelling. This
// needs a free slot, which rebuild_index and context_add guarantee by keeping index_cap above
// count*2+2.
static void index_put(Context* c, int32_t fold, int32_t entry) {
  uint32_t mask = (uint32_t)c->index_cap - 1;
  for (uint32_t h = hash_fold(fold) & mask;; h = (h + 1) & mask) {
    int32_t e = c->index[h];
    if (e == 0 || c->folds[e - 1] == fold) {
      c->index[h] = entry + 1;
      return;
    }
  }
}

// The size is the smallest power of two, at least 32, that is not below count*2+2: 13 entries need
// 28 and get 32, and 20 entries need 42 and get 64. Entries are inserted oldest first, so the
// newest of each fold ends up in the index.
static void rebuild_index(Context* c) {
  int32_t cap = 32;
  while (cap < c->count * 2 + 2) cap *= 2;
  c->index = (int32_t*)gc_alloc_atomic(sizeof(int32_t) * cap);
  std::memset(c->index, 0, sizeof(int32_t) * cap);
  c->index_cap = cap;
  for (int32_t i = 0; i < c->count; i++) index_put(c, c->folds[i], i);
}

// When full, the arrays are copied into ones twice as large, and the context keeps only the new
// ones.
int32_t context_add(Context* c, int32_t sym, const Value* v) {
  if (c->count == c->cap) {
    int32_t cap = c->cap * 2;
    int32_t* syms = (int32_t*)gc_alloc_atomic(sizeof(int32_t) * cap);
    int32_t* folds = (int32_t*)gc_alloc_atomic(sizeof(int32_t) * cap);
    Value* vals = (Value*)gc_alloc(sizeof(Value) * cap);
    std::memcpy(syms, c->syms, sizeof(int32_t) * c->count);
    std::memcpy(folds, c->folds, sizeof(int32_t) * c->count);
    std::memcpy(vals, c->vals, sizeof(Value) * c->count);
    c->syms = syms;
    c->folds = folds;
    c->vals = vals;
    c->cap = cap;
  }
  // Cached entry indexes stay valid while entries are only appended, unless
  // the new entry shadows an older one of the same spelling.
  if (context_find(c, sym) >= 0) c->stamp++;
  g_epochs.context++;
  int32_t i = c->count++;
  c->syms[i] = sym;
  c->folds[i] = symbol_fold(sym);
  c->vals[i] = *v;
  if (c->index) {
    if (c->count * 2 + 2 > c->index_cap) rebuild_index(c);
    else index_put(c, c->folds[i], i);
  } else if (c->count > kIndexThreshold) {
    rebuild_index(c);
  }
  return i;
}

// An indexed lookup stops at the first empty slot, and some slot is always empty. The unindexed
// scan runs from the newest entry, so a shadowing entry wins.
int32_t context_find(const Context* c, int32_t sym) {
  int32_t fold = symbol_fold(sym);
  if (c->index) {
    uint32_t mask = (uint32_t)c->index_cap - 1;
    for (uint32_t h = hash_fold(fold) & mask;; h = (h + 1) & mask) {
      int32_t e = c->index[h];
      if (e == 0) return -1;
      if (c->folds[e - 1] == fold) return e - 1;
    }
  }
  for (int32_t i = c->count - 1; i >= 0; i--)
    if (c->folds[i] == fold) return i;
  return -1;
}

Value* context_get(Context* c, int32_t sym) {
  int32_t i = context_find(c, sym);
  return i < 0 ? nullptr : &c->vals[i];
}

// An existing entry is overwritten through store_word, so adding or dropping a function moves the
// code epoch; a missing spelling is appended.
int32_t context_set(Context* c, int32_t sym, const Value* v) {
  int32_t i = context_find(c, sym);
  if (i >= 0) {
    store_word(&c->vals[i], v);
    return i;
  }
  return context_add(c, sym, v);
}

// The dropped cells are zeroed so the array no longer reaches their values. The index is rebuilt
// because it may point at dropped entries, or at newer entries that shadowed older ones which are
// now visible again.
void context_truncate(Context* c, int32_t count) {
  if (count >= c->count) return;
  std::memset(c->vals + count, 0, sizeof(Value) * (c->count - count));
  c->count = count;
  c->stamp++;
  g_epochs.context++;
  if (c->index) {
    if (count > kIndexThreshold) rebuild_index(c);
    else { c->index = nullptr; c->index_cap = 0; }
  }
}

Value* object_field(Context* c, const char* name) { return context_get(c, intern_symbol(name)); }

// Each name between slashes is looked up in the previous object. Any missing name or non-object
// along the way gives null, and an empty path returns the system value itself.
Value* get_system_field(const char* path) {
  if (!g_root) return nullptr;
  static const int32_t system_sym = intern_symbol("system");
  Value* cur = context_get(g_root, system_sym);
  const char* p = path;
  while (cur && *p) {
    if (cur->type != T_OBJECT) return nullptr;
    const char* slash = std::strchr(p, '/');
    size_t n = slash ? (size_t)(slash - p) : std::strlen(p);
    cur = context_get(cur->ctx, intern_symbol(std::string_view(p, n)));
    p += n;
    if (*p == '/') p++;
  }
  return cur;
}
