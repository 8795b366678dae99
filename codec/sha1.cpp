// SHA-1 (FIPS 180-4). Processors with the SHA extensions get a path built on
// them, chosen once at run time; it is several times faster than the
// portable rounds, which matters when checksumming large binaries.
#include "codec/sha1.h"
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define KELVO_SHA1_X86 1
#endif

namespace {

inline uint32_t rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }
inline uint32_t load_be32(const uint8_t* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

void sha1_blocks_portable(uint32_t st[5], const uint8_t* p, size_t nblocks) {
  for (; nblocks > 0; nblocks--, p += 64) {
    uint32_t w[80];
    for (int i = 0; i < 16; i++) w[i] = load_be32(p + 4 * i);
    for (int i = 16; i < 80; i++) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = st[0], b = st[1], c = st[2], d = st[3], e = st[4];
    for (int i = 0; i < 80; i++) {
      uint32_t f, k;
      if (i < 20) { f = d ^ (b & (c ^ d)); k = 0x5a827999; }
      else if (i < 40) { f = b ^ c ^ d; k = 0x6ed9eba1; }
      else if (i < 60) { f = (b & c) | (d & (b | c)); k = 0x8f1bbcdc; }
      else { f = b ^ c ^ d; k = 0xca62c1d6; }
      uint32_t t = rotl(a, 5) + f + e + k + w[i];
      e = d; d = c; c = rotl(b, 30); b = a; a = t;
    }
    st[0] += a; st[1] += b; st[2] += c; st[3] += d; st[4] += e;
  }
}

#ifdef KELVO_SHA1_X86

// The SHA extension computes four rounds per instruction. Message words
// W[4k..4k+3] live in msg[k % 4]; each group of four rounds also advances
// the schedule for the groups ahead of it (msg1 three groups ahead, the xor
// two ahead, msg2 one ahead), which is why the groups are written as one
// template unrolled twenty times.
struct ShaNiState {
  __m128i abcd, e0, e1;
  __m128i msg[4];
};

template <int K>
__attribute__((target("sha,sse4.1,ssse3"), always_inline)) inline void sha1_group(ShaNiState& s) {
  constexpr int F = K / 5;
  __m128i& m = s.msg[K % 4];
  if constexpr (K == 0) {
    s.e0 = _mm_add_epi32(s.e0, m);
    s.e1 = s.abcd;
    s.abcd = _mm_sha1rnds4_epu32(s.abcd, s.e0, F);
  } else if constexpr (K % 2 == 1) {
    s.e1 = _mm_sha1nexte_epu32(s.e1, m);
    s.e0 = s.abcd;
    s.abcd = _mm_sha1rnds4_epu32(s.abcd, s.e1, F);
  } else {
    s.e0 = _mm_sha1nexte_epu32(s.e0, m);
    s.e1 = s.abcd;
    s.abcd = _mm_sha1rnds4_epu32(s.abcd, s.e0, F);
  }
  if constexpr (K >= 3 && K <= 18) s.msg[(K + 1) % 4] = _mm_sha1msg2_epu32(s.msg[(K + 1) % 4], m);
  if constexpr (K >= 1 && K <= 16) s.msg[(K + 3) % 4] = _mm_sha1msg1_epu32(s.msg[(K + 3) % 4], m);
  if constexpr (K >= 2 && K <= 17) s.msg[(K + 2) % 4] = _mm_xor_si128(s.msg[(K + 2) % 4], m);
}

template <int... K>
__attribute__((target("sha,sse4.1,ssse3"), always_inline)) inline void sha1_groups(
    ShaNiState& s, std::integer_sequence<int, K...>) {
  (sha1_group<K>(s), ...);
}

__attribute__((target("sha,sse4.1,ssse3"))) void sha1_blocks_shani(uint32_t st[5], const uint8_t* p,
                                                                   size_t nblocks) {
  const __m128i byteswap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  ShaNiState s;
  s.abcd = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)st), 0x1B);
  s.e0 = _mm_set_epi32((int)st[4], 0, 0, 0);
  for (; nblocks > 0; nblocks--, p += 64) {
    const __m128i abcd_save = s.abcd, e0_save = s.e0;
    for (int i = 0; i < 4; i++)
      s.msg[i] = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(p + 16 * i)), byteswap);
    sha1_groups(s, std::make_integer_sequence<int, 20>{});
    // After the last group the running e sits in e0, as rounds 76-79 left it.
    s.e0 = _mm_sha1nexte_epu32(s.e0, e0_save);
    s.abcd = _mm_add_epi32(s.abcd, abcd_save);
  }
  _mm_storeu_si128((__m128i*)st, _mm_shuffle_epi32(s.abcd, 0x1B));
  st[4] = (uint32_t)_mm_extract_epi32(s.e0, 3);
}

bool cpu_has_sha() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return ssse3 && sse41 && (b & (1u << 29));
}

#endif

using BlockFn = void (*)(uint32_t*, const uint8_t*, size_t);

BlockFn pick_blocks() {
#ifdef KELVO_SHA1_X86
  if (cpu_has_sha()) return sha1_blocks_shani;
#endif
  return sha1_blocks_portable;
}

}  // namespace

void sha1_compress(uint32_t state[5], const uint8_t* blocks, size_t nblocks) {
  static const BlockFn fn = pick_blocks();
  fn(state, blocks, nblocks);
}

void sha1_compress_portable(uint32_t state[5], const uint8_t* blocks, size_t nblocks) {
  sha1_blocks_portable(state, blocks, nblocks);
}

void sha1_init(Sha1* s) {
  s->state[0] = 0x67452301;
  s->state[1] = 0xefcdab89;
  s->state[2] = 0x98badcfe;
  s->state[3] = 0x10325476;
  s->state[4] = 0xc3d2e1f0;
  s->total = 0;
  s->fill = 0;
}

void sha1_update(Sha1* s, const void* data, size_t n) {
  if (n == 0) return;  // empty data may come as a null pointer, which memcpy must not see
  const uint8_t* p = (const uint8_t*)data;
  s->total += n;
  if (s->fill > 0) {
    size_t take = 64 - s->fill < n ? 64 - s->fill : n;
    std::memcpy(s->block + s->fill, p, take);
    s->fill += take; p += take; n -= take;
    if (s->fill < 64) return;
    sha1_compress(s->state, s->block, 1);
    s->fill = 0;
  }
  if (n >= 64) {
    sha1_compress(s->state, p, n / 64);
    p += n & ~(size_t)63;
    n &= 63;
  }
  std::memcpy(s->block, p, n);
  s->fill = n;
}

void sha1_final(Sha1* s, uint8_t digest[20]) {
  uint64_t bits = s->total * 8;
  uint8_t pad[72] = {0x80};
  size_t padlen = (s->fill < 56) ? 56 - s->fill : 120 - s->fill;
  uint8_t len[8];
  for (int i = 0; i < 8; i++) len[i] = (uint8_t)(bits >> (56 - 8 * i));
  sha1_update(s, pad, padlen);
  sha1_update(s, len, 8);
  for (int i = 0; i < 5; i++)
    for (int j = 0; j < 4; j++) digest[4 * i + j] = (uint8_t)(s->state[i] >> (24 - 8 * j));
}

void sha1(const void* data, size_t n, uint8_t digest[20]) {
  Sha1 s;
  sha1_init(&s);
  sha1_update(&s, data, n);
  sha1_final(&s, digest);
}
