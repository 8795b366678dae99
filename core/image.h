// The image record shared by every producer and consumer of images:
// width, height and 4 bytes per pixel (red, green, blue, transparency;
// 0 is opaque, 255 fully transparent), rows top to bottom. Beside it, the
// checked allocation, copies and per-pixel access that paths, pick, poke,
// conversions and the codecs share.
#pragma once
#include <cstdint>
#include "core/value.h"

struct ImageBuf {
  int32_t w;
  int32_t h;
  uint8_t* px;  // w * h * 4 bytes, collector-allocated (atomic), may be null
};

// A new image; sizes below 1 become 1; all pixel bytes zero.
ImageBuf* new_image(int32_t w, int32_t h);
void set_image(Value* v, ImageBuf* img, int32_t pos = 0);

// Largest pixel buffer any image may have (16384 x 16384); bigger requests
// fail instead of exhausting memory.
constexpr uint64_t kMaxImageBytes = 1ull << 30;

// A zero-filled image of exactly w x h, or null when a size is below 1 or
// too large; out-of-memory is raised when the size is allowed but memory
// fails. The try form gives null then too, for decoders whose failure
// result is none.
ImageBuf* image_alloc(int32_t w, int32_t h);
ImageBuf* image_try_alloc(int32_t w, int32_t h);
// An image holding a copy of w * h * 4 bytes already in image order
// (red, green, blue, transparency), or null as for image_alloc.
ImageBuf* image_from_pixels(int32_t w, int32_t h, const uint8_t* px);
ImageBuf* copy_image(const ImageBuf* src);

inline int64_t image_length(const ImageBuf* img) {
  return (img && img->px) ? (int64_t)img->w * img->h : 0;
}

// Pixel n (0-based, row by row) as a 4-tuple red.green.blue.transparency;
// false (out untouched) when n is outside the image.
bool image_get_pixel(const ImageBuf* img, int64_t n, Value* out);
// Stores a tuple (transparency from its fourth byte when it has one, else
// opaque) or an integer (grey level, opaque) into pixel n. False, storing
// nothing, when n is outside the image or the value is of another type.
bool image_set_pixel(ImageBuf* img, int64_t n, const Value* v);
// Every pixel set to r, g, b and transparency t.
void image_fill(ImageBuf* img, uint8_t r, uint8_t g, uint8_t b, uint8_t t);
