// Mutation fuzzing of the deflate decoder for argv[1] seconds: streams made
// by zlib are damaged (bit flips, byte changes, cuts, splices, insertions)
// or replaced by noise, and decoded. A crash or sanitizer report is a
// failure, and so is any stream that zlib accepts but that we decode
// differently or reject.
#include <zlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include "codec/inflate.h"

namespace {

// Every random choice (data, zlib settings, edits) comes from this one fixed-seed generator, so a
// run repeats exactly, and adding or reordering draws changes every later input.
std::mt19937_64 rng(12345);

// Makes 0 to 4999 bytes of one of four kinds: random bytes, text over 14 letters, a block repeated
// with a period of 1 to 300 (long back-references), or bytes that are mostly zero, with one in
// eight random.
std::string make_data() {
  const size_t n = rng() % 5000;
  std::string s(n, 0);
  switch (rng() % 4) {
    case 0:
      for (auto& c : s) c = (char)rng();
      break;
    case 1:
      for (auto& c : s) c = "etaoin shrdlu\n"[rng() % 14];
      break;
    case 2: {
      const size_t period = 1 + rng() % 300;
      // Past the first period each byte copies the one period back; with period 3, "xyz" becomes
      // "xyzxyz...".
      for (size_t i = 0; i < n; i++) s[i] = i < period ? (char)rng() : s[i - period];
      break;
    }
    default:
      for (auto& c : s) c = (rng() % 8) ? 0 : (char)rng();
  }
  return s;
}

// Negative window bits of 9 to 15 make zlib write raw deflate with no header. Level, memory level
// and strategy are drawn at random too. The output buffer is deflateBound plus 64 bytes, so a
// single Z_FINISH call completes the stream.
std::string deflate_raw(const std::string& data) {
  static const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  z_stream zs{};
  deflateInit2(&zs, (int)(rng() % 10), Z_DEFLATED, -(int)(9 + rng() % 7), 1 + (int)(rng() % 9),
               strategies[rng() % 5]);
  std::string out(deflateBound(&zs, data.size()) + 64, 0);
  zs.next_in = (Bytef*)data.data();
  zs.avail_in = (uInt)data.size();
  zs.next_out = (Bytef*)out.data();
  zs.avail_out = (uInt)out.size();
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

bool zlib_inflate(const std::string& in, std::string& out) {
  z_stream zs{};
  // A raw window of 15 reads streams made with any window size used above.
  inflateInit2(&zs, -15);
  out.assign(1 << 16, 0);  // streams that would decode to more count as rejected
  zs.next_in = (Bytef*)in.data();
  zs.avail_in = (uInt)in.size();
  zs.next_out = (Bytef*)out.data();
  zs.avail_out = (uInt)out.size();
  const int rc = inflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return rc == Z_STREAM_END;
}

// Applies one to four edits. An empty string first gets one random byte so that `at` is a valid
// index. The last case keeps the bytes before `at` and appends a random suffix of a corpus stream.
void mutate(std::string& s, const std::vector<std::string>& corpus) {
  const int edits = 1 + (int)(rng() % 4);
  for (int e = 0; e < edits; e++) {
    if (s.empty()) s.push_back((char)rng());
    const size_t at = rng() % s.size();
    switch (rng() % 6) {
      case 0: s[at] ^= (char)(1 << (rng() % 8)); break;
      case 1: s[at] = (char)rng(); break;
      case 2: s.resize(at); break;
      case 3: s.insert(at, 1 + rng() % 8, (char)rng()); break;
      case 4: s.erase(at, 1 + rng() % 8); break;
      default: {
        const std::string& other = corpus[rng() % corpus.size()];
        if (!other.empty()) s = s.substr(0, at) + other.substr(rng() % other.size());
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? atof(argv[1]) : 4;
  const auto stop = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::string> corpus;
  for (int i = 0; i < 64; i++) corpus.push_back(deflate_raw(make_data()));
  long runs = 0, accepted = 0;
  while (std::chrono::steady_clock::now() < stop) {
    for (int batch = 0; batch < 64; batch++, runs++) {
      std::string s;
      // One input in 16 is up to 199 bytes of noise.
      if (rng() % 16 == 0) {
        s.resize(rng() % 200);
        for (auto& c : s) c = (char)rng();
      } else {
        s = corpus[rng() % corpus.size()];
        mutate(s, corpus);
      }
      InflateOutput out;
      // The 4 MiB cap is larger than zlib's 64 KiB buffer, so any stream zlib accepts fits within
      // it.
      const bool ok = inflate_raw((const uint8_t*)s.data(), s.size(), out, 1 << 22);
      std::string ref;
      if (zlib_inflate(s, ref)) {
        accepted++;
        // Only streams zlib accepts are compared; for the others our decoder may accept or reject
        // freely.
        if (!ok || ref != std::string((const char*)out.data, out.size)) {
          fprintf(stderr, "inflate disagrees with zlib on a %zu-byte stream\n", s.size());
          return 1;
        }
      }
      // The compressed-binary wrapper must be just as safe.
      s.insert(0, "\x78\x9c");
      InflateOutput out2;
      // The result is not checked; only a crash or sanitizer report counts here.
      inflate_zlib((const uint8_t*)s.data(), s.size(), out2, 1 << 22);
    }
    // One corpus stream is replaced after each 64 runs, so mutations keep finding new material.
    corpus[rng() % corpus.size()] = deflate_raw(make_data());
  }
  printf("inflate fuzz: %ld streams, %ld accepted by zlib\n", runs, accepted);
  return 0;
}
