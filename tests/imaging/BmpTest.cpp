#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>

#include "ImageTestUtil.h"
#include "support/TempDir.h"

using namespace imgtest;

namespace {

struct Loaded {
  std::vector<BYTE> pixels;
  bool ok = false;
  int width = -1;
  int height = -1;
  int error = -1;
};

Loaded load(const std::string& path) {
  Loaded l;
  l.width = l.height = 99;
  HGLOBAL h = LoadBmpFile(path.c_str(), &l.width, &l.height);
  l.error = LastError();
  l.ok = h != nullptr;
  l.pixels = TakePicture(h);
  return l;
}

void put16(std::vector<BYTE>& v, size_t at, unsigned x) {
  v[at] = BYTE(x);
  v[at + 1] = BYTE(x >> 8);
}
void put32(std::vector<BYTE>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = BYTE(x >> (8 * i));
}

// A BMP file: the 14-byte file header, a 40-byte information header, the colour
// table (blue, green, red, 0 per entry) and the pixel data as given.
struct BmpLayout {
  int32_t width;
  int32_t height;
  int bits;
  uint32_t compression = BI_RGB;
  uint32_t clrUsed = 0;
  std::vector<uint32_t> colors;  // 0x00RRGGBB
  std::vector<BYTE> data;
};

std::vector<BYTE> makeBmp(const BmpLayout& s) {
  const size_t table = s.colors.size() * 4;
  std::vector<BYTE> f(54 + table);
  f[0] = 'B';
  f[1] = 'M';
  put32(f, 2, uint32_t(54 + table + s.data.size()));
  put32(f, 10, uint32_t(54 + table));
  put32(f, 14, 40);
  put32(f, 18, uint32_t(s.width));
  put32(f, 22, uint32_t(s.height));
  put16(f, 26, 1);
  put16(f, 28, unsigned(s.bits));
  put32(f, 30, s.compression);
  put32(f, 46, s.clrUsed);
  for (size_t i = 0; i < s.colors.size(); ++i) put32(f, 54 + 4 * i, s.colors[i]);
  f.insert(f.end(), s.data.begin(), s.data.end());
  return f;
}

// The decoding tests write their files into a folder of their own.
class BmpDecode : public ::testing::Test {
 protected:
  std::string writeTemp(const std::string& name, const std::vector<BYTE>& bytes) const {
    const std::string path = m_dir / (name + ".bmp");
    WriteFile(path, bytes);
    return path;
  }
  Loaded loadLayout(const std::string& name, const BmpLayout& s) const { return load(writeTemp(name, makeBmp(s))); }

  testsupport::TempDir m_dir;
};

std::vector<BYTE> rgb(std::initializer_list<int> v) { return std::vector<BYTE>(v.begin(), v.end()); }

}  // namespace

// Files of the BMP Suite that the reader handles decode as ImageMagick decodes them;
// 16-bit channels widen as c x 8 + 7, so there ImageMagick's 5-bit value is compared.
TEST(BmpSuite, GoodFilesMatchImageMagick) {
  const char* exact[] = {"pal1",     "pal1bg",   "pal1wb",   "pal4",   "pal4gs",      "pal4rle",
                         "pal8-0",   "pal8",     "pal8gs",   "pal8nonsquare", "pal8rle", "pal8topdown",
                         "pal8w124", "pal8w125", "pal8w126", "rgb24",  "rgb24pal",    "rgb32"};
  for (const char* name : exact) {
    SCOPED_TRACE(name);
    const Pnm ref = ReadPnm(DataPath(std::string("bmpsuite/ref/") + name + ".ppm"));
    ASSERT_FALSE(ref.rgb.empty());
    Loaded l = load(DataPath(std::string("bmpsuite/g/") + name + ".bmp"));
    EXPECT_EQ(l.error, IMAGE_OK);
    EXPECT_EQ(l.width, ref.width);
    EXPECT_EQ(l.height, ref.height);
    EXPECT_TRUE(l.pixels == ref.rgb);
  }

  const Pnm ref = ReadPnm(DataPath("bmpsuite/ref/rgb16.ppm"));
  Loaded l = load(DataPath("bmpsuite/g/rgb16.bmp"));
  ASSERT_EQ(l.pixels.size(), ref.rgb.size());
  size_t mismatches = 0;
  for (size_t i = 0; i < ref.rgb.size(); ++i) mismatches += l.pixels[i] != (ref.rgb[i] >> 3) * 8 + 7;
  EXPECT_EQ(mismatches, 0u);
}

