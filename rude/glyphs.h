// The 8x8 bitmap font used for text drawn into images: one byte per row,
// top row first, bit 7 the leftmost column; glyphs use the left five columns.
#pragma once
#include <cstdint>
#include <string_view>
#include "rude/raster.h"

// The 8 rows of the glyph for character code c (32..126), or null.
const uint8_t* glyph_rows(int c);
// Draws text at (x, y): each set glyph bit becomes a k x k block, every
// character except newline advances 6k, a newline returns to x 9k lower.
void glyph_text(ImageBuf* img, const ClipRect& clip, int64_t x, int64_t y, std::string_view text, int k, Rgb c);
