// A colour as red, green and blue bytes: what the rasteriser plots and what
// the window systems paint with.
#pragma once
#include <cstdint>

struct Rgb { uint8_t r, g, b; };
