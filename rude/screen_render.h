// The screen renderer: drawn faces and their sub-faces painted through a
// paint context (colour, gradient, arrow, draw block, edge, image, text,
// sub-faces, in that order), window backgrounds, and the push buttons the
// layer draws itself.
#pragma once
#include "core/value.h"
#include "platform/window_system.h"

// What one face is painted with: its control kind (text is drawn for kind
// 0 only), the face, the font made for it, and the canvas it lands on.
struct PaintRequest {
  int kind;
  const Value* face;
  FontHandle font;
  WinHandle canvas;
};

// Paints a w x h area whose first row is row top of a window whose client
// area is win_h rows high: the window face's gradient, else its colour,
// else light grey.
void paint_window_background(const Value* window_face, PaintContext* pc, int top, int w, int h, int win_h);
void paint_face(const PaintRequest& req, PaintContext* pc, int w, int h);
void paint_push_button(const Value* face, FontHandle font, PaintContext* pc, int w, int h, bool pressed,
                       bool disabled);
