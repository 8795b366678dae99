// Text measurement without a window system: character widths come from two
// built-in tables scaled by the font size, so layouts are the same with or
// without a screen.
#pragma once
#include <cstdint>
#include <string_view>

struct TextFont {
  int64_t size;  // positive
  bool fixed;    // fixed pitch: every character the same width
};

int64_t char_width(const TextFont& f, unsigned char c);
int64_t line_height(int64_t size);
// First character at full width, each following one 2 narrower (not below 0).
int64_t string_width(const TextFont& f, std::string_view s);

struct TextLayout {
  int64_t line_h;
  int64_t tab;         // positive
  bool wrap;
  int64_t wrap_width;
};

// Width and height of the whole text.
void measure_text(std::string_view text, const TextFont& f, const TextLayout& lay, int64_t* w, int64_t* h);
// Index of the character under (x, y), both relative to the text origin.
int64_t offset_to_index(std::string_view text, const TextFont& f, int64_t line_h, int64_t x, int64_t y);
// Position of the caret before character k, relative to the text origin.
void index_to_offset(std::string_view text, const TextFont& f, int64_t line_h, int64_t k, int64_t* x, int64_t* y);
// Start index, length and full-width sum of line n (0 or below: the first).
void line_info(std::string_view text, const TextFont& f, int64_t n, int64_t* start, int64_t* chars, int64_t* width);
