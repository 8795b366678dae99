// The 24-bit CRC and the Internet checksum behind checksum's default and
// /tcp modes.
#include "natives/crc.h"
#include <cstring>

namespace {

struct Crc24Table {
  uint32_t t[256];
  Crc24Table() {
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t reg = 0, val = i << 16;
      for (int k = 0; k < 8; k++) {
        if ((reg ^ val) & 0x800000) reg = ((reg << 1) ^ 0x864CFB) & 0xFFFFFF;
        else reg = (reg << 1) & 0xFFFFFF;
        val <<= 1;
      }
      t[i] = reg;
    }
  }
};

}  // namespace

uint32_t crc24(const uint8_t* data, size_t n) {
  static const Crc24Table table;
  if (n == 0) return 0;
  uint32_t reg = (uint32_t)((n + data[0]) & 0xFFFFFF);
  for (size_t i = 0; i < n; i++)
    reg = ((reg << 8) & 0xFFFFFF) ^ table.t[((reg >> 16) ^ data[i]) & 0xFF];
  return reg;
}

uint32_t internet_checksum(const uint8_t* data, size_t n) {
  // Summing 32-bit big-endian words into a 64-bit accumulator gives the same
  // ones' complement sum as 16-bit words (RFC 1071, section 2(C)), four
  // times fewer additions; the carries are folded at the end.
  uint64_t sum = 0;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t w;
    std::memcpy(&w, data + i, 4);
    sum += __builtin_bswap32(w);
  }
  for (; i + 2 <= n; i += 2) sum += (uint32_t)data[i] << 8 | data[i + 1];
  if (i < n) sum += (uint32_t)data[i] << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return (uint32_t)(~sum & 0xFFFF);
}
