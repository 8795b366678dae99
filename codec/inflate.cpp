// Deflate decoder. Huffman codes are decoded through a 10-bit (lengths and
// literals) or 8-bit (distances) lookup table with second-level tables for
// longer codes; bits come from a 64-bit buffer refilled eight bytes at a
// time, so one refill covers a whole length/distance pair.
//
// Bounds: the input is never read past its end. When fewer than eight bytes
// remain the buffer is topped up with zero bytes that are counted; the
// moment a decode step consumes any of them the stream was truncated and
// decoding fails. Output is written only below the buffer's capacity, which
// is kept at least one maximal match (plus the 8-byte copy overrun) ahead.
#include "codec/inflate.h"
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

InflateOutput::~InflateOutput() {
  if (!data) return;
  if (release) release(data);
  else if (!resize) std::free(data);
}

namespace {

// A table entry packs everything a decode step needs:
//   bits 0-4   bits to consume (the code length; for a link, the root bits)
//   bits 5-7   kind
//   bits 8-11  extra bits that follow the code (for a link: the subtable's bits)
//   bits 16-31 literal byte, length or distance base, or the subtable's offset
enum : uint32_t { kLiteral = 0, kBase = 1, kEndOfBlock = 2, kLink = 3, kInvalid = 4 };

constexpr uint32_t entry(uint32_t kind, uint32_t extra, uint32_t value) {
  return kind << 5 | extra << 8 | value << 16;
}
inline uint32_t entry_bits(uint32_t e) { return e & 31; }
inline uint32_t entry_kind(uint32_t e) { return e >> 5 & 7; }
inline uint32_t entry_extra(uint32_t e) { return e >> 8 & 15; }
inline uint32_t entry_value(uint32_t e) { return e >> 16; }

constexpr int kLitRootBits = 10;
constexpr int kDistRootBits = 8;
constexpr int kLenRootBits = 7;  // code-length codes are at most 7 bits: no links
constexpr int kMaxCodeBits = 15;
// Output room kept free before each decoding round: a longest match plus
// the overrun of chunked copies.
constexpr size_t kMatchRoom = 258 + 16;
// Worst case: every symbol has its own prefix with a 15-bit code in it.
constexpr int kLitTableSize = (1 << kLitRootBits) + 288 * (1 << (kMaxCodeBits - kLitRootBits));
constexpr int kDistTableSize = (1 << kDistRootBits) + 32 * (1 << (kMaxCodeBits - kDistRootBits));

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,    65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// What each symbol decodes to, before its code length is added.
struct SymbolInfo {
  uint32_t lit[288], dist[32], codelen[19];
  SymbolInfo() {
    for (int s = 0; s < 256; s++) lit[s] = entry(kLiteral, 0, s);
    lit[256] = entry(kEndOfBlock, 0, 0);
    for (int s = 257; s < 286; s++) lit[s] = entry(kBase, kLengthExtra[s - 257], kLengthBase[s - 257]);
    lit[286] = lit[287] = entry(kInvalid, 0, 0);
    for (int s = 0; s < 30; s++) dist[s] = entry(kBase, kDistExtra[s], kDistBase[s]);
    dist[30] = dist[31] = entry(kInvalid, 0, 0);
    for (int s = 0; s < 19; s++) codelen[s] = entry(kLiteral, 0, s);
  }
};
const SymbolInfo kSymbols;

inline uint32_t reverse_bits(uint32_t code, int len) {
  uint32_t r = 0;
  for (int i = 0; i < len; i++, code >>= 1) r = r << 1 | (code & 1);
  return r;
}

// Builds the decode table of a canonical code from its code lengths. Fails
// when the lengths over-subscribe the code space; incomplete codes are
// allowed and their unused codes decode as invalid.
bool build_table(const uint8_t* lens, int n, const uint32_t* info, int root_bits, uint32_t* table,
                 int table_size) {
  int count[kMaxCodeBits + 1] = {0};
  for (int s = 0; s < n; s++) count[lens[s]]++;
  count[0] = 0;
  int left = 1;
  for (int len = 1; len <= kMaxCodeBits; len++) {
    left = (left << 1) - count[len];
    if (left < 0) return false;
  }
  uint32_t next_code[kMaxCodeBits + 1];
  uint32_t code = 0;
  for (int len = 1; len <= kMaxCodeBits; len++) {
    code = (code + count[len - 1]) << 1;
    next_code[len] = code;
  }
  const uint32_t root_size = 1u << root_bits, root_mask = root_size - 1;
  const uint32_t invalid = entry(kInvalid, 0, 0);
  for (uint32_t i = 0; i < root_size; i++) table[i] = invalid;

  uint16_t rev[288];
  uint8_t longest[1 << kLitRootBits] = {0};  // longest code under each root prefix
  for (int s = 0; s < n; s++) {
    int len = lens[s];
    if (len == 0) continue;
    rev[s] = (uint16_t)reverse_bits(next_code[len]++, len);
    if (len <= root_bits) {
      for (uint32_t i = rev[s]; i < root_size; i += 1u << len) table[i] = info[s] | (uint32_t)len;
    } else {
      uint8_t& l = longest[rev[s] & root_mask];
      if (len > l) l = (uint8_t)len;
    }
  }
  uint32_t offset = root_size;
  for (uint32_t p = 0; p < root_size; p++) {
    if (longest[p] == 0) continue;
    uint32_t sub_bits = longest[p] - root_bits;
    if (offset + (1u << sub_bits) > (uint32_t)table_size) return false;  // cannot happen for valid sizes
    table[p] = entry(kLink, sub_bits, offset) | (uint32_t)root_bits;
    for (uint32_t i = 0; i < (1u << sub_bits); i++) table[offset + i] = invalid;
    offset += 1u << sub_bits;
  }
  for (int s = 0; s < n; s++) {
    int len = lens[s];
    if (len <= root_bits) continue;
    uint32_t link = table[rev[s] & root_mask];
    uint32_t sub = entry_value(link), sub_size = 1u << entry_extra(link);
    for (uint32_t i = rev[s] >> root_bits; i < sub_size; i += 1u << (len - root_bits))
      table[sub + i] = info[s] | (uint32_t)(len - root_bits);
  }
  return true;
}

struct Tables {
  uint32_t lit[kLitTableSize];
  uint32_t dist[kDistTableSize];
  uint32_t codelen[1 << kLenRootBits];
};

class Inflater {
 public:
  Inflater(const uint8_t* in, size_t n, InflateOutput& out, size_t limit)
      : in_(in), end_(in + n), out_(out), limit_(limit) {}

