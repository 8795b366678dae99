// The codecs offered to load and save: load tries every file and binary
// as an image first, save writes image values as PNG.
#include "image/image_hooks.h"
#include <string>
#include "image/decode.h"
#include "image/png_write.h"

bool decode_image_value(const uint8_t* data, size_t n, Value* out) {
  Value v;
  if (!decode_image(data, n, &v)) return false;
  *out = v;
  return true;
}

bool encode_image_png(const Value* image, std::string& out) {
  return image->type == T_IMAGE && encode_png(image->img, out);
}
