// Base 2/16/64 encoders and decoders, percent-decoding and hex formatting.
// Decoders never fail: characters they cannot use are skipped or count as
// zero, so any text decodes to some bytes.
#include "codec/base_encoding.h"

namespace {

// Indexed by a 6-bit value; base64_value below is its inverse and gives -1 for every other
// character, the '=' padding included.
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kHexDigits[] = "0123456789ABCDEF";

// Gives 0 to 15, or -1 for a non-digit, which decode_base counts as zero and decode_percent leaves
// as plain text.
int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string encode64(std::string_view in) {
  std::string out;
  // Four characters per started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8 characters,
  // which the full groups and the tail below fill exactly.
  out.resize((in.size() + 2) / 3 * 4);
  const unsigned char* p = (const unsigned char*)in.data();
  size_t n = in.size(), o = 0, i = 0;
  for (; i + 3 <= n; i += 3) {
    uint32_t v = (uint32_t)p[i] << 16 | (uint32_t)p[i + 1] << 8 | p[i + 2];
    out[o++] = kBase64[v >> 18];
    out[o++] = kBase64[(v >> 12) & 63];
    out[o++] = kBase64[(v >> 6) & 63];
    out[o++] = kBase64[v & 63];
  }
  // One or two bytes may remain; they are padded with zero bits, and each missing byte becomes one
  // '='.
  if (n - i == 1) {
    uint32_t v = (uint32_t)p[i] << 16;
    out[o++] = kBase64[v >> 18];
    out[o++] = kBase64[(v >> 12) & 63];
    out[o++] = '=';
    out[o++] = '=';
  } else if (n - i == 2) {
    uint32_t v = (uint32_t)p[i] << 16 | (uint32_t)p[i + 1] << 8;
    out[o++] = kBase64[v >> 18];
    out[o++] = kBase64[(v >> 12) & 63];
    out[o++] = kBase64[(v >> 6) & 63];
    out[o++] = '=';
  }
  return out;
}

}  // namespace

std::string encode_base(std::string_view bytes, int base) {
  std::string out;
  if (base == 16) {
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
      out += kHexDigits[b >> 4];
      out += kHexDigits[b & 15];
    }
  } else if (base == 2) {
    out.reserve(bytes.size() * 8);
    for (unsigned char b : bytes)
      for (int bit = 7; bit >= 0; bit--) out += (b >> bit & 1) ? '1' : '0';
  } else {
    out = encode64(bytes);
  }
  return out;
}

std::string decode_base(std::string_view text, int base) {
  std::string out;
  if (base == 16) {
    out.reserve(text.size() / 2);
    // Stopping while i + 1 is still inside drops a last odd character; a pair such as "4G" gives
    // 0x40.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
      int hi = hex_value(text[i]), lo = hex_value(text[i + 1]);
      out += (char)((hi < 0 ? 0 : hi) << 4 | (lo < 0 ? 0 : lo));
    }
  } else if (base == 2) {
    out.reserve(text.size() / 8);
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
      if (c != '0' && c != '1') continue;
      acc = acc << 1 | (c == '1');
      if (++bits == 8) {
        out += (char)acc;
        acc = 0;
        bits = 0;
      }
    }
  } else {
    // Each alphabet character adds six bits; once eight are pending the top eight are emitted, and
    // the char cast drops older bits. At most 13 bits are pending, so the 16-bit mask loses
    // nothing: "QQ==" reaches acc 1040 with 12 bits, emits 1040 >> 4 = 65 and drops the last four.
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : text) {
      int v = base64_value(c);
      if (v < 0) continue;
      acc = (acc << 6 | (uint32_t)v) & 0xFFFF;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out += (char)(acc >> bits);
      }
    }
  }
  return out;
}

std::string decode_percent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    // A '%' needs two hex digits inside the text; "a%2Fb" becomes "a/b", while "%zz" or a trailing
    // "%4" is copied unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out += (char)(hex_value(text[i + 1]) << 4 | hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string hex32(int64_t n) {
  // The cast keeps the low 32 bits, so -1 gives FFFFFFFF; digits fill from the right, so 255 gives
  // 000000FF.
  uint32_t v = (uint32_t)n;
  std::string out(8, '0');
  for (int i = 7; i >= 0; i--, v >>= 4) out[i] = kHexDigits[v & 15];
  return out;
}