  bool run() {
    out_.size = 0;
    size_t first = out_.expected_size < limit_ ? out_.expected_size : limit_;
    if (first > (SIZE_MAX >> 3)) first = SIZE_MAX >> 3;
    if (!grow(first + kMatchRoom)) return false;
    tables_.reset(new (std::nothrow) Tables);
    if (!tables_) return false;
    for (;;) {
      refill();
      const uint32_t final_block = take(1);
      const uint32_t type = take(2);
      if (overrun()) return false;
      bool ok;
      switch (type) {
        case 0: ok = stored_block(); break;
        case 1: ok = fixed_tables() && huffman_block(); break;
        case 2: ok = dynamic_tables() && huffman_block(); break;
        default: ok = false;
      }
      if (!ok) return false;
      if (final_block) return out_.size <= limit_;
    }
  }

 private:
  const uint8_t* in_;
  const uint8_t* end_;
  InflateOutput& out_;
  const size_t limit_;   // longest output accepted
  uint64_t buf_ = 0;     // bits not yet consumed, least significant first
  uint32_t nbits_ = 0;   // how many of them are valid
  uint32_t padding_ = 0; // zero bits appended past the end of the input
  std::unique_ptr<Tables> tables_;

  // Brings the buffer to at least 56 bits.
  inline void refill() {
    if (end_ - in_ >= 8) {
      uint64_t w;
      std::memcpy(&w, in_, 8);
      buf_ |= w << nbits_;
      in_ += (63 - nbits_) >> 3;
      nbits_ |= 56;
    } else {
      while (nbits_ <= 56) {
        if (in_ < end_) buf_ |= (uint64_t)*in_++ << nbits_;
        else padding_ += 8;
        nbits_ += 8;
      }
    }
  }
  // True once a padding bit has been consumed: the stream ended early.
  inline bool overrun() const { return nbits_ < padding_; }
  inline uint32_t peek(uint32_t n) const { return (uint32_t)(buf_ & ((1ull << n) - 1)); }
  inline void drop(uint32_t n) { buf_ >>= n; nbits_ -= n; }
  inline uint32_t take(uint32_t n) {
    uint32_t v = peek(n);
    drop(n);
    return v;
  }

