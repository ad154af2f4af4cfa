/*
 * Checks how one RGB picture is blended into another, with and without a key colour, and how a
 * rectangle is cut out of a picture. Inputs are small generated pictures, three bytes per pixel
 * with no row padding, and the expected bytes are worked out here from the same inputs. Blending
 * changes the first picture in place and its code is read through LastError; cropping returns a
 * new block, and its code is read from the ImageWorker that did the work. The cancel and progress
 * tests share one callback and its two globals, which have to be reset before each run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "ImageTestUtil.h"
#include "imaging/CallDepthGuard.h"
#include "imaging/ImageWorker.h"

using namespace imgtest;

namespace {

std::vector<BYTE> solid(int w, int h, BYTE r, BYTE g, BYTE b) {
  std::vector<BYTE> v;
  for (int i = 0; i < w * h; ++i) v.insert(v.end(), {r, g, b});
  return v;
}

// A picture whose every byte differs from its neighbours: byte k holds (k x 7 + seed) mod 256.
std::vector<BYTE> pattern(int w, int h, int seed) {
  std::vector<BYTE> v(size_t(w) * h * 3);
  for (size_t k = 0; k < v.size(); ++k) v[k] = BYTE(k * 7 + seed);
  return v;
}

// Points at the three bytes of pixel (x, y); w must be the picture's own width. For w = 5, pixel
// (1, 2) starts at byte (2 x 5 + 1) x 3 = 33.
const BYTE* px(const std::vector<BYTE>& v, int w, int x, int y) { return &v[(size_t(y) * w + x) * 3]; }

}  // namespace

// The result is A x (1 - opacity) + B x opacity with the fraction dropped: 255 x 0.5 = 127.5 gives
// 127, and 255 x 0.75 = 191.25 gives 191. Opacities above 1 act as 1; negative ones and NaN act as
// 0 and leave A as it was.
TEST(Blend, OpacityMixesByTruncation) {
  struct Case {
    double opacity;
    BYTE expected;  // A = 255, B = 0
  } cases[] = {{0.5, 127}, {1.0, 0}, {1.7, 0}, {-0.3, 255}, {0.0, 255}, {0.25, 191},
               {std::numeric_limits<double>::quiet_NaN(), 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opacity);
    std::vector<BYTE> a = solid(2, 2, 255, 255, 255);
    const std::vector<BYTE> b = solid(2, 2, 0, 0, 0);
    EXPECT_TRUE(BlendRgbImage(a.data(), 2, 2, b.data(), 2, 2, 0, 0, c.opacity));
    EXPECT_EQ(LastError(), IMAGE_OK);
    EXPECT_EQ(a, solid(2, 2, c.expected, c.expected, c.expected));
  }
  // Full opacity copies the overlay's bytes exactly.
  std::vector<BYTE> a = pattern(3, 2, 1);
  const std::vector<BYTE> b = pattern(3, 2, 100);
  EXPECT_TRUE(BlendRgbImage(a.data(), 3, 2, b.data(), 3, 2, 0, 0, 1.0));
  EXPECT_EQ(a, b);
}

TEST(Blend, KeyedLeavesKeyPixelsOut) {
  const COLORREF key = RGB(10, 20, 30);
  // Overlay: key, one step off the key in each channel, and an ordinary pixel.
  const std::vector<BYTE> b = {10, 20, 30, 11, 20, 30, 10, 21, 30, 10, 20, 31, 200, 100, 0};
  for (double opacity : {1.0, 0.5}) {
    SCOPED_TRACE(opacity);
    std::vector<BYTE> a = solid(5, 1, 50, 60, 70);
    EXPECT_TRUE(BlendRgbImageKeyed(a.data(), 5, 1, b.data(), 5, 1, 0, 0, opacity, key));
    EXPECT_EQ(std::vector<BYTE>(a.begin(), a.begin() + 3), (std::vector<BYTE>{50, 60, 70}));
    // The four other pixels blend normally, so the key has to match in all three channels. At
    // opacity 0.5 the red of pixel 1 is 11 x 0.5 + 50 x 0.5 = 30.5, stored as 30.
    for (int i = 1; i < 5; ++i)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(a[i * 3 + c], BYTE(b[i * 3 + c] * opacity + (c == 0 ? 50 : c == 1 ? 60 : 70) * (1 - opacity)));
  }
}

// Only the overlap is touched; the pictures are exact-size buffers, so any access
// outside them is caught by the sanitizer build.
TEST(Blend, OverlayPartlyOrWhollyOutside) {
  // The overlay's position may be negative or at the limits of int, where adding its width or
  // height in int would overflow.
  struct Case {
    int x, y;
    int firstCol, lastCol, firstRow, lastRow;  // changed region of A, inclusive; lastCol < firstCol: none
  } cases[] = {
      {-10, 0, 0, 19, 0, 3},   // 30 wide at x = -10 on 100 wide: columns 0 to 19 from overlay columns 10 to 29
      {85, -2, 85, 99, 0, 1},  // right and top edges
      {0, 3, 0, 29, 3, 3},     // bottom edge
      {100, 0, 1, 0, 0, -1},   // wholly right of A
      {-30, 0, 1, 0, 0, -1},   // wholly left
      {INT_MAX, INT_MAX, 1, 0, 0, -1},
      {INT_MIN, INT_MIN, 1, 0, 0, -1},
  };
  const std::vector<BYTE> b = pattern(30, 4, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    for (double opacity : {1.0, 0.5}) {
      std::vector<BYTE> a = solid(100, 4, 255, 255, 255);
      const std::vector<BYTE> before = a;
      EXPECT_TRUE(BlendRgbImage(a.data(), 100, 4, b.data(), 30, 4, c.x, c.y, opacity));
      for (int yy = 0; yy < 4; ++yy)
        for (int xx = 0; xx < 100; ++xx) {
          // In the rows marked as none, firstCol is 1 and lastCol 0, so no pixel counts as inside
          // and all of A must stay 255.
          const bool inside = xx >= c.firstCol && xx <= c.lastCol && yy >= c.firstRow && yy <= c.lastRow;
          const BYTE* got = px(a, 100, xx, yy);
          for (int k = 0; k < 3; ++k) {
            // A's pixel maps back to the overlay by subtracting the position: at (85, -2), A's
            // pixel (85, 0) takes overlay pixel (0, 2). The overlay is read only when inside
            // holds, which keeps the index within its buffer.
            const BYTE expect =
                inside ? BYTE(255 * (1 - opacity) + px(b, 30, xx - c.x, yy - c.y)[k] * opacity) : 255;
            ASSERT_EQ(got[k], expect) << xx << "," << yy;
          }
        }
    }
  }
}

TEST(Blend, RefusedArguments) {
  std::vector<BYTE> a = solid(4, 4, 1, 2, 3);
  const std::vector<BYTE> before = a;
  const std::vector<BYTE> b = solid(4, 4, 9, 9, 9);
  struct Case {
    const char* name;
    BYTE* pa;
    int wa, ha;
    const BYTE* pb;
    int wb, hb;
  } cases[] = {
      {"nullA", nullptr, 4, 4, b.data(), 4, 4},   {"nullB", a.data(), 4, 4, nullptr, 4, 4},
      {"same", a.data(), 4, 4, a.data(), 4, 4},   {"zeroWidthA", a.data(), 0, 4, b.data(), 4, 4},
      {"negativeHeightA", a.data(), 4, -4, b.data(), 4, 4}, {"negativeWidthB", a.data(), 4, 4, b.data(), -4, 4},
      {"zeroHeightB", a.data(), 4, 4, b.data(), 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Position and opacity are valid here, so the refusal can come only from the pointers or sizes
    // of the case.
    EXPECT_FALSE(BlendRgbImage(c.pa, c.wa, c.ha, c.pb, c.wb, c.hb, 0, 0, 0.5));
    EXPECT_EQ(LastError(), IMAGE_ERR_PARAM);
    EXPECT_FALSE(BlendRgbImageKeyed(c.pa, c.wa, c.ha, c.pb, c.wb, c.hb, 0, 0, 0.5, 0));
    EXPECT_EQ(LastError(), IMAGE_ERR_PARAM);
  }
  EXPECT_EQ(a, before);
}

namespace {
// Number of the report at which the callback says stop: with 2, done = 0 returns 1 < 2, true, and
// done = 1 returns 2 < 2, false.
int g_rowsBeforeStop = 0;
std::vector<std::pair<int, int>> g_calls;
BOOL stopAfter(int done, int total) {
  g_calls.emplace_back(done, total);
  return done + 1 < g_rowsBeforeStop;
}
}  // namespace

TEST(Blend, CancelKeepsRowsAlreadyBlended) {
  ProgressScope scope(stopAfter);
  for (bool keyed : {false, true}) {
    g_calls.clear();
    g_rowsBeforeStop = 2;
    std::vector<BYTE> a = solid(2, 4, 200, 200, 200);
    const std::vector<BYTE> b = solid(2, 3, 0, 0, 0);
    // The overlay is all black, so the key (1, 1, 1) matches none of its pixels and both functions
    // must give the same result.
    const BOOL ok = keyed ? BlendRgbImageKeyed(a.data(), 2, 4, b.data(), 2, 3, 0, 1, 1.0, RGB(1, 1, 1))
                          : BlendRgbImage(a.data(), 2, 4, b.data(), 2, 3, 0, 1, 1.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(LastError(), IMAGE_ERR_CANCELLED);
    // The total is the three overlaid rows, not the four rows of A, and done counts from the
    // overlay's first row.
    EXPECT_EQ(g_calls, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}}));
    EXPECT_EQ(*px(a, 2, 0, 0), 200);
    EXPECT_EQ(*px(a, 2, 1, 1), 0);
    // The row whose report asked for the stop is already blended; only the row after it keeps its
    // 200.
    EXPECT_EQ(*px(a, 2, 1, 2), 0);
    EXPECT_EQ(*px(a, 2, 0, 3), 200);
  }
}

TEST(Crop, RectanglesAndTheirResults) {
  const int w = 5, h = 4;
  const std::vector<BYTE> pic = pattern(w, h, 9);
  struct Case {
    // Right and bottom are exclusive: 1, 2, 4, 4 gives a picture of 3 x 2 pixels.
    UINT l, t, r, b;
    int error;  // IMAGE_OK with an empty rectangle: no picture either
  } cases[] = {
      {0, 0, 5, 4, IMAGE_OK}, {1, 2, 4, 4, IMAGE_OK}, {4, 3, 5, 4, IMAGE_OK},
      {2, 1, 2, 3, IMAGE_OK},  // empty
      {0, 3, 5, 3, IMAGE_OK},  // empty
      {0, 0, 6, 4, IMAGE_ERR_PARAM}, {0, 0, 5, 5, IMAGE_ERR_PARAM},
      {3, 0, 2, 4, IMAGE_ERR_PARAM}, {0, 3, 5, 2, IMAGE_ERR_PARAM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b);
    // A new worker for each case keeps an earlier error code out of the check.
    ImageWorker worker;
    std::vector<BYTE> got = TakePicture(worker.Crop(pic.data(), w, h, c.l, c.t, c.r, c.b));
    EXPECT_EQ(worker.m_nError, c.error);
    std::vector<BYTE> expected;
    if (c.error == IMAGE_OK)
      for (UINT y = c.t; y < c.b; ++y)
        for (UINT x = c.l; x < c.r; ++x) expected.insert(expected.end(), px(pic, w, x, y), px(pic, w, x, y) + 3);
    EXPECT_EQ(got, expected);
  }
  // Sizes that are negative ints seen as unsigned, or zero, are refused.
  for (auto [cw, ch] : {std::pair<UINT, UINT>{UINT(-5), 4}, {5, UINT(-1)}, {0, 4}, {5, 0}}) {
    ImageWorker worker;
    // The rectangle would fit the real picture, so the size alone causes the refusal.
    EXPECT_EQ(worker.Crop(pic.data(), cw, ch, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(worker.m_nError, IMAGE_ERR_PARAM);
  }
  ImageWorker worker;
  EXPECT_EQ(worker.Crop(nullptr, w, h, 0, 0, 1, 1), nullptr);
  EXPECT_EQ(worker.m_nError, IMAGE_ERR_PARAM);
}

TEST(Crop, EntryPointLeavesTheLastCodeAlone) {
  // 42 is a marker: neither the refused crop nor the successful one may overwrite it, unlike the
  // blend functions, which set the code.
  GetImageThreadState()->m_nLastError = 42;
  const std::vector<BYTE> pic = pattern(3, 3, 0);
  EXPECT_EQ(CropRgbImage(pic.data(), 3, 3, 0, 0, 4, 3), nullptr);
  EXPECT_EQ(LastError(), 42);
  HGLOBAL h = CropRgbImage(pic.data(), 3, 3, 0, 0, 3, 3);
  EXPECT_EQ(TakePicture(h), pic);
  EXPECT_EQ(LastError(), 42);
  // Clears the marker so that it does not reach later tests on this thread.
  GetImageThreadState()->m_nLastError = 0;
}

TEST(Crop, ProgressWalksEverySourceRowAndCancels) {
  ProgressScope scope(stopAfter);
  const std::vector<BYTE> pic = pattern(3, 5, 0);
  g_calls.clear();
  g_rowsBeforeStop = 100;
  // Only row 1 is kept, yet progress is reported for all five source rows.
  HGLOBAL h = CropRgbImage(pic.data(), 3, 5, 0, 1, 3, 2);
  EXPECT_NE(h, nullptr);
  GlobalFree(h);
  EXPECT_EQ(g_calls.size(), 5u);
  g_calls.clear();
  g_rowsBeforeStop = 3;
  // The worker is called directly because the entry point does not pass the cancel code on to
  // LastError.
  ImageWorker worker;
  {
    CallDepthScope depth;  // as the entry point does: the outermost operation reports
    EXPECT_EQ(worker.Crop(pic.data(), 3, 5, 0, 0, 3, 5), nullptr);
  }
  EXPECT_EQ(worker.m_nError, IMAGE_ERR_CANCELLED);
  EXPECT_EQ(g_calls.size(), 3u);
}
