// Painting into pixels of our own: the fills, polygons and image blends of
// a paint context done in memory, for window systems that show finished
// pixels (the headless one keeps them, the display one copies each painted
// area to the screen at once). Text is the window system's own.
#pragma once
#include <cstdint>
#include "platform/window_system.h"

// Pixels of 4 bytes (red, green, blue, transparency; only the first three
// are painted), rows top to bottom; device point (x0, y0) is the first pixel.
struct PixelTarget {
  uint8_t* px;
  int x0, y0, w, h;
};

// A paint context over the target, its clip the target's rectangle, whose
// text is drawn by text.
PaintContext pixel_paint_context(PixelTarget* target, const PaintOps* ops);
// Paint operations on a PixelTarget (the context's surface), with the
// given text operation.
PaintOps pixel_paint_ops(void (*text)(PaintContext*, FontHandle, int, int, std::string_view, Rgb));
