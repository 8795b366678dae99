// SHA-1 message digest (FIPS 180-4), used by checksum and its HMAC mode.
// Streaming interface so HMAC can hash the pad and the data without copying.
#pragma once
#include <cstddef>
#include <cstdint>

struct Sha1 {
  uint32_t state[5];
  uint64_t total;      // bytes fed so far
  uint8_t block[64];   // partial block awaiting more input
  size_t fill;
};

void sha1_init(Sha1* s);
void sha1_update(Sha1* s, const void* data, size_t n);
void sha1_final(Sha1* s, uint8_t digest[20]);
void sha1(const void* data, size_t n, uint8_t digest[20]);

// The block function on whole 64-byte blocks: the fastest one this processor
// supports, and the portable one (kept reachable so both can be tested).
void sha1_compress(uint32_t state[5], const uint8_t* blocks, size_t nblocks);
void sha1_compress_portable(uint32_t state[5], const uint8_t* blocks, size_t nblocks);
