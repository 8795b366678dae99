// WAV files: a RIFF header with the form type WAVE, then chunks of a
// four-byte id, a little-endian 32-bit size and the data, padded to an even
// length. The size in the RIFF header itself is not trusted; the chunks are
// walked until fewer than 8 bytes remain.
#include "codec/wav.h"
#include <cstring>

namespace {
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
uint16_t le16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
}

bool read_wav(const uint8_t* bytes, size_t n, WavInfo* out) {
  if (n < 20 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return false;
  WavInfo info;
  bool has_data = false;
  size_t at = 12;
  while (n - at >= 8) {
    const uint8_t* chunk = bytes + at;
    size_t body = at + 8;
    size_t size = le32(chunk + 4);
    if (size > n - body) size = n - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      info.channels = le16(chunk + 10);
      info.rate = le32(chunk + 12);
      info.bits = le16(chunk + 22);
      if (info.bits == 0) info.bits = 16;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      info.data_offset = body;
      info.data_size = size;
      has_data = true;
    }
    // The pad byte after an odd size may be missing at the very end.
    at = body + size + (size & 1);
    if (at > n) break;
  }
  if (!has_data || info.rate == 0 || info.channels == 0) return false;
  *out = info;
  return true;
}
