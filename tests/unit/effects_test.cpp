// Pixel effects and the colour-space conversions, on small images whose
// results can be worked out by hand.
#include <gtest/gtest.h>
#include <cstring>
#include "core/image.h"
#include "rude/effects.h"

namespace {

// A w x h image whose pixel k has red k, green 100, blue 200 - k.
ImageBuf* numbered(int w, int h) {
  ImageBuf* img = image_alloc(w, h);
  for (int k = 0; k < w * h; k++) {
    uint8_t* p = img->px + k * 4;
    p[0] = (uint8_t)k; p[1] = 100; p[2] = (uint8_t)(200 - k); p[3] = (uint8_t)(k % 2 ? 255 : 0);
  }
  return img;
}

int red_at(const ImageBuf* img, int x, int y) { return img->px[(y * img->w + x) * 4]; }

}  // namespace

TEST(Effects, FlipMirrors) {
  ImageBuf* img = numbered(3, 2);
  effect_flip(img, true, false);
  EXPECT_EQ(red_at(img, 0, 0), 2);
  EXPECT_EQ(red_at(img, 2, 1), 3);
  effect_flip(img, false, true);
  EXPECT_EQ(red_at(img, 0, 0), 5);
  ImageBuf* same = numbered(3, 2);
  ImageBuf* ref = numbered(3, 2);
  effect_flip(same, false, false);
  EXPECT_EQ(0, memcmp(same->px, ref->px, 24));
}

