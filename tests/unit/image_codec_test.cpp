// The image codecs against real peers: files made by ImageMagick must decode
// to the pixels Python's PIL sees, PNGs we write must pass pngcheck and
// decode identically elsewhere, and damaged files take the header fallback.
#include <gtest/gtest.h>
#include <zlib.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "core/image.h"
#include "image/decode.h"
#include "image/png_write.h"

namespace {

// Asks the shell's `command -v` whether the tool exists, so it accepts either a full path or a
// bare name; `system` returns 0 only when the probe succeeds.
bool have_tool(const char* cmd) {
  std::string probe = std::string("command -v ") + cmd + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// Missing peers skip locally but fail under CI, where tools/deps.sh
// installs them.
#define REQUIRE_PEERS()                                                           \
  do {                                                                            \
    bool ok = have_tool("/usr/bin/convert") && have_tool("pngcheck") &&           \
              std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0;  \
    if (!ok) {                                                                    \
      if (std::getenv("CI")) FAIL() << "ImageMagick, pngcheck or python3-pil missing"; \
      GTEST_SKIP() << "ImageMagick, pngcheck or python3-pil missing";             \
    }                                                                             \
  } while (0)

// A unique scratch directory for one test. The destructor deletes it recursively through the
// shell, and `/` joins a file name onto it.
struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/kelvo-img-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf " + path).c_str()); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

std::string read_file(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void write_file(const std::string& p, const std::string& data) {
  std::ofstream f(p, std::ios::binary);
  f << data;
}

// Runs a shell command with all output thrown away. The result is the raw `system` status, which
// is 0 only when the command exits cleanly.
int run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }

// PIL's view of a file as width, height and RGBA bytes.
bool pil_rgba(const std::string& file, const std::string& out, int* w, int* h, std::string* rgba) {
  // The Python side writes the first frame as raw RGBA bytes to the out file and prints "width
  // height" on stdout. `seek(0)` is there so multi-frame files such as GIFs give frame zero.
  std::string cmd = "/usr/bin/python3 -c \"import sys; from PIL import Image; im=Image.open(sys.argv[1]); "
                    "im.seek(0); im=im.convert('RGBA'); open(sys.argv[2],'wb').write(im.tobytes()); "
                    "print(im.size[0], im.size[1])\" " + file + " " + out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  // The helper fails unless both numbers were printed, for example when PIL could not open the
  // file.
  int got = std::fscanf(p, "%d %d", w, h);
  pclose(p);
  if (got != 2) return false;
  *rgba = read_file(out);
  return true;
}

// Our pixel convention from straight RGBA.
std::string to_image_order(const std::string& rgba) {
  std::string o = rgba;
  for (size_t k = 0; k + 3 < o.size(); k += 4) {
    uint8_t a = (uint8_t)o[k + 3];
    if (a == 0) o[k] = o[k + 1] = o[k + 2] = 0;
    o[k + 3] = (char)(255 - a);
  }
  return o;
}

ImageBuf* decode_file(const std::string& p) {
  std::string bytes = read_file(p);
  return decode_image_buf((const uint8_t*)bytes.data(), bytes.size());
}

int max_diff(const uint8_t* a, const uint8_t* b, size_t n) {
  int m = 0;
  for (size_t k = 0; k < n; k++) m = std::max(m, std::abs((int)a[k] - (int)b[k]));
  return m;
}

// A 9x7 source with distinct colours and every kind of alpha: opaque,
// fully transparent (with a colour that must be dropped) and partial.
std::string source_rgba(bool binary_alpha) {
  // The channels stay distinct and within one byte. Red runs from 5 to 229 and green from 3 to
  // 219. Blue wraps with `& 255`, so at (8, 6) 336 becomes 80. With `binary_alpha` set, only alpha
  // values 0 and 255 appear, which palette and GIF files can hold exactly.
  std::string s;
  for (int y = 0; y < 7; y++)
    for (int x = 0; x < 9; x++) {
      uint8_t a = 255;
      if (x == 8 && y == 0) a = 0;
      if (!binary_alpha && y == 6) a = (uint8_t)(x * 30);
      s += (char)(x * 28 + 5); s += (char)(y * 36 + 3); s += (char)((x * y * 7) & 255); s += (char)a;
    }
  return s;
}

}  // namespace

TEST(ImageDecode, FilesFromImageMagickMatchAnIndependentDecoder) {
  REQUIRE_PEERS();
  TempDir dir;
  write_file(dir / "src.raw", source_rgba(false));
  write_file(dir / "bin.raw", source_rgba(true));
  // Raw RGBA has no header, so `convert` must be told the size and depth to read it.
  ASSERT_EQ(0, run("/usr/bin/convert -size 9x7 -depth 8 rgba:" + dir / "src.raw" + " " + dir / "src.png"));
  ASSERT_EQ(0, run("/usr/bin/convert -size 9x7 -depth 8 rgba:" + dir / "bin.raw" + " " + dir / "bin.png"));
  // ref "magick": ImageMagick's own reading is the reference where PIL is
  // not a faithful peer (it clips 16-bit grey and flattens PSD alpha).
  struct Case { const char* name; const char* args; const char* from; int tolerance; bool magick = false; };
  // Each case gives the target file, the conversion arguments, the base PNG it is made from, and
  // the largest per-byte difference allowed.
  const Case cases[] = {
    {"rgba.png", "", "src.png", 0},
    {"rgba16.png", "-depth 16", "src.png", 0},
    {"palette.png", "-type Palette", "bin.png", 0},
    {"palettealpha.png", "-type PaletteAlpha", "bin.png", 0},
    {"grey.png", "-colorspace Gray -type Grayscale", "src.png", 0},
    {"greyalpha.png", "-colorspace Gray -type GrayscaleAlpha", "src.png", 0},
    {"grey16.png", "-colorspace Gray -type Grayscale -depth 16", "src.png", 1, true},  // 16 to 8 bits: truncated vs rounded
    {"rgb.png", "-alpha off", "src.png", 0},
    {"anim.gif", "", "bin.png", 0},
    {"alpha.bmp", "", "src.png", 0},
    {"rgb.bmp", "-alpha off -type TrueColor", "src.png", 0},
    {"rgba.tga", "", "src.png", 0},
    {"rgb.tga", "-alpha off", "src.png", 0},
    {"photo.jpg", "-quality 90", "src.png", 12},
    {"grey.jpg", "-colorspace Gray", "src.png", 12},
    // PSD keeps colour matted on white; faint pixels lose precision undoing it.
    {"rgba.psd", "", "src.png", 9, true},
    {"rgb.psd", "-alpha off", "src.png", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The output format follows from the target file's extension.
    ASSERT_EQ(0, run("/usr/bin/convert " + dir / c.from + " " + c.args + " " + dir / c.name));
    int w = 0, h = 0;
    std::string rgba;
    if (c.magick) {
      // `[0]` selects the first frame. The quotes keep the brackets away from the shell.
      ASSERT_EQ(0, run("/usr/bin/convert '" + dir / c.name + "[0]' -depth 8 rgba:" + dir / "im.raw"));
      rgba = read_file(dir / "im.raw");
      // The raw dump carries no size, so the source's 9x7 is assumed.
      w = 9, h = 7;
    } else {
      ASSERT_TRUE(pil_rgba(dir / c.name, dir / "pil.raw", &w, &h, &rgba));
    }
    ImageBuf* img = decode_file(dir / c.name);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, 9);
    EXPECT_EQ(img->h, 7);
    // This is asserted before the byte comparison so that a size mismatch stops the case instead
    // of comparing unequal lengths.
    ASSERT_EQ(w * h * 4, (int)rgba.size());
    std::string want = to_image_order(rgba);
    EXPECT_LE(max_diff(img->px, (const uint8_t*)want.data(), want.size()), c.tolerance);
  }
}

TEST(ImageDecode, TransparentPixelLosesColourAndJpegIsOpaque) {
  REQUIRE_PEERS();
  TempDir dir;
  write_file(dir / "src.raw", source_rgba(false));
  ASSERT_EQ(0, run("/usr/bin/convert -size 9x7 -depth 8 rgba:" + dir / "src.raw" + " " + dir / "src.png"));
  ImageBuf* img = decode_file(dir / "src.png");
  ASSERT_NE(img, nullptr);
  // Pixel (8, 0) sits at index 8 in row 0, and each pixel takes 4 bytes.
  const uint8_t* p = img->px + 8 * 4;  // (8, 0): alpha 0 with a colour
  // The colour is gone and alpha reads 255, which in this convention means fully transparent.
  EXPECT_EQ(p[0], 0); EXPECT_EQ(p[1], 0); EXPECT_EQ(p[2], 0); EXPECT_EQ(p[3], 255);
  ASSERT_EQ(0, run("/usr/bin/convert " + dir / "src.png" + " " + dir / "a.jpg"));
  ImageBuf* jpg = decode_file(dir / "a.jpg");
  ASSERT_NE(jpg, nullptr);
  // JPEG carries no alpha, so every pixel must read 0, which means opaque.
  for (int k = 0; k < 9 * 7; k++) EXPECT_EQ(jpg->px[k * 4 + 3], 0);
}

TEST(ImageDecode, TruncatedFilesTakeTheHeaderSize) {
  REQUIRE_PEERS();
  TempDir dir;
  const char* names[] = {"big.png", "big.gif", "big.bmp", "big.jpg"};
  for (const char* n : names) {
    SCOPED_TRACE(n);
    // A fixed seed makes the plasma content the same on every run, and the extension picks the
    // format.
    ASSERT_EQ(0, run("/usr/bin/convert -size 37x23 plasma:fractal -seed 3 " + dir / n));
    std::string bytes = read_file(dir / n);
    // Keep the header, drop most of the pixel data.
    std::string cut = bytes.substr(0, std::string(n) == "big.jpg" ? bytes.size() / 3 : 60);
    ImageBuf* img = decode_image_buf((const uint8_t*)cut.data(), cut.size());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, 37);
    EXPECT_EQ(img->h, 23);
    if (std::string(n) != "big.jpg") {  // stb_image may decode part of a JPEG
      // The fallback pixels are all zero bytes: black colour with alpha 0, which is opaque here.
      for (int k = 0; k < 37 * 23 * 4; k++) ASSERT_EQ(img->px[k], 0);
    }
  }
}

