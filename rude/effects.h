// Pixel effects on image records (mirror, quarter turns, colour changes,
// 3x3 filters, emboss) and the RGB/HSV conversions behind the colour
// natives. All work in place on an image the caller owns.
#pragma once
#include <cstdint>
#include "core/image.h"

void effect_flip(ImageBuf* img, bool left_right, bool top_bottom);
// Clockwise quarter turns for n degrees: n normalised to 0..359, then the
// nearest multiple of 90. False when a buffer could not be allocated (the
// turns completed so far stay).
bool effect_rotate(ImageBuf* img, int64_t degrees);
void effect_invert(ImageBuf* img);
void effect_grayscale(ImageBuf* img);
// Pixels of exactly this colour become fully transparent.
void effect_key(ImageBuf* img, uint8_t r, uint8_t g, uint8_t b);
void effect_colorize(ImageBuf* img, uint8_t r, uint8_t g, uint8_t b, int64_t amount);
void effect_blur(ImageBuf* img);
void effect_sharpen(ImageBuf* img);
void effect_luma(ImageBuf* img, int64_t delta);
void effect_multiply(ImageBuf* img, uint8_t r, uint8_t g, uint8_t b);
void effect_emboss(ImageBuf* img);

void rgb_to_hsv(uint8_t r, uint8_t g, uint8_t b, uint8_t out[3]);
void hsv_to_rgb(uint8_t h, uint8_t s, uint8_t v, uint8_t out[3]);
