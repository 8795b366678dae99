// The aliased primitives: thick Bresenham lines, the scanline fill of a
// quadrilateral and the integer ellipse, all plotting whole pixels.
#pragma once
#include "rude/raster.h"

// Bresenham from (x1, y1) to (x2, y2) inclusive, a square of side
// 2 * (width >> 1) + 1 at every step (width 0 or less counts as 1).
void thick_line(ImageBuf* img, const ClipRect& clip, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                int64_t width, Rgb c);
// Even-odd scanline fill of the polygon through the integer corners.
void fill_quad(ImageBuf* img, const ClipRect& clip, const int64_t* xs, const int64_t* ys, int n, Rgb c);
// Integer ellipse centred on (cx, cy): rows of half-width
// trunc(sqrt(1 - dy^2/ry^2) * rx), filled when fill is given; the outline
// joins the span ends of neighbouring rows without gaps.
void aliased_ellipse(ImageBuf* img, const ClipRect& clip, int64_t cx, int64_t cy, int64_t rx, int64_t ry,
                     const Rgb* fill, const Rgb* outline);
