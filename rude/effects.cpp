// The pixel effects. Filters read from a scratch copy so every output pixel
// sees the original neighbourhood; transparency is never filtered.
#include "rude/effects.h"
#include "core/memory.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Every effect returns untouched on a null, pixel-less or zero-sized image.
static bool has_pixels(const ImageBuf* img) { return img && img->px && img->w > 0 && img->h > 0; }

static uint8_t clamp255(int64_t v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

void effect_flip(ImageBuf* img, bool left_right, bool top_bottom) {
  if (!has_pixels(img)) return;
  // Pixels are moved as 32-bit units so each pixel's four bytes travel together; with an odd
  // height the middle row stays put.
  uint32_t* px = (uint32_t*)img->px;
  int w = img->w, h = img->h;
  if (left_right)
    for (int y = 0; y < h; y++)
      std::reverse(px + (size_t)y * w, px + (size_t)y * w + w);
  if (top_bottom && h > 1)
    for (int y = 0; y < h / 2; y++)
      std::swap_ranges(px + (size_t)y * w, px + (size_t)y * w + w, px + (size_t)(h - 1 - y) * w);
}

bool effect_rotate(ImageBuf* img, int64_t degrees) {
  if (!has_pixels(img)) return true;
  int64_t n = degrees % 360;
  if (n < 0) n += 360;
  // Rounds to the nearest quarter: -100 normalises to 260, (260 + 45) / 90 gives 3 turns; 44 gives
  // 0, 45 gives 1, and 350 gives 4, which wraps to 0.
  int turns = (int)(((n + 45) / 90) % 4);
  for (int t = 0; t < turns; t++) {
    int w = img->w, h = img->h;
    // Each turn writes into a new buffer of the same pixel count and then swaps width and height,
    // so a 3x2 image becomes 2x3.
    uint32_t* dst = (uint32_t*)gc_alloc_atomic((size_t)w * h * 4);
    const uint32_t* src = (const uint32_t*)img->px;
    // Source (x, y) lands at (h - 1 - y, x) of the h-wide result.
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) dst[(size_t)x * h + (h - 1 - y)] = src[(size_t)y * w + x];
    img->px = (uint8_t*)dst;
    img->w = h;
    img->h = w;
  }
  return true;
}

void effect_invert(ImageBuf* img) {
  if (!has_pixels(img)) return;
  size_t n = (size_t)img->w * img->h;
  // Only the three colour bytes change; the fourth byte is left as is.
  for (uint8_t* p = img->px; n--; p += 4) { p[0] = 255 - p[0]; p[1] = 255 - p[1]; p[2] = 255 - p[2]; }
}

void effect_grayscale(ImageBuf* img) {
  if (!has_pixels(img)) return;
  size_t n = (size_t)img->w * img->h;
  // Integer weights 30/59/11 per hundred: pure red (255, 0, 0) gives 7650 / 100 = 76; the weights
  // sum to 100, so the result never exceeds 255.
  for (uint8_t* p = img->px; n--; p += 4) p[0] = p[1] = p[2] = (uint8_t)((30 * p[0] + 59 * p[1] + 11 * p[2]) / 100);
}

void effect_key(ImageBuf* img, uint8_t r, uint8_t g, uint8_t b) {
  if (!has_pixels(img)) return;
  size_t n = (size_t)img->w * img->h;
  for (uint8_t* p = img->px; n--; p += 4)
    if (p[0] == r && p[1] == g && p[2] == b) p[3] = 255;
}

void effect_colorize(ImageBuf* img, uint8_t r, uint8_t g, uint8_t b, int64_t amount) {
  if (!has_pixels(img)) return;
  // Blends linearly toward the colour: 0 keeps the pixel, 255 replaces it; with a = 128, channel 0
  // and target 255 give 255 * 128 / 255 = 128.
  int a = (int)std::clamp<int64_t>(amount, 0, 255);
  size_t n = (size_t)img->w * img->h;
  for (uint8_t* p = img->px; n--; p += 4) {
    p[0] = (uint8_t)((r * a + p[0] * (255 - a)) / 255);
    p[1] = (uint8_t)((g * a + p[1] * (255 - a)) / 255);
    p[2] = (uint8_t)((b * a + p[2] * (255 - a)) / 255);
  }
}

