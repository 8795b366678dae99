// Curves flattened into polylines: Bezier pieces, Catmull-Rom and the
// midpoint chain of quadratic pieces, elliptic arcs and ellipses.
#pragma once
#include <vector>
#include "rude/raster.h"

constexpr int kCurveSteps = 24;

void quad_bezier(PointF p0, PointF p1, PointF p2, std::vector<PointF>& out);
void cubic_bezier(PointF p0, PointF p1, PointF p2, PointF p3, std::vector<PointF>& out);
// Through every point; open ends use reflected neighbours, closed wraps.
void catmull_rom(const PointF* p, int n, bool closed, std::vector<PointF>& out);
// Quadratic pieces from midpoint to midpoint with the points as controls.
void spline_chain(const PointF* p, int n, bool closed, std::vector<PointF>& out);