TEST(Effects, RotationTurnsToTheNearestQuarter) {
  struct Case { int degrees; int w; int corner; };  // red of the new top-left pixel
  // 3x2 image: row 0 = 0 1 2, row 1 = 3 4 5.
  const Case cases[] = {
    {0, 3, 0}, {44, 3, 0}, {45, 2, 3}, {90, 2, 3}, {-90, 2, 2}, {270, 2, 2}, {180, 3, 5}, {-180, 3, 5}, {720, 3, 0}, {135, 3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    ImageBuf* img = numbered(3, 2);
    ASSERT_TRUE(effect_rotate(img, c.degrees));
    EXPECT_EQ(img->w, c.w);
    EXPECT_EQ(img->h, 6 / c.w);
    EXPECT_EQ(red_at(img, 0, 0), c.corner);
  }
  // Clockwise: source (x, y) goes to (height - 1 - y, x).
  ImageBuf* img = numbered(3, 2);
  effect_rotate(img, 90);
  EXPECT_EQ(red_at(img, 1, 0), 0);
  EXPECT_EQ(red_at(img, 0, 2), 5);
  // A half turn of an odd-sized image keeps every pixel, centre included.
  ImageBuf* odd = numbered(3, 3);
  effect_rotate(odd, 180);
  for (int k = 0; k < 9; k++) EXPECT_EQ(odd->px[k * 4], 8 - k);
}

TEST(Effects, ColourRules) {
  ImageBuf* img = image_alloc(2, 1);
  uint8_t init[8] = {10, 20, 30, 7, 200, 100, 50, 0};
  memcpy(img->px, init, 8);
  effect_invert(img);
  EXPECT_EQ(img->px[0], 245); EXPECT_EQ(img->px[2], 225); EXPECT_EQ(img->px[3], 7);
  memcpy(img->px, init, 8);
  effect_grayscale(img);
  EXPECT_EQ(img->px[0], (30 * 10 + 59 * 20 + 11 * 30) / 100);
  EXPECT_EQ(img->px[4], (30 * 200 + 59 * 100 + 11 * 50) / 100);
  memcpy(img->px, init, 8);
  effect_key(img, 200, 100, 50);
  EXPECT_EQ(img->px[3], 7);
  EXPECT_EQ(img->px[7], 255);
  memcpy(img->px, init, 8);
  effect_colorize(img, 255, 0, 0, 128);
  EXPECT_EQ(img->px[0], (255 * 128 + 10 * 127) / 255);
  EXPECT_EQ(img->px[1], (20 * 127) / 255);
  memcpy(img->px, init, 8);
  effect_colorize(img, 0, 0, 0, 999);  // amount clamped to 255: all tint
  EXPECT_EQ(img->px[4], 0);
  memcpy(img->px, init, 8);
  effect_luma(img, 60);
  EXPECT_EQ(img->px[0], 70); EXPECT_EQ(img->px[4], 255);
  effect_luma(img, -1000000);
  EXPECT_EQ(img->px[4], 0);
  memcpy(img->px, init, 8);
  effect_multiply(img, 255, 128, 0);
  EXPECT_EQ(img->px[0], (10 * 255) >> 7);  // roughly doubled
  EXPECT_EQ(img->px[4], 255);              // 200 * 255 overflows to white
  EXPECT_EQ(img->px[1], 20);               // 128 leaves the channel alone
  EXPECT_EQ(img->px[2], 0);
}

TEST(Effects, FiltersUseTheOriginalNeighbourhood) {
  ImageBuf* img = image_alloc(3, 3);
  img->px[4 * 4] = 255;  // one bright red pixel in the middle
  img->px[4 * 4 + 3] = 9;
  effect_blur(img);
  EXPECT_EQ(red_at(img, 1, 1), 51);
  EXPECT_EQ(red_at(img, 1, 0), 51);
  EXPECT_EQ(red_at(img, 0, 0), 0);
  EXPECT_EQ(img->px[4 * 4 + 3], 9);  // transparency is not filtered
  ImageBuf* sh = image_alloc(3, 3);
  sh->px[4 * 4] = 100;
  effect_sharpen(sh);
  EXPECT_EQ(red_at(sh, 1, 1), 200);
  EXPECT_EQ(red_at(sh, 1, 0), 0);  // -25 clamps to 0
  // Edges clamp: a uniform image stays uniform under blur.
  ImageBuf* flat = image_alloc(4, 4);
  image_fill(flat, 90, 90, 90, 0);
  effect_blur(flat);
  for (int k = 0; k < 16; k++) EXPECT_EQ(flat->px[k * 4], 90);
}

TEST(Effects, Emboss) {
  ImageBuf* flat = image_alloc(4, 3);
  image_fill(flat, 40, 200, 3, 17);
  effect_emboss(flat);
  for (int k = 0; k < 12; k++) {
    EXPECT_EQ(flat->px[k * 4], 127);
    EXPECT_EQ(flat->px[k * 4 + 3], 17);
  }
  // A vertical step from dark to bright: the edge column lights up
  // (weights -1 -1 0 / -1 0 1 / 0 1 1).
  ImageBuf* step = image_alloc(4, 3);
  for (int y = 0; y < 3; y++)
    for (int x = 2; x < 4; x++) step->px[(y * 4 + x) * 4] = 100;
  effect_emboss(step);
  EXPECT_EQ(red_at(step, 0, 1), 127);
  EXPECT_EQ(red_at(step, 1, 1), 255);  // 127 + 200, clamped
  EXPECT_EQ(red_at(step, 2, 1), 255);  // 127 + 200
  EXPECT_EQ(red_at(step, 3, 1), 127);  // edge clamping: -200 + 0 + 200
}

TEST(Colour, RgbToHsvAndBack) {
  struct Case { uint8_t in[3]; uint8_t out[3]; };
  const Case to_hsv[] = {
    {{255, 0, 0}, {255, 255, 255}},  // hue 0 is written as 360
    {{0, 0, 0}, {0, 0, 0}},
    {{128, 128, 128}, {0, 0, 128}},
    {{0, 255, 0}, {85, 255, 255}},
    {{0, 0, 255}, {170, 255, 255}},
    {{255, 0, 255}, {212, 255, 255}},
  };
  for (const Case& c : to_hsv) {
    uint8_t o[3];
    rgb_to_hsv(c.in[0], c.in[1], c.in[2], o);
    EXPECT_EQ(o[0], c.out[0]); EXPECT_EQ(o[1], c.out[1]); EXPECT_EQ(o[2], c.out[2]);
  }
  const Case to_rgb[] = {
    {{0, 255, 255}, {255, 0, 0}},
    {{255, 255, 255}, {255, 0, 0}},
    {{85, 255, 255}, {0, 255, 0}},
    {{0, 0, 200}, {200, 200, 200}},
  };
  for (const Case& c : to_rgb) {
    uint8_t o[3];
    hsv_to_rgb(c.in[0], c.in[1], c.in[2], o);
    EXPECT_EQ(o[0], c.out[0]); EXPECT_EQ(o[1], c.out[1]); EXPECT_EQ(o[2], c.out[2]);
  }
}
