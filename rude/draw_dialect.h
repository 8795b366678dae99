// The draw dialect: a block of drawing commands run against an image.
#pragma once
#include "core/image.h"
#include "core/value.h"

// Runs the commands of block (from its position) on img. The process-wide
// drawing state is used as it stands; callers reset it first when needed.
void run_draw_commands(ImageBuf* img, const Value* block);
