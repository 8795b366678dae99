// The system's own deflate decoder (RFC 1951) behind decompress. It reads
// only inside the input, writes only inside its own growing buffer, and
// reports malformed or truncated streams as failure.
#pragma once
#include <cstddef>
#include <cstdint>

// Decoded bytes. The buffer comes from malloc unless the holder supplies
// its own allocation functions (the decompress native has the decoder write
// straight into collector memory, saving a copy of large outputs).
struct InflateOutput {
  uint8_t* data = nullptr;
  size_t size = 0;
  size_t capacity = 0;
  // Initial capacity, a hint only: the buffer still grows by doubling.
  size_t expected_size = 1024;
  // Returns a buffer of new_capacity bytes holding the first `used` bytes
  // of data (which may be null), or null when out of memory.
  void* (*resize)(void* data, size_t used, size_t new_capacity) = nullptr;
  void (*release)(void* data) = nullptr;  // called on data by the destructor
  InflateOutput() = default;
  InflateOutput(const InflateOutput&) = delete;
  InflateOutput& operator=(const InflateOutput&) = delete;
  ~InflateOutput();
};

// A raw deflate stream: blocks up to and including the final one; anything
// after it is ignored. Output longer than limit bytes counts as failure.
bool inflate_raw(const uint8_t* in, size_t n, InflateOutput& out, size_t limit = SIZE_MAX);
// The compressed-binary form: at least two bytes, the first 0x78; the two
// header bytes are skipped and the rest is a raw deflate stream. The Adler-32
// value and any trailer after the final block are not read.
bool inflate_zlib(const uint8_t* in, size_t n, InflateOutput& out, size_t limit = SIZE_MAX);
