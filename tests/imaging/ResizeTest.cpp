#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ImageTestUtil.h"

using namespace imgtest;

namespace {

std::vector<BYTE> resize(const std::vector<BYTE>& src, int sw, int sh, int dw, int dh) {
  std::vector<BYTE> dst(size_t(dw) * dh * 3, 0xEE);
  EXPECT_TRUE(ResizeRgbImage(src.data(), sw, sh, dst.data(), dw, dh));
  EXPECT_EQ(LastError(), IMAGE_OK);
  return dst;
}

// The resize written out directly, one pixel at a time, with nothing shared between
// rows or columns.
std::vector<BYTE> referenceResize(const std::vector<BYTE>& src, int sw, int sh, int dw, int dh) {
  std::vector<BYTE> dst(size_t(dw) * dh * 3);
  const long double sx = (long double)sw / dw;
  const double sy = (double)sh / dh;
  auto horizontal = [&](int row, int i, int k) {
    const long double fx = std::min(i * sx, (long double)(sw - 1));
    const int g = (int)fx;
    const int right = std::min(g + 1, sw - 1);
    const BYTE* r = &src[size_t(row) * sw * 3];
    return (double)(((g + 1) - fx) * r[g * 3 + k] + (fx - g) * r[right * 3 + k]);
  };
  for (int d = 0; d < dh; ++d) {
    const double fy = std::min(d * sy, (double)(sh - 1));
    const int r0 = (int)fy;
    const int r1 = std::min(r0 + 1, sh - 1);
    for (int i = 0; i < dw; ++i)
      for (int k = 0; k < 3; ++k)
        dst[(size_t(d) * dw + i) * 3 + k] =
            (BYTE)(int)(((r0 + 1) - fy) * horizontal(r0, i, k) + (fy - r0) * horizontal(r1, i, k));
  }
  return dst;
}

}  // namespace

TEST(Resize, TwoByTwoToFourByFour) {
  // Columns 0 and 1 of both rows: 0 and 200 in red, 100 and 0 in green, 8 and 9 in blue.
  const std::vector<BYTE> src = {0, 100, 8, 200, 0, 9, 0, 100, 8, 200, 0, 9};
  const std::vector<BYTE> dst = resize(src, 2, 2, 4, 4);
  for (int y = 0; y < 4; ++y) {
    SCOPED_TRACE(y);
    const BYTE* row = &dst[size_t(y) * 4 * 3];
    // Column 1 lies at 0.5 and mixes both columns equally, truncating 8.5 to 8;
    // column 3 lies at 1.5, is clamped to 1 and copies the last column.
    EXPECT_EQ(std::vector<BYTE>(row, row + 12), (std::vector<BYTE>{0, 100, 8, 100, 50, 8, 200, 0, 9, 200, 0, 9}));
  }
}

TEST(Resize, OneColumnInterpolatesVertically) {
  std::vector<BYTE> src;
  for (int r = 0; r < 100; ++r) src.insert(src.end(), {BYTE(r * 2), BYTE(255 - r * 2), BYTE(r)});
  const std::vector<BYTE> dst = resize(src, 1, 100, 1, 200);
  // Row 1 lies at 0.5: half of row 0 and half of row 1.
  EXPECT_EQ(std::vector<BYTE>(dst.begin() + 3, dst.begin() + 6), (std::vector<BYTE>{1, 254, 0}));
  EXPECT_EQ(std::vector<BYTE>(dst.begin() + 6, dst.begin() + 9), (std::vector<BYTE>{2, 253, 1}));
  // The last rows are clamped to the last source row.
  EXPECT_EQ(std::vector<BYTE>(dst.end() - 3, dst.end()), (std::vector<BYTE>{198, 57, 99}));
}

// Rows that the next destination row needs again are kept between rows; the result
// must equal the direct formula for growing, shrinking and mixed sizes.
TEST(Resize, MatchesTheDirectFormula) {
  std::mt19937 rng(7);
  struct Case {
    int sw, sh, dw, dh;
  } cases[] = {{7, 5, 19, 13}, {19, 13, 7, 5}, {10, 3, 3, 10}, {1, 1, 4, 3},
               {5, 8, 5, 8},   {33, 17, 64, 17}, {64, 48, 21, 97}, {3, 3, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
    std::vector<BYTE> src(size_t(c.sw) * c.sh * 3);
    for (BYTE& b : src) b = BYTE(rng());
    EXPECT_EQ(resize(src, c.sw, c.sh, c.dw, c.dh), referenceResize(src, c.sw, c.sh, c.dw, c.dh));
  }
}

TEST(Resize, RefusedArguments) {
  std::vector<BYTE> src(2 * 2 * 3, 1), dst(2 * 2 * 3, 0xAB);
  struct Case {
    const BYTE* s;
    int sw, sh;
    BYTE* d;
    int dw, dh;
  } cases[] = {
      {nullptr, 2, 2, dst.data(), 2, 2}, {src.data(), 2, 2, nullptr, 2, 2}, {src.data(), 0, 2, dst.data(), 2, 2},
      {src.data(), 2, 0, dst.data(), 2, 2}, {src.data(), 2, 2, dst.data(), 0, 2}, {src.data(), 2, 2, dst.data(), 2, 0},
      {src.data(), -2, 2, dst.data(), 2, 2}, {src.data(), 2, -2, dst.data(), 2, 2},
      {src.data(), 2, 2, dst.data(), -2, 2}, {src.data(), 2, 2, dst.data(), 2, -2},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ResizeRgbImage(c.s, c.sw, c.sh, c.d, c.dw, c.dh));
    EXPECT_EQ(LastError(), IMAGE_ERR_PARAM);
  }
  EXPECT_EQ(dst, std::vector<BYTE>(2 * 2 * 3, 0xAB));
}

namespace {
std::vector<std::pair<int, int>> g_calls;
BOOL stopAtThree(int done, int total) {
  g_calls.emplace_back(done, total);
  return done < 3;
}
}  // namespace

TEST(Resize, ProgressPerDestinationRowAndCancel) {
  ProgressScope scope(stopAtThree);
  std::vector<BYTE> src(4 * 4 * 3, 50), dst(8 * 6 * 3);
  EXPECT_FALSE(ResizeRgbImage(src.data(), 4, 4, dst.data(), 8, 6));
  EXPECT_EQ(LastError(), IMAGE_ERR_CANCELLED);
  EXPECT_EQ(g_calls, (std::vector<std::pair<int, int>>{{0, 6}, {1, 6}, {2, 6}, {3, 6}}));
  EXPECT_EQ(GetImageThreadState()->m_nCallDepth, 0);
}
