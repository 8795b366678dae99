// The rasteriser checked where the algorithms fix the answer: exact pixels
// of the aliased primitives, fully covered and untouched pixels of
// anti-aliased shapes, and coverage sums against analytic areas.
#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include <string>
#include <vector>
#include "core/image.h"
#include "rude/aliased.h"
#include "rude/curves.h"
#include "rude/draw_state.h"
#include "rude/glyphs.h"
#include "rude/raster.h"
#include "rude/stroke.h"

namespace {

const ClipRect kNoClip{false, 0, 0, 0, 0};
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};

// The image as rows of characters: '.' untouched (zero), 'R'/'B' exactly
// that colour and opaque, '?' anything else.
std::vector<std::string> pic(const ImageBuf* img) {
  std::vector<std::string> rows;
  for (int y = 0; y < img->h; y++) {
    std::string r;
    for (int x = 0; x < img->w; x++) {
      const uint8_t* p = img->px + (y * img->w + x) * 4;
      if (!p[0] && !p[1] && !p[2] && !p[3]) r += '.';
      else if (p[0] == 255 && !p[1] && !p[2] && !p[3]) r += 'R';
      else if (!p[0] && !p[1] && p[2] == 255 && !p[3]) r += 'B';
      else r += '?';
    }
    rows.push_back(r);
  }
  return rows;
}

const uint8_t* px(const ImageBuf* img, int x, int y) { return img->px + (y * img->w + x) * 4; }

double mask_sum(const CoverageMask& m) {
  double s = 0;
  for (float c : m.cov) s += c;
  return s;
}

double polygon_area(const std::vector<PointF>& p) {
  double a = 0;
  for (size_t k = 0; k < p.size(); k++) {
    const PointF& u = p[k];
    const PointF& v = p[(k + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::fabs(a) / 2;
}

}  // namespace

TEST(RasterAliased, ThinAndThickLines) {
  ImageBuf* img = image_alloc(10, 6);
  thick_line(img, kNoClip, 1, 1, 8, 4, 1, kRed);
  EXPECT_EQ(pic(img), (std::vector<std::string>{
    "..........",
    ".RR.......",
    "...RR.....",
    ".....RR...",
    ".......RR.",
    "..........",
  }));
  img = image_alloc(10, 6);
  thick_line(img, kNoClip, 2, 2, 6, 2, 2, kBlue);  // widths 2 and 3 both draw 3-pixel squares
  thick_line(img, kNoClip, 8, 1, 8, 1, 0, kRed);   // width 0 counts as 1: one pixel
  EXPECT_EQ(pic(img), (std::vector<std::string>{
    "..........",
    ".BBBBBBBR.",
    ".BBBBBBB..",
    ".BBBBBBB..",
    "..........",
    "..........",
  }));
}

TEST(RasterAliased, LinesFarOutsideDrawTheVisiblePixelsOfTheFullWalk) {
  // The same line on a large image and on a small window onto it.
  ImageBuf* big = image_alloc(400, 300);
  ImageBuf* small = image_alloc(40, 30);
  const int64_t a[] = {-150, -120, 230, 170, 5};
  thick_line(big, kNoClip, a[0] + 180, a[1] + 140, a[2] + 180, a[3] + 140, a[4], kRed);
  thick_line(small, kNoClip, a[0], a[1], a[2], a[3], a[4], kRed);
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 40; x++)
      ASSERT_EQ(px(small, x, y)[0], px(big, x + 180, y + 140)[0]) << x << "," << y;
  // Absurd coordinates finish at once instead of walking a billion steps.
  thick_line(small, kNoClip, -4000000000000LL, 3, 4000000000000LL, 3, 1, kBlue);
  EXPECT_EQ(px(small, 0, 3)[2], 255);
  EXPECT_EQ(px(small, 39, 3)[2], 255);
}

TEST(RasterAliased, QuadFillAndEllipse) {
  ImageBuf* img = image_alloc(8, 6);
  const int64_t xs[] = {1, 5, 5, 1}, ys[] = {1, 1, 4, 4};
  fill_quad(img, kNoClip, xs, ys, 4, kRed);
  // Rows 1..3 (the sides are half-open), columns 1..5 inclusive.
  EXPECT_EQ(pic(img), (std::vector<std::string>{
    "........",
    ".RRRRR..",
    ".RRRRR..",
    ".RRRRR..",
    "........",
    "........",
  }));
  img = image_alloc(9, 7);
  aliased_ellipse(img, kNoClip, 4, 3, 3, 2, &kRed, &kBlue);
  // Spans: dy 0 -> 3, dy +-1 -> trunc(sqrt(3/4)*3) = 2, dy +-2 -> 0; the
  // outline joins each span end to the next row's, without gaps.
  EXPECT_EQ(pic(img), (std::vector<std::string>{
    ".........",
    "....B....",
    "..BBRBB..",
    ".BRRRRRB.",
    "..BBRBB..",
    "....B....",
    ".........",
  }));
  // A flat ellipse: one row, all outline.
  img = image_alloc(7, 3);
  aliased_ellipse(img, kNoClip, 3, 1, 2, 0, nullptr, &kBlue);
  EXPECT_EQ(pic(img)[1], ".BBBBB.");
  EXPECT_EQ(pic(img)[0], ".......");
}

TEST(RasterAliased, ClipIsInclusive) {
  ImageBuf* img = image_alloc(40, 40);
  ClipRect clip{true, 10, 10, 30, 30};
  plot_rect(img, clip, 0, 0, 39, 39, kRed);
  int count = 0;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++)
      if (px(img, x, y)[0]) {
        count++;
        EXPECT_TRUE(x >= 10 && x <= 30 && y >= 10 && y <= 30);
      }
  EXPECT_EQ(count, 21 * 21);
}

