// The 24-bit CRC and the Internet checksum behind checksum's default and
// /tcp modes.
#include "codec/crc.h"
#include <cstring>

namespace {

// The register is kept in the top 24 bits of a 32-bit word, so eight bytes
// can be folded in per step through eight tables ("slicing"): t[k][i] is
// the register after byte i followed by k zero bytes, starting from zero.
struct Crc24Tables {
  uint32_t t[8][256];
  Crc24Tables() {
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t reg = 0, val = i << 16;
      for (int k = 0; k < 8; k++) {
        if ((reg ^ val) & 0x800000) reg = ((reg << 1) ^ 0x864CFB) & 0xFFFFFF;
        else reg = (reg << 1) & 0xFFFFFF;
        val <<= 1;
      }
      t[0][i] = reg << 8;
    }
    for (int k = 1; k < 8; k++)
      for (int i = 0; i < 256; i++) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
  }
};

}  // namespace

uint32_t crc24(const uint8_t* data, size_t n) {
  static const Crc24Tables tables;
  const auto& t = tables.t;
  if (n == 0) return 0;
  uint32_t reg = (uint32_t)((n + data[0]) & 0xFFFFFF) << 8;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint32_t hi;
    std::memcpy(&hi, data + i, 4);
    reg ^= __builtin_bswap32(hi);
    reg = t[7][reg >> 24] ^ t[6][(reg >> 16) & 0xFF] ^ t[5][(reg >> 8) & 0xFF] ^ t[4][reg & 0xFF] ^
          t[3][data[i + 4]] ^ t[2][data[i + 5]] ^ t[1][data[i + 6]] ^ t[0][data[i + 7]];
  }
  for (; i < n; i++) reg = (reg << 8) ^ t[0][(reg >> 24) ^ data[i]];
  return reg >> 8;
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
