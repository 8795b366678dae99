// Stroking. Every segment is widened into its own quadrilateral (plus caps)
// and their coverages add up in one mask, so a whole polyline is blended in
// a single pass. Dashes cut the segments into pieces that alternate between
// a pen mask and a gap mask.
#include "rude/stroke.h"
#include <algorithm>
#include <cmath>

namespace {

constexpr double kTiny = 1e-9;
// Dash pieces actually rasterised per stroke; a pattern of near-zero
// entries would otherwise turn one line into billions of pieces.
constexpr long kMaxDashPieces = 200000;

struct DashState {
  double rem;
  int idx;
  bool on;
};

double dash_entry(const StrokeStyle& s, int i) {
  double v = s.pattern[i];
  return v <= 0 ? 1e-6 : v;
}

void dash_next(DashState& d, const StrokeStyle& s) {
  d.idx = (d.idx + 1) % s.pattern_n;
  d.rem = dash_entry(s, d.idx);
  d.on = !d.on;
}

// Moves the dash state along dist without drawing: whole pattern cycles
// are skipped arithmetically, so off-image stretches cost nothing.
void dash_skip(DashState& d, double dist, const StrokeStyle& s) {
  if (dist <= 0) return;
  if (dist < d.rem - kTiny) { d.rem -= dist; return; }
  dist -= d.rem;
  dash_next(d, s);
  int entries = (s.pattern_n % 2) ? 2 * s.pattern_n : s.pattern_n;
  double cycle = 0;
  for (int k = 0; k < entries; k++) cycle += dash_entry(s, k % s.pattern_n);
  if (dist > cycle) dist = std::fmod(dist, cycle);
  for (int guard = 0; guard <= entries && dist >= d.rem - kTiny; guard++) {
    dist -= d.rem;
    dash_next(d, s);
  }
  d.rem = std::max(d.rem - std::max(dist, 0.0), 0.0);
  if (d.rem <= kTiny) dash_next(d, s);
}

// The part [t0, t1] of the segment a + t(b - a), t in 0..1, inside the box.
bool clip_segment(PointF a, PointF b, double bx0, double by0, double bx1, double by1, double& t0, double& t1) {
  t0 = 0; t1 = 1;
  double dx = b.x - a.x, dy = b.y - a.y;
  double p[4] = {-dx, dx, -dy, dy};
  double q[4] = {a.x - bx0, bx1 - a.x, a.y - by0, by1 - a.y};
  for (int k = 0; k < 4; k++) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
    } else {
      double r = q[k] / p[k];
      if (p[k] < 0) t0 = std::max(t0, r); else t1 = std::min(t1, r);
    }
  }
  return t0 <= t1;
}

CoverageMask g_pen_mask, g_gap_mask;

}  // namespace

void mask_add_segment(CoverageMask& m, int cap, PointF a, PointF b, double w) {
  if (!(w >= 0.01)) return;
  double h = w / 2;
  double dx = b.x - a.x, dy = b.y - a.y;
  double len = std::hypot(dx, dy);
  if (len < kTiny) {
    if (cap == kCapRound) {
      mask_add_disc(m, a, h);
    } else {
      PointF sq[4] = {{a.x - h, a.y - h}, {a.x + h, a.y - h}, {a.x + h, a.y + h}, {a.x - h, a.y + h}};
      mask_add_convex(m, sq, 4);
    }
    return;
  }
  dx /= len; dy /= len;
  PointF s = a, e = b;
  if (cap == kCapSquare) {
    s = {a.x - dx * h, a.y - dy * h};
    e = {b.x + dx * h, b.y + dy * h};
  }
  double nx = -dy * h, ny = dx * h;
  PointF quad[4] = {{s.x + nx, s.y + ny}, {e.x + nx, e.y + ny}, {e.x - nx, e.y - ny}, {s.x - nx, s.y - ny}};
  mask_add_convex(m, quad, 4);
  if (cap == kCapRound) {
    mask_add_disc(m, a, h);
    mask_add_disc(m, b, h);
  }
}

void stroke_polyline(ImageBuf* img, const ClipRect& clip, const PointF* pts, int n,
                     bool closed, const StrokeStyle& st) {
  if (!img || !img->px || n <= 0) return;
  double pad = st.width * 0.75 + 1;
  bool dashed = st.pattern_n > 0 && st.pen2_on;
  if (!dashed) {
    if (!st.pen_on) return;
    if (!mask_init(g_pen_mask, img, clip, pts, n, pad)) return;
    if (n == 1) mask_add_segment(g_pen_mask, st.cap, pts[0], pts[0], st.width);
    for (int k = 1; k < n; k++) mask_add_segment(g_pen_mask, st.cap, pts[k - 1], pts[k], st.width);
    if (closed && n > 2) mask_add_segment(g_pen_mask, st.cap, pts[n - 1], pts[0], st.width);
    composite_mask(img, clip, g_pen_mask, st.pen);
    return;
  }

  if (!mask_init(g_pen_mask, img, clip, pts, n, pad)) return;
  mask_init(g_gap_mask, img, clip, pts, n, pad);
  // Pieces are only rasterised where they can reach the mask.
  double bx0 = g_pen_mask.x0 - st.width - 1, by0 = g_pen_mask.y0 - st.width - 1;
  double bx1 = g_pen_mask.x0 + g_pen_mask.w + st.width + 1, by1 = g_pen_mask.y0 + g_pen_mask.h + st.width + 1;
  DashState d{dash_entry(st, 0), 0, true};
  long pieces = 0;
  int segs = closed ? n : n - 1;
  for (int k = 0; k < segs && pieces < kMaxDashPieces; k++) {
    PointF a = pts[k], b = pts[(k + 1) % n];
    double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len < kTiny) continue;
    double t0, t1;
    if (!clip_segment(a, b, bx0, by0, bx1, by1, t0, t1)) { dash_skip(d, len, st); continue; }
    dash_skip(d, t0 * len, st);
    double pos = t0 * len, end = t1 * len;
    double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
    while (end - pos > kTiny && pieces < kMaxDashPieces) {
      double piece = std::min(d.rem, end - pos);
      PointF p0{a.x + ux * pos, a.y + uy * pos}, p1{a.x + ux * (pos + piece), a.y + uy * (pos + piece)};
      mask_add_segment(d.on ? g_pen_mask : g_gap_mask, kCapButt, p0, p1, st.width);
      pieces++;
      pos += piece;
      d.rem -= piece;
      if (d.rem <= kTiny) dash_next(d, st);
    }
    dash_skip(d, len - end, st);
  }
  composite_mask(img, clip, g_gap_mask, st.pen2);
  if (st.pen_on) composite_mask(img, clip, g_pen_mask, st.pen);
}
