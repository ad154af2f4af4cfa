/*
 * Draws RGB pictures onto an off-screen bitmap and compares its pixels with a picture worked out
 * by hand. Canvas supplies the device context, prefilled with one colour, and Pixels reads it back
 * in the layout of the source pictures. A failed call must leave that fill untouched and set the
 * expected code.
 */
#include <gtest/gtest.h>

#include "ImageTestUtil.h"
#include "imaging/ImageWorker.h"
#include "platform/win32/Gdi.h"

using namespace imgtest;

namespace {

// A memory context on the screen with a w x h colour bitmap filled with one colour.
class Canvas {
 public:
  Canvas(int w, int h, COLORREF fill) : m_w(w), m_h(h) {
    HDC screen = GetDC(nullptr);
    m_dc = CreateCompatibleDC(screen);
    // Made from the screen's context, not from m_dc: a new memory context holds a 1 x 1 monochrome
    // bitmap, and a bitmap compatible with it would be monochrome too.
    m_bmp = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    m_old = SelectObject(m_dc, m_bmp);
    RECT r = {0, 0, w, h};
    platform::FillSolidRect(m_dc, &r, fill);
  }
  ~Canvas() {
    // The first bitmap goes back in before the deletes, since a bitmap should not be deleted while
    // it is selected into a context.
    SelectObject(m_dc, m_old);
    DeleteObject(m_bmp);
    DeleteDC(m_dc);
  }
  HDC dc() const { return m_dc; }
  // The pixels as RGB triples, rows from the top.
  std::vector<BYTE> Pixels() const {
    std::vector<BYTE> v;
    for (int y = 0; y < m_h; ++y)
      for (int x = 0; x < m_w; ++x) {
        const COLORREF c = GetPixel(m_dc, x, y);
        v.insert(v.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
      }
    return v;
  }

 private:
  int m_w, m_h;
  HDC m_dc;
  HBITMAP m_bmp;
  HBITMAP m_old;
};

// Same layout as Canvas::Pixels, so the two can be compared directly.
std::vector<BYTE> solid(int w, int h, COLORREF c) {
  std::vector<BYTE> v;
  for (int i = 0; i < w * h; ++i) v.insert(v.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
  return v;
}

// Three different channel values, so that a swapped order would be seen.
const COLORREF kBack = RGB(9, 99, 199);

}  // namespace

TEST(DrawRgbImage, StretchesIntoTheDestination) {
  Canvas canvas(8, 6, kBack);
  // 3 x 2 into 6 x 4 at (1, 1): each pixel becomes a 2 x 2 block.
  const std::vector<BYTE> pic = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  EXPECT_TRUE(DrawRgbImage(canvas.dc(), pic.data(), 3, 2, 1, 1, 6, 4));
  EXPECT_EQ(LastError(), IMAGE_OK);
  const std::vector<BYTE> got = canvas.Pixels();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const BYTE* p = &got[(size_t(y) * 8 + x) * 3];
      const bool inside = x >= 1 && x < 7 && y >= 1 && y < 5;
      // Halving the offset from (1, 1) finds the source pixel: canvas (4, 3) gives column 1, row
      // 1, index 4, which is 40, 50, 60.
      const BYTE* expect = inside ? &pic[(size_t((y - 1) / 2) * 3 + (x - 1) / 2) * 3] : nullptr;
      const BYTE back[3] = {9, 99, 199};
      if (!expect) expect = back;
      EXPECT_EQ(std::vector<BYTE>(p, p + 3), std::vector<BYTE>(expect, expect + 3));
    }
}

TEST(DrawRgbImage, FailuresDrawNothing) {
  const std::vector<BYTE> pic = solid(2, 2, RGB(1, 2, 3));
  Canvas canvas(4, 4, kBack);
  EXPECT_FALSE(DrawRgbImage(nullptr, pic.data(), 2, 2, 0, 0, 2, 2));
  EXPECT_EQ(LastError(), IMAGE_ERR_PARAM);
  EXPECT_FALSE(DrawRgbImage(canvas.dc(), nullptr, 2, 2, 0, 0, 2, 2));
  EXPECT_EQ(LastError(), IMAGE_ERR_PARAM);
  // A zero width is reported as a memory error, not as a bad parameter.
  EXPECT_FALSE(DrawRgbImage(canvas.dc(), pic.data(), 0, 2, 0, 0, 2, 2));
  EXPECT_EQ(LastError(), IMAGE_ERR_MEMORY);
  EXPECT_EQ(canvas.Pixels(), solid(4, 4, kBack));

  // The capability is removed before limited is created and restored after it is destroyed, so its
  // context belongs to the limited screen throughout.
  platform::SetVirtualScreen(1024, 768, 32, platform::kDefaultRasterCaps & ~RC_STRETCHDIB);
  {
    Canvas limited(4, 4, kBack);
    EXPECT_FALSE(DrawRgbImage(limited.dc(), pic.data(), 2, 2, 0, 0, 2, 2));
    EXPECT_EQ(LastError(), IMAGE_ERR_RASTER_CAPS);
    EXPECT_EQ(limited.Pixels(), solid(4, 4, kBack));
  }
  platform::SetVirtualScreen(1024, 768, 32, platform::kDefaultRasterCaps);
}

TEST(DrawRgbImageTransparent, OnlyExactKeyPixelsAreLeftOut) {
  const COLORREF key = RGB(255, 0, 255);
  struct Case {
    const char* name;
    std::vector<BYTE> pic;  // 2 x 2
  } cases[] = {
      {"allKey", solid(2, 2, key)},
      {"noKey", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"mixed", {255, 0, 255, 254, 0, 255, 255, 1, 255, 255, 0, 254}},
      {"someKey", {255, 0, 255, 20, 30, 40, 50, 60, 70, 255, 0, 255}},
  };
  // In the mixed case three pixels miss the key by one in a single channel, such as 254, 0, 255,
  // and must still be drawn.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(4, 4, kBack);
    EXPECT_TRUE(DrawRgbImageTransparent(canvas.dc(), c.pic.data(), 2, 2, 1, 2, key));
    EXPECT_EQ(LastError(), IMAGE_OK);
    std::vector<BYTE> expected = solid(4, 4, kBack);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        const BYTE* p = &c.pic[(size_t(y) * 2 + x) * 3];
        if (RGB(p[0], p[1], p[2]) == key) continue;
        // The picture lands at (1, 2), so its pixel (0, 1) goes to canvas (1, 3), index 3 * 4 + 1
        // = 13.
        std::copy(p, p + 3, &expected[(size_t(y + 2) * 4 + x + 1) * 3]);
      }
    EXPECT_EQ(canvas.Pixels(), expected);
    EXPECT_EQ(GetMapMode(canvas.dc()), MM_TEXT);
  }
}

