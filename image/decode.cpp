// Image decoding through stb_image, plus the header-size fallback used when
// stb_image rejects the data (a truncated download still has its size).
#include "image/decode.h"
#include "core/image.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_PSD
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#include "stb_image.h"
#pragma GCC diagnostic pop

uint64_t g_decode_pixel_limit = kMaxImageBytes / 4;

static uint32_t be16(const uint8_t* p) { return (uint32_t)p[0] << 8 | p[1]; }
static uint32_t le16(const uint8_t* p) { return (uint32_t)p[1] << 8 | p[0]; }
static uint32_t be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }
static uint32_t le32(const uint8_t* p) { return (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0]; }

bool image_header_size(const uint8_t* d, size_t n, int64_t* w, int64_t* h) {
  if (n >= 11 && std::memcmp(d, "GIF8", 4) == 0) {
    *w = le16(d + 6); *h = le16(d + 8);
    return true;
  }
  if (n >= 25 && d[0] == 137 && std::memcmp(d + 1, "PNG", 3) == 0) {
    *w = (int32_t)be32(d + 16); *h = (int32_t)be32(d + 20);
    return true;
  }
  if (n >= 27 && d[0] == 'B' && d[1] == 'M') {
    *w = (int32_t)le32(d + 18);
    int64_t hh = (int32_t)le32(d + 22);
    *h = hh < 0 ? -hh : hh;
    return true;
  }
  if (n >= 5 && d[0] == 255 && d[1] == 216) {
    size_t i = 2;
    while (i + 10 <= n) {
      if (d[i] == 255 && d[i + 1] >= 192 && d[i + 1] <= 195) {
        *h = be16(d + i + 5); *w = be16(d + i + 7);
        return true;
      }
      if (d[i] == 255) {
        uint32_t seg = be16(d + i + 2);
        if (seg < 2) return false;
        i += 2 + seg;
      } else {
        i++;
      }
    }
  }
  return false;
}

// stb_image trusts the symbol counts of a JPEG Huffman table; counts that
// add up past 256 overrun its tables. Such files are refused before they
// reach it. Walks every marker segment, skipping entropy-coded data.
static bool jpeg_tables_sane(const uint8_t* d, size_t n) {
  if (n < 2 || d[0] != 0xFF || d[1] != 0xD8) return true;
  size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) { i++; continue; }
    uint8_t m = d[i + 1];
    if (m == 0xFF || m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) { i++; continue; }
    if (m == 0xD9) return true;
    size_t len = be16(d + i + 2);
    if (len < 2) return true;  // stb_image rejects the segment itself
    size_t seg = i + 4, end = std::min(i + 2 + len, n);
    if (m == 0xC4) {
      size_t p = seg;
      // Tables are read while the segment has bytes left, even when a
      // table header runs past its end.
      while (p < end) {
        unsigned total = 0;
        for (size_t k = p + 1; k <= p + 16 && k < n; k++) total += d[k];
        if (total > 256) return false;
        p += 17 + total;
      }
    }
    i += 2 + len;
    if (m == 0xDA) {  // start of scan: entropy-coded bytes follow
      while (i + 1 < n && !(d[i] == 0xFF && d[i + 1] != 0x00 && !(d[i + 1] >= 0xD0 && d[i + 1] <= 0xD7))) i++;
    }
  }
  return true;
}

// A BMP or an uncompressed TGA stores every pixel at a known number of
// bits, so a header that declares far more pixels than the file's data can
// hold (a few dozen bytes claiming 16384 x 16384) is refused outright:
// decoding it would build a huge image out of nothing. A file merely cut
// short still gives a blank image of its header's size, as other truncated
// images do, while what is missing stays below kMissingAllowed. The last
// row of a BMP may lack its padding. Compressed formats cannot be judged
// this way.
constexpr uint64_t kMissingAllowed = 16u << 20;

static bool fillable(uint64_t needed, uint64_t offset, size_t n) {
  uint64_t have = offset <= n ? n - offset : 0;
  return needed <= have + kMissingAllowed;
}

