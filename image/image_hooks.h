// The image layer's answers to the load and save hooks (core/hooks.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "core/value.h"

bool decode_image_value(const uint8_t* data, size_t n, Value* out);
bool encode_image_png(const Value* image, std::string& out);
