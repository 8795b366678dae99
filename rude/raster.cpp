// Coverage-mask scan conversion and compositing. Each sub-scanline's spans
// are accumulated per row: partially covered end columns directly, fully
// covered runs as counts in a difference array, so a wide span costs two
// writes instead of one per column and a fully covered pixel sums to
// exactly 1.
#include "rude/raster.h"
#include <algorithm>
#include <cmath>

namespace {

// Each pixel row is sampled on 32 sub-scanlines, and each adds up to 1/32 coverage.
constexpr int kSub = 32;
constexpr float kInvSub = 1.0f / kSub;
constexpr double kCoordLimit = 1e9;  // beyond any image; keeps int casts defined

// An edge keeps its start vertex (xa, ya) and dx/dy. dir is +1 when the edge runs toward larger y
// and -1 otherwise. Horizontal edges are never stored.
struct Edge {
  double ytop, ybot;  // ytop <= y < ybot
  double xa, ya;
  double slope;       // dx / dy
  int dir;
};

struct Crossing { double x; int dir; };

// Scratch buffers reused by every scan, so they grow only when a wider mask or more edges need it.
struct ScanScratch {
  std::vector<Edge> edges;
  std::vector<int> active;
  std::vector<Crossing> cross;
  // partial and full are kept all zero between rows. Every entry written lies in that row's [lo,
  // hi], and the row loop clears each entry it reads.
  std::vector<float> partial;
  std::vector<int> full;  // difference counts of fully covered sub-scanlines
};
ScanScratch g_scan;

double clamp_coord(double v) { return std::max(-kCoordLimit, std::min(kCoordLimit, v)); }

}  // namespace

// Gives false for no points or any non-finite coordinate. The box is the points' bounds grown by
// pad, floored and ceiled, then clipped to the image and to clip, whose inclusive ends need the +
// 1. Points from x 2.3 to 7.6 with pad 0 give columns 2 to 7, width 6. An empty box still yields a
// 1x1 mask.
bool mask_init(CoverageMask& m, const ImageBuf* img, const ClipRect& clip,
               const PointF* pts, int n, double pad) {
  if (n <= 0) return false;
  double minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
  for (int k = 0; k < n; k++) {
    if (!std::isfinite(pts[k].x) || !std::isfinite(pts[k].y)) return false;
    minx = std::min(minx, pts[k].x); maxx = std::max(maxx, pts[k].x);
    miny = std::min(miny, pts[k].y); maxy = std::max(maxy, pts[k].y);
  }
  int64_t bx0 = (int64_t)std::floor(clamp_coord(minx - pad));
  int64_t bx1 = (int64_t)std::ceil(clamp_coord(maxx + pad));
  int64_t by0 = (int64_t)std::floor(clamp_coord(miny - pad));
  int64_t by1 = (int64_t)std::ceil(clamp_coord(maxy + pad));
  bx0 = std::max<int64_t>(bx0, 0); by0 = std::max<int64_t>(by0, 0);
  bx1 = std::min<int64_t>(bx1, img->w); by1 = std::min<int64_t>(by1, img->h);
  if (clip.on) {
    bx0 = std::max<int64_t>(bx0, clip.x1); by0 = std::max<int64_t>(by0, clip.y1);
    bx1 = std::min<int64_t>(bx1, (int64_t)clip.x2 + 1); by1 = std::min<int64_t>(by1, (int64_t)clip.y2 + 1);
  }
  // The buffer is reused: clear what the last shape touched, then resize
  // (new elements start at zero).
  for (size_t r = 0; r < m.lo.size(); r++)
    if (m.lo[r] <= m.hi[r])
      std::fill(m.cov.begin() + r * m.w + m.lo[r], m.cov.begin() + r * m.w + m.hi[r] + 1, 0.0f);
  // The clearing above used the old width, so it must come before w and h change. After it the
  // whole buffer is zero, so resizing either way leaves it zero.
  m.x0 = (int)bx0;
  m.y0 = (int)by0;
  m.w = bx1 > bx0 ? (int)(bx1 - bx0) : 1;
  m.h = by1 > by0 ? (int)(by1 - by0) : 1;
  m.cov.resize((size_t)m.w * m.h);
  // lo = w and hi = -1 mark a row as untouched.
  m.lo.assign(m.h, m.w);
  m.hi.assign(m.h, -1);
  return true;
}