TEST(RasterCoverage, AlignedRectangleIsExact) {
  ImageBuf* img = image_alloc(10, 8);
  std::vector<PointF> r = {{2, 3}, {7, 3}, {7, 6}, {2, 6}};
  CoverageMask m;
  ASSERT_TRUE(mask_init(m, img, kNoClip, r.data(), 4, 0));
  mask_add_polygon(m, r.data(), 4);
  EXPECT_EQ(mask_sum(m), 15.0);
  fill_polygon(img, kNoClip, r.data(), 4, kRed);
  EXPECT_EQ(pic(img), (std::vector<std::string>{
    "..........",
    "..........",
    "..........",
    "..RRRRR...",
    "..RRRRR...",
    "..RRRRR...",
    "..........",
    "..........",
  }));
}

TEST(RasterCoverage, HalfCoveredEdgesBlendHalfway) {
  ImageBuf* img = image_alloc(6, 3);
  image_fill(img, 0, 0, 100, 0);
  std::vector<PointF> r = {{1.5, 0}, {4.5, 0}, {4.5, 3}, {1.5, 3}};
  fill_polygon(img, kNoClip, r.data(), 4, {200, 0, 0});
  const uint8_t* half = px(img, 1, 1);
  EXPECT_EQ(half[0], 100);  // round(0.5 * 0 + 0.5 * 200)
  EXPECT_EQ(half[2], 50);
  EXPECT_EQ(half[3], 0);
  EXPECT_EQ(px(img, 2, 1)[0], 200);
  EXPECT_EQ(px(img, 0, 1)[0], 0);
  EXPECT_EQ(px(img, 5, 1)[2], 100);
  // Transparency fades with coverage too.
  ImageBuf* clear = image_alloc(6, 3);
  image_fill(clear, 0, 0, 0, 255);
  fill_polygon(clear, kNoClip, r.data(), 4, {200, 0, 0});
  EXPECT_EQ(px(clear, 1, 1)[3], 128);  // round(0.5 * 255), half away from zero
  EXPECT_EQ(px(clear, 3, 1)[3], 0);
}

