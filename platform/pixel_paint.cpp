// Fills, polygons and blends on pixels in memory. Shapes are whole pixels:
// a corner (x, y) names pixel (x, y); a polygon fills the pixels it
// contains (even-odd) and is outlined by one-pixel lines through its
// corners.
#include "platform/pixel_paint.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

PixelTarget* target(PaintContext* pc) { return (PixelTarget*)pc->surface; }

// The clip in the target's pixels.
struct Box {
  int x1, y1, x2, y2;
};
Box clip_box(PaintContext* pc) {
  PixelTarget* t = target(pc);
  return {std::max(pc->cx1, t->x0) - t->x0, std::max(pc->cy1, t->y0) - t->y0,
          std::min(pc->cx2, t->x0 + t->w) - t->x0, std::min(pc->cy2, t->y0 + t->h) - t->y0};
}

void put(PixelTarget* t, int x, int y, Rgb c) {
  uint8_t* p = t->px + ((size_t)y * t->w + x) * 4;
  p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = 0;
}

void op_fill(PaintContext* pc, int x, int y, int w, int h, Rgb c) {
  PixelTarget* t = target(pc);
  Box b = clip_box(pc);
  int xa = std::max(x - t->x0, b.x1), xb = std::min(x + w - t->x0, b.x2);
  int ya = std::max(y - t->y0, b.y1), yb = std::min(y + h - t->y0, b.y2);
  if (xa >= xb) return;
  // Fills are most of what a face paints (backgrounds, gradient rows): one
  // 4-byte store per pixel.
  uint8_t pixel[4] = {c.r, c.g, c.b, 0};
  uint32_t word;
  std::memcpy(&word, pixel, 4);
  for (int j = ya; j < yb; j++) {
    uint8_t* row = t->px + ((size_t)j * t->w + xa) * 4;
    for (int i = xa; i < xb; i++, row += 4) std::memcpy(row, &word, 4);
  }
}

void line(PixelTarget* t, const Box& b, int x1, int y1, int x2, int y2, Rgb c) {
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1), sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (int guard = 0; guard <= (1 << 25); guard++) {
    if (x1 >= b.x1 && x1 < b.x2 && y1 >= b.y1 && y1 < b.y2) put(t, x1, y1, c);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x1 += sx; }
    if (e2 <= dx) { err += dx; y1 += sy; }
  }
}

void op_polygon(PaintContext* pc, const int* xs, const int* ys, int n, Rgb c) {
  PixelTarget* t = target(pc);
  Box b = clip_box(pc);
  int ylo = *std::min_element(ys, ys + n) - t->y0, yhi = *std::max_element(ys, ys + n) - t->y0;
  std::vector<double> cross;
  for (int j = std::max(ylo, b.y1); j <= std::min(yhi, b.y2 - 1); j++) {
    double yc = j + t->y0;
    cross.clear();
    for (int k = 0; k < n; k++) {
      double ya = ys[k], yb = ys[(k + 1) % n];
      if ((ya <= yc) == (yb <= yc)) continue;
      double xa = xs[k], xb = xs[(k + 1) % n];
      cross.push_back(xa + (yc - ya) * (xb - xa) / (yb - ya));
    }
    std::sort(cross.begin(), cross.end());
    for (size_t k = 0; k + 1 < cross.size(); k += 2) {
      int xa = std::max((int)std::ceil(cross[k]) - t->x0, b.x1);
      int xb = std::min((int)std::floor(cross[k + 1]) - t->x0, b.x2 - 1);
      for (int i = xa; i <= xb; i++) put(t, i, j, c);
    }
  }
  for (int k = 0; k < n; k++)
    line(t, b, xs[k] - t->x0, ys[k] - t->y0, xs[(k + 1) % n] - t->x0, ys[(k + 1) % n] - t->y0, c);
}

// Nearest-pixel stretch, blended by the source's opacity the way an alpha
// blit of premultiplied pixels does.
void op_blend(PaintContext* pc, const uint8_t* px, int iw, int ih, int x, int y, int w, int h) {
  PixelTarget* t = target(pc);
  Box b = clip_box(pc);
  int x1 = std::max(x - t->x0, b.x1), y1 = std::max(y - t->y0, b.y1);
  int x2 = std::min(x + w - t->x0, b.x2), y2 = std::min(y + h - t->y0, b.y2);
  if (x1 >= x2) return;
  // The source column of each destination column, found once.
  std::vector<int> column(x2 - x1);
  for (int i = x1; i < x2; i++) column[i - x1] = (int)((int64_t)(i + t->x0 - x) * iw / w) * 4;
  for (int j = y1; j < y2; j++) {
    const uint8_t* srow = px + (size_t)((int64_t)(j + t->y0 - y) * ih / h) * iw * 4;
    uint8_t* d = t->px + ((size_t)j * t->w + x1) * 4;
    for (int i = x1; i < x2; i++, d += 4) {
      const uint8_t* s = srow + column[i - x1];
      int o = 255 - s[3];
      if (o == 0) continue;  // fully transparent: draw blocks are mostly this
      if (o == 255) {
        d[0] = s[0]; d[1] = s[1]; d[2] = s[2];
      } else {
        for (int k = 0; k < 3; k++) d[k] = (uint8_t)(s[k] * o / 255 + (d[k] * (255 - o) + 127) / 255);
      }
      d[3] = 0;
    }
  }
}

void op_clip_changed(PaintContext*) {}

}  // namespace

PaintContext pixel_paint_context(PixelTarget* t, const PaintOps* ops) {
  return PaintContext{ops, t, 0, 0, t->x0, t->y0, t->x0 + t->w, t->y0 + t->h};
}

PaintOps pixel_paint_ops(void (*text)(PaintContext*, FontHandle, int, int, std::string_view, Rgb)) {
  return PaintOps{op_fill, op_polygon, text, op_blend, op_clip_changed};
}