// Adds the sub-scanline span [s, e) (coverage space) to the row accumulators.
static inline void add_span(const CoverageMask& m, double s, double e, int& lo, int& hi) {
  // Spans are clamped to the mask. From 2.25 to 5.5, mask-local, column 2 gets 0.75/32. Columns 3
  // and 4 become full through full[3]++ and full[5]--, and column 5 gets 0.5/32. A span inside one
  // column, 2.25 to 2.75, adds 0.5/32 there.
  double a = std::max(s - m.x0, 0.0);
  double b = std::min(e - m.x0, (double)m.w);
  if (!(b > a)) return;  // also rejects NaN
  int ia = (int)a, ib = (int)b;
  float* partial = g_scan.partial.data();
  if (ia == ib) {
    partial[ia] += (float)(b - a) * kInvSub;
  } else {
    partial[ia] += (float)(ia + 1 - a) * kInvSub;
    // ib may equal w, which uses the extra slot of full. An end exactly on a column boundary adds
    // nothing to that column.
    if (ib > ia + 1) { g_scan.full[ia + 1]++; g_scan.full[ib]--; }
    if (ib < m.w && b > ib) partial[ib] += (float)(b - ib) * kInvSub;
  }
  lo = std::min(lo, ia);
  hi = std::max(hi, ib);
}

// The sub-scanlines j of a row (at y = row + (j + 0.5) / 32) with
// ytop <= y < ybot, as the half-open range [j0, j1).
static inline void sub_range(const Edge& e, int64_t row, int* j0, int* j1) {
  auto first_at_or_after = [&](double y) {
    // The estimate is ceil((y - row) * 32 - 0.5), then stepped to correct rounding. For row 10 and
    // y 10.3, 9.1 gives 10. Centre 10 is at 10.328, at or after y, and centre 9 at 10.297 is
    // before it, so j is 10. Half-open ranges count a vertex shared by two edges once per
    // sub-scanline.
    double f = std::ceil((y - (double)row) * kSub - 0.5);
    int j = f < 0 ? 0 : f > kSub ? kSub : (int)f;
    while (j > 0 && row + (j - 0.5) / kSub >= y) j--;
    while (j < kSub && row + (j + 0.5) / kSub < y) j++;
    return j;
  };
  *j0 = first_at_or_after(e.ytop);
  *j1 = first_at_or_after(e.ybot);
}