TEST(RasterCoverage, SumsMatchAnalyticAreas) {
  ImageBuf* img = image_alloc(200, 200);
  std::vector<std::vector<PointF>> shapes = {
    {{10.3, 20.7}, {150.2, 40.1}, {60.9, 170.4}},                      // triangle
    {{100, 20}, {180.5, 100}, {100, 180.25}, {19.75, 100}},             // diamond
    {{5.1, 5.1}, {5.1, 190.9}, {190.9, 190.9}, {190.9, 5.1}},           // counter-clockwise square
  };
  std::vector<PointF> gon;  // a 48-gon as the disc uses
  for (int i = 0; i < 48; i++) gon.push_back({100 + 60.5 * std::cos(2 * M_PI * i / 48), 100 + 60.5 * std::sin(2 * M_PI * i / 48)});
  shapes.push_back(gon);
  for (auto& s : shapes) {
    CoverageMask m;
    ASSERT_TRUE(mask_init(m, img, kNoClip, s.data(), (int)s.size(), 0));
    mask_add_polygon(m, s.data(), (int)s.size());
    double area = polygon_area(s);
    // 32 sub-scanlines sample each row; the error is a fraction of a
    // pixel per row crossed by an edge.
    EXPECT_NEAR(mask_sum(m), area, 0.5 + area * 1e-4) << s.size();
  }
  CoverageMask d;
  PointF c{100, 100};
  ASSERT_TRUE(mask_init(d, img, kNoClip, &c, 1, 41));
  mask_add_disc(d, c, 40);
  EXPECT_NEAR(mask_sum(d), 0.5 * 48 * 1600 * std::sin(2 * M_PI / 48), 0.5);
}

TEST(RasterCoverage, NonZeroWindingFillsOverlaps) {
  // A pentagram: even-odd would leave the centre empty, non-zero fills it.
  std::vector<PointF> star;
  for (int i = 0; i < 5; i++) {
    double a = -M_PI / 2 + i * 4 * M_PI / 5;
    star.push_back({50 + 40 * std::cos(a), 50 + 40 * std::sin(a)});
  }
  ImageBuf* img = image_alloc(100, 100);
  fill_polygon(img, kNoClip, star.data(), 5, kRed);
  EXPECT_EQ(pic(img)[50][50], 'R');
  EXPECT_EQ(pic(img)[50][45], 'R');
  EXPECT_EQ(pic(img)[95][50], '.');
  // Two overlapping squares wound the same way count once, not twice.
  CoverageMask m;
  std::vector<PointF> two = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
  ASSERT_TRUE(mask_init(m, img, kNoClip, two.data(), 8, 0));
  mask_add_polygon(m, two.data(), 8);
  EXPECT_EQ(mask_sum(m), 100.0);
}

TEST(RasterCoverage, ConvexFastPathMatchesTheGeneralScan) {
  ImageBuf* img = image_alloc(120, 120);
  std::vector<std::vector<PointF>> shapes = {
    {{10.2, 30.7}, {90.4, 10.1}, {100.9, 40.3}, {20.6, 60.8}},  // a slanted quad
    {{60, 5.5}, {60, 5.5}, {110.25, 100.75}, {5.3, 100.75}},   // repeated vertex, flat bottom
  };
  std::vector<PointF> gon;
  for (int i = 0; i < 48; i++) gon.push_back({60 + 33.3 * std::cos(2 * M_PI * i / 48), 60 + 21.7 * std::sin(2 * M_PI * i / 48)});
  shapes.push_back(gon);
  for (auto& s : shapes) {
    CoverageMask a, b;
    ASSERT_TRUE(mask_init(a, img, kNoClip, s.data(), (int)s.size(), 0));
    ASSERT_TRUE(mask_init(b, img, kNoClip, s.data(), (int)s.size(), 0));
    mask_add_polygon(a, s.data(), (int)s.size());
    mask_add_convex(b, s.data(), (int)s.size());
    EXPECT_EQ(a.cov, b.cov);
  }
}

