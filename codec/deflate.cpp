// The compressed-binary format written by compress: one zlib stream made in a
// single deflate call into a buffer of zlib's worst-case size, then the
// uncompressed length (low 32 bits) as a little-endian trailer.
#include "codec/deflate.h"
#include <climits>
#include <zlib.h>

bool compress_with_length(const uint8_t* data, size_t n, std::string& out) {
  if (n > UINT_MAX) return false;  // zlib counts input in 32-bit units
  z_stream zs{};
  if (deflateInit(&zs, 6) != Z_OK) return false;
  const uLong bound = compressBound((uLong)n);
  out.resize(bound + 4);
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = (uInt)n;
  zs.next_out = (Bytef*)out.data();
  zs.avail_out = (uInt)bound;
  const int rc = deflate(&zs, Z_FINISH);
  const size_t produced = zs.total_out;
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) return false;
  const uint32_t len = (uint32_t)n;
  out.resize(produced);
  for (int i = 0; i < 4; i++) out += (char)(len >> (8 * i));
  return true;
}
