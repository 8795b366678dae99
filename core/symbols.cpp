// The symbol table. Spellings are interned once by exact bytes behind a hash
// index; each symbol records the id of its ASCII-lower-cased spelling, which
// is itself a symbol, so case-insensitive word matching compares integers.
// Texts live in a deque so the pointers handed out never move. The index is
// open addressing over each symbol's hash: every word a script loads is
// looked up here, and a general hash map spent most of a start's loading in
// hashing and node chasing.
#include "core/symbols.h"
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {
struct SymbolTable {
  std::deque<std::string> texts;
  std::vector<int32_t> folds;
  std::vector<uint8_t> infix;
  std::vector<uint32_t> hashes;  // of each symbol's spelling
  std::vector<int32_t> index;    // symbol ids by hash, -1 where free; a power of two long
};

uint32_t spelling_hash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// Keeps the index at most half full.
void grow_index(SymbolTable& t) {
  size_t cap = t.index.empty() ? 4096 : t.index.size() * 2;
  t.index.assign(cap, -1);
  for (int32_t id = 0; id < (int32_t)t.hashes.size(); id++) {
    size_t i = t.hashes[id] & (cap - 1);
    while (t.index[i] >= 0) i = (i + 1) & (cap - 1);
    t.index[i] = id;
  }
}
SymbolTable& table() {
  static SymbolTable* t = new SymbolTable();
  return *t;
}
void publish(SymbolTable& t) {
  g_symbol_folds = t.folds.data();
  g_symbol_infix = t.infix.data();
}
}

const int32_t* g_symbol_folds = nullptr;
const uint8_t* g_symbol_infix = nullptr;

int32_t intern_symbol(std::string_view spelling) {
  SymbolTable& t = table();
  if (t.texts.size() * 2 >= t.index.size()) grow_index(t);
  uint32_t h = spelling_hash(spelling);
  size_t mask = t.index.size() - 1;
  size_t i = h & mask;
  for (int32_t id; (id = t.index[i]) >= 0; i = (i + 1) & mask) {
    if (t.hashes[id] == h && t.texts[id] == spelling) return id;
  }
  int32_t id = (int32_t)t.texts.size();
  t.texts.emplace_back(spelling);
  t.folds.push_back(id);
  t.infix.push_back(0);
  t.hashes.push_back(h);
  publish(t);
  t.index[i] = id;
  std::string folded(spelling);
  bool changed = false;
  for (char& ch : folded) {
    if (ch >= 'A' && ch <= 'Z') { ch = (char)(ch + 32); changed = true; }
  }
  if (changed) {
    int32_t f = intern_symbol(folded);
    t.folds[id] = f;
  }
  return id;
}

const char* symbol_text(int32_t sym) { return table().texts[sym].c_str(); }
int32_t symbol_len(int32_t sym) { return (int32_t)table().texts[sym].size(); }
void mark_symbol_infix(int32_t sym) { table().infix[symbol_fold(sym)] = 1; }

Value make_word(std::string_view spelling, int type) {
  Value w;
  set_none(&w);
  w.type = (uint8_t)type;
  w.word.sym = intern_symbol(spelling);
  return w;
}

int32_t named_symbol(const char* name) {
  struct Entry {
    const char* name;
    int32_t sym;
  };
  static Entry cache[64];
  Entry& e = cache[((uintptr_t)name >> 3) & 63];
  if (e.name != name || std::strcmp(symbol_text(e.sym), name) != 0) e = {name, intern_symbol(name)};
  return e.sym;
}
