// The case-insensitive hash of checksum /hash: bytes are folded to upper
// case (ASCII and Latin-1 letters) before a golden-ratio mixing hash.
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t case_insensitive_hash(const uint8_t* data, size_t n);
