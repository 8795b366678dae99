// The image record shared by every producer and consumer of images:
// width, height and 4 bytes per pixel (red, green, blue, transparency;
// 0 is opaque, 255 fully transparent), rows top to bottom.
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
