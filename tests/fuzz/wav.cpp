// Mutation fuzzing of the WAV reader for argv[1] seconds: files with format,
// data and other chunks in varied orders, sizes and paddings are damaged
// (bit flips, byte changes, cuts, insertions, size fields set to extremes)
// or replaced by noise. No input may crash the reader, and a file it
// accepts must describe sample bytes that lie inside the file, after a
// "data" chunk header, with a rate and channel count above 0.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "codec/wav.h"

namespace {

std::mt19937_64 rng(4242);

void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; i++) s.push_back((char)(v >> (8 * i)));
}
void put16(std::string& s, uint16_t v) {
  s.push_back((char)v);
  s.push_back((char)(v >> 8));
}

void add_chunk(std::string& s, const char* id, const std::string& body) {
  s.append(id, 4);
  put32(s, (uint32_t)body.size());
  s += body;
  if (body.size() % 2 && rng() % 4) s.push_back(0);  // the pad byte, sometimes left out
}

std::string format_body() {
  std::string b;
  static const uint16_t bits[] = {8, 16, 24, 32, 0, 12};
  uint16_t channels = (uint16_t)(rng() % 4);
  uint32_t rate = rng() % 8 ? (uint32_t)(8000 + rng() % 40000) : (uint32_t)rng();
  put16(b, rng() % 8 ? 1 : 0xFFFE);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * channels * 2);
  put16(b, (uint16_t)(channels * 2));
  put16(b, bits[rng() % 6]);
  if (rng() % 3 == 0) b.append(2 + rng() % 24, '\0');  // extensible and odd-sized format chunks
  return b;
}

std::string make_wav() {
  std::string body = "WAVE";
  const int chunks = 1 + (int)(rng() % 5);
  for (int i = 0; i < chunks; i++) {
    switch (rng() % 4) {
      case 0: case 1: add_chunk(body, "fmt ", format_body()); break;
      case 2: add_chunk(body, "data", std::string(rng() % 300, (char)rng())); break;
      default: add_chunk(body, rng() % 2 ? "LIST" : "fact", std::string(rng() % 9, 'x'));
    }
  }
  std::string s = "RIFF";
  put32(s, (uint32_t)body.size());
  return s + body;
}

void mutate(std::string& s) {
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
        // A size field (or any four bytes) set to an extreme.
        static const uint32_t extremes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
        uint32_t v = extremes[rng() % 6];
        if (at + 4 <= s.size()) std::memcpy(&s[at], &v, 4);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? atof(argv[1]) : 4;
  const auto stop = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long runs = 0, accepted = 0;
  while (std::chrono::steady_clock::now() < stop) {
    for (int batch = 0; batch < 256; batch++, runs++) {
      std::string s;
      if (rng() % 16 == 0) {
        s.resize(rng() % 64);
        for (auto& c : s) c = (char)rng();
        if (s.size() >= 12 && rng() % 2) { std::memcpy(&s[0], "RIFF", 4); std::memcpy(&s[8], "WAVE", 4); }
      } else {
        s = make_wav();
        if (rng() % 4) mutate(s);
      }
      // An exact-size copy, so reading past the end is caught by tools that watch the heap.
      std::vector<uint8_t> bytes(s.begin(), s.end());
      WavInfo info;
      if (!read_wav(bytes.data(), bytes.size(), &info)) continue;
      accepted++;
      if (info.rate == 0 || info.channels == 0 || info.bits == 0 || info.data_offset < 20 ||
          info.data_offset > bytes.size() || info.data_size > bytes.size() - info.data_offset ||
          std::memcmp(&bytes[info.data_offset - 8], "data", 4) != 0) {
        fprintf(stderr, "wav reader accepted a %zu-byte file with offset %zu, size %zu, rate %u, channels %u\n",
                bytes.size(), info.data_offset, info.data_size, info.rate, info.channels);
        return 1;
      }
    }
  }
  printf("wav fuzz: %ld files, %ld accepted\n", runs, accepted);
  return 0;
}
