// Decoding image files (JPEG, PNG, BMP, GIF first frame, PSD, TGA) from
// memory into image records, with a header-only fallback that still gives
// a blank image of the right size when the pixel data cannot be decoded.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/image.h"

// Decodes the bytes; on failure falls back to the size in the header.
// Returns null when the bytes are not a recognisable image.
ImageBuf* decode_image_buf(const uint8_t* data, size_t len);
// The same, as a value: *out becomes an image! or none; true for an image.
bool decode_image(const uint8_t* data, size_t len, Value* out);
// The size declared in a GIF, PNG, BMP or JPEG header; false when the bytes
// are none of these or too short.
bool image_header_size(const uint8_t* data, size_t len, int64_t* w, int64_t* h);

// Images declaring more pixels than this are refused, so a few hostile
// bytes cannot make the decoder allocate or churn through gigabytes.
// Adjustable for tests that want quick failures.
extern uint64_t g_decode_pixel_limit;
