// The deflate decoder on hand-built and damaged streams: every malformed or
// truncated stream must fail cleanly, and whatever zlib itself accepts must
// decode to the same bytes. Streams from real compressors are checked in
// codecs_diff_test; tests/fuzz/inflate.cpp keeps mutating them.
#include <gtest/gtest.h>
#include <zlib.h>
#include <random>
#include <string>
#include <vector>
#include "codec/deflate.h"
#include "codec/inflate.h"

namespace {

// Writes deflate bit fields (least significant first) and Huffman codes
// (most significant first).
struct BitWriter {
  std::string out;
  uint32_t acc = 0;
  int n = 0;
  void put(uint32_t v, int bits) {
    for (int i = 0; i < bits; i++) {
      acc |= ((v >> i) & 1) << n;
      if (++n == 8) flush_byte();
    }
  }
  void put_code(uint32_t code, int len) {
    for (int i = len - 1; i >= 0; i--) put((code >> i) & 1, 1);
  }
  void flush_byte() {
    out += (char)acc;
    acc = 0;
    n = 0;
  }
  std::string finish() {
    if (n) flush_byte();
    return out;
  }
};

// Canonical codes for a list of code lengths.
std::vector<uint32_t> canonical(const std::vector<int>& lens) {
  int count[16] = {0};
  for (int l : lens) count[l]++;
  count[0] = 0;
  uint32_t next[16], code = 0;
  for (int l = 1; l < 16; l++) next[l] = code = (code + count[l - 1]) << 1;
  std::vector<uint32_t> codes(lens.size());
  for (size_t s = 0; s < lens.size(); s++)
    if (lens[s]) codes[s] = next[lens[s]]++;
  return codes;
}

// A dynamic block whose code lengths are sent as a sequence of code-length
// symbols (with their extra bits), under a complete 19-symbol code-length
// code (13 codes of 4 bits, 6 of 5). plain() sends each length as itself.
struct ClSymbol {
  int sym, extra;
};
std::vector<ClSymbol> plain(const std::vector<int>& lens) {
  std::vector<ClSymbol> seq;
  for (int l : lens) seq.push_back({l, 0});
  return seq;
}
struct DynamicBlock {
  std::vector<int> lit, dist;
  std::vector<uint32_t> lit_codes, dist_codes;
  void header(BitWriter& w, bool final_block) { header(w, final_block, plain(lit), plain(dist)); }
  void header(BitWriter& w, bool final_block, std::vector<ClSymbol> seq, const std::vector<ClSymbol>& more) {
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    static const int extra_bits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
    std::vector<int> cl(19);
    for (int s = 0; s < 19; s++) cl[s] = s < 13 ? 4 : 5;
    auto cl_codes = canonical(cl);
    seq.insert(seq.end(), more.begin(), more.end());
    w.put(final_block, 1);
    w.put(2, 2);
    w.put((uint32_t)lit.size() - 257, 5);
    w.put((uint32_t)dist.size() - 1, 5);
    w.put(15, 4);
    for (int i = 0; i < 19; i++) w.put(cl[order[i]], 3);
    for (auto [sym, extra] : seq) {
      w.put_code(cl_codes[sym], cl[sym]);
      w.put(extra, extra_bits[sym]);
    }
    lit_codes = canonical(lit);
    dist_codes = canonical(dist);
  }
  void literal(BitWriter& w, int sym) { w.put_code(lit_codes[sym], lit[sym]); }
};

struct Decoded {
  bool ok;
  std::string bytes;
};

Decoded ours(const std::string& s, size_t limit = SIZE_MAX) {
  InflateOutput out;
  bool ok = inflate_raw((const uint8_t*)s.data(), s.size(), out, limit);
  return {ok, ok ? std::string((const char*)out.data, out.size) : ""};
}

Decoded zlibs(const std::string& s) {
  z_stream zs{};
  inflateInit2(&zs, -15);
  std::string out(1 << 20, 0);
  zs.next_in = (Bytef*)s.data();
  zs.avail_in = (uInt)s.size();
  zs.next_out = (Bytef*)out.data();
  zs.avail_out = (uInt)out.size();
  int rc = inflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return {rc == Z_STREAM_END, out};
}

std::string zlib_raw(const std::string& data, int level, int strategy) {
  z_stream zs{};
  deflateInit2(&zs, level, Z_DEFLATED, -15, 8, strategy);
  std::string out(deflateBound(&zs, data.size()) + 16, 0);
  zs.next_in = (Bytef*)data.data();
  zs.avail_in = (uInt)data.size();
  zs.next_out = (Bytef*)out.data();
  zs.avail_out = (uInt)out.size();
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

std::string sample_text(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  static const char* words[] = {"alpha ", "beta ", "gamma ", "delta\n", "x", "yy ", "zzz "};
  std::string s;
  while (s.size() < n) s += words[rng() % 7];
  s.resize(n);
  return s;
}

TEST(Inflate, StoredBlocks) {
  using namespace std::string_literals;
  EXPECT_EQ(ours("\x01\x00\x00\xff\xff"s).ok, true);  // empty final stored block
  EXPECT_EQ(ours("\x01\x03\x00\xfc\xff" "abc"s).bytes, "abc");
  EXPECT_FALSE(ours("\x01\x03\x00\xfc\xfe" "abc"s).ok);  // NLEN is not the complement of LEN
  EXPECT_FALSE(ours("\x01\x03\x00\xfc\xff" "ab"s).ok);   // fewer bytes than LEN
  EXPECT_FALSE(ours("\x01\x03\x00"s).ok);                // header cut short
  // Two stored blocks, the first not final.
  EXPECT_EQ(ours("\x00\x01\x00\xfe\xff" "a" "\x01\x01\x00\xfe\xff" "b"s).bytes, "ab");
}

TEST(Inflate, RejectsBadBlockTypeAndEmptyInput) {
  EXPECT_FALSE(ours("").ok);
  EXPECT_FALSE(ours("\x07").ok);  // final block of type 3
  InflateOutput out;
  const uint8_t not_zlib[] = {0x1f, 0x8b, 0x01, 0x00, 0x00, 0xff, 0xff};
  EXPECT_FALSE(inflate_zlib(not_zlib, sizeof not_zlib, out));
  const uint8_t one_byte[] = {0x78};
  EXPECT_FALSE(inflate_zlib(one_byte, 1, out));
  const uint8_t stored[] = {0x78, 0x00, 0x01, 0x01, 0x00, 0xfe, 0xff, 'q'};  // second header byte unchecked
  ASSERT_TRUE(inflate_zlib(stored, sizeof stored, out));
  EXPECT_EQ(std::string((const char*)out.data, out.size), "q");
}

// Fixed-code blocks written symbol by symbol.
std::string fixed_stream(const std::vector<std::pair<int, int>>& symbols) {
  BitWriter w;
  w.put(1, 1);
  w.put(1, 2);
  for (auto [sym, dist_sym] : symbols) {
    if (sym < 144) w.put_code(0x30 + sym, 8);
    else if (sym < 256) w.put_code(0x190 + sym - 144, 9);
    else if (sym < 280) w.put_code(sym - 256, 7);
    else w.put_code(0xc0 + sym - 280, 8);
    if (dist_sym >= 0) w.put_code(dist_sym, 5);  // length symbols here need no extra bits
  }
  return w.finish();
}

TEST(Inflate, FixedBlockErrors) {
  EXPECT_EQ(ours(fixed_stream({{'a', -1}, {257, 0}, {256, -1}})).bytes, "aaaa");  // run of distance 1
  EXPECT_FALSE(ours(fixed_stream({{257, 0}, {256, -1}})).ok);                    // distance before any output
  EXPECT_FALSE(ours(fixed_stream({{'a', -1}, {257, 1}, {256, -1}})).ok);         // distance 2 with 1 byte out
  EXPECT_FALSE(ours(fixed_stream({{'a', -1}, {286, -1}, {256, -1}})).ok);        // length symbol 286 is unused
  EXPECT_FALSE(ours(fixed_stream({{'a', -1}, {257, 30}, {256, -1}})).ok);        // distance symbol 30 is unused
  EXPECT_FALSE(ours(fixed_stream({{'a', -1}})).ok);                              // no end of block
}

TEST(Inflate, DynamicBlockWithFifteenBitCodes) {
  // Lengths 1, 2, ..., 14, 15, 15 form a complete code whose longest codes
  // go through the second-level tables.
  DynamicBlock b;
  b.lit.assign(257, 0);
  const int syms[16] = {'e', 't', 'a', 'o', 'i', 'n', 's', 'h', 'r', 'd', 'l', 'u', 'c', 'm', 'Z', 256};
  for (int i = 0; i < 16; i++) b.lit[syms[i]] = i < 15 ? i + 1 : 15;
  b.dist = {0};
  BitWriter w;
  b.header(w, true);
  std::string want = "etaoinshrdlucmZZmZe";
  for (char c : want) b.literal(w, (unsigned char)c);
  b.literal(w, 256);
  const std::string s = w.finish();
  ASSERT_TRUE(zlibs(s).ok) << "the test's own stream must be valid deflate";
  EXPECT_EQ(ours(s).bytes, want);
}

// Each header fault is paired with a control stream that differs only in
// the fault, so a failure can only come from the fault itself.
TEST(Inflate, DynamicHeaderErrors) {
  // A block of the two symbols 'a' and end-of-block, both one bit long.
  auto block = [](auto edit) {
    DynamicBlock b;
    b.lit.assign(257, 0);
    b.lit['a'] = b.lit[256] = 1;
    b.dist = {1};
    std::vector<ClSymbol> lit_seq = plain(b.lit), dist_seq = plain(b.dist);
    edit(b, lit_seq, dist_seq);
    BitWriter w;
    b.header(w, true, lit_seq, dist_seq);
    w.put_code(0, 1);  // 'a'
    w.put_code(0, 1);  // 'a'
    w.put_code(1, 1);  // end of block
    return w.finish();
  };
  auto none = [](DynamicBlock&, std::vector<ClSymbol>&, std::vector<ClSymbol>&) {};
  const std::string control = block(none);
  ASSERT_TRUE(zlibs(control).ok);
  EXPECT_EQ(ours(control).bytes, "aa");

  // A third one-bit code over-subscribes the code space.
  std::string over = block([](DynamicBlock& b, std::vector<ClSymbol>& lit, std::vector<ClSymbol>&) {
    b.lit['b'] = 1;
    lit = plain(b.lit);
  });
  // Repeat-previous (16) as the very first length, where the control sends
  // three zeros.
  std::string first16 = block([](DynamicBlock&, std::vector<ClSymbol>& lit, std::vector<ClSymbol>&) {
    lit.erase(lit.begin(), lit.begin() + 3);
    lit.insert(lit.begin(), {16, 0});
  });
  std::string zeros3 = block([](DynamicBlock&, std::vector<ClSymbol>& lit, std::vector<ClSymbol>&) {
    lit.erase(lit.begin(), lit.begin() + 3);
    lit.insert(lit.begin(), {17, 0});
  });
  // The last distance length sent as "repeat the previous 3 times", running
  // two past the 258 lengths announced.
  std::string overrun = block([](DynamicBlock&, std::vector<ClSymbol>&, std::vector<ClSymbol>& dist) {
    dist = {{16, 0}};
  });
  for (auto& [name, s] : std::vector<std::pair<const char*, std::string>>{
           {"over-subscribed", over}, {"16 first", first16}, {"run past the end", overrun}}) {
    EXPECT_FALSE(zlibs(s).ok) << name;
    EXPECT_FALSE(ours(s).ok) << name;
  }
  EXPECT_EQ(ours(zeros3).bytes, "aa");
}

TEST(Inflate, EveryTruncationFails) {
  for (int level : {0, 1, 6, 9}) {
    const std::string data = sample_text(3000, level);
    const std::string s = zlib_raw(data, level, Z_DEFAULT_STRATEGY);
    ASSERT_EQ(ours(s).bytes, data);
    for (size_t cut = 0; cut < s.size(); cut++) EXPECT_FALSE(ours(s.substr(0, cut)).ok) << "level " << level << " cut " << cut;
  }
}

TEST(Inflate, DamagedStreamsFailOrAgreeWithZlib) {
  // Single-bit and single-byte damage: when zlib still accepts the stream we
  // must produce the same bytes; otherwise we may fail or decode something,
  // but never touch memory outside our buffers (run under ASan by hand).
  std::mt19937 rng(11);
  int agreed = 0, rejected = 0;
  for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE}) {
    const std::string data = sample_text(2000, strategy);
    const std::string s = zlib_raw(data, 6, strategy);
    for (int trial = 0; trial < 400; trial++) {
      std::string d = s;
      size_t at = rng() % d.size();
      if (trial % 2) d[at] ^= (char)(1 << (rng() % 8));
      else d[at] = (char)rng();
      Decoded z = zlibs(d), o = ours(d);
      if (z.ok) {
        EXPECT_TRUE(o.ok);
        EXPECT_EQ(o.bytes, z.bytes);
        agreed++;
      } else if (!o.ok) {
        rejected++;
      }
    }
  }
  EXPECT_GT(rejected, 100);
}

