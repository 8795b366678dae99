// Base 2/16/64, percent-decoding and hex formatting on the cases that define
// their lenient edges; random round trips are in codecs_diff_test.
#include <gtest/gtest.h>
#include <string>
#include "codec/base_encoding.h"

namespace {

using namespace std::string_literals;

TEST(BaseEncoding, Encode) {
  EXPECT_EQ(encode_base("abc", 64), "YWJj");
  EXPECT_EQ(encode_base("ab", 64), "YWI=");
  EXPECT_EQ(encode_base("a", 64), "YQ==");
  EXPECT_EQ(encode_base("", 64), "");
  EXPECT_EQ(encode_base("\x00\xff"s, 16), "00FF");
  EXPECT_EQ(encode_base("\x05", 2), "00000101");
  EXPECT_EQ(encode_base("abc", 10), "YWJj");  // unknown bases mean 64
}

TEST(BaseEncoding, DecodeIsLenient) {
  struct { const char* text; int base; std::string bytes; } cases[] = {
      {"YW Jj", 64, "abc"},            // characters outside the alphabet are skipped
      {"YWI=", 64, "ab"},
      {"YWI", 64, "ab"},               // padding is optional
      {"Y", 64, ""},                   // six bits make no byte
      {"=Y=W=J=j=", 64, "abc"},
      {"0F1", 16, "\x0f"},             // a last odd character is ignored
      {"0f", 16, "\x0f"},
      {"ZZ41", 16, "\x00"s + "A"},     // a non-digit counts as 0
      {" 41", 16, "\x04"},             // no skipping: white space shifts the pairs
      {"0100 0001 01", 2, "A"},        // leftover bits are dropped
      {"01x000001", 2, "A"},
      {"YWJj", 7, "abc"},
  };
  for (auto& c : cases) EXPECT_EQ(decode_base(c.text, c.base), c.bytes) << c.text << " base " << c.base;
}

TEST(BaseEncoding, PercentDecoding) {
  EXPECT_EQ(decode_percent("a%20b%2"), "a b%2");
  EXPECT_EQ(decode_percent("%41%4a%4A%"), "AJJ%");
  EXPECT_EQ(decode_percent("a+b%zz"), "a+b%zz");
  EXPECT_EQ(decode_percent("%00x"), "\x00x"s);
}

TEST(BaseEncoding, Hex32) {
  EXPECT_EQ(hex32(255), "000000FF");
  EXPECT_EQ(hex32(-1), "FFFFFFFF");
  EXPECT_EQ(hex32(0x123456789A), "3456789A");  // only the low 32 bits
  EXPECT_EQ(hex32(0), "00000000");
}

}  // namespace
