// A compact binary form of loaded blocks, for text that every start loads
// (the boot scripts): unpacking makes the same values, cell for cell, as
// loading the text did, without scanning it again.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>
#include "core/value.h"

// Packs blocks that share one table of symbol spellings, so a start interns
// each spelling once however many blocks use it.
struct LoadedPacker {
  std::vector<int32_t> syms;
  std::unordered_map<int32_t, uint32_t> sym_index;

  // The packed form of a block as load made it. False when it holds a
  // value this form cannot carry (only what load makes is carried: words,
  // series of every kind, and scalars), or a series twice.
  bool pack(const Value* block, std::string& out);
  // The spellings of every symbol the packed blocks use.
  std::string symbols() const;
};

// The symbols of a table LoadedPacker::symbols made, interned, by index.
std::vector<int32_t> unpack_symbols(const uint8_t* data);
// A block LoadedPacker::pack packed, its words spelled by syms.
Value unpack_loaded(const uint8_t* data, const int32_t* syms);
// True when two loaded values are the same cell for cell (words by
// spelling), series and their flags included: how a packed form is
// checked against the text it came from.
bool same_loaded(const Value* a, const Value* b);