TEST(ImageDecode, HeaderFallbackRules) {
  auto sized = [](const std::string& bytes, int64_t* w, int64_t* h) {
    return image_header_size((const uint8_t*)bytes.data(), bytes.size(), w, h);
  };
  int64_t w = 0, h = 0;
  // A GIF stores the screen width and height as little-endian 16-bit values after the six-byte
  // signature. Here that is 0x0110 = 272 and 0x20 = 32.
  std::string gif = "GIF89a" + std::string("\x10\x01\x20\x00", 4) + std::string(3, '\0');
  ASSERT_TRUE(sized(gif, &w, &h));
  EXPECT_EQ(w, 0x110); EXPECT_EQ(h, 0x20);
  // This ten-byte prefix still holds both sizes, yet it is refused, so the parser needs more than
  // the size fields.
  EXPECT_FALSE(sized(gif.substr(0, 10), &w, &h));

  // The BMP width and height are little-endian 32-bit values at offsets 18 and 22. 0xfffffffd
  // reads as -3 and is reported as 3.
  std::string bmp = "BM" + std::string(16, '\0') + std::string("\x05\x00\x00\x00\xfd\xff\xff\xff", 8) + "xxx";
  ASSERT_TRUE(sized(bmp, &w, &h));
  EXPECT_EQ(w, 5); EXPECT_EQ(h, 3);  // a negative height means top-down rows
  bmp[1] = 'X';
  EXPECT_FALSE(sized(bmp, &w, &h));

  // The IHDR width and height are big-endian: 0x102 = 258 and 3. The chunk's CRC is missing, yet
  // the size is still read.
  std::string png = "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\x0dIHDR", 8) +
                    std::string("\0\0\x01\x02\0\0\0\x03", 8) + "\x08\x06\0\0\0";
  ASSERT_TRUE(sized(png, &w, &h));
  EXPECT_EQ(w, 258); EXPECT_EQ(h, 3);
  std::string notpng = png;
  notpng[2] = 'X';
  EXPECT_FALSE(sized(notpng, &w, &h));

  // A JPEG: an APP0 segment to skip, then a baseline frame header.
  std::string jpg = std::string("\xff\xd8\xff\xe0\x00\x04\x00\x00", 8) +
                    std::string("\xff\xc0\x00\x11\x08\x00\x2a\x01\x00\x03\x00\x00", 12);
  ASSERT_TRUE(sized(jpg, &w, &h));
  EXPECT_EQ(w, 256); EXPECT_EQ(h, 42);
  // A segment length of 1 is shorter than the length field itself, so the walk is refused.
  std::string badlen = std::string("\xff\xd8\xff\xe0\x00\x01", 6) + std::string(12, '\0');
  EXPECT_FALSE(sized(badlen, &w, &h));

  EXPECT_FALSE(sized("hello world, not an image", &w, &h));

  // Decoding falls back to an opaque black image; nonsense stays none.
  ImageBuf* img = decode_image_buf((const uint8_t*)png.data(), png.size());
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->w, 258); EXPECT_EQ(img->h, 3);
  EXPECT_EQ(decode_image_buf((const uint8_t*)"plain text", 10), nullptr);
  // `decode_image` reports failure through its return value and leaves `T_NONE` in the value. A
  // readable header gives `T_IMAGE`.
  Value v;
  EXPECT_FALSE(decode_image((const uint8_t*)"plain text", 10, &v));
  EXPECT_EQ(v.type, T_NONE);
  EXPECT_TRUE(decode_image((const uint8_t*)gif.data(), gif.size(), &v));
  EXPECT_EQ(v.type, T_IMAGE);
}

