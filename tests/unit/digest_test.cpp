// Digests and checksums: published test vectors for MD5, SHA-1 and HMAC,
// the portable SHA-1 rounds against the accelerated ones, and the small
// checksums' defining cases. Random inputs are covered by codecs_diff_test.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include "codec/crc.h"
#include "codec/hmac.h"
#include "codec/md5.h"
#include "codec/sha1.h"
#include "codec/text_hash.h"

namespace {

// Lower-case hex of n bytes; the three-byte buffer holds two digits and the terminating NUL.
std::string hex(const uint8_t* p, size_t n) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; i++) {
    snprintf(b, sizeof b, "%02x", p[i]);
    s += b;
  }
  return s;
}

std::string md5_hex(const std::string& s) {
  uint8_t d[16];
  md5(s.data(), s.size(), d);
  return hex(d, 16);
}

std::string sha1_hex(const std::string& s) {
  uint8_t d[20];
  sha1(s.data(), s.size(), d);
  return hex(d, 20);
}

const uint8_t* u8(const std::string& s) { return (const uint8_t*)s.data(); }

TEST(Md5, Rfc1321Suite) {
  struct { const char* in; const char* out; } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The input is streamed after a failure so the failing case can be named.
  for (auto& c : cases) EXPECT_EQ(md5_hex(c.in), c.out) << c.in;
}

TEST(Sha1, Fips180Examples) {
  EXPECT_EQ(sha1_hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(sha1_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(sha1_hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// Both digests must end in the same state whether the data comes in one call or in uneven pieces.
TEST(Digests, StreamingInPiecesMatchesOneShot) {
  // Feeding odd-sized pieces crosses the partial-block paths of update.
  std::string data(1000, 0);
  std::mt19937 rng(1);
  for (auto& c : data) c = (char)rng();
  Md5 m;
  Sha1 s;
  md5_init(&m);
  sha1_init(&s);
  // Piece sizes follow step = step * 3 % 71 + 1, so they run 1, 4, 13, 40, 50, 9 and so on. The
  // min clips the last piece to what remains of the 1000 bytes.
  for (size_t i = 0, step = 1; i < data.size(); i += step, step = step * 3 % 71 + 1) {
    size_t n = std::min(step, data.size() - i);
    md5_update(&m, data.data() + i, n);
    sha1_update(&s, data.data() + i, n);
  }
  uint8_t dm[16], ds[20];
  md5_final(&m, dm);
  sha1_final(&s, ds);
  EXPECT_EQ(hex(dm, 16), md5_hex(data));
  EXPECT_EQ(hex(ds, 20), sha1_hex(data));
}

TEST(Sha1, PortableRoundsAgreeWithDispatched) {
  std::mt19937 rng(2);
  std::vector<uint8_t> blocks(64 * 37);
  for (auto& b : blocks) b = (uint8_t)rng();
  for (size_t n : {1, 2, 37}) {
    // These are SHA-1's standard starting state words, given to both compressors so their outputs
    // can be compared word by word.
    uint32_t a[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    uint32_t b[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    // Runs of 1, 2 and 37 blocks, the last covering the whole random buffer, check that state
    // carries over between blocks in both versions.
    sha1_compress(a, blocks.data(), n);
    sha1_compress_portable(b, blocks.data(), n);
    EXPECT_EQ(std::vector<uint32_t>(a, a + 5), std::vector<uint32_t>(b, b + 5)) << n << " blocks";
  }
}

TEST(Hmac, Rfc2202Vectors) {
  struct { std::string key, data, md5, sha1; } cases[] = {
      {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d", ""},
      {std::string(20, '\x0b'), "Hi There", "", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738",
       "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd", "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
  };
  for (auto& c : cases) {
    uint8_t m[16], s[20];
    hmac_md5(c.key.data(), c.key.size(), c.data.data(), c.data.size(), m);
    hmac_sha1(c.key.data(), c.key.size(), c.data.data(), c.data.size(), s);
    // An empty expected string means the case has no vector for that digest, so only the digest
    // that has one is checked.
    if (!c.md5.empty()) EXPECT_EQ(hex(m, 16), c.md5) << c.data;
    if (!c.sha1.empty()) EXPECT_EQ(hex(s, 20), c.sha1) << c.data;
  }
}

TEST(Checksums, DefiningCases) {
  EXPECT_EQ(crc24(nullptr, 0), 0u);
  // With no input the sum is 0, and its one's complement is 65535.
  EXPECT_EQ(internet_checksum(nullptr, 0), 65535u);
  const uint8_t one = 1;
  // The single byte counts as the word 0x0100, and 0xFFFF - 0x0100 = 0xFEFF = 65279.
  EXPECT_EQ(internet_checksum(&one, 1), 65279u);  // the lone byte is the high half of a word
  // RFC 1071's worked example: the words 0001 f203 f4f5 f6f7 sum to ddf2.
  const uint8_t rfc[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
  EXPECT_EQ(internet_checksum(rfc, 8), 0xffffu - 0xddf2u);
  // The CRC depends on the length as well as the bytes.
  const std::string a = "abc", b = std::string("abc\0", 4);
  EXPECT_NE(crc24(u8(a), 3), crc24(u8(b), 4));
  // The result must fit in the low 24 bits.
  EXPECT_LT(crc24(u8(a), 3), 1u << 24);
}

TEST(Checksums, HashIgnoresLetterCase) {
  const std::string pairs[][2] = {{"ABC", "abc"},
                                  {"Hello, World! 123", "hELLO, wORLD! 123"},
                                  {"\xc0\xc9\x8a\x9f", "\xe0\xe9\x9a\xff"}};  // Latin-1 letters fold too
  for (auto& p : pairs)
    EXPECT_EQ(case_insensitive_hash(u8(p[0]), p[0].size()), case_insensitive_hash(u8(p[1]), p[1].size())) << p[0];
  // ...but the division sign 247 is not the lower-case of 215.
  EXPECT_NE(case_insensitive_hash((const uint8_t*)"\xf7", 1), case_insensitive_hash((const uint8_t*)"\xd7", 1));
  const std::string x = "abd";
  // A one-letter change must change the hash, so a hash that ignored its input could not pass the
  // folding checks above.
  EXPECT_NE(case_insensitive_hash(u8(x), 3), case_insensitive_hash((const uint8_t*)"abc", 3));
}

}  // namespace