TEST(Inflate, OutputLimit) {
  const std::string zeros(1 << 20, '\0');
  const std::string s = zlib_raw(zeros, 9, Z_DEFAULT_STRATEGY);
  EXPECT_TRUE(ours(s, 1 << 20).ok);
  EXPECT_FALSE(ours(s, (1 << 20) - 1).ok);
  const std::string stored = zlib_raw(std::string(1000, 'x'), 0, Z_DEFAULT_STRATEGY);
  EXPECT_FALSE(ours(stored, 999).ok);
}

// The size hint and the allocation hooks change only where bytes live.
TEST(Inflate, SizeHintAndAllocationHooks) {
  const std::string data = sample_text(100000, 9);
  const std::string s = zlib_raw(data, 6, Z_DEFAULT_STRATEGY);
  static int resizes;
  resizes = 0;
  for (size_t hint : {(size_t)0, (size_t)1, data.size() - 1, data.size(), data.size() * 10}) {
    InflateOutput out;
    out.expected_size = hint;
    out.resize = [](void* p, size_t used, size_t cap) -> void* {
      resizes++;
      return std::realloc(p, cap);
    };
    out.release = std::free;
    ASSERT_TRUE(inflate_raw((const uint8_t*)s.data(), s.size(), out)) << hint;
    EXPECT_EQ(std::string((const char*)out.data, out.size), data) << hint;
    EXPECT_GE(out.capacity, out.size);
  }
  EXPECT_GT(resizes, 5);
}

TEST(Compress, FormatAndRoundTrip) {
  for (const std::string& d : {std::string(), std::string("hello hello hello"), sample_text(100000, 3)}) {
    std::string c;
    ASSERT_TRUE(compress_with_length((const uint8_t*)d.data(), d.size(), c));
    ASSERT_GE(c.size(), 6u);
    EXPECT_EQ((uint8_t)c[0], 0x78);
    EXPECT_EQ((uint8_t)c[1], 0x9c);  // level 6, default window
    uint32_t trailer = (uint8_t)c[c.size() - 4] | (uint8_t)c[c.size() - 3] << 8 | (uint8_t)c[c.size() - 2] << 16 |
                       (uint32_t)(uint8_t)c[c.size() - 1] << 24;
    EXPECT_EQ(trailer, d.size());
    InflateOutput out;
    ASSERT_TRUE(inflate_zlib((const uint8_t*)c.data(), c.size(), out));
    EXPECT_EQ(std::string((const char*)out.data, out.size), d);
  }
}

}  // namespace
