// compress: zlib's deflate (level 6, zlib format) followed by the input
// length as four little-endian bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// False when zlib cannot finish the stream in one call.
bool compress_with_length(const uint8_t* data, size_t n, std::string& out);
