// A compact binary form of loaded blocks, for text that every start loads
// (the boot scripts): unpacking makes the same values, cell for cell, as
// loading the text did, without scanning it again.
#pragma once
#include <cstdint>
#include <string>
#include "core/value.h"

// The packed form of a block as load made it. False when it holds a value
// this form cannot carry (only what load makes is carried: words, series
// of every kind, and scalars), or a series twice.
bool pack_loaded(const Value* block, std::string& out);
// The block pack_loaded packed.
Value unpack_loaded(const uint8_t* data);
// True when two loaded values are the same cell for cell (words by
// spelling), series and their flags included: how a packed form is
// checked against the text it came from.
bool same_loaded(const Value* a, const Value* b);
