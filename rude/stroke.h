// Strokes: polylines widened into segment shapes (with caps) in one mask,
// and dashed strokes that alternate between two colours.
#pragma once
#include "rude/raster.h"

enum LineCap { kCapButt = 0, kCapSquare = 1, kCapRound = 2 };

struct StrokeStyle {
  double width;
  int cap;
  bool pen_on;
  Rgb pen;
  bool pen2_on;
  Rgb pen2;
  const double* pattern;  // dash lengths, on first; used only with pen2_on
  int pattern_n;
};

// Adds one segment of width w, capped, to the mask (a dot when a == b).
void mask_add_segment(CoverageMask& m, int cap, PointF a, PointF b, double w);
// Strokes the polyline (closing it when asked); a single point is a dot.
void stroke_polyline(ImageBuf* img, const ClipRect& clip, const PointF* pts, int n,
                     bool closed, const StrokeStyle& style);