// Convex outlines (segment quads, discs, ellipses) cross each sub-scanline
// at most twice, so their span is just the leftmost to the rightmost
// crossing: no sorting and no winding walk, with the same result.
static void scan_polygon(CoverageMask& m, const PointF* pts, int n, bool convex) {
  // Fewer than three points fill nothing. The last point joins the first, and any non-finite point
  // drops the whole shape.
  if (n < 3) return;
  auto& edges = g_scan.edges;
  edges.clear();
  double ymin = 0, ymax = 0;
  for (int k = 0; k < n; k++) {
    const PointF& a = pts[k];
    const PointF& b = pts[(k + 1) % n];
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
    if (a.y == b.y) continue;
    Edge e;
    e.xa = a.x; e.ya = a.y;
    e.slope = (b.x - a.x) / (b.y - a.y);
    e.dir = b.y > a.y ? 1 : -1;
    e.ytop = std::min(a.y, b.y);
    e.ybot = std::max(a.y, b.y);
    if (edges.empty()) { ymin = e.ytop; ymax = e.ybot; }
    ymin = std::min(ymin, e.ytop);
    ymax = std::max(ymax, e.ybot);
    edges.push_back(e);
  }
  if (edges.empty()) return;
  // Rows are limited to both the mask and the edges' vertical extent.
  int64_t r0 = std::max<int64_t>(m.y0, (int64_t)std::floor(clamp_coord(ymin)));
  int64_t r1 = std::min<int64_t>((int64_t)m.y0 + m.h, (int64_t)std::ceil(clamp_coord(ymax)));
  if (r1 <= r0) return;

  // Sorted by top, so the `next` cursor activates edges in order as rows advance.
  std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.ytop < q.ytop; });
  // One slot beyond the width, so full[w] and column w in the row loop stay in range. The buffers
  // are reassigned only when they must grow, since their entries are kept zero between uses.
  if ((int)g_scan.partial.size() < m.w + 1) {
    g_scan.partial.assign(m.w + 1, 0.0f);
    g_scan.full.assign(m.w + 1, 0);
  }
  auto& active = g_scan.active;
  auto& cross = g_scan.cross;
  active.clear();
  size_t next = 0;
  for (int64_t row = r0; row < r1; row++) {
    while (next < edges.size() && edges[next].ytop < row + 1) active.push_back((int)next++);
    for (size_t k = 0; k < active.size();) {
      if (edges[active[k]].ybot <= row) { active[k] = active.back(); active.pop_back(); }
      else k++;
    }
    if (active.empty()) continue;
    int lo = m.w, hi = -1;
    // Edge by edge: each active edge drops its crossing into the
    // sub-scanlines it spans, then each sub-scanline is resolved.
    const size_t na = active.size();
    if (convex) {
      double xl[kSub], xr[kSub];
      int hits[kSub] = {0};
      for (int idx : active) {
        const Edge& e = edges[idx];
        int j0, j1;
        sub_range(e, row, &j0, &j1);
        for (int j = j0; j < j1; j++) {
          // The crossing at the centre of sub-scanline j.
          double x = e.xa + (row + (j + 0.5) / kSub - e.ya) * e.slope;
          if (hits[j]++ == 0) xl[j] = xr[j] = x;
          else { xl[j] = std::min(xl[j], x); xr[j] = std::max(xr[j], x); }
        }
      }
      // Fewer than two hits means the outline does not span that sub-scanline.
      for (int j = 0; j < kSub; j++)
        if (hits[j] >= 2) add_span(m, xl[j], xr[j], lo, hi);
    } else {
      // na slots per sub-scanline suffice because each active edge crosses a sub-scanline at most
      // once. Insertion keeps each slot list sorted by x.
      cross.resize(na * kSub);
      int count[kSub] = {0};
      for (int idx : active) {
        const Edge& e = edges[idx];
        int j0, j1;
        sub_range(e, row, &j0, &j1);
        for (int j = j0; j < j1; j++) {
          Crossing c{e.xa + (row + (j + 0.5) / kSub - e.ya) * e.slope, e.dir};
          Crossing* b = &cross[j * na];
          int q = count[j]++;
          while (q > 0 && b[q - 1].x > c.x) { b[q] = b[q - 1]; q--; }
          b[q] = c;
        }
      }
      for (int j = 0; j < kSub; j++) {
        if (count[j] < 2) continue;
        const Crossing* b = &cross[j * na];
        // Nonzero winding: a span opens when the winding leaves zero and closes when it returns.
        // Two overlapping squares traced the same way give 1, 2, 1, 0 and one span across both.
        // Traced opposite ways, they give 1, 0, -1, 0 and two spans with the overlap empty.
        int wind = 0;
        double start = 0;
        for (int q = 0; q < count[j]; q++) {
          int before = wind;
          wind += b[q].dir;
          if (before == 0 && wind != 0) start = b[q].x;
          else if (before != 0 && wind == 0) add_span(m, start, b[q].x, lo, hi);
        }
      }
    }
    // No span touched this row.
    if (hi < lo) continue;
    size_t rr = (size_t)(row - m.y0);
    m.lo[rr] = std::min(m.lo[rr], lo);
    // hi is clamped because add_span may report w.
    m.hi[rr] = std::max(m.hi[rr], std::min(hi, m.w - 1));
    float* out = m.cov.data() + rr * m.w;
    float* partial = g_scan.partial.data();
    int* full = g_scan.full.data();
    int running = 0;
    // The running sum turns difference counts into full sub-scanlines per column. Coverage adds to
    // what the mask already held, so shapes added to one mask accumulate and may pass 1.
    for (int c = lo; c <= hi; c++) {
      running += full[c];
      full[c] = 0;
      if (c < m.w) out[c] += partial[c] + running * kInvSub;
      partial[c] = 0;
    }
  }
}

void mask_add_polygon(CoverageMask& m, const PointF* pts, int n) { scan_polygon(m, pts, n, false); }
void mask_add_convex(CoverageMask& m, const PointF* pts, int n) { scan_polygon(m, pts, n, true); }

