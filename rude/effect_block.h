// The pixel-effect words of a face's effect block, applied to a copy of the
// face image, and the crop offset found in the same block.
#pragma once
#include <cstdint>
#include "core/image.h"
#include "core/value.h"

// A processed copy of img when the block holds at least one pixel-effect
// word, else null (the caller keeps the image as it is).
ImageBuf* apply_pixel_effects(const ImageBuf* img, const Value* block);
// The pair after the first `crop` that is directly followed by one.
bool crop_offset(const Value* block, int64_t* x, int64_t* y);
// Case-insensitive comparison of a word's spelling with a name.
bool word_is(const Value* v, const char* name);
