// Curve flattening. Every curve is sampled at a fixed 24 steps per piece:
// shapes stay predictable and the sample count bounded by the input.
#include "rude/curves.h"

// Quadratic Bezier in Bernstein form: t = 0 gives s, t = 1 gives e, and t = 0.5 gives (s + 2c + e)
// / 4.
static PointF lerp_quad(PointF s, PointF c, PointF e, double t) {
  double u = 1 - t;
  return {u * u * s.x + 2 * t * u * c.x + t * t * e.x, u * u * s.y + 2 * t * u * c.y + t * t * e.y};
}

static PointF mid(PointF a, PointF b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Appends kCurveSteps + 1 points with both ends included, so pieces drawn one after another repeat
// their shared point.
void quad_bezier(PointF p0, PointF p1, PointF p2, std::vector<PointF>& out) {
  for (int k = 0; k <= kCurveSteps; k++) out.push_back(lerp_quad(p0, p1, p2, (double)k / kCurveSteps));
}

void cubic_bezier(PointF p0, PointF p1, PointF p2, PointF p3, std::vector<PointF>& out) {
  for (int k = 0; k <= kCurveSteps; k++) {
    double t = (double)k / kCurveSteps, u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
}

// Uniform Catmull-Rom between p1 and p2: at t = 0 the polynomial reduces to p1 and at t = 1 to p2,
// while p0 and p3 only shape the tangents.
static PointF catmull(PointF p0, PointF p1, PointF p2, PointF p3, double t) {
  double t2 = t * t, t3 = t2 * t;
  auto f = [&](double a, double b, double c, double d) {
    return 0.5 * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (3 * b - a - 3 * c + d) * t3);
  };
  return {f(p0.x, p1.x, p2.x, p3.x), f(p0.y, p1.y, p2.y, p3.y)};
}

void catmull_rom(const PointF* p, int n, bool closed, std::vector<PointF>& out) {
  if (n <= 0) return;
  if (n == 1) { out.push_back(p[0]); return; }
  // Closed indices wrap, so with n = 4 the index -1 gives p[3]; open ends mirror the neighbour,
  // p[-1] = 2 * p[0] - p[1], which needs n >= 2 as the check above ensures.
  auto at = [&](int i) -> PointF {
    if (closed) return p[((i % n) + n) % n];
    if (i < 0) return {2 * p[0].x - p[1].x, 2 * p[0].y - p[1].y};
    if (i >= n) return {2 * p[n - 1].x - p[n - 2].x, 2 * p[n - 1].y - p[n - 2].y};
    return p[i];
  };
  int segs = closed ? n : n - 1;
  size_t first = out.size();
  // Each piece adds 24 samples without its end point, so an open run of 3 points gives 2 * 24 + 1
  // = 49 points once the last one is pushed.
  for (int i = 0; i < segs; i++)
    for (int k = 0; k < kCurveSteps; k++)
      out.push_back(catmull(at(i - 1), at(i), at(i + 1), at(i + 2), (double)k / kCurveSteps));
  out.push_back(closed ? out[first] : p[n - 1]);
}

void spline_chain(const PointF* p, int n, bool closed, std::vector<PointF>& out) {
  if (n <= 0) return;
  if (n == 1) { out.push_back(p[0]); return; }
  size_t first = out.size();
  for (int i = 0; i < n; i++) {
    PointF s, e;
    if (closed) {
      s = mid(p[(i + n - 1) % n], p[i]);
      e = mid(p[i], p[(i + 1) % n]);
    } else {
      // Open chains start at the first point and end at the last, so only those two lie on the
      // curve; inner points act only as controls.
      s = i == 0 ? p[0] : mid(p[i - 1], p[i]);
      e = i == n - 1 ? p[i] : mid(p[i], p[i + 1]);
    }
    for (int k = 0; k < kCurveSteps; k++) out.push_back(lerp_quad(s, p[i], e, (double)k / kCurveSteps));
  }
  out.push_back(closed ? out[first] : p[n - 1]);
}
