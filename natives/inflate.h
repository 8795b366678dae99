// The system's own deflate decoder (RFC 1951) behind decompress. It reads
// only inside the input, writes only inside its own growing buffer, and
// reports malformed or truncated streams as failure.
#pragma once
#include <cstddef>
#include <cstdint>

// Decoded bytes in a malloc'ed buffer that the holder frees.
struct InflateOutput {
  uint8_t* data = nullptr;
  size_t size = 0;
  size_t capacity = 0;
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
