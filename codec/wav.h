// Reading WAV (RIFF/WAVE) files: the sample format and where the sample
// bytes are. Nothing is copied; the caller takes the bytes it needs.
#pragma once
#include <cstddef>
#include <cstdint>

struct WavInfo {
  uint32_t rate = 0;      // samples per second
  uint16_t channels = 0;
  uint16_t bits = 16;     // bits per sample; 16 when the file says 0
  size_t data_offset = 0; // the sample bytes within the file
  size_t data_size = 0;
};

// True when the bytes are a WAV file with sample data, a rate above 0 and
// at least one channel. Chunk sizes beyond the end of the bytes are cut to
// what is there, so a truncated file yields the samples it still holds.
bool read_wav(const uint8_t* bytes, size_t n, WavInfo* out);
