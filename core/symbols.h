// The symbol table: every word spelling interned once, by exact bytes.
// Each symbol also carries the id of its case-folded spelling, so the
// case-insensitive matching that contexts do is an integer comparison.
#pragma once
#include <cstdint>
#include <string_view>
#include "core/value.h"

int32_t intern_symbol(std::string_view spelling);
const char* symbol_text(int32_t sym);
// The symbol of a name the caller spells as a literal, for lookups made on
// every call of a native: remembered by the text's address (and checked
// against its text), so it costs no hash lookup after the first.
int32_t named_symbol(const char* name);
int32_t symbol_len(int32_t sym);

// Per-symbol arrays, indexed by symbol id; reloaded whenever the table grows.
extern const int32_t* g_symbol_folds;
extern const uint8_t* g_symbol_infix;

// Id of the lower-cased spelling.
inline int32_t symbol_fold(int32_t sym) { return g_symbol_folds[sym]; }
inline bool same_word(int32_t a, int32_t b) { return symbol_fold(a) == symbol_fold(b); }

// Marks symbols that have ever been bound to an infix operator, so the
// evaluator can skip the operator lookup after most values.
void mark_symbol_infix(int32_t sym);
inline bool symbol_maybe_infix(int32_t sym) { return g_symbol_infix[symbol_fold(sym)] != 0; }

// A word cell of the given word type (word!, set-word!, ...) and spelling,
// unbound.
Value make_word(std::string_view spelling, int type = T_WORD);
