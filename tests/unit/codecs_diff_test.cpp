// Differential tests of the codecs against independent implementations:
// tests/diff/codecs_ref.py prints random cases answered by Python's hashlib,
// hmac, base64, zlib, urllib, datetime and the gzip program, and every line
// is checked here; compress output goes the other way, to zlib.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include "codec/base_encoding.h"
#include "codec/crc.h"
#include "codec/deflate.h"
#include "codec/hmac.h"
#include "codec/inflate.h"
#include "codec/md5.h"
#include "codec/sha1.h"
#include "codec/text_hash.h"
#include "core/calendar.h"

namespace {

// Finds the reference script from this source file's own location, two directories up from the
// file and then diff/codecs_ref.py, so the result does not depend on the directory the test binary
// runs in.
std::string reference_script() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "diff" / "codecs_ref.py").string();
}

// Runs a shell command and returns all it printed on standard output. A failed popen gives an
// empty string, which the callers treat as failure. The command's exit status is dropped by
// pclose.
std::string run_command(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[1 << 16];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Turns pairs of hex digits into bytes, so "4142" gives "AB". A lone trailing digit is dropped.
// The reference writes "-" for empty data, because splitting a line on white space would lose an
// empty field.
std::string unhex(const std::string& s) {
  std::string out;
  if (s == "-") return out;
  for (size_t i = 0; i + 1 < s.size(); i += 2) out += (char)std::stoi(s.substr(i, 2), nullptr, 16);
  return out;
}

// Writes lower-case hex and returns "-" for no bytes, the same conventions unhex reads, so results
// compare directly with the reference fields.
std::string tohex(const void* p, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; i++) {
    unsigned char b = ((const unsigned char*)p)[i];
    out += d[b >> 4];
    out += d[b & 15];
  }
  return out.empty() ? "-" : out;
}

const uint8_t* bytes(const std::string& s) { return (const uint8_t*)s.data(); }