  bool grow(size_t need) {
    if (out_.capacity >= need && out_.data) return true;
    size_t cap = out_.capacity ? out_.capacity : need;
    while (cap < need) {
      if (cap > (SIZE_MAX >> 2)) return false;
      cap *= 2;
    }
    void* p = out_.resize ? out_.resize(out_.data, out_.size, cap) : std::realloc(out_.data, cap);
    if (!p) return false;
    out_.data = (uint8_t*)p;
    out_.capacity = cap;
    return true;
  }

  bool stored_block() {
    drop(nbits_ & 7);
    if (overrun()) return false;
    // Hand the whole bytes still in the buffer back to the input.
    in_ -= (nbits_ - padding_) >> 3;
    buf_ = 0;
    nbits_ = padding_ = 0;
    if (end_ - in_ < 4) return false;
    const uint32_t len = in_[0] | in_[1] << 8, nlen = in_[2] | in_[3] << 8;
    in_ += 4;
    if ((len ^ 0xFFFF) != nlen || (size_t)(end_ - in_) < len) return false;
    if (out_.size > limit_ || len > limit_ - out_.size) return false;
    if (!grow(out_.size + len)) return false;
    std::memcpy(out_.data + out_.size, in_, len);
    out_.size += len;
    in_ += len;
    return true;
  }

  bool fixed_tables() {
    uint8_t lens[288 + 32];
    int s = 0;
    for (; s < 144; s++) lens[s] = 8;
    for (; s < 256; s++) lens[s] = 9;
    for (; s < 280; s++) lens[s] = 7;
    for (; s < 288; s++) lens[s] = 8;
    for (; s < 288 + 32; s++) lens[s] = 5;
    return build_table(lens, 288, kSymbols.lit, kLitRootBits, tables_->lit, kLitTableSize) &&
           build_table(lens + 288, 30, kSymbols.dist, kDistRootBits, tables_->dist, kDistTableSize);
  }

  bool dynamic_tables() {
    refill();
    const int hlit = (int)take(5) + 257, hdist = (int)take(5) + 1, hclen = (int)take(4) + 4;
    uint8_t cl_lens[19] = {0};
    for (int i = 0; i < hclen; i++) {
      refill();
      cl_lens[kCodeLengthOrder[i]] = (uint8_t)take(3);
    }
    if (overrun()) return false;
    if (!build_table(cl_lens, 19, kSymbols.codelen, kLenRootBits, tables_->codelen, 1 << kLenRootBits))
      return false;
    uint8_t lens[288 + 32] = {0};
    const int total = hlit + hdist;
    for (int i = 0; i < total;) {
      refill();
      const uint32_t e = tables_->codelen[peek(kLenRootBits)];
      if (entry_kind(e) != kLiteral) return false;
      drop(entry_bits(e));
      const uint32_t sym = entry_value(e);
      int repeat;
      uint8_t value;
      if (sym < 16) {
        lens[i++] = (uint8_t)sym;
        continue;
      } else if (sym == 16) {
        if (i == 0) return false;
        value = lens[i - 1];
        repeat = 3 + (int)take(2);
      } else if (sym == 17) {
        value = 0;
        repeat = 3 + (int)take(3);
      } else {
        value = 0;
        repeat = 11 + (int)take(7);
      }
      if (i + repeat > total) return false;
      while (repeat-- > 0) lens[i++] = value;
    }
    if (overrun()) return false;
    return build_table(lens, hlit, kSymbols.lit, kLitRootBits, tables_->lit, kLitTableSize) &&
           build_table(lens + hlit, hdist, kSymbols.dist, kDistRootBits, tables_->dist, kDistTableSize);
  }

