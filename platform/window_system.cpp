// The paint context helpers every backend shares (origin, clip nesting and
// cutting shapes to the clip).
#include "platform/window_system.h"
#include <algorithm>
#include <vector>

// Shifts the rectangle by the origin, then intersects it with the clip. For example, with ox 10
// and a clip from x 0 to 100, x -15 and w 20 give x1 = max(-5, 0) = 0 and x2 = min(5, 100) = 5, so
// the backend gets a 5-pixel-wide fill. An empty result, including one from a zero or negative w
// or h, draws nothing.
void paint_fill(PaintContext* pc, int x, int y, int w, int h, Rgb c) {
  int x1 = std::max(x + pc->ox, pc->cx1), y1 = std::max(y + pc->oy, pc->cy1);
  int x2 = std::min(x + pc->ox + w, pc->cx2), y2 = std::min(y + pc->oy + h, pc->cy2);
  if (x1 < x2 && y1 < y2) pc->ops->fill(pc, x1, y1, x2 - x1, y2 - y1, c);
}

// Draws the outline as four one-pixel fills, each clipped on its own, so the corners are drawn
// twice.
void paint_frame(PaintContext* pc, int x1, int y1, int x2, int y2, Rgb c) {
  if (x2 <= x1 || y2 <= y1) return;
  paint_fill(pc, x1, y1, x2 - x1, 1, c);
  paint_fill(pc, x1, y2 - 1, x2 - x1, 1, c);
  paint_fill(pc, x1, y1, 1, y2 - y1, c);
  paint_fill(pc, x2 - 1, y1, 1, y2 - y1, c);
}

// Only shifts the points, on copies so the caller's arrays stay unchanged; cutting the shape to
// the clip is left to the backend.
void paint_polygon(PaintContext* pc, const int* xs, const int* ys, int n, Rgb c) {
  if (n < 2 || pc->cx1 >= pc->cx2 || pc->cy1 >= pc->cy2) return;
  std::vector<int> dx(xs, xs + n), dy(ys, ys + n);
  for (int i = 0; i < n; i++) { dx[i] += pc->ox; dy[i] += pc->oy; }
  pc->ops->polygon(pc, dx.data(), dy.data(), n, c);
}

void paint_text(PaintContext* pc, FontHandle f, int x, int y, std::string_view s, Rgb c) {
  if (s.empty() || pc->cx1 >= pc->cx2 || pc->cy1 >= pc->cy2) return;
  pc->ops->text(pc, f, x + pc->ox, y + pc->oy, s, c);
}

void paint_blend(PaintContext* pc, const uint8_t* px, int iw, int ih, int x, int y, int w, int h) {
  if (!px || iw < 1 || ih < 1 || w < 1 || h < 1 || pc->cx1 >= pc->cx2 || pc->cy1 >= pc->cy2) return;
  pc->ops->blend(pc, px, iw, ih, x + pc->ox, y + pc->oy, w, h);
}

// Saves the old origin and clip, then intersects the old clip with the new box, so nesting can
// only narrow it. For example, with a clip from x 0 to 100, ox 10, dx 20 and w 50, the origin
// becomes 30 and the clip runs from 30 to 80.
PaintScope::PaintScope(PaintContext* p, int dx, int dy, int w, int h)
    : pc(p), ox(p->ox), oy(p->oy), cx1(p->cx1), cy1(p->cy1), cx2(p->cx2), cy2(p->cy2) {
  pc->ox += dx;
  pc->oy += dy;
  pc->cx1 = std::max(pc->cx1, pc->ox);
  pc->cy1 = std::max(pc->cy1, pc->oy);
  pc->cx2 = std::min(pc->cx2, pc->ox + w);
  pc->cy2 = std::min(pc->cy2, pc->oy + h);
  pc->ops->clip_changed(pc);
}

// Restores the saved values exactly, so nested scopes must end in the reverse order they began.
PaintScope::~PaintScope() {
  pc->ox = ox; pc->oy = oy;
  pc->cx1 = cx1; pc->cy1 = cy1; pc->cx2 = cx2; pc->cy2 = cy2;
  pc->ops->clip_changed(pc);
}
