// Case-insensitive hash behind checksum /hash: equal texts that differ only
// in letter case (ASCII or Latin-1) hash alike, so the value can index a
// case-insensitive table.
#include "codec/text_hash.h"

namespace {

struct UpperTable {
  uint8_t t[256];
  UpperTable() {
    for (int i = 0; i < 256; i++) t[i] = (uint8_t)i;
    for (int i = 'a'; i <= 'z'; i++) t[i] = (uint8_t)(i - 32);
    for (int i = 224; i <= 254; i++)
      if (i != 247) t[i] = (uint8_t)(i - 32);
    t[154] = 138;
    t[157] = 141;
    t[158] = 142;
    t[255] = 159;
  }
};

inline void mix(uint32_t& a, uint32_t& b, uint32_t& c) {
  a -= b; a -= c; a ^= c >> 13;
  b -= c; b -= a; b ^= a << 8;
  c -= a; c -= b; c ^= b >> 13;
  a -= b; a -= c; a ^= c >> 12;
  b -= c; b -= a; b ^= a << 16;
  c -= a; c -= b; c ^= b >> 5;
  a -= b; a -= c; a ^= c >> 3;
  b -= c; b -= a; b ^= a << 10;
  c -= a; c -= b; c ^= b >> 15;
}

}  // namespace

uint32_t case_insensitive_hash(const uint8_t* data, size_t n) {
  static const UpperTable up;
  auto u = [&](size_t i) { return (uint32_t)up.t[data[i]]; };
  auto word = [&](size_t i) { return u(i) | u(i + 1) << 8 | u(i + 2) << 16 | u(i + 3) << 24; };
  uint32_t a = 0x9E3779B9, b = 0x9E3779B9, c = 0x9E3779B9;
  size_t i = 0;
  for (; n - i >= 12; i += 12) {
    a += word(i);
    b += word(i + 4);
    c += word(i + 8);
    mix(a, b, c);
  }
  c += (uint32_t)n;
  // The tail is taken from the end of the data backwards: k0 is the last byte.
  const size_t rest = n - i;
  auto k = [&](size_t j) { return j < rest ? u(n - 1 - j) : 0u; };
  c += k(10) << 24 | k(9) << 16 | k(8) << 8;
  b += k(7) << 24 | k(6) << 16 | k(5) << 8 | k(4);
  a += k(3) << 24 | k(2) << 16 | k(1) << 8 | k(0);
  mix(a, b, c);
  return c;
}
