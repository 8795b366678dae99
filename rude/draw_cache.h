// Draw blocks rendered for the screen, kept for the next paint. A redraw
// runs a face's draw block again although it rarely changed; a block whose
// every value is plain data renders the same pixels for the same contents
// and size, so the pixels are found again by an exact copy of those
// contents. Blocks that name images or font objects are always rendered.
#pragma once
#include "core/image.h"
#include "core/value.h"

// The block rendered at w x h into a new image that the caller must not
// change, or null when the image cannot be made.
const ImageBuf* rendered_draw_block(const Value* block, int w, int h);
