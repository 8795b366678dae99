// The process-wide drawing state of the draw dialect (transform, clip,
// state stack, anti-aliasing, caps, second pen colour, dash pattern) and
// the transforms from user coordinates to the image.
#pragma once
#include "rude/raster.h"

constexpr int kDrawStackMax = 32;

struct DrawTransform {
  double tx, ty;
  double sx, sy;   // whole numbers
  double rot;      // whole degrees
  ClipRect clip;
};

struct DrawState {
  DrawTransform t;
  int cap;
  DrawTransform stack[kDrawStackMax];
  int depth;
  bool anti_alias;
  bool pen_on;
  bool pen2_on;
  Rgb pen2;
  double pattern[8];
  int pattern_n;
};

extern DrawState g_draw;

// Every item back to its start value (done before each run on an image).
void reset_draw_state();
// What the dialect's `reset` command restores: transform, clip, stack,
// anti-aliasing and cap; pens and the dash pattern stay.
void reset_draw_command();
void push_draw_state();
void pop_draw_state();

// User point to device space in real form (coverage space, +0.5) and in
// integer form (rounded half away from zero).
PointF to_device(const DrawState& s, double x, double y);
void to_device_int(const DrawState& s, double x, double y, int64_t* ox, int64_t* oy);