TEST(BmpSuite, UnsupportedGoodFilesFailWithTheirCode) {
  struct Case {
    const char* name;
    int error;
  } cases[] = {
      {"rgb16-565", IMAGE_ERR_FORMAT},  {"rgb16-565pal", IMAGE_ERR_FORMAT}, {"rgb16bfdef", IMAGE_ERR_FORMAT},
      {"rgb32bf", IMAGE_ERR_FORMAT},    {"rgb32bfdef", IMAGE_ERR_FORMAT},
      // A 12-byte header read as 40 bytes gives a depth the reader does not know.
      {"pal8os2", IMAGE_ERR_FORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l = load(DataPath(std::string("bmpsuite/g/") + c.name + ".bmp"));
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.error, c.error);
  }
  // Longer headers are read as 40 bytes, so their colour table is taken from the
  // header's tail; the picture keeps its size.
  for (const char* name : {"pal8v4", "pal8v5"}) {
    Loaded l = load(DataPath(std::string("bmpsuite/g/") + name + ".bmp"));
    EXPECT_TRUE(l.ok) << name;
    EXPECT_EQ(l.width, 127);
    EXPECT_EQ(l.height, 64);
  }
}

// Bad and questionable files end with a picture of the size reported or a clean
// failure; the sanitizer build checks that nothing is read or written out of bounds.
TEST(BmpSuite, BadAndQuestionableFilesNeverCrash) {
  const std::set<int> codes = {IMAGE_OK, IMAGE_ERR_MEMORY, IMAGE_ERR_READ, IMAGE_ERR_FORMAT};
  int files = 0;
  for (const char* dir : {"bmpsuite/b", "bmpsuite/q"}) {
    for (const auto& e : std::filesystem::directory_iterator(DataPath(dir))) {
      SCOPED_TRACE(e.path().string());
      ++files;
      Loaded l = load(e.path().string());
      if (l.ok) {
        EXPECT_EQ(l.error, IMAGE_OK);
        EXPECT_EQ(l.pixels.size(), size_t(l.width) * size_t(l.height) * 3);
      } else {
        EXPECT_TRUE(codes.count(l.error)) << l.error;
      }
    }
  }
  EXPECT_GT(files, 50);
}

TEST_F(BmpDecode, TopDownAndBottomUpGiveTheSamePicture) {
  // 3 x 2 pixels at 24 bits; rows padded to 12 bytes.
  const std::vector<BYTE> top = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};
  const std::vector<BYTE> bottom = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
  std::vector<BYTE> upData = bottom;
  upData.insert(upData.end(), top.begin(), top.end());
  std::vector<BYTE> downData = top;
  downData.insert(downData.end(), bottom.begin(), bottom.end());
  Loaded up = loadLayout("up", {3, 2, 24, BI_RGB, 0, {}, upData});
  Loaded down = loadLayout("down", {3, -2, 24, BI_RGB, 0, {}, downData});
  const std::vector<BYTE> expected = rgb({255, 0, 0, 0, 255, 0, 0, 0, 255, 3, 2, 1, 6, 5, 4, 9, 8, 7});
  EXPECT_EQ(up.pixels, expected);
  EXPECT_EQ(down.pixels, expected);
  EXPECT_EQ(down.height, 2);
}