// 3x3 filter on red, green and blue with edge clamping: v = bias + sum / div,
// truncated toward zero and clamped.
static void convolve(ImageBuf* img, const int k[9], double div, int bias) {
  if (!has_pixels(img)) return;
  int w = img->w, h = img->h;
  // Reading from this copy keeps already-written outputs out of later neighbourhoods.
  std::vector<uint8_t> src(img->px, img->px + (size_t)w * h * 4);
  for (int y = 0; y < h; y++) {
    // Clamped indices repeat the border row or column for pixels on the edge.
    int ys[3] = {std::max(y - 1, 0), y, std::min(y + 1, h - 1)};
    for (int x = 0; x < w; x++) {
      int xs[3] = {std::max(x - 1, 0), x, std::min(x + 1, w - 1)};
      int sum[3] = {0, 0, 0};
      for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++) {
          int wt = k[j * 3 + i];
          if (!wt) continue;
          const uint8_t* s = &src[((size_t)ys[j] * w + xs[i]) * 4];
          sum[0] += wt * s[0]; sum[1] += wt * s[1]; sum[2] += wt * s[2];
        }
      uint8_t* d = img->px + ((size_t)y * w + x) * 4;
      // The sum is divided as a double, truncated, offset by bias and clamped; the fourth byte is
      // never written.
      for (int c = 0; c < 3; c++) d[c] = clamp255(bias + (int64_t)(sum[c] / div));
    }
  }
}

void effect_blur(ImageBuf* img) {
  // The centre and its four neighbours, averaged over 5.
  static const int k[9] = {0, 1, 0, 1, 1, 1, 0, 1, 0};
  convolve(img, k, 5.0, 0);
}

void effect_sharpen(ImageBuf* img) {
  // On a flat area of value v this gives (8v - 4v) / 4 = v, so only edges change.
  static const int k[9] = {0, -1, 0, -1, 8, -1, 0, -1, 0};
  convolve(img, k, 4.0, 0);
}

void effect_emboss(ImageBuf* img) {
  // The weights sum to zero, so flat areas become the 127 bias, mid grey.
  static const int k[9] = {-1, -1, 0, -1, 0, 1, 0, 1, 1};
  convolve(img, k, 1.0, 127);
}

void effect_luma(ImageBuf* img, int64_t delta) {
  if (!has_pixels(img)) return;
  // The delta is clamped to ±255, enough to reach either end: 200 plus 100 clamps to 255.
  delta = std::clamp<int64_t>(delta, -255, 255);
  size_t n = (size_t)img->w * img->h;
  for (uint8_t* p = img->px; n--; p += 4)
    for (int c = 0; c < 3; c++) p[c] = clamp255(p[c] + delta);
}

void effect_multiply(ImageBuf* img, uint8_t r, uint8_t g, uint8_t b) {
  if (!has_pixels(img)) return;
  const int f[3] = {r, g, b};
  size_t n = (size_t)img->w * img->h;
  for (uint8_t* p = img->px; n--; p += 4)
    for (int c = 0; c < 3; c++) {
      int v = p[c] * f[c];
      // The factor is scaled by 1/128, so 128 keeps the channel (200 * 128 >> 7 = 200); products
      // above 32767, such as 200 * 200, saturate to 255.
      p[c] = v > 32767 ? 255 : (uint8_t)(v >> 7);
    }
}

void rgb_to_hsv(uint8_t r8, uint8_t g8, uint8_t b8, uint8_t out[3]) {
  double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double delta = mx - mn;
  double s = mx > 0 ? delta / mx : 0;
  double hue = 0;
  if (delta != 0) {
    if (r == mx) hue = 60 * (g - b) / delta;
    else if (g == mx) hue = 60 * ((b - r) / delta + 2);
    else hue = 60 * ((r - g) / delta + 4);
    if (hue < 0) hue += 360;
    // Hue 0 is moved to 360 only when the colour has chroma, so pure red stores 255 while grey
    // stays at 0.
    if (hue == 0) hue = 360;
  }
  out[0] = (uint8_t)(int)(hue * 255 / 360);
  // The small addend keeps results a hair under a whole number from truncating one too low.
  out[1] = (uint8_t)(int)(s * 255 + 0.0001);
  out[2] = (uint8_t)(int)(mx * 255 + 0.0001);
}

void hsv_to_rgb(uint8_t h8, uint8_t s8, uint8_t v8, uint8_t out[3]) {
  // The byte hue is widened back to degrees and the chroma c is value times saturation.
  double v = v8 / 255.0, c = v * s8 / 255.0, h = h8 * 360.0 / 255.0;
  double x = c * (1 - std::fabs(std::fmod(h / 60, 2) - 1)), m = v - c;
  double r, g, b;
  if (h < 60) { r = c; g = x; b = 0; }
  else if (h < 120) { r = x; g = c; b = 0; }
  else if (h < 180) { r = 0; g = c; b = x; }
  else if (h < 240) { r = 0; g = x; b = c; }
  else if (h < 300) { r = x; g = 0; b = c; }
  else { r = c; g = 0; b = x; }
  // Adding 0.5 before truncation rounds each channel to the nearest byte.
  out[0] = (uint8_t)(int)((r + m) * 255 + 0.5);
  out[1] = (uint8_t)(int)((g + m) * 255 + 0.5);
  out[2] = (uint8_t)(int)((b + m) * 255 + 0.5);
}
