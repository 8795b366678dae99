// Text metrics from the built-in width tables.
#include <gtest/gtest.h>
#include "rude/text_metrics.h"

namespace {
const TextFont kSans12{12, false};
const TextLayout kPlain{14, 40, false, 0};
}

TEST(TextMetrics, WidthsAndLineHeights) {
  EXPECT_EQ(char_width(kSans12, 'H'), 11);
  EXPECT_EQ(char_width(kSans12, 'i'), 5);
  EXPECT_EQ(string_width(kSans12, "Hi"), 14);
  TextFont mono{12, true};
  for (unsigned char c : std::string("iW@ \x01")) EXPECT_EQ(char_width(mono, c), 7);
  EXPECT_EQ(char_width(kSans12, 200), (6 * 12 + 6) / 12);  // outside the table
  TextFont large{20, false};
  EXPECT_EQ(char_width(large, 'W'), (25 * 20 + 12) / 24);
  EXPECT_EQ(char_width(large, 1), (14 * 20 + 12) / 24);
  EXPECT_EQ(line_height(12), 14);
  EXPECT_EQ(line_height(19), (14 * 19 + 6) / 12);
  EXPECT_EQ(line_height(20), 23);
}

TEST(TextMetrics, MeasureText) {
  int64_t w, h;
  measure_text("Hi", kSans12, kPlain, &w, &h);
  EXPECT_EQ(w, 14); EXPECT_EQ(h, 14);
  measure_text("", kSans12, kPlain, &w, &h);
  EXPECT_EQ(w, 0); EXPECT_EQ(h, 14);
  measure_text("Hi\nH", kSans12, kPlain, &w, &h);
  EXPECT_EQ(w, 14); EXPECT_EQ(h, 28);
  // A tab at a multiple still advances to the next one.
  TextLayout tabs{14, 10, false, 0};
  measure_text("\t\t", kSans12, tabs, &w, &h);
  EXPECT_EQ(w, 20);
  measure_text("H\tH", kSans12, tabs, &w, &h);
  EXPECT_EQ(w, 20 + 9);  // 11 rounds up to 20; then a character counts 2 narrower
  // Wrapping: "aa aa" at width 20 breaks before the second word.
  TextLayout wrap{14, 40, true, 20};
  measure_text("aa aa", kSans12, wrap, &w, &h);
  EXPECT_EQ(h, 28);
  // A single long word breaks wherever it overflows: a is 9 wide, 7 after
  // the first, and each new line restarts with the overflowing character.
  measure_text("aaaaaaaa", kSans12, wrap, &w, &h);
  EXPECT_EQ(h, 56);
  EXPECT_EQ(w, 23 - 7);
}

TEST(TextMetrics, CaretsAndLines) {
  std::string_view t = "Hi\nthere";
  EXPECT_EQ(offset_to_index(t, kSans12, 14, 0, 0), 0);
  EXPECT_EQ(offset_to_index(t, kSans12, 14, 6, 0), 1);    // past half of H (11/2 = 5)
  EXPECT_EQ(offset_to_index(t, kSans12, 14, 500, 0), 2);  // end of the first line
  EXPECT_EQ(offset_to_index(t, kSans12, 14, 0, 15), 3);
  EXPECT_EQ(offset_to_index(t, kSans12, 14, 500, 900), 8);  // rows past the end: last line
  int64_t x, y;
  index_to_offset(t, kSans12, 14, 0, &x, &y);
  EXPECT_EQ(x, 0); EXPECT_EQ(y, 0);
  index_to_offset(t, kSans12, 14, 2, &x, &y);
  EXPECT_EQ(x, 16); EXPECT_EQ(y, 0);
  index_to_offset(t, kSans12, 14, 4, &x, &y);
  EXPECT_EQ(x, char_width(kSans12, 't')); EXPECT_EQ(y, 14);
  index_to_offset(t, kSans12, 14, 99, &x, &y);
  EXPECT_EQ(y, 14);
  int64_t start, chars, width;
  line_info(t, kSans12, 1, &start, &chars, &width);
  EXPECT_EQ(start, 3); EXPECT_EQ(chars, 5);
  line_info(t, kSans12, 0, &start, &chars, &width);
  EXPECT_EQ(start, 0); EXPECT_EQ(chars, 2); EXPECT_EQ(width, 16);
  line_info(t, kSans12, 7, &start, &chars, &width);  // beyond: the last line
  EXPECT_EQ(start, 3);
  line_info("ab\n", kSans12, 1, &start, &chars, &width);
  EXPECT_EQ(start, 3); EXPECT_EQ(chars, 0); EXPECT_EQ(width, 0);
}