  // Decodes one symbol of a table whose root is root_bits wide. The buffer
  // must hold at least 15 bits.
  inline uint32_t decode(const uint32_t* table, int root_bits) {
    uint32_t e = table[peek(root_bits)];
    if (entry_kind(e) == kLink) {
      drop((uint32_t)root_bits);
      e = table[entry_value(e) + peek(entry_extra(e))];
    }
    drop(entry_bits(e));
    return e;
  }

  // Each round refills once and decodes up to three literals, or one
  // length/distance pair (refilling again before its extra bits, which a
  // refill never disturbs). The output keeps room for a whole match plus
  // the copy overrun, so no symbol checks space on its own.
  bool huffman_block() {
    const uint32_t* lit = tables_->lit;
    const uint32_t* dist = tables_->dist;
    for (;;) {
      if (out_.size > limit_) return false;
      if (out_.capacity - out_.size < kMatchRoom && !grow(out_.size + kMatchRoom)) return false;
      refill();
      uint32_t e = decode(lit, kLitRootBits);
      if (entry_kind(e) == kLiteral) {
        uint8_t* out = out_.data + out_.size;
        *out++ = (uint8_t)entry_value(e);
        e = decode(lit, kLitRootBits);  // at least 41 bits were left
        if (entry_kind(e) == kLiteral) {
          *out++ = (uint8_t)entry_value(e);
          e = decode(lit, kLitRootBits);  // at least 26 bits were left
          if (entry_kind(e) == kLiteral) *out++ = (uint8_t)entry_value(e);
        }
        out_.size = (size_t)(out - out_.data);
        if (overrun()) return false;
        if (entry_kind(e) == kLiteral) continue;
      }
      if (entry_kind(e) != kBase) {
        if (overrun()) return false;
        return entry_kind(e) == kEndOfBlock;
      }
      refill();
      const uint32_t length = entry_value(e) + take(entry_extra(e));
      e = decode(dist, kDistRootBits);
      if (entry_kind(e) != kBase) return false;
      const uint32_t distance = entry_value(e) + take(entry_extra(e));
      if (overrun() || distance > out_.size) return false;
      copy_match(length, distance);
    }
  }

  // Room for length + 16 bytes is guaranteed by the caller: copies run in
  // whole chunks and may write up to 15 bytes past the match.
  inline void copy_match(uint32_t length, uint32_t distance) {
    uint8_t* dst = out_.data + out_.size;
    const uint8_t* src = dst - distance;
    uint8_t* const stop = dst + length;
    out_.size += length;
    if (distance >= 16) {
      do {
        std::memcpy(dst, src, 16);
        dst += 16;
        src += 16;
      } while (dst < stop);
    } else if (distance >= 8) {
      do {
        std::memcpy(dst, src, 8);
        dst += 8;
        src += 8;
      } while (dst < stop);
    } else if (distance == 1) {
      std::memset(dst, *src, length);
    } else {
      for (uint32_t i = 0; i < length; i++) dst[i] = src[i];
    }
  }
};

}  // namespace

bool inflate_raw(const uint8_t* in, size_t n, InflateOutput& out, size_t limit) {
  return Inflater(in, n, out, limit).run();
}

bool inflate_zlib(const uint8_t* in, size_t n, InflateOutput& out, size_t limit) {
  if (n < 2 || in[0] != 0x78) return false;
  return inflate_raw(in + 2, n - 2, out, limit);
}
