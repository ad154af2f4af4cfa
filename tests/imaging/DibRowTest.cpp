#include <gtest/gtest.h>

#include <random>

#include "imaging/DibRow.h"
#include "imaging/ImageLib.h"

// The exchange runs in blocks of sixteen pixels with a tail; every length up to a few
// blocks, at every start offset within a block, must equal the byte-wise exchange and
// leave the bytes around the run alone.
TEST(SwapRedBlue, EveryLengthAndOffset) {
  std::mt19937 rng(3);
  for (int offset = 0; offset < 16; ++offset) {
    for (int n = 1; n <= 70; ++n) {
      std::vector<BYTE> buf(size_t(offset) + size_t(n) * 3 + 8);
      for (BYTE& b : buf) b = BYTE(rng());
      std::vector<BYTE> expected = buf;
      for (int i = 0; i < n; ++i) std::swap(expected[offset + i * 3], expected[offset + i * 3 + 2]);
      ASSERT_EQ(SwapRedBlue(buf.data() + offset, n, 1), 1);
      ASSERT_EQ(buf, expected) << "offset " << offset << " length " << n;
    }
  }
  EXPECT_EQ(SwapRedBlue(nullptr, 1, 1), 0);
}

TEST(DibRowToRgb, IndexBeyondTheColourTableIsBlack) {
  const RGBQUAD colors[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  const BYTE row8[4] = {0, 1, 2, 255};
  BYTE out[12];
  std::fill(std::begin(out), std::end(out), 0xAA);
  DibRowToRgb(row8, out, 4, 8, colors, 2);
  EXPECT_EQ(std::vector<BYTE>(out, out + 12), (std::vector<BYTE>{3, 2, 1, 6, 5, 4, 0, 0, 0, 0, 0, 0}));
  const BYTE row4[1] = {0x1F};
  DibRowToRgb(row4, out, 2, 4, colors, 2);
  EXPECT_EQ(std::vector<BYTE>(out, out + 6), (std::vector<BYTE>{6, 5, 4, 0, 0, 0}));
  // A depth the conversion does not know writes nothing.
  std::fill(std::begin(out), std::end(out), 0xAA);
  DibRowToRgb(row8, out, 4, 2, colors, 2);
  EXPECT_EQ(out[0], 0xAA);
}

// Rows are written bottom-up, each exchanged in blocks of sixteen pixels with a tail;
// the padding up to the stride is left alone.
TEST(RgbToDibRows, EveryWidthBottomUpWithThePaddingUntouched) {
  std::mt19937 rng(5);
  for (int w = 1; w <= 40; ++w) {
    const int h = 3;
    const int64_t stride = DibStride(w, 24);
    std::vector<BYTE> pic(size_t(w) * h * 3);
    for (BYTE& b : pic) b = BYTE(rng());
    std::vector<BYTE> out(size_t(stride) * h, 0xEE);
    std::vector<BYTE> expected = out;
    for (int r = 0; r < h; ++r)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
          expected[size_t(h - 1 - r) * size_t(stride) + size_t(x) * 3 + size_t(c)] = pic[(size_t(r) * w + x) * 3 + 2 - c];
    ASSERT_EQ(RgbToDibRows(pic.data(), out.data(), w, h, stride), IMAGE_OK);
    ASSERT_EQ(out, expected) << "width " << w;
  }
}