TEST(CodecsDiff, AgainstPythonReferences) {
  // Each printed line is a kind word followed by fields separated by white space. The fixed
  // argument is passed unchanged on every run.
  const std::string text = run_command("python3 '" + reference_script() + "' vectors 20261114");
  ASSERT_FALSE(text.empty()) << "python3 reference produced nothing";
  std::istringstream lines(text);
  std::string line, inflate_expected;
  std::map<std::string, int> seen;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    std::string kind;
    f >> kind;
    std::vector<std::string> a;
    for (std::string x; f >> x;) a.push_back(x);
    // Counts every kind, including unknown ones, for the coverage check after the loop.
    seen[kind]++;
    if (kind == "md5" || kind == "sha1") {
      std::string d = unhex(a[0]);
      // Twenty bytes hold either digest; only the first 16 are compared for MD5.
      uint8_t out[20];
      if (kind == "md5") md5(d.data(), d.size(), out);
      else sha1(d.data(), d.size(), out);
      EXPECT_EQ(tohex(out, kind == "md5" ? 16 : 20), a[1]) << kind << " of " << d.size() << " bytes";
    } else if (kind == "hmac-md5" || kind == "hmac-sha1") {
      std::string k = unhex(a[0]), d = unhex(a[1]);
      uint8_t out[20];
      if (kind == "hmac-md5") hmac_md5(k.data(), k.size(), d.data(), d.size(), out);
      else hmac_sha1(k.data(), k.size(), d.data(), d.size(), out);
      EXPECT_EQ(tohex(out, kind == "hmac-md5" ? 16 : 20), a[2])
          << kind << " key " << k.size() << " data " << d.size();
    } else if (kind == "tcp" || kind == "crc24" || kind == "hash") {
      std::string d = unhex(a[0]);
      uint32_t v = kind == "tcp"     ? internet_checksum(bytes(d), d.size())
                   : kind == "crc24" ? crc24(bytes(d), d.size())
                                     : case_insensitive_hash(bytes(d), d.size());
      // These checksums come back as decimal text, so the 32-bit result is compared as a string.
      EXPECT_EQ(std::to_string(v), a[1]) << kind << " of " << d.size() << " bytes";
    } else if (kind == "b64" || kind == "b16" || kind == "b2") {
      std::string d = unhex(a[0]), e = unhex(a[1]);
      int base = kind == "b64" ? 64 : kind == "b16" ? 16 : 2;
      // Both directions are checked: encoding must give the exact text, and decoding that text
      // must give the bytes back.
      EXPECT_EQ(encode_base(d, base), e) << kind << " of " << d.size() << " bytes";
      EXPECT_EQ(decode_base(e, base), d) << kind << " back from " << e.size() << " chars";
    } else if (kind == "debase64") {
      const std::string got = decode_base(unhex(a[0]), 64);
      EXPECT_EQ(tohex(got.data(), got.size()), a[1]) << "from " << a[0];
    } else if (kind == "dehex") {
      EXPECT_EQ(decode_percent(unhex(a[0])), unhex(a[1])) << unhex(a[0]);
    } else if (kind == "inflate-data") {
      // Sets the expected output for the next "inflate" line, so the reference must print this
      // line before the stream it belongs to.
      inflate_expected = unhex(a[0]);
    } else if (kind == "inflate") {
      std::string s = unhex(a[0]);
      InflateOutput out;
      ASSERT_TRUE(inflate_raw(bytes(s), s.size(), out)) << "stream of " << s.size() << " bytes";
      EXPECT_EQ(std::string((const char*)out.data, out.size), inflate_expected);
      // The compressed-binary wrapper takes the same stream behind a zlib header.
      std::string wrapped = "\x78\x9c" + s;
      InflateOutput out2;
      ASSERT_TRUE(inflate_zlib(bytes(wrapped), wrapped.size(), out2));
      // Only the size is compared for the wrapped form; the bytes were already checked on the raw
      // stream.
      EXPECT_EQ(out2.size, inflate_expected.size());
    } else if (kind == "days" || kind == "days-roll") {
      const int64_t y = std::stoll(a[0]), want = std::stoll(a[3]);
      const int m = std::stoi(a[1]), d = std::stoi(a[2]);
      EXPECT_EQ(days_from_civil(y, m, d), want) << y << "-" << m << "-" << d;
      // The reverse conversion is checked only for "days". Because it compares text, the date must
      // come back exactly as the reference spelled it, with no leading zeros.
      if (kind == "days") {
        int64_t yy;
        int mm, dd;
        civil_from_days(want, yy, mm, dd);
        EXPECT_EQ(std::to_string(yy) + "-" + std::to_string(mm) + "-" + std::to_string(dd),
                  a[0] + "-" + a[1] + "-" + a[2])
            << "day " << want;
      }
    } else {
      ADD_FAILURE() << "unknown reference line: " << kind;
    }
  }
  // A reference that silently stopped producing some kind would make this
  // test vacuous; every kind must have been exercised many times.
  for (const char* k : {"md5", "sha1", "hmac-md5", "hmac-sha1", "tcp", "crc24", "hash", "b64", "b16", "b2", "debase64",
                        "dehex", "inflate", "days", "days-roll"})
    EXPECT_GE(seen[k], 50) << k;
}

TEST(CodecsDiff, CompressInflatesWithZlib) {
  std::mt19937 rng(7);
  // The process id in the name keeps runs at the same time from writing the same file.
  const auto path = std::filesystem::temp_directory_path() / ("kelvo-compress-" + std::to_string(getpid()) + ".txt");
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_TRUE(f);
  // The sizes take in empty input and both sides of 65536. The value n % 3 picks the data: 0 gives
  // random bytes (sizes 0, 65535, 300000), 1 gives text from a small alphabet (1, 100, 1000,
  // 65536), and 2 gives slowly rising byte runs, used only for n = 2, which gives two zero bytes.
  for (size_t n : {0, 1, 2, 100, 1000, 65535, 65536, 300000}) {
    std::string d(n, 0);
    int mode = (int)(n % 3);
    for (size_t i = 0; i < n; i++) d[i] = mode == 0 ? (char)rng() : mode == 1 ? "abcab "[rng() % 6] : (char)(i / 100);
    std::string c;
    ASSERT_TRUE(compress_with_length(bytes(d), n, c));
    // Each line holds the hex data and its compressed hex, with "-" for empty, for the script to
    // inflate with zlib.
    fprintf(f, "%s %s\n", tohex(d.data(), d.size()).c_str(), tohex(c.data(), c.size()).c_str());
    // And our own decoder reads it back through the compressed-binary form.
    InflateOutput out;
    ASSERT_TRUE(inflate_zlib(bytes(c), c.size(), out));
    EXPECT_EQ(std::string((const char*)out.data, out.size), d);
  }
  fclose(f);
  std::string verdict = run_command("python3 '" + reference_script() + "' check-compress '" + path.string() + "'");
  std::filesystem::remove(path);
  // The script is expected to report all 8 lines, one for each size in the loop.
  EXPECT_EQ(verdict, "ok 8\n");
}

}  // namespace