void mask_add_disc(CoverageMask& m, PointF c, double radius) {
  // The 48 unit-circle points are computed once and scaled on each call, so the disc is a convex
  // 48-gon.
  static double cs[48], sn[48];
  static bool ready = false;
  if (!ready) {
    for (int i = 0; i < 48; i++) { cs[i] = std::cos(2 * M_PI * i / 48); sn[i] = std::sin(2 * M_PI * i / 48); }
    ready = true;
  }
  PointF p[48];
  for (int i = 0; i < 48; i++) p[i] = {c.x + radius * cs[i], c.y + radius * sn[i]};
  mask_add_convex(m, p, 48);
}

// Alpha 0 is opaque. Full coverage writes the colour with alpha 0, and partial coverage moves each
// channel toward the colour and alpha toward 0. Coverage 0.25 of channel 200 over (0, 0, 0, 255)
// gives 50 and alpha 191.
void composite_mask(ImageBuf* img, const ClipRect& clip, const CoverageMask& m, Rgb colour) {
  if (!img || !img->px) return;
  int64_t xa = std::max<int64_t>(m.x0, 0), xb = std::min<int64_t>((int64_t)m.x0 + m.w, img->w);
  int64_t ya = std::max<int64_t>(m.y0, 0), yb = std::min<int64_t>((int64_t)m.y0 + m.h, img->h);
  if (clip.on) {
    xa = std::max<int64_t>(xa, clip.x1); xb = std::min<int64_t>(xb, (int64_t)clip.x2 + 1);
    ya = std::max<int64_t>(ya, clip.y1); yb = std::min<int64_t>(yb, (int64_t)clip.y2 + 1);
  }
  const double cr = colour.r, cg = colour.g, cb = colour.b;
  for (int64_t y = ya; y < yb; y++) {
    size_t rr = (size_t)(y - m.y0);
    // Only the row's touched range is visited.
    int64_t ra = std::max<int64_t>(xa, (int64_t)m.x0 + m.lo[rr]);
    int64_t rb = std::min<int64_t>(xb, (int64_t)m.x0 + m.hi[rr] + 1);
    // Offset by x0, so the row is indexed by image x.
    const float* cov = m.cov.data() + rr * m.w - m.x0;
    uint8_t* p = img->px + ((size_t)y * img->w + ra) * 4;
    for (int64_t x = ra; x < rb; x++, p += 4) {
      float c = cov[x];
      if (c <= 0) continue;
      if (c >= 1) { p[0] = colour.r; p[1] = colour.g; p[2] = colour.b; p[3] = 0; continue; }
      double k = c, rest = 1.0 - k;
      p[0] = (uint8_t)(rest * p[0] + k * cr + 0.5);
      p[1] = (uint8_t)(rest * p[1] + k * cg + 0.5);
      p[2] = (uint8_t)(rest * p[2] + k * cb + 0.5);
      p[3] = (uint8_t)(rest * p[3] + 0.5);
    }
  }
}

// Corners are inclusive and clipped, so an inverted rectangle draws nothing. Pixels are written
// opaque, with alpha 0.
void plot_rect(ImageBuf* img, const ClipRect& clip, int64_t xa, int64_t ya, int64_t xb, int64_t yb, Rgb c) {
  if (!img || !img->px) return;
  xa = std::max<int64_t>(xa, 0); ya = std::max<int64_t>(ya, 0);
  xb = std::min<int64_t>(xb, (int64_t)img->w - 1); yb = std::min<int64_t>(yb, (int64_t)img->h - 1);
  if (clip.on) {
    xa = std::max<int64_t>(xa, clip.x1); ya = std::max<int64_t>(ya, clip.y1);
    xb = std::min<int64_t>(xb, clip.x2); yb = std::min<int64_t>(yb, clip.y2);
  }
  for (int64_t y = ya; y <= yb; y++) {
    uint8_t* p = img->px + ((size_t)y * img->w + xa) * 4;
    for (int64_t x = xa; x <= xb; x++, p += 4) { p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = 0; }
  }
}

void fill_polygon(ImageBuf* img, const ClipRect& clip, const PointF* pts, int n, Rgb colour, bool convex) {
  // Static, so mask_init clears only what the previous fill touched.
  static CoverageMask mask;
  if (n < 3 || !img || !img->px) return;
  if (!mask_init(mask, img, clip, pts, n, 0)) return;
  scan_polygon(mask, pts, n, convex);
  composite_mask(img, clip, mask, colour);
}
