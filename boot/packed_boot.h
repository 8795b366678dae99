// The boot scripts and the natives' specs in packed form, made at build
// time by loading their texts (tools/pack_boot.cpp), so that a start
// unpacks them instead of scanning them.
#pragma once
#include <cstddef>
#include <cstdint>

struct PackedScript {
  const char* name;
  const uint8_t* data;
};

struct PackedBoot {
  const uint8_t* symbols;  // the spellings the packed blocks' words index
  const PackedScript* scripts;  // ends with a null name
  const uint8_t* const* native_specs;  // by native table row
  int native_count;
};

// Set by the program before it boots; null in the programs built without
// the packed form (the packer itself, the unit tests), which load the texts.
extern const PackedBoot* g_packed_boot;
