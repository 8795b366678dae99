// The image record: allocation of blank images and the cell constructor.
// Pixel buffers hold no references, so they come from the atomic heap and
// are never scanned by the collector.
#include "core/image.h"
#include "core/memory.h"
#include <cstring>

// Four bytes per pixel, multiplied in 64 bits so a request like 50000 x 50000 cannot overflow
// before it is compared with the limit.
static bool size_allowed(int32_t w, int32_t h) {
  return w >= 1 && h >= 1 && (uint64_t)w * (uint64_t)h * 4 <= kMaxImageBytes;
}

ImageBuf* image_try_alloc(int32_t w, int32_t h) {
  if (!size_allowed(w, h)) return nullptr;
  size_t bytes = (size_t)w * (size_t)h * 4;
  ImageBuf* img = (ImageBuf*)gc_try_alloc(sizeof(ImageBuf));
  if (!img) return nullptr;
  img->w = w;
  img->h = h;
  img->px = (uint8_t*)gc_try_alloc_atomic(bytes);
  // Either failed allocation gives null.
  if (!img->px) return nullptr;
  std::memset(img->px, 0, bytes);
  return img;
}

ImageBuf* image_alloc(int32_t w, int32_t h) {
  ImageBuf* img = image_try_alloc(w, h);
  // Null for an allowed size can only mean memory failed, so that case raises; a disallowed size
  // returns null to the caller.
  if (!img && size_allowed(w, h)) raise_out_of_memory();
  return img;
}

ImageBuf* new_image(int32_t w, int32_t h) {
  // new_image(0, 5) gives a 1 x 5 image; oversized requests still fail.
  return image_alloc(w < 1 ? 1 : w, h < 1 ? 1 : h);
}

ImageBuf* image_from_pixels(int32_t w, int32_t h, const uint8_t* px) {
  ImageBuf* img = image_alloc(w, h);
  // A null px leaves the image zero-filled.
  if (img && px) std::memcpy(img->px, px, (size_t)w * h * 4);
  return img;
}

ImageBuf* copy_image(const ImageBuf* src) {
  if (!src || !src->px) return nullptr;
  return image_from_pixels(src->w, src->h, src->px);
}

void set_image(Value* v, ImageBuf* img, int32_t pos) {
  if (!img) { set_none(v); return; }
  set_none(v);
  v->type = T_IMAGE;
  v->img = img;
  v->pos = pos;
}

bool image_get_pixel(const ImageBuf* img, int64_t n, Value* out) {
  // image_length is 0 for a null image or null pixels, so any n fails then.
  if (n < 0 || n >= image_length(img)) return false;
  const uint8_t* p = img->px + n * 4;
  set_tuple(out, p, 4);
  return true;
}

bool image_set_pixel(ImageBuf* img, int64_t n, const Value* v) {
  if (n < 0 || n >= image_length(img)) return false;
  uint8_t* p = img->px + n * 4;
  if (v->type == T_TUPLE) {
    p[0] = v->bytes[0]; p[1] = v->bytes[1]; p[2] = v->bytes[2];
    // A three-byte tuple stores transparency 0, opaque.
    p[3] = v->extra >= 4 ? v->bytes[3] : 0;
    return true;
  }
  if (v->type == T_INTEGER) {
    // Only the low byte is used: 300 gives grey level 44.
    uint8_t g = (uint8_t)(v->i & 255);
    p[0] = p[1] = p[2] = g;
    p[3] = 0;
    return true;
  }
  return false;
}

void image_fill(ImageBuf* img, uint8_t r, uint8_t g, uint8_t b, uint8_t t) {
  int64_t n = image_length(img);
  // A null image gives length 0, so the loop never touches p.
  uint8_t* p = img ? img->px : nullptr;
  for (int64_t k = 0; k < n; k++, p += 4) { p[0] = r; p[1] = g; p[2] = b; p[3] = t; }
}