TEST(RasterCoverage, ClipAndImageEdgesCutTheMask) {
  ImageBuf* img = image_alloc(20, 20);
  ClipRect clip{true, 5, 5, 9, 9};
  std::vector<PointF> r = {{-50, -50}, {70, -50}, {70, 70}, {-50, 70}};
  fill_polygon(img, clip, r.data(), 4, kRed);
  int count = 0;
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) count += px(img, x, y)[0] == 255;
  EXPECT_EQ(count, 25);
  // Shapes entirely outside leave the image untouched; non-finite points
  // are refused.
  ImageBuf* other = image_alloc(10, 10);
  std::vector<PointF> away = {{-30, -30}, {-20, -30}, {-20, -20}};
  fill_polygon(other, kNoClip, away.data(), 3, kRed);
  std::vector<PointF> bad = {{1, 1}, {NAN, 5}, {8, 8}};
  fill_polygon(other, kNoClip, bad.data(), 3, kRed);
  std::vector<PointF> inf = {{1, 1}, {INFINITY, 5}, {8, 8}};
  fill_polygon(other, kNoClip, inf.data(), 3, kRed);
  for (int k = 0; k < 400; k++) EXPECT_EQ(other->px[k], 0);
}

namespace {

StrokeStyle pen(double width, int cap) {
  return {width, cap, true, kRed, false, kBlue, nullptr, 0};
}

}  // namespace

TEST(RasterStroke, CapsOnAHorizontalSegment) {
  // Width 2 from x 3 to 8 on the row boundary y = 4: rows 3 and 4 covered.
  PointF line[2] = {{3, 4}, {8, 4}};
  ImageBuf* butt = image_alloc(12, 8);
  stroke_polyline(butt, kNoClip, line, 2, false, pen(2, kCapButt));
  EXPECT_EQ(pic(butt)[3], "...RRRRR....");
  EXPECT_EQ(pic(butt)[4], "...RRRRR....");
  EXPECT_EQ(pic(butt)[2], "............");
  EXPECT_EQ(pic(butt)[5], "............");
  ImageBuf* square = image_alloc(12, 8);
  stroke_polyline(square, kNoClip, line, 2, false, pen(2, kCapSquare));
  EXPECT_EQ(pic(square)[3], "..RRRRRRR...");
  ImageBuf* round = image_alloc(12, 8);
  stroke_polyline(round, kNoClip, line, 2, false, pen(2, kCapRound));
  EXPECT_EQ(pic(round)[3].substr(3, 5), "RRRRR");
  EXPECT_NE(px(round, 2, 3)[0], 0);   // the cap reaches past the end point
  EXPECT_NE(px(round, 2, 3)[0], 255); // but only partly
  EXPECT_EQ(px(round, 1, 3)[0], 0);
}

TEST(RasterStroke, SinglePointIsADotShapedByTheCap) {
  PointF dot{10, 10};
  CoverageMask m;
  ImageBuf* img = image_alloc(20, 20);
  ASSERT_TRUE(mask_init(m, img, kNoClip, &dot, 1, 6 * 0.75 + 1));
  mask_add_segment(m, kCapRound, dot, dot, 6);
  EXPECT_NEAR(mask_sum(m), 0.5 * 48 * 9 * std::sin(2 * M_PI / 48), 0.1);
  ImageBuf* sq = image_alloc(20, 20);
  stroke_polyline(sq, kNoClip, &dot, 1, false, pen(4, kCapButt));
  int full = 0;
  for (int k = 0; k < 400; k++) full += sq->px[k * 4] == 255;
  EXPECT_EQ(full, 16);  // the 4x4 square centred on the point
  // Zero width draws nothing at all.
  ImageBuf* none = image_alloc(20, 20);
  PointF seg[2] = {{2, 2}, {15, 15}};
  stroke_polyline(none, kNoClip, seg, 2, false, pen(0, kCapRound));
  for (int k = 0; k < 1600; k++) ASSERT_EQ(none->px[k], 0);
}