TEST_F(BmpDecode, PixelFormats) {
  struct Case {
    const char* name;
    BmpLayout layout;
    std::vector<BYTE> expected;
  } cases[] = {
      // 16 bits: each 5-bit channel c becomes c x 8 + 7; bit 15 is ignored.
      {"16bit", {2, 1, 16, BI_RGB, 0, {}, {0x00, 0x00, 0xFF, 0xFF}}, rgb({7, 7, 7, 255, 255, 255})},
      {"16bitChannels", {2, 1, 16, BI_RGB, 0, {}, {0x1F, 0x00, 0x00, 0x7C, 0, 0, 0, 0}}, rgb({7, 7, 255, 255, 7, 7})},
      {"32bit", {1, 1, 32, BI_RGB, 0, {}, {10, 20, 30, 40}}, rgb({30, 20, 10})},
      {"1bit", {10, 1, 1, BI_RGB, 0, {0x000000, 0xFFFFFF}, {0xA0, 0x40, 0, 0}},
       rgb({255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255,
            255})},
      {"4bit", {3, 1, 4, BI_RGB, 3, {0, 0x112233, 0x445566}, {0x12, 0x10, 0, 0}},
       rgb({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x11, 0x22, 0x33})},
      // Colours used 2: only two entries are read; higher indices give black.
      {"8bitShortTable", {4, 1, 8, BI_RGB, 2, {0x0000FF, 0x00FF00, 0xFF0000}, {1, 0, 2, 255}},
       rgb({0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table as written holds 3 entries; the reader takes colours-used of them and
    // seeks to the pixel-data offset.
    Loaded l = loadLayout(c.name, c.layout);
    EXPECT_EQ(l.error, IMAGE_OK);
    EXPECT_EQ(l.pixels, c.expected);
  }
}

TEST_F(BmpDecode, FailuresAndTheirCodes) {
  const std::vector<BYTE> row24 = {1, 2, 3, 0};
  auto cut = [](std::vector<BYTE> v, size_t n) {
    v.resize(n);
    return v;
  };
  struct Case {
    const char* name;
    std::vector<BYTE> file;
    int error;
  } cases[] = {
      {"bitfields16", makeBmp({1, 1, 16, BI_BITFIELDS, 0, {0x7C00, 0x3E0, 0x1F}, {0, 0, 0, 0}}), IMAGE_ERR_FORMAT},
      {"bitfields32", makeBmp({1, 1, 32, BI_BITFIELDS, 0, {0xFF0000, 0xFF00, 0xFF}, {0, 0, 0, 0}}), IMAGE_ERR_FORMAT},
      {"rle8With4Bits", makeBmp({1, 1, 4, BI_RLE8, 0, {}, {0, 1}}), IMAGE_ERR_FORMAT},
      {"depth2", makeBmp({1, 1, 2, BI_RGB, 0, {}, {0, 0, 0, 0}}), IMAGE_ERR_FORMAT},
      {"rowCutShort", makeBmp({1, 2, 24, BI_RGB, 0, {}, row24}), IMAGE_ERR_READ},
      {"tableCutShort", std::vector<BYTE>(makeBmp({1, 1, 8, BI_RGB, 0, {}, {}})), IMAGE_ERR_READ},
      {"headerCutShort", cut(makeBmp({1, 1, 24, BI_RGB, 0, {}, row24}), 30), IMAGE_ERR_READ},
      {"fileHeaderCutShort", {'B', 'M', 0, 0}, IMAGE_ERR_READ},
      // Sizes that no block can hold are refused before anything is allocated.
      {"hugeWidth", makeBmp({INT_MAX, 1, 24, BI_RGB, 0, {}, row24}), IMAGE_ERR_MEMORY},
      {"hugeBoth", makeBmp({0x10000, 0x10000, 24, BI_RGB, 0, {}, row24}), IMAGE_ERR_MEMORY},
      {"mostNegativeHeight", makeBmp({1, INT_MIN, 24, BI_RGB, 0, {}, row24}), IMAGE_ERR_MEMORY},
      {"rleNegativeHeight", makeBmp({1, -1, 8, BI_RLE8, 1, {0}, {0, 1}}), IMAGE_ERR_MEMORY},
      {"rleHuge", makeBmp({0x40000000, 0x40000000, 8, BI_RLE8, 1, {0}, {0, 1}}), IMAGE_ERR_MEMORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l = load(writeTemp(c.name, c.file));
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.error, c.error);
  }
  std::vector<BYTE> notBmp = makeBmp({1, 1, 24, BI_RGB, 0, {}, row24});
  notBmp[1] = 'A';
  EXPECT_EQ(load(writeTemp("notBmp", notBmp)).error, IMAGE_ERR_FORMAT);
  EXPECT_EQ(load(m_dir / "no-such.bmp").error, IMAGE_ERR_OPEN);
  int w = 0, h = 0;
  EXPECT_EQ(LoadBmpFile(nullptr, &w, &h), nullptr);
  EXPECT_EQ(LastError(), IMAGE_ERR_PARAM);

  // A width of 0 or less gives no picture and no error.
  for (int32_t width : {0, -5}) {
    Loaded l = loadLayout("width" + std::to_string(width), {width, 1, 24, BI_RGB, 0, {}, row24});
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.error, IMAGE_OK);
  }
}

TEST_F(BmpDecode, RunLengthEncoded) {
  const std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  const BYTE R[3] = {255, 0, 0}, G[3] = {0, 255, 0}, B[3] = {0, 0, 255}, K[3] = {0, 0, 0};
  auto px = [](std::initializer_list<const BYTE*> p) {
    std::vector<BYTE> v;
    for (const BYTE* q : p) v.insert(v.end(), q, q + 3);
    return v;
  };
  struct Case {
    const char* name;
    BmpLayout layout;
    int error;
    std::vector<BYTE> expected;  // top row first
  } cases[] = {
      // Bottom row: a run of 2 red, then end of line; top row: one blue, end of bitmap.
      {"rle8", {3, 2, 8, BI_RLE8, 4, pal, {2, 1, 0, 0, 1, 3, 0, 1}}, IMAGE_OK, px({B, K, K, R, R, K})},
      // Absolute run of 3 (odd: one padding byte follows), then a run of 1 green.
      {"rle8Absolute", {4, 1, 8, BI_RLE8, 4, pal, {0, 3, 1, 2, 3, 0, 1, 2, 0, 1}}, IMAGE_OK, px({R, G, B, G})},
      // Delta: two columns right, one row up, then one red.
      {"rle8Delta", {3, 2, 8, BI_RLE8, 4, pal, {0, 2, 2, 1, 1, 1, 0, 1}}, IMAGE_OK, px({K, K, R, K, K, K})},
      // 4 bits: an absolute run of 3 pixels (two data bytes, the last holding one pixel),
      // one of 5 pixels (three data bytes and a padding byte), then an encoded run of 2
      // alternating pixels.
      {"rle4Absolute",
       {10, 1, 4, BI_RLE4, 4, pal, {0, 3, 0x12, 0x30, 0, 5, 0x32, 0x11, 0x30, 0x00, 2, 0x21, 0, 1}},
       IMAGE_OK,
       px({R, G, B, B, G, R, R, B, G, R})},
      {"eolBeforeEob", {2, 1, 8, BI_RLE8, 4, pal, {2, 1, 0, 0, 0, 1}}, IMAGE_ERR_FORMAT, {}},
      {"noEob", {2, 1, 8, BI_RLE8, 4, pal, {2, 1}}, IMAGE_ERR_READ, {}},
      {"runPastRightEdge", {2, 2, 8, BI_RLE8, 4, pal, {3, 1, 0, 1}}, IMAGE_ERR_FORMAT, {}},
      {"absolutePastRightEdge", {2, 1, 8, BI_RLE8, 4, pal, {0, 3, 1, 1, 1, 0, 0, 1}}, IMAGE_ERR_FORMAT, {}},
      {"deltaPastTop", {2, 1, 8, BI_RLE8, 4, pal, {0, 2, 0, 1, 0, 1}}, IMAGE_ERR_FORMAT, {}},
      {"deltaPastRight", {2, 1, 8, BI_RLE8, 4, pal, {0, 2, 3, 0, 0, 1}}, IMAGE_ERR_FORMAT, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l = loadLayout(c.name, c.layout);
    EXPECT_EQ(l.error, c.error);
    EXPECT_EQ(l.ok, c.error == IMAGE_OK);
    if (c.error == IMAGE_OK) {
      EXPECT_EQ(l.width, c.layout.width);
      EXPECT_EQ(l.height, c.layout.height);
      EXPECT_EQ(l.pixels, c.expected);
    }
  }
}

namespace {
std::vector<std::pair<int, int>> g_progress;
int g_stopAt = -1;
BOOL onProgress(int done, int total) {
  g_progress.emplace_back(done, total);
  return done != g_stopAt;
}
}  // namespace

TEST_F(BmpDecode, ProgressAndCancel) {
  ProgressScope scope(onProgress);
  std::vector<BYTE> data(4 * 3, 7);
  for (int32_t height : {3, -3}) {
    SCOPED_TRACE(height);
    g_progress.clear();
    g_stopAt = -1;
    Loaded l = loadLayout("progress", {1, height, 24, BI_RGB, 0, {}, data});
    EXPECT_TRUE(l.ok);
    // Done counts rows from the bottom of the picture, whatever the file's order.
    if (height > 0)
      EXPECT_EQ(g_progress, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
    else
      EXPECT_EQ(g_progress, (std::vector<std::pair<int, int>>{{2, 3}, {1, 3}, {0, 3}}));
  }
  g_progress.clear();
  g_stopAt = 1;
  Loaded l = loadLayout("cancel", {1, 3, 24, BI_RGB, 0, {}, data});
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.error, IMAGE_ERR_CANCELLED);
  EXPECT_EQ(GetImageThreadState()->m_nCallDepth, 0);

  // An RLE picture reports when its row changes.
  g_progress.clear();
  g_stopAt = -1;
  const std::vector<uint32_t> pal = {0, 0xFFFFFF};
  l = loadLayout("rleProgress", {1, 3, 8, BI_RLE8, 2, pal, {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1}});
  EXPECT_TRUE(l.ok);
  EXPECT_EQ(g_progress, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
}