// 65535 x 65535 pixels at 4 bytes each would be about 17 billion bytes.
TEST(ImageDecode, HostileSizesAreRefused) {
  // 65535 x 65535 declared in 25 bytes: refused rather than allocated.
  std::string png = "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\x0dIHDR", 8) +
                    std::string("\0\0\xff\xff\0\0\xff\xff", 8) + "\x08";
  EXPECT_EQ(decode_image_buf((const uint8_t*)png.data(), png.size()), nullptr);
  std::string negative = png;
  // Byte 16 is the width's most significant byte, found after the 8-byte signature, 4-byte length
  // and 4-byte type. This case only requires that any image returned has a positive width.
  negative[16] = '\x80';  // width reads as a negative 32-bit number
  ImageBuf* img = decode_image_buf((const uint8_t*)negative.data(), negative.size());
  if (img) {
    EXPECT_GE(img->w, 1);
  }
}

namespace {

struct Chunk { std::string type, data; };

// Walks the chunks after the 8-byte signature. Each chunk is a 4-byte big-endian length, a 4-byte
// type, the data and a 4-byte CRC, so it spans 12 + len bytes. CRCs are not checked, and the walk
// stops when fewer than 12 bytes remain.
std::vector<Chunk> png_chunks(const std::string& png) {
  std::vector<Chunk> out;
  size_t p = 8;
  while (p + 12 <= png.size()) {
    uint32_t len = (uint8_t)png[p] << 24 | (uint8_t)png[p + 1] << 16 | (uint8_t)png[p + 2] << 8 | (uint8_t)png[p + 3];
    out.push_back({png.substr(p + 4, 4), png.substr(p + 8, len)});
    p += 12 + len;
  }
  return out;
}

// Red wraps past x = 19 because of the byte cast. Alpha is either 0 (opaque here) or `(x * 37 + y)
// % 255`, which is at most 254. That keeps every pixel short of fully transparent, whose colour
// would be dropped on the round trip.
ImageBuf* test_pattern(int w, int h) {
  ImageBuf* img = image_alloc(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t* p = img->px + (y * w + x) * 4;
      p[0] = (uint8_t)(x * 13); p[1] = (uint8_t)(y * 29); p[2] = (uint8_t)(x ^ y);
      p[3] = (uint8_t)((x + y) % 3 == 0 ? 0 : (x * 37 + y) % 255);  // never fully transparent
    }
  return img;
}

}  // namespace

