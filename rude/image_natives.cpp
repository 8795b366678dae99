// The colour-space natives and the table of image and text-measuring
// natives (their handlers live with the text metrics).
#include "natives/native.h"
#include "rude/effects.h"
#include "rude/text_natives.h"

namespace {

Value* n_rgb_to_hsv(Value* r, Value* a, int count) {
  if (a[0].type != T_TUPLE) return ret_value(r, &a[0]);
  uint8_t out[3];
  rgb_to_hsv(a[0].bytes[0], a[0].bytes[1], a[0].bytes[2], out);
  set_tuple(r, out, 3);
  return r;
}

Value* n_hsv_to_rgb(Value* r, Value* a, int count) {
  if (a[0].type != T_TUPLE) return ret_value(r, &a[0]);
  uint8_t out[3];
  hsv_to_rgb(a[0].bytes[0], a[0].bytes[1], a[0].bytes[2], out);
  set_tuple(r, out, 3);
  return r;
}

const NativeRow rows[] = {
    {"rgb-to-hsv", "rgb", n_rgb_to_hsv},
    {"hsv-to-rgb", "hsv", n_hsv_to_rgb},
    {"size-text", "face", n_size_text},
    {"offset-to-caret", "face offset", n_offset_to_caret},
    {"caret-to-offset", "face offset", n_caret_to_offset},
    {"textinfo", "face line-info line", n_textinfo},
};

}  // namespace

NATIVE_FAMILY(image_natives_family, rows);
