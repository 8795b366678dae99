// The PNG writer: 8-bit RGBA, unfiltered rows, one IDAT chunk.
#pragma once
#include <string>
#include "core/image.h"

// The whole PNG file for img in out; false for a missing or empty image or
// when compression fails.
bool encode_png(const ImageBuf* img, std::string& out);
// encode_png, then the bytes written to a new file at a local path. Nothing
// is created when encoding fails.
bool write_png_file(const std::string& local_path, const ImageBuf* img);