TEST(RasterStroke, DashesAlternateTwoColours) {
  double pattern[] = {5, 5};
  StrokeStyle st{1, kCapButt, true, kRed, true, kBlue, pattern, 2};
  ImageBuf* img = image_alloc(30, 3);
  PointF line[2] = {{0, 1.5}, {30, 1.5}};
  stroke_polyline(img, kNoClip, line, 2, false, st);
  EXPECT_EQ(pic(img)[1], "RRRRRBBBBBRRRRRBBBBBRRRRRBBBBB");
  // The dash carries over from one segment to the next.
  ImageBuf* bent = image_alloc(30, 3);
  PointF two[3] = {{0, 1.5}, {7, 1.5}, {30, 1.5}};
  stroke_polyline(bent, kNoClip, two, 3, false, st);
  EXPECT_EQ(pic(bent)[1], "RRRRRBBBBBRRRRRBBBBBRRRRRBBBBB");
  // Without the second colour the pattern is ignored.
  st.pen2_on = false;
  ImageBuf* solid = image_alloc(30, 3);
  stroke_polyline(solid, kNoClip, line, 2, false, st);
  EXPECT_EQ(pic(solid)[1], std::string(30, 'R'));
  // With the pen off only the gaps are drawn.
  st.pen2_on = true;
  st.pen_on = false;
  ImageBuf* gaps = image_alloc(30, 3);
  stroke_polyline(gaps, kNoClip, line, 2, false, st);
  EXPECT_EQ(pic(gaps)[1], ".....BBBBB.....BBBBB.....BBBBB");
}

TEST(RasterStroke, DashPhaseSurvivesLongOffImageStretches) {
  double pattern[] = {3, 2};
  StrokeStyle st{1, kCapButt, true, kRed, true, kBlue, pattern, 2};
  ImageBuf* img = image_alloc(20, 3);
  // 10^8 units before the image, a whole number of 5-unit cycles.
  PointF line[2] = {{-100000000, 1.5}, {20, 1.5}};
  stroke_polyline(img, kNoClip, line, 2, false, st);
  EXPECT_EQ(pic(img)[1], "RRRBBRRRBBRRRBBRRRBB");
  // Entries of zero are tiny dashes, not an endless loop.
  double zeros[] = {0, 0};
  StrokeStyle z{1, kCapButt, true, kRed, true, kBlue, zeros, 2};
  ImageBuf* zi = image_alloc(20, 3);
  stroke_polyline(zi, kNoClip, line, 2, false, z);
}

TEST(RasterCurves, SamplesHitTheirEnds) {
  std::vector<PointF> q;
  quad_bezier({0, 0}, {10, 20}, {20, 0}, q);
  ASSERT_EQ(q.size(), 25u);
  EXPECT_DOUBLE_EQ(q[12].x, 10);
  EXPECT_DOUBLE_EQ(q[12].y, 10);
  EXPECT_DOUBLE_EQ(q[24].x, 20);
  std::vector<PointF> c;
  cubic_bezier({0, 0}, {0, 30}, {30, 30}, {30, 0}, c);
  ASSERT_EQ(c.size(), 25u);
  EXPECT_DOUBLE_EQ(c[12].x, 15);
  EXPECT_DOUBLE_EQ(c[12].y, 22.5);
  PointF pts[4] = {{0, 0}, {10, 5}, {20, -5}, {30, 0}};
  std::vector<PointF> cr;
  catmull_rom(pts, 4, false, cr);
  ASSERT_EQ(cr.size(), 3u * 24 + 1);
  for (int i = 0; i < 4; i++) {  // passes through every point
    EXPECT_NEAR(cr[i * 24].x, pts[i].x, 1e-9);
    EXPECT_NEAR(cr[i * 24].y, pts[i].y, 1e-9);
  }
  std::vector<PointF> closed;
  catmull_rom(pts, 4, true, closed);
  ASSERT_EQ(closed.size(), 4u * 24 + 1);
  EXPECT_EQ(closed.back().x, closed.front().x);
  std::vector<PointF> sp;
  spline_chain(pts, 4, false, sp);
  ASSERT_EQ(sp.size(), 4u * 24 + 1);
  EXPECT_DOUBLE_EQ(sp.front().x, 0);
  EXPECT_DOUBLE_EQ(sp[24].x, 5);   // the midpoint of the first two points
  EXPECT_DOUBLE_EQ(sp[24].y, 2.5);
  EXPECT_DOUBLE_EQ(sp.back().x, 30);
}

