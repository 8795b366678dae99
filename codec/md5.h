// MD5 message digest (RFC 1321), used by checksum and its HMAC mode.
// Streaming interface so HMAC can hash the pad and the data without copying.
#pragma once
#include <cstddef>
#include <cstdint>

struct Md5 {
  uint32_t state[4];
  uint64_t total;      // bytes fed so far
  uint8_t block[64];   // partial block awaiting more input
  size_t fill;
};

void md5_init(Md5* m);
void md5_update(Md5* m, const void* data, size_t n);
void md5_final(Md5* m, uint8_t digest[16]);
void md5(const void* data, size_t n, uint8_t digest[16]);