// A failure of the nested conversion fails the drawing; the thread's code is the
// outer call's, 0.
TEST(DrawRgbImageTransparent, NestedConversionFailure) {
  Canvas canvas(2, 2, kBack);
  EXPECT_FALSE(DrawRgbImageTransparent(canvas.dc(), nullptr, 2, 2, 0, 0, 0));
  EXPECT_EQ(LastError(), IMAGE_OK);
  // The call depth must return to 0 on the failing path as well.
  EXPECT_EQ(GetImageThreadState()->m_nCallDepth, 0);
  EXPECT_EQ(canvas.Pixels(), solid(2, 2, kBack));
}

TEST(DrawTransparentBitmap, BitmapKeepsItsPixels) {
  // The drawing blackens the key pixels of the bitmap on the way and puts them back.
  const COLORREF key = RGB(0, 255, 0);
  // Three pixels have the key colour and three do not, so a key pixel left black and a damaged
  // other pixel would both show.
  const std::vector<BYTE> pic = {0, 255, 0, 10, 20, 30, 0, 255, 0, 40, 50, 60, 70, 80, 90, 0, 255, 0};  // 3 x 2
  HBITMAP bmp = RgbImageToBitmap(pic.data(), 3, 2, nullptr);
  ASSERT_NE(bmp, nullptr);
  Canvas canvas(5, 5, kBack);
  ImageWorker worker;
  EXPECT_TRUE(worker.DrawTransparentBitmap(canvas.dc(), bmp, 0, 0, key));
  int w, h;
  EXPECT_EQ(TakePicture(BitmapToRgbImage(bmp, &w, &h, nullptr)), pic);
  DeleteObject(bmp);
}
