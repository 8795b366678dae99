// MD5 (RFC 1321): the compression function fully unrolled, since checksum
// over large binaries spends all its time here.
#include "codec/md5.h"
#include <cstring>

namespace {

// Every shift used below lies between 4 and 23, so x >> (32 - s) never shifts by 32.
inline uint32_t rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }
inline uint32_t load_le32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);  // x86-64 is little-endian, as MD5 words are
  return v;
}

// F takes y's bits where x has ones and z's elsewhere; G takes x's bits where z has ones and y's
// elsewhere.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Two statements with no braces, so it must stand as a whole statement; the argument order rotates
// across each four lines, moving the roles of a, b, c and d without copying values.
#define MD5_STEP(f, a, b, c, d, k, t, s) \
  a += f(b, c, d) + w[k] + (uint32_t)(t); \
  a = rotl(a, s) + b

// Hashes nblocks consecutive 64-byte blocks, keeping the state in locals between blocks and
// storing it once at the end; each block ends by adding back the values saved before its 64 steps.
void md5_blocks(uint32_t st[4], const uint8_t* p, size_t nblocks) {
  uint32_t a = st[0], b = st[1], c = st[2], d = st[3];
  for (; nblocks > 0; nblocks--, p += 64) {
    uint32_t w[16];
    for (int i = 0; i < 16; i++) w[i] = load_le32(p + 4 * i);
    const uint32_t sa = a, sb = b, sc = c, sd = d;

    MD5_STEP(MD5_F, a, b, c, d, 0, 0xd76aa478, 7);
    MD5_STEP(MD5_F, d, a, b, c, 1, 0xe8c7b756, 12);
    MD5_STEP(MD5_F, c, d, a, b, 2, 0x242070db, 17);
    MD5_STEP(MD5_F, b, c, d, a, 3, 0xc1bdceee, 22);
    MD5_STEP(MD5_F, a, b, c, d, 4, 0xf57c0faf, 7);
    MD5_STEP(MD5_F, d, a, b, c, 5, 0x4787c62a, 12);
    MD5_STEP(MD5_F, c, d, a, b, 6, 0xa8304613, 17);
    MD5_STEP(MD5_F, b, c, d, a, 7, 0xfd469501, 22);
    MD5_STEP(MD5_F, a, b, c, d, 8, 0x698098d8, 7);
    MD5_STEP(MD5_F, d, a, b, c, 9, 0x8b44f7af, 12);
    MD5_STEP(MD5_F, c, d, a, b, 10, 0xffff5bb1, 17);
    MD5_STEP(MD5_F, b, c, d, a, 11, 0x895cd7be, 22);
    MD5_STEP(MD5_F, a, b, c, d, 12, 0x6b901122, 7);
    MD5_STEP(MD5_F, d, a, b, c, 13, 0xfd987193, 12);
    MD5_STEP(MD5_F, c, d, a, b, 14, 0xa679438e, 17);
    MD5_STEP(MD5_F, b, c, d, a, 15, 0x49b40821, 22);

    // Later rounds read the sixteen words in other orders, given by the sixth argument, with their
    // own rotation amounts.
    MD5_STEP(MD5_G, a, b, c, d, 1, 0xf61e2562, 5);
    MD5_STEP(MD5_G, d, a, b, c, 6, 0xc040b340, 9);
    MD5_STEP(MD5_G, c, d, a, b, 11, 0x265e5a51, 14);
    MD5_STEP(MD5_G, b, c, d, a, 0, 0xe9b6c7aa, 20);
    MD5_STEP(MD5_G, a, b, c, d, 5, 0xd62f105d, 5);
    MD5_STEP(MD5_G, d, a, b, c, 10, 0x02441453, 9);
    MD5_STEP(MD5_G, c, d, a, b, 15, 0xd8a1e681, 14);
    MD5_STEP(MD5_G, b, c, d, a, 4, 0xe7d3fbc8, 20);
    MD5_STEP(MD5_G, a, b, c, d, 9, 0x21e1cde6, 5);
    MD5_STEP(MD5_G, d, a, b, c, 14, 0xc33707d6, 9);
    MD5_STEP(MD5_G, c, d, a, b, 3, 0xf4d50d87, 14);
    MD5_STEP(MD5_G, b, c, d, a, 8, 0x455a14ed, 20);
    MD5_STEP(MD5_G, a, b, c, d, 13, 0xa9e3e905, 5);
    MD5_STEP(MD5_G, d, a, b, c, 2, 0xfcefa3f8, 9);
    MD5_STEP(MD5_G, c, d, a, b, 7, 0x676f02d9, 14);
    MD5_STEP(MD5_G, b, c, d, a, 12, 0x8d2a4c8a, 20);

    MD5_STEP(MD5_H, a, b, c, d, 5, 0xfffa3942, 4);
    MD5_STEP(MD5_H, d, a, b, c, 8, 0x8771f681, 11);
    MD5_STEP(MD5_H, c, d, a, b, 11, 0x6d9d6122, 16);
    MD5_STEP(MD5_H, b, c, d, a, 14, 0xfde5380c, 23);
    MD5_STEP(MD5_H, a, b, c, d, 1, 0xa4beea44, 4);
    MD5_STEP(MD5_H, d, a, b, c, 4, 0x4bdecfa9, 11);
    MD5_STEP(MD5_H, c, d, a, b, 7, 0xf6bb4b60, 16);
    MD5_STEP(MD5_H, b, c, d, a, 10, 0xbebfbc70, 23);
    MD5_STEP(MD5_H, a, b, c, d, 13, 0x289b7ec6, 4);
    MD5_STEP(MD5_H, d, a, b, c, 0, 0xeaa127fa, 11);
    MD5_STEP(MD5_H, c, d, a, b, 3, 0xd4ef3085, 16);
    MD5_STEP(MD5_H, b, c, d, a, 6, 0x04881d05, 23);
    MD5_STEP(MD5_H, a, b, c, d, 9, 0xd9d4d039, 4);
    MD5_STEP(MD5_H, d, a, b, c, 12, 0xe6db99e5, 11);
    MD5_STEP(MD5_H, c, d, a, b, 15, 0x1fa27cf8, 16);
    MD5_STEP(MD5_H, b, c, d, a, 2, 0xc4ac5665, 23);

    MD5_STEP(MD5_I, a, b, c, d, 0, 0xf4292244, 6);
    MD5_STEP(MD5_I, d, a, b, c, 7, 0x432aff97, 10);
    MD5_STEP(MD5_I, c, d, a, b, 14, 0xab9423a7, 15);
    MD5_STEP(MD5_I, b, c, d, a, 5, 0xfc93a039, 21);
    MD5_STEP(MD5_I, a, b, c, d, 12, 0x655b59c3, 6);
    MD5_STEP(MD5_I, d, a, b, c, 3, 0x8f0ccc92, 10);
    MD5_STEP(MD5_I, c, d, a, b, 10, 0xffeff47d, 15);
    MD5_STEP(MD5_I, b, c, d, a, 1, 0x85845dd1, 21);
    MD5_STEP(MD5_I, a, b, c, d, 8, 0x6fa87e4f, 6);
    MD5_STEP(MD5_I, d, a, b, c, 15, 0xfe2ce6e0, 10);
    MD5_STEP(MD5_I, c, d, a, b, 6, 0xa3014314, 15);
    MD5_STEP(MD5_I, b, c, d, a, 13, 0x4e0811a1, 21);
    MD5_STEP(MD5_I, a, b, c, d, 4, 0xf7537e82, 6);
    MD5_STEP(MD5_I, d, a, b, c, 11, 0xbd3af235, 10);
    MD5_STEP(MD5_I, c, d, a, b, 2, 0x2ad7d2bb, 15);
    MD5_STEP(MD5_I, b, c, d, a, 9, 0xeb86d391, 21);

    a += sa; b += sb; c += sc; d += sd;
  }
  st[0] = a; st[1] = b; st[2] = c; st[3] = d;
}

}  // namespace