TEST(RasterTransform, RealAndIntegerForms) {
  reset_draw_state();
  PointF p = to_device(g_draw, 3, 4);
  EXPECT_DOUBLE_EQ(p.x, 3.5);
  EXPECT_DOUBLE_EQ(p.y, 4.5);
  g_draw.t.rot = 90;  // clockwise on screen: x axis turns into y
  g_draw.t.tx = 10;
  p = to_device(g_draw, 1, 0);
  EXPECT_NEAR(p.x, 10.5, 1e-12);
  EXPECT_NEAR(p.y, 1.5, 1e-12);
  g_draw.t.rot = 0;
  g_draw.t.sx = 3;
  int64_t x, y;
  to_device_int(g_draw, -3.5, 2.5, &x, &y);  // halves away from zero
  EXPECT_EQ(x, -1);  // 3 * -3.5 + 10 = -0.5
  g_draw.t.tx = 0;
  to_device_int(g_draw, 0.5, -0.5, &x, &y);
  EXPECT_EQ(x, 2);   // 1.5 -> 2
  EXPECT_EQ(y, -1);  // -0.5 -> -1
  push_draw_state();
  g_draw.t.sx = 7;
  pop_draw_state();
  EXPECT_EQ(g_draw.t.sx, 3);
  pop_draw_state();  // an empty stack is ignored
  for (int k = 0; k < 40; k++) push_draw_state();
  EXPECT_EQ(g_draw.depth, kDrawStackMax);
  reset_draw_state();
  EXPECT_EQ(g_draw.depth, 0);
  EXPECT_EQ(g_draw.t.sx, 1);
}

TEST(Glyphs, TableShapeAndText) {
  std::set<std::string> seen;
  for (int c = 32; c <= 126; c++) {
    const uint8_t* g = glyph_rows(c);
    ASSERT_NE(g, nullptr);
    int bits = 0;
    for (int r = 0; r < 8; r++) {
      EXPECT_EQ(g[r] & 0x07, 0) << (char)c;  // five left columns only
      bits += __builtin_popcount(g[r]);
    }
    if (c != ' ') {
      EXPECT_GT(bits, 0) << (char)c;
    }
    EXPECT_TRUE(seen.insert(std::string((const char*)g, 8)).second) << "duplicate glyph " << (char)c;
  }
  EXPECT_EQ(glyph_rows(31), nullptr);
  EXPECT_EQ(glyph_rows(127), nullptr);
  const uint8_t bang[8] = {0x20, 0x20, 0x20, 0x20, 0x20, 0x00, 0x20, 0x00};
  EXPECT_EQ(0, memcmp(glyph_rows('!'), bang, 8));

  ImageBuf* img = image_alloc(20, 20);
  glyph_text(img, kNoClip, 1, 1, "!\x01!\n!", 1, kRed);
  std::vector<std::string> rows = pic(img);
  EXPECT_EQ(rows[1].substr(0, 16), "...R...........R");  // advance 6 per character, \x01 too
  EXPECT_EQ(rows[6][3], '.');
  EXPECT_EQ(rows[7][3], 'R');
  EXPECT_EQ(rows[10][3], 'R');  // the newline went down 9 and back to x
  ImageBuf* big = image_alloc(20, 20);
  glyph_text(big, kNoClip, 0, 0, "!", 2, kRed);
  rows = pic(big);
  EXPECT_EQ(rows[0].substr(0, 8), "....RR..");
  EXPECT_EQ(rows[9].substr(0, 8), "....RR..");
  EXPECT_EQ(rows[10].substr(0, 8), "........");
  EXPECT_EQ(rows[12].substr(0, 8), "....RR..");
}