TEST(PngWrite, PassesPngcheckAndDecodesIdentically) {
  REQUIRE_PEERS();
  TempDir dir;
  // The sizes cover a single pixel, an odd shape, and an image large enough that the pattern
  // wraps.
  const int sizes[][2] = {{1, 1}, {17, 5}, {300, 200}};
  for (auto& s : sizes) {
    SCOPED_TRACE(s[0]);
    ImageBuf* img = test_pattern(s[0], s[1]);
    std::string file = dir / "out.png";
    ASSERT_TRUE(write_png_file(file, img));
    EXPECT_EQ(0, run("pngcheck -q " + file));
    int w = 0, h = 0;
    std::string rgba;
    ASSERT_TRUE(pil_rgba(file, dir / "pil.raw", &w, &h, &rgba));
    EXPECT_EQ(w, s[0]);
    EXPECT_EQ(h, s[1]);
    std::string want = to_image_order(rgba);
    ASSERT_EQ(want.size(), (size_t)s[0] * s[1] * 4);
    // Both PIL's reading and our own decoder must match the written pixels byte for byte.
    EXPECT_EQ(0, memcmp(want.data(), img->px, want.size()));
    ImageBuf* back = decode_file(file);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(0, memcmp(back->px, img->px, want.size()));
  }
}

