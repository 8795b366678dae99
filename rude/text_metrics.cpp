// Character width tables and the measuring walks over them (sizes, caret
// positions, line information). The small table serves sizes up to 19,
// the large one bigger sizes, both scaled with integer division.
#include "rude/text_metrics.h"
#include <algorithm>

// One entry per character code 32 to 126, indexed by c - 32 in char_width, in twelfths of the font
// size; used for sizes up to 19.
static const uint8_t kSmall[95] = {
  5, 5, 6, 9, 9, 13, 10, 4, 6, 6, 7, 9, 5, 6, 5, 5,
  9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 5, 5, 9, 9, 9, 9,
  14, 10, 10, 11, 11, 10, 9, 11, 11, 5, 8, 10, 9, 12, 11, 11,
  10, 11, 11, 10, 9, 11, 10, 13, 10, 10, 9, 5, 5, 5, 8, 9,
  6, 9, 9, 8, 9, 9, 5, 9, 9, 5, 5, 8, 5, 12, 9, 9,
  9, 9, 6, 8, 5, 9, 8, 11, 8, 8, 8, 6, 5, 6, 9,
};

// Same layout as kSmall, but in twenty-fourths of the font size; used for sizes above 19.
static const uint8_t kLarge[95] = {
  9, 10, 13, 15, 15, 23, 19, 8, 10, 10, 11, 16, 9, 10, 9, 9,
  15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 10, 10, 16, 16, 16, 17,
  25, 19, 19, 19, 19, 18, 17, 21, 19, 9, 15, 19, 17, 22, 19, 21,
  18, 21, 19, 18, 17, 19, 18, 25, 18, 18, 17, 10, 9, 10, 16, 15,
  10, 15, 17, 15, 17, 15, 10, 17, 17, 9, 9, 15, 9, 23, 17, 17,
  17, 17, 11, 15, 10, 17, 15, 21, 15, 15, 14, 11, 9, 11, 16,
};

// Each result is rounded to the nearest pixel. At size 12 a fixed font gives (84 + 6) / 12 = 7,
// and a table entry of 9 gives (108 + 6) / 12 = 9. Codes outside 32..126 use 6 (small table) or 14
// (large table) in place of an entry.
int64_t char_width(const TextFont& f, unsigned char c) {
  int64_t s = f.size;
  if (f.fixed) return (7 * s + 6) / 12;
  bool table = c >= 32 && c <= 126;
  if (s <= 19) return ((table ? kSmall[c - 32] : 6) * s + 6) / 12;
  return ((table ? kLarge[c - 32] : 14) * s + 12) / 24;
}

// Size 12 gives (168 + 6) / 12 = 14 and size 24 gives (648 + 12) / 24 = 27, so the two formulas
// join near size 19/20.
int64_t line_height(int64_t s) { return s <= 19 ? (14 * s + 6) / 12 : (27 * s + 12) / 24; }

int64_t string_width(const TextFont& f, std::string_view s) {
  int64_t w = 0;
  for (size_t i = 0; i < s.size(); i++) {
    int64_t cw = char_width(f, (unsigned char)s[i]);
    // Three characters of width 9 give 9 + 7 + 7 = 23.
    w += i == 0 ? cw : std::max<int64_t>(cw - 2, 0);
  }
  return w;
}

// Empty text still counts as one line. x is the width of the current line, u the widest finished
// line, and n the line count.
void measure_text(std::string_view t, const TextFont& f, const TextLayout& lay, int64_t* w, int64_t* h) {
  if (t.empty()) { *w = 0; *h = lay.line_h; return; }
  int64_t x = 0, u = 0, n = 1;
  size_t line_start = 0;
  for (size_t i = 0; i < t.size(); i++) {
    unsigned char c = (unsigned char)t[i];
    if (c == '\n') { u = std::max(u, x); n++; x = 0; line_start = i + 1; continue; }
    // Tabs jump to the next multiple of lay.tab even from a stop: with tab 40, x = 0 becomes 40
    // and x = 40 becomes 80.
    if (c == '\t') { x = lay.tab * (x / lay.tab + 1); continue; }
    int64_t cw = char_width(f, c);
    // The first character on a line adds its full width; later ones overlap by 2 as in
    // string_width.
    if (x <= 0) { if (cw >= 0) x += cw; continue; }
    int64_t next = x + std::max<int64_t>(cw - 2, 0);
    if (!lay.wrap || next <= lay.wrap_width) { x = next; continue; }
    // The word being typed moves to the next line when a space comes
    // before it on this line; otherwise the line breaks right here.
    size_t sp = i;
    while (sp > line_start && t[sp - 1] != ' ') sp--;
    // found needs a space on this line with at least one character after it and before i.
    bool found = sp > line_start && sp - 1 + 1 < i;
    if (found) {
      int64_t word = 0;
      for (size_t k = sp; k < i; k++) word += char_width(f, (unsigned char)t[k]);
      // The finished line's width is taken as x less the full widths of the characters after the
      // space.
      u = std::max(u, x - word);
    } else {
      u = std::max(u, x);
    }
    n++;
    // The new line starts with only the narrowed width of the character that overflowed, beginning
    // at i.
    x = std::max<int64_t>(cw - 2, 0);
    line_start = i;
  }
  *w = std::max(x, u);
  *h = lay.line_h * n;
}

// Index just after the r-th newline, or after the last one when fewer.
static size_t line_start_index(std::string_view t, int64_t r) {
  size_t start = 0;
  for (size_t i = 0; i < t.size() && r > 0; i++)
    if (t[i] == '\n') { start = i + 1; r--; }
  return start;
}

int64_t offset_to_index(std::string_view t, const TextFont& f, int64_t line_h, int64_t x, int64_t y) {
  // A negative y counts as row 0, and a line height below 1 as 1, so there is no division by zero.
  int64_t row = std::max<int64_t>(y, 0) / std::max<int64_t>(line_h, 1);
  size_t i = line_start_index(t, row);
  int64_t run = 0;
  for (; i < t.size() && t[i] != '\n'; i++) {
    int64_t cw = char_width(f, (unsigned char)t[i]);
    // The caret goes before a character when x lies in its left half. With a first width of 9, x =
    // 4 gives index 0 and x = 5 gives index 1. Full widths are used here, not string_width's
    // narrowed ones.
    if (x < run + cw / 2) break;
    run += cw;
  }
  return (int64_t)i;
}

void index_to_offset(std::string_view t, const TextFont& f, int64_t line_h, int64_t k, int64_t* x, int64_t* y) {
  // k is clamped to 0..size. x sums full widths since the last newline before k.
  size_t end = (size_t)std::clamp<int64_t>(k, 0, (int64_t)t.size());
  int64_t lines = 0, run = 0;
  for (size_t i = 0; i < end; i++) {
    if (t[i] == '\n') { lines++; run = 0; }
    else run += char_width(f, (unsigned char)t[i]);
  }
  *x = run;
  *y = lines * line_h;
}

void line_info(std::string_view t, const TextFont& f, int64_t n, int64_t* start, int64_t* chars, int64_t* width) {
  // A line number past the last line gives the last line, because line_start_index stops at the
  // last newline.
  size_t s = n > 0 ? line_start_index(t, n) : 0;
  size_t e = s;
  int64_t w = 0;
  while (e < t.size() && t[e] != '\n') w += char_width(f, (unsigned char)t[e++]);
  *start = (int64_t)s;
  *chars = (int64_t)(e - s);
  *width = w;
}
