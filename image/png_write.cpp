// PNG encoding over zlib. Rows are stored with filter 0 and the colour type
// is always RGBA, which keeps the writer small and every image lossless.
#include "image/png_write.h"
#include <zlib.h>
#include <cstdio>
#include <vector>

// Writes the value most significant byte first, the order PNG uses for chunk lengths, CRCs and the
// IHDR sizes.
static void put_be32(std::string& out, uint32_t v) {
  out.push_back((char)(v >> 24)); out.push_back((char)(v >> 16));
  out.push_back((char)(v >> 8)); out.push_back((char)v);
}

static void put_chunk(std::string& out, const char* type, const uint8_t* data, size_t n) {
  put_be32(out, (uint32_t)n);
  size_t start = out.size();
  out.append(type, 4);
  if (n) out.append((const char*)data, n);
  // The CRC covers the four type bytes and the data but not the length, so it starts at start,
  // just past the length.
  uLong crc = crc32(0L, (const Bytef*)out.data() + start, (uInt)(n + 4));
  put_be32(out, (uint32_t)crc);
}

bool encode_png(const ImageBuf* img, std::string& out) {
  if (!img || !img->px || img->w <= 0 || img->h <= 0) return false;
  // Each row is one filter byte (0, none) and then 4 bytes per pixel; a width of 3 gives 13 bytes.
  size_t row = 1 + 4 * (size_t)img->w;
  size_t raw_len = row * img->h;
  std::vector<uint8_t> raw(raw_len);
  const uint8_t* p = img->px;
  for (int y = 0; y < img->h; y++) {
    uint8_t* r = raw.data() + y * row;
    *r++ = 0;
    for (int x = 0; x < img->w; x++, p += 4, r += 4) {
      // The image stores 0 as opaque, while PNG alpha uses 255 for opaque, so the byte is flipped:
      // 0 becomes 255.
      r[0] = p[0]; r[1] = p[1]; r[2] = p[2]; r[3] = (uint8_t)(255 - p[3]);
    }
  }
  // compressBound is the worst-case size; compress2 sets zlen to the bytes actually used.
  uLongf zlen = compressBound((uLong)raw_len);
  std::vector<uint8_t> z(zlen);
  if (compress2(z.data(), &zlen, raw.data(), (uLong)raw_len, 6) != Z_OK) return false;

  out.clear();
  static const uint8_t sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  out.append((const char*)sig, 8);
  uint8_t ihdr[13];
  uint32_t w = (uint32_t)img->w, h = (uint32_t)img->h;
  for (int k = 0; k < 4; k++) { ihdr[k] = (uint8_t)(w >> (24 - 8 * k)); ihdr[4 + k] = (uint8_t)(h >> (24 - 8 * k)); }
  // Bit depth 8, colour type 6 (RGBA), then default compression, filter and no interlacing.
  ihdr[8] = 8; ihdr[9] = 6; ihdr[10] = 0; ihdr[11] = 0; ihdr[12] = 0;
  put_chunk(out, "IHDR", ihdr, 13);
  put_chunk(out, "IDAT", z.data(), zlen);
  put_chunk(out, "IEND", ihdr, 0);
  return true;
}

bool write_png_file(const std::string& local_path, const ImageBuf* img) {
  std::string png;
  if (!encode_png(img, png)) return false;
  FILE* f = std::fopen(local_path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose runs even after a short write, and its result is checked because buffered bytes may
  // fail only on close.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}
