// The anti-aliased rasteriser: shapes are scan-converted into a float
// coverage mask over their bounding box (32 sub-scanlines per pixel row,
// non-zero winding), then composited once into the image. Also the pixel
// plot shared with the aliased primitives.
#pragma once
#include <cstdint>
#include <vector>
#include "core/image.h"
#include "platform/rgb.h"

// Clip rectangle, inclusive on both ends; ignored unless on.
struct ClipRect {
  bool on;
  int x1, y1, x2, y2;
};

// A point in coverage space: pixel (i, j) covers [i, i+1) x [j, j+1).
struct PointF { double x, y; };

// Only the columns a shape touched are non-zero; each row remembers that
// range, so compositing and clearing skip the rest of the box.
struct CoverageMask {
  int x0, y0, w, h;
  std::vector<float> cov;  // w * h, row-major
  std::vector<int> lo, hi; // per row: touched columns lo..hi (none when lo > hi)
};

// Sizes the mask to the points' box grown by pad, cut to the image and the
// clip; an empty box still gets one pixel. False when a point is not finite.
bool mask_init(CoverageMask& m, const ImageBuf* img, const ClipRect& clip,
               const PointF* pts, int n, double pad);
// Adds the polygon's coverage (non-zero rule) to the mask.
void mask_add_polygon(CoverageMask& m, const PointF* pts, int n);
// The same for a polygon known to be convex (faster).
void mask_add_convex(CoverageMask& m, const PointF* pts, int n);
// Adds a disc (a 48-gon) of the given radius.
void mask_add_disc(CoverageMask& m, PointF c, double radius);
// Blends colour into the image by coverage (values above 1 count as 1).
void composite_mask(ImageBuf* img, const ClipRect& clip, const CoverageMask& m, Rgb colour);

// Writes an opaque pixel when (x, y) is inside the image and the clip.
inline bool inside(const ImageBuf* img, const ClipRect& clip, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= img->w || y >= img->h) return false;
  return !clip.on || (x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2);
}
inline void plot(ImageBuf* img, const ClipRect& clip, int64_t x, int64_t y, Rgb c) {
  if (!inside(img, clip, x, y)) return;
  uint8_t* p = img->px + ((size_t)y * img->w + x) * 4;
  p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = 0;
}
// Plots every pixel of the inclusive rectangle, cut to image and clip.
void plot_rect(ImageBuf* img, const ClipRect& clip, int64_t xa, int64_t ya, int64_t xb, int64_t yb, Rgb c);

// Fills the polygon (anti-aliased) in colour: a mask over its box, composited.
void fill_polygon(ImageBuf* img, const ClipRect& clip, const PointF* pts, int n, Rgb colour, bool convex = false);