// Must precede any update; total counts every byte fed in, fill the bytes waiting in block.
void md5_init(Md5* m) {
  m->state[0] = 0x67452301;
  m->state[1] = 0xefcdab89;
  m->state[2] = 0x98badcfe;
  m->state[3] = 0x10325476;
  m->total = 0;
  m->fill = 0;
}

void md5_update(Md5* m, const void* data, size_t n) {
  if (n == 0) return;  // empty data may come as a null pointer, which memcpy must not see
  const uint8_t* p = (const uint8_t*)data;
  m->total += n;
  // A partial block is topped up first; if the new data cannot complete it, everything stays
  // buffered and nothing is hashed yet.
  if (m->fill > 0) {
    size_t take = 64 - m->fill < n ? 64 - m->fill : n;
    std::memcpy(m->block + m->fill, p, take);
    m->fill += take; p += take; n -= take;
    if (m->fill < 64) return;
    md5_blocks(m->state, m->block, 1);
    m->fill = 0;
  }
  // Whole blocks are hashed straight from the input: with fill 10 and n 200, 54 bytes complete the
  // buffered block, 128 go here and 18 stay buffered.
  if (n >= 64) {
    md5_blocks(m->state, p, n / 64);
    p += n & ~(size_t)63;
    n &= 63;
  }
  std::memcpy(m->block, p, n);
  m->fill = n;
}

void md5_final(Md5* m, uint8_t digest[16]) {
  // The bit count is taken before padding, since the updates below raise total. The padding is
  // 0x80 then zeros up to 56 bytes into a block, so the 8-byte little-endian length ends it: fill
  // 60 gives 60 pad bytes, reaching 56 in the next block. Fill is below 64, so padlen is at most
  // 64 and fits pad.
  uint64_t bits = m->total * 8;
  uint8_t pad[72] = {0x80};
  size_t padlen = (m->fill < 56) ? 56 - m->fill : 120 - m->fill;
  uint8_t len[8];
  for (int i = 0; i < 8; i++) len[i] = (uint8_t)(bits >> (8 * i));
  md5_update(m, pad, padlen);
  md5_update(m, len, 8);
  // The digest is the four state words, each in little-endian byte order.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) digest[4 * i + j] = (uint8_t)(m->state[i] >> (8 * j));
}

// One-shot form of init, update and final; a null pointer with zero length passes because update
// ignores empty data.
void md5(const void* data, size_t n, uint8_t digest[16]) {
  Md5 m;
  md5_init(&m);
  md5_update(&m, data, n);
  md5_final(&m, digest);
}