TEST(PngWrite, LayoutIsThreeChunksWithUnfilteredRows) {
  ImageBuf* img = test_pattern(6, 4);
  // Pixel (0, 0) has alpha 0, which is opaque here, and must be written as 255.
  img->px[3] = 0;  // an opaque pixel is written with alpha 255
  std::string png;
  ASSERT_TRUE(encode_png(img, png));
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
  std::vector<Chunk> chunks = png_chunks(png);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[1].type, "IDAT");
  EXPECT_EQ(chunks[2].type, "IEND");
  // The expected IHDR is width 6, height 4, bit depth 8, colour type 6 (RGBA), and no interlace.
  EXPECT_EQ(chunks[0].data, std::string("\0\0\0\x06\0\0\0\x04\x08\x06\0\0\0", 13));
  // Each row is one filter byte plus 6 pixels of 4 bytes, which is 25 bytes, and there are 4 rows.
  std::vector<uint8_t> raw(4 * (1 + 4 * 6));
  uLongf n = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &n, (const Bytef*)chunks[1].data.data(), chunks[1].data.size()), Z_OK);
  ASSERT_EQ(n, raw.size());
  // Every row starts with filter type 0, meaning the row is stored unfiltered.
  for (int y = 0; y < 4; y++) EXPECT_EQ(raw[y * 25], 0);
  EXPECT_EQ(raw[4], 255);
  // `raw[8]` is the alpha of pixel (1, 0), whose stored value is 37, so 218 must be written.
  EXPECT_EQ(raw[1 + 4 * 1 + 3], 255 - img->px[4 + 3]);
}

TEST(PngWrite, EmptyImagesWriteNothing) {
  TempDir dir;
  // Zero width with no pixel buffer.
  ImageBuf empty{0, 5, nullptr};
  std::string out;
  EXPECT_FALSE(encode_png(&empty, out));
  EXPECT_FALSE(encode_png(nullptr, out));
  // A refused write must not leave a file behind.
  EXPECT_FALSE(write_png_file(dir / "none.png", &empty));
  FILE* f = std::fopen((dir / "none.png").c_str(), "rb");
  EXPECT_EQ(f, nullptr);
  if (f) std::fclose(f);
}
