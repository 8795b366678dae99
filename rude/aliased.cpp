// Aliased drawing. The line is Bresenham in closed form (the minor
// coordinate at step k is round(k * minor / major), ties away from the
// start), which lets a line that runs far outside the image start at its
// first visible step with exactly the pixels a full walk would give.
#include "rude/aliased.h"
#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kCoordLimit = 1000000000;

int64_t clampc(int64_t v) { return std::max(-kCoordLimit, std::min(kCoordLimit, v)); }
int64_t labs64(int64_t v) { return v < 0 ? -v : v; }

// floor(num / den) for den > 0
int64_t floor_div(__int128 num, __int128 den) {
  __int128 q = num / den;
  if ((num % den != 0) && ((num < 0) != (den < 0))) q--;
  return (int64_t)q;
}

}  // namespace

void thick_line(ImageBuf* img, const ClipRect& clip, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                int64_t width, Rgb c) {
  if (!img || !img->px) return;
  x1 = clampc(x1); y1 = clampc(y1); x2 = clampc(x2); y2 = clampc(y2);
  int64_t half = (width <= 0 ? 1 : std::min<int64_t>(width, 2 * kCoordLimit)) >> 1;
  int64_t dx = labs64(x2 - x1), dy = labs64(y2 - y1);
  int64_t sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  bool xmajor = dx >= dy;
  int64_t major = xmajor ? dx : dy, minor = xmajor ? dy : dx;
  // Steps whose square can reach the image along the major axis.
  int64_t lo_k = 0, hi_k = major;
  {
    int64_t start = xmajor ? x1 : y1, s = xmajor ? sx : sy;
    int64_t limit = xmajor ? img->w : img->h;
    // coordinate = start + s*k must lie in [-half, limit - 1 + half]
    int64_t a = -half - start, b = limit - 1 + half - start;
    if (s < 0) { int64_t t = -b; b = -a; a = t; }
    lo_k = std::max(lo_k, a);
    hi_k = std::min(hi_k, b);
  }
  bool have_prev = false;
  int64_t px = 0, py = 0;
  for (int64_t k = lo_k; k <= hi_k; k++) {
    int64_t m = major == 0 ? 0 : floor_div((__int128)2 * k * minor + major, (__int128)2 * major);
    int64_t x = xmajor ? x1 + sx * k : x1 + sx * m;
    int64_t y = xmajor ? y1 + sy * m : y1 + sy * k;
    int64_t ax = x - half, bx = x + half, ay = y - half, by = y + half;
    if (!have_prev || half == 0) {
      plot_rect(img, clip, ax, ay, bx, by, c);
    } else {
      // Only what the previous square did not cover: plotting is idempotent.
      int64_t pax = px - half, pbx = px + half, pay = py - half, pby = py + half;
      if (ay < pay) plot_rect(img, clip, ax, ay, bx, std::min(by, pay - 1), c);
      if (by > pby) plot_rect(img, clip, ax, std::max(ay, pby + 1), bx, by, c);
      int64_t ry0 = std::max(ay, pay), ry1 = std::min(by, pby);
      if (ax < pax) plot_rect(img, clip, ax, ry0, std::min(bx, pax - 1), ry1, c);
      if (bx > pbx) plot_rect(img, clip, std::max(ax, pbx + 1), ry0, bx, ry1, c);
    }
    have_prev = true;
    px = x; py = y;
  }
}

void fill_quad(ImageBuf* img, const ClipRect& clip, const int64_t* xs, const int64_t* ys, int n, Rgb c) {
  if (!img || !img->px || n < 3) return;
  int64_t ymin = ys[0], ymax = ys[0];
  for (int k = 1; k < n; k++) { ymin = std::min(ymin, ys[k]); ymax = std::max(ymax, ys[k]); }
  ymin = std::max<int64_t>(ymin, 0);
  ymax = std::min<int64_t>(ymax, (int64_t)img->h - 1);
  int64_t cross[64];
  for (int64_t row = ymin; row <= ymax; row++) {
    int nc = 0;
    for (int k = 0; k < n && nc < 64; k++) {
      int64_t xa = clampc(xs[k]), ya = clampc(ys[k]);
      int64_t xb = clampc(xs[(k + 1) % n]), yb = clampc(ys[(k + 1) % n]);
      if (!((ya <= row && row < yb) || (yb <= row && row < ya))) continue;
      double x = (double)(row - ya) / (double)(yb - ya) * (double)(xb - xa) + (double)xa;
      cross[nc++] = (int64_t)std::round(x);
    }
    std::sort(cross, cross + nc);
    for (int k = 0; k + 1 < nc; k += 2) plot_rect(img, clip, cross[k], row, cross[k + 1], row, c);
  }
}

// Half-width of the ellipse's span on row dy.
static int64_t ellipse_span(int64_t dy, int64_t rx, int64_t ry) {
  if (ry == 0) return dy == 0 ? rx : -1;
  if (dy < -ry || dy > ry) return -1;
  double f = 1.0 - (double)dy * (double)dy / ((double)ry * (double)ry);
  return (int64_t)(std::sqrt(std::max(f, 0.0)) * (double)rx);
}

void aliased_ellipse(ImageBuf* img, const ClipRect& clip, int64_t cx, int64_t cy, int64_t rx, int64_t ry,
                     const Rgb* fill, const Rgb* outline) {
  if (!img || !img->px) return;
  cx = clampc(cx); cy = clampc(cy);
  rx = labs64(clampc(rx));
  ry = labs64(clampc(ry));
  int64_t d0 = std::max(-ry, -cy - 1), d1 = std::min(ry, (int64_t)img->h - cy);
  for (int64_t dy = d0; dy <= d1; dy++) {
    int64_t span = ellipse_span(dy, rx, ry);
    int64_t y = cy + dy;
    if (fill) plot_rect(img, clip, cx - span, y, cx + span, y, *fill);
    if (!outline) continue;
    // The outline runs from this row's span end out to where the next row
    // (away from the centre) ends, so steep and flat parts both close up;
    // the top and bottom rows draw their whole span.
    int64_t outer = ellipse_span(dy < 0 ? dy - 1 : dy + 1, rx, ry);
    if (dy == 0 && ry == 0) outer = -1;
    int64_t from = std::min(outer + 1, span);
    plot_rect(img, clip, cx - span, y, cx - from, y, *outline);
    plot_rect(img, clip, cx + from, y, cx + span, y, *outline);
  }
}
