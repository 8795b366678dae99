// Faces rendered into images without a window system: colour, image with
// its pixel effects, draw block, edge, text and sub-faces, composited in
// that order.
#pragma once
#include "core/image.h"
#include "core/value.h"

// to image! of a face (the hook in core/hooks.h): false for a non-object.
bool render_face_image(const Value* face, Value* out);
// The face as a new image, or null for a non-object or past the depth limit.
ImageBuf* face_to_image(const Value* face, int depth = 0);
// Blends src, scaled nearest-neighbour to w x h, into dst at (x, y) by the
// source's per-pixel opacity.
void composite_image(ImageBuf* dst, const ImageBuf* src, int64_t x, int64_t y, int64_t w, int64_t h);
