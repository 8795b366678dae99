// Hooks through which load reaches the image decoder, the sound loader, the
// directory lister, the URL fetcher and the library loader. Each is defined
// by the layer that owns it; until that layer is built the hook is null.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "core/value.h"

// True with *out set to an image! when the bytes are an image (including
// the blank image of the header fallback).
bool decode_image_value(const uint8_t* data, size_t n, Value* out) __attribute__((weak));
bool load_sound_value(const uint8_t* data, size_t n, Value* out) __attribute__((weak));
// A block of file! names for a directory path ending in "/".
bool read_directory_value(const std::string& path, Value* out) __attribute__((weak));
bool fetch_url_text(const Value* url, std::string& out) __attribute__((weak));
void load_library_value(const Value* name, Value* out) __attribute__((weak));
