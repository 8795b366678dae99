// The drawing state lives for the whole process: a run of the draw dialect
// starts from a reset state and leaves its state behind for the next
// command block, as faces drawn in sequence expect.
#include "rude/draw_state.h"
#include <algorithm>
#include <cmath>

DrawState g_draw;

static void reset_transform(DrawTransform& t) {
  t.tx = t.ty = 0;
  t.sx = t.sy = 1;
  t.rot = 0;
  t.clip = {false, 0, 0, 0, 0};
}

void reset_draw_command() {
  reset_transform(g_draw.t);
  g_draw.depth = 0;
  g_draw.anti_alias = true;
  g_draw.cap = 0;
}

void reset_draw_state() {
  reset_draw_command();
  g_draw.pen_on = true;
  g_draw.pen2_on = false;
  g_draw.pen2 = {0, 0, 0};
  g_draw.pattern_n = 0;
}

void push_draw_state() {
  if (g_draw.depth < kDrawStackMax) g_draw.stack[g_draw.depth++] = g_draw.t;
}

void pop_draw_state() {
  if (g_draw.depth > 0) g_draw.t = g_draw.stack[--g_draw.depth];
}

// Device coordinates far outside any image are pinned, so later integer
// conversions stay defined; such points are invisible either way.
static double pin(double v) {
  if (std::isnan(v)) return 0;
  return std::max(-1e9, std::min(1e9, v));
}

static void apply(const DrawState& s, double x, double y, double* ox, double* oy) {
  const DrawTransform& t = s.t;
  double ux = t.sx * x, uy = t.sy * y;
  if (t.rot == 0) {
    *ox = ux + t.tx;
    *oy = uy + t.ty;
    return;
  }
  double a = t.rot * M_PI / 180.0;
  double c = std::cos(a), sn = std::sin(a);
  *ox = c * ux - sn * uy + t.tx;
  *oy = sn * ux + c * uy + t.ty;
}

PointF to_device(const DrawState& s, double x, double y) {
  double ox, oy;
  apply(s, x, y, &ox, &oy);
  return {pin(ox) + 0.5, pin(oy) + 0.5};
}

void to_device_int(const DrawState& s, double x, double y, int64_t* ox, int64_t* oy) {
  double dx, dy;
  apply(s, x, y, &dx, &dy);
  *ox = (int64_t)std::round(pin(dx));
  *oy = (int64_t)std::round(pin(dy));
}