static bool data_can_fill(const uint8_t* d, size_t n) {
  if (n >= 30 && d[0] == 'B' && d[1] == 'M') {
    uint64_t offset = le32(d + 10), header = le32(d + 14);
    int64_t w, h;
    uint32_t bpp, compression = 0;
    if (header == 12) {
      w = le16(d + 18); h = le16(d + 20); bpp = le16(d + 24);
    } else if (header >= 40 && n >= 34) {
      w = (int32_t)le32(d + 18); h = (int32_t)le32(d + 22); bpp = le16(d + 28); compression = le32(d + 30);
    } else {
      return true;
    }
    if (!(compression == 0 || compression == 3 || compression == 6) || bpp == 0 || w <= 0 || h == 0) return true;
    uint64_t rows = (uint64_t)(h < 0 ? -h : h);
    uint64_t row = ((uint64_t)bpp * (uint64_t)w + 31) / 32 * 4;
    if (rows > 1 && row > (UINT64_MAX >> 1) / rows) return false;  // no file holds that much
    uint64_t needed = row * (rows - 1) + ((uint64_t)bpp * (uint64_t)w + 7) / 8;
    return fillable(needed, offset, n);
  }
  if (n >= 18 && (d[2] == 1 || d[2] == 2 || d[2] == 3) && d[1] <= 1) {
    uint64_t palette = d[1] ? (uint64_t)le16(d + 5) * ((d[7] + 7u) / 8) : 0;
    uint64_t offset = 18 + (uint64_t)d[0] + palette;
    uint64_t needed = (uint64_t)le16(d + 12) * le16(d + 14) * ((d[16] + 7u) / 8);
    return fillable(needed, offset, n);
  }
  return true;
}

// stb_image copies an IDAT chunk into a buffer it allocates only once a
// chunk brings bytes, so an empty first IDAT chunk is copied to a null
// pointer. Empty IDAT chunks say nothing; the PNG is handed over without
// them (out is filled, and true returned, only when there were any).
static bool png_without_empty_idat(const uint8_t* d, size_t n, std::string& out) {
  if (n < 8 || d[0] != 137 || std::memcmp(d + 1, "PNG", 3) != 0) return false;
  bool any = false;
  size_t kept = 8;
  for (size_t i = 8; i + 12 <= n;) {
    uint64_t chunk = 12 + (uint64_t)be32(d + i);
    if (chunk > n - i) break;
    if (chunk == 12 && std::memcmp(d + i + 4, "IDAT", 4) == 0) {
      if (!any) out.assign((const char*)d, i);
      else out.append((const char*)d + kept, i - kept);
      any = true;
      kept = i + 12;
    }
    i += (size_t)chunk;
  }
  if (any) out.append((const char*)d + kept, n - kept);
  return any;
}

static bool size_allowed(int64_t w, int64_t h) {
  return w >= 1 && h >= 1 && (uint64_t)w * (uint64_t)h <= g_decode_pixel_limit &&
         (uint64_t)w * (uint64_t)h * 4 <= kMaxImageBytes;
}

// stb_image's pixels become ours: alpha turns into transparency, and a fully
// transparent pixel loses its colour so equal-looking pixels compare equal.
static ImageBuf* from_rgba(const uint8_t* rgba, int w, int h) {
  ImageBuf* img = image_try_alloc(w, h);
  if (!img) return nullptr;
  size_t n = (size_t)w * h;
  uint8_t* o = img->px;
  for (size_t k = 0; k < n; k++, rgba += 4, o += 4) {
    uint8_t a = rgba[3];
    if (a == 0) { o[0] = o[1] = o[2] = 0; o[3] = 255; }
    else { o[0] = rgba[0]; o[1] = rgba[1]; o[2] = rgba[2]; o[3] = (uint8_t)(255 - a); }
  }
  return img;
}

// Whether stb_image may be handed the bytes: tables it would overrun are
// refused, and so are declared sizes past the limit, since stb_image
// allocates for whatever a header claims before it finds the data missing.
static bool safe_for_stb(const uint8_t* data, size_t len) {
  if (!jpeg_tables_sane(data, len)) return false;
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, (int)len, &w, &h, &comp)) return true;  // load will reject it
  return size_allowed(w, h);
}

ImageBuf* decode_image_buf(const uint8_t* data, size_t len) {
  if (!data || len == 0 || len > 0x7fffffff) return nullptr;
  if (!data_can_fill(data, len)) return nullptr;
  std::string cleaned;
  if (png_without_empty_idat(data, len, cleaned)) {
    data = (const uint8_t*)cleaned.data();
    len = cleaned.size();
  }
  if (safe_for_stb(data, len)) {
    int w = 0, h = 0, comp = 0;
    uint8_t* rgba = stbi_load_from_memory(data, (int)len, &w, &h, &comp, 4);
    if (rgba) {
      ImageBuf* img = size_allowed(w, h) ? from_rgba(rgba, w, h) : nullptr;
      stbi_image_free(rgba);
      if (img) return img;
    }
  }
  int64_t hw = 0, hh = 0;
  if (!image_header_size(data, len, &hw, &hh)) return nullptr;
  if (hw < 1) hw = 1;
  if (hh < 1) hh = 1;
  if (!size_allowed(hw, hh)) return nullptr;
  return image_try_alloc((int32_t)hw, (int32_t)hh);
}

bool decode_image(const uint8_t* data, size_t len, Value* out) {
  ImageBuf* img = decode_image_buf(data, len);
  set_image(out, img);
  return img != nullptr;
}
