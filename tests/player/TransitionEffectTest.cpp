// The transition effects on small buffers against expectations worked out by hand from
// their rules: the stepped copies' byte counts, the wipe's tiled and stretched mask, the
// cross-fade's factors, the burn's noise and bands, the scatter and the curl at their ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/ImageLib.h"
#include "imaging/ImageTestUtil.h"
#include "platform/win32/Crt.h"
#include "platform/win32/GlobalMemory.h"
#include "player/Transition.h"

namespace {

constexpr uint32_t kOld = 0x11324B64u;  // alpha 0x11, red 0x32, green 0x4B, blue 0x64

// The new picture's pixel (x, y), y counted from the bottom row: blue x, green y, red 7,
// alpha 0x22.
uint32_t NewPixel(int x, int y) {
  return 0x22000000u | 0x00070000u | (static_cast<uint32_t>(y) << 8) | static_cast<uint32_t>(x);
}

// A transition window without a window: old solid, new coded, output the old picture.
struct Buffers {
  CTransitionWnd wnd;
  Buffers(int w, int h) {
    wnd.m_nWidth = w;
    wnd.m_nHeight = h;
    for (CDIBSection* dib : {&wnd.m_dibBefore, &wnd.m_dibAfter, &wnd.m_dibOutput}) dib->Create(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Set(wnd.m_dibBefore, x, y, kOld);
        Set(wnd.m_dibOutput, x, y, kOld);
        Set(wnd.m_dibAfter, x, y, NewPixel(x, y));
      }
  }
  static void Set(CDIBSection& dib, int x, int y, uint32_t v) {
    std::memcpy(dib.GetBits() + (static_cast<size_t>(y) * dib.GetWidth() + x) * 4, &v, 4);
  }
  uint32_t Out(int x, int y) const {
    uint32_t v;
    std::memcpy(&v, wnd.m_dibOutput.GetBits() + (static_cast<size_t>(y) * wnd.m_nWidth + x) * 4, 4);
    return v;
  }
  std::vector<uint8_t> OutBytes() const {
    const uint8_t* p = wnd.m_dibOutput.GetBits();
    return {p, p + wnd.m_dibOutput.GetByteSize()};
  }
  std::vector<uint8_t> Bytes(const CDIBSection& dib) const {
    const uint8_t* p = dib.GetBits();
    return {p, p + dib.GetByteSize()};
  }
  void Step(int type, int steps, int k) {
    wnd.m_nType = type;
    wnd.m_nSteps = steps;
    wnd.m_nStepsLeft = steps - k;
    wnd.StepEffect();
  }
};

// ---- the stepped copies, 37 x 23 at S = 16 (500 ms): H / S = 1, W / S = 2. The top and
// bottom copies move (k + 2) rows, the side ones 2 x (k + 1) columns; blinds are bands of
// 16 rows from rows 0 and 16.

struct CopyCase {
  int type, k;
  int x, y;
  int fromX, fromY;  // the new picture's pixel expected there; -1: the old picture
};

void PrintTo(const CopyCase& c, std::ostream* os) {
  *os << "type " << c.type << " k " << c.k << " at (" << c.x << ", " << c.y << ")";
}

class SteppedCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(SteppedCopy, BoundaryPixelsFollowTheByteCounts) {
  const CopyCase& c = GetParam();
  Buffers b(37, 23);
  b.Step(c.type, 16, c.k);
  EXPECT_EQ(b.Out(c.x, c.y), c.fromX < 0 ? kOld : NewPixel(c.fromX, c.fromY));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SteppedCopy,
    testing::Values(
        // 2: the top (k + 2) rows, in place.
        CopyCase{2, 0, 0, 21, 0, 21}, CopyCase{2, 0, 36, 20, -1, 0}, CopyCase{2, 1, 0, 20, 0, 20},
        CopyCase{2, 1, 36, 19, -1, 0}, CopyCase{2, 16, 0, 5, 0, 5}, CopyCase{2, 16, 36, 4, -1, 0},
        // 3: the bottom rows.
        CopyCase{3, 0, 36, 1, 36, 1}, CopyCase{3, 0, 0, 2, -1, 0}, CopyCase{3, 16, 36, 17, 36, 17},
        CopyCase{3, 16, 0, 18, -1, 0},
        // 4 and 5: the left and the right columns of every row.
        CopyCase{4, 0, 1, 9, 1, 9}, CopyCase{4, 0, 2, 9, -1, 0}, CopyCase{4, 1, 3, 22, 3, 22},
        CopyCase{4, 1, 4, 22, -1, 0}, CopyCase{4, 16, 33, 0, 33, 0}, CopyCase{4, 16, 34, 0, -1, 0},
        CopyCase{5, 0, 35, 3, 35, 3}, CopyCase{5, 0, 34, 3, -1, 0}, CopyCase{5, 16, 3, 3, 3, 3},
        CopyCase{5, 16, 2, 3, -1, 0},
        // 6 and 7: the new picture slides in, its first rows on top / its last at the bottom.
        CopyCase{6, 0, 4, 21, 4, 0}, CopyCase{6, 0, 4, 22, 4, 1}, CopyCase{6, 0, 4, 20, -1, 0},
        CopyCase{6, 16, 4, 5, 4, 0}, CopyCase{6, 16, 4, 22, 4, 17}, CopyCase{6, 16, 4, 4, -1, 0},
        CopyCase{7, 0, 4, 0, 4, 21}, CopyCase{7, 0, 4, 2, -1, 0}, CopyCase{7, 16, 4, 0, 4, 5},
        CopyCase{7, 16, 4, 17, 4, 22}, CopyCase{7, 16, 4, 18, -1, 0},
        // 8 and 9: from the side, the far columns of the new row first.
        CopyCase{8, 0, 0, 6, 35, 6}, CopyCase{8, 0, 1, 6, 36, 6}, CopyCase{8, 0, 2, 6, -1, 0},
        CopyCase{8, 16, 0, 6, 3, 6}, CopyCase{8, 16, 33, 6, 36, 6}, CopyCase{8, 16, 34, 6, -1, 0},
        CopyCase{9, 0, 35, 6, 0, 6}, CopyCase{9, 0, 36, 6, 1, 6}, CopyCase{9, 0, 34, 6, -1, 0},
        // 10: blinds fill each band from its bottom row; the top band, short of 16 rows,
        // would pass the buffer's end at k = 16 and is skipped.
        CopyCase{10, 0, 5, 0, -1, 0}, CopyCase{10, 1, 5, 0, 5, 0}, CopyCase{10, 1, 5, 1, -1, 0},
        CopyCase{10, 1, 5, 16, 5, 16}, CopyCase{10, 1, 5, 17, -1, 0}, CopyCase{10, 16, 5, 15, 5, 15},
        CopyCase{10, 16, 5, 16, -1, 0},
        // 11: the last k rows of each band go to its first k rows.
        CopyCase{11, 1, 5, 0, 5, 15}, CopyCase{11, 1, 5, 1, -1, 0}, CopyCase{11, 1, 5, 16, -1, 0},
        CopyCase{11, 16, 5, 0, 5, 0}, CopyCase{11, 16, 5, 15, 5, 15}));

// What earlier steps copied stays.
TEST(SteppedCopyRun, KeepsWhatEarlierStepsCopied) {
  Buffers b(37, 23);
  b.Step(10, 16, 1);
  b.Step(10, 16, 16);
  EXPECT_EQ(b.Out(5, 16), NewPixel(5, 16));
}

// ---- the cross-fade: the factor is min(255, trunc(255 / S x k)), and with an old picture
// of 0 and a new one of 255 each colour byte is 255 f / 256, that is f - 1 (0 for f = 0).
TEST(CrossFade, FactorsOverSeventeenTicks) {
  Buffers b(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      Buffers::Set(b.wnd.m_dibBefore, x, y, 0);
      Buffers::Set(b.wnd.m_dibAfter, x, y, 0x00FFFFFF);
    }
  std::vector<int> factors;
  for (int k = 0; k <= 16; ++k) {
    b.Step(CTransitionWnd::TRANSITION_CROSS_FADE, 16, k);
    const int blue = static_cast<int>(b.Out(2, 1) & 0xFF);
    factors.push_back(blue == 0 ? 0 : blue + 1);
  }
  EXPECT_EQ(factors,
            (std::vector<int>{0, 15, 31, 47, 63, 79, 95, 111, 127, 143, 159, 175, 191, 207, 223, 239, 255}));
}

// ---- the wipe through a 3 x 2 mask. At S = 16 and k = 8 the threshold is
// trunc(255 / 16 x 8) = 127: a mask byte above it shows the new picture; inverted, one
// below 255 - 127 = 128 does.
const std::vector<BYTE> kMask = {10, 100, 200,   // mask row 0
                                 50, 150, 20};   // mask row 1

struct WipeCase {
  const char* name;
  int stretch, invert;
  int width, height;
  int x, y;
  bool showsNew;
};

void PrintTo(const WipeCase& c, std::ostream* os) { *os << c.name << " (" << c.x << ", " << c.y << ")"; }

class Wipe : public testing::TestWithParam<WipeCase> {};

TEST_P(Wipe, ChoosesEachPixelByItsMaskByte) {
  const WipeCase& c = GetParam();
  Buffers b(c.width, c.height);
  b.wnd.SetMask(kMask, 3, 2, c.stretch, c.invert);
  b.Step(CTransitionWnd::TRANSITION_WIPE, 16, 8);
  const uint32_t got = b.Out(c.x, c.y);
  if (!c.showsNew) {
    EXPECT_EQ(got, kOld);
  } else if (c.stretch == 0) {
    // Tiled copies blue, green and red only: the alpha byte stays the old one.
    EXPECT_EQ(got, (NewPixel(c.x, c.y) & 0x00FFFFFFu) | (kOld & 0xFF000000u));
  } else {
    EXPECT_EQ(got, NewPixel(c.x, c.y));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Wipe,
    testing::Values(
        // Tiled over 37 x 23: pixel (x, y) takes M[(y mod 2) x 3 + (x mod 3)].
        WipeCase{"Tiled", 0, 0, 37, 23, 0, 0, false}, WipeCase{"Tiled", 0, 0, 37, 23, 2, 0, true},
        WipeCase{"Tiled", 0, 0, 37, 23, 1, 1, true}, WipeCase{"Tiled", 0, 0, 37, 23, 5, 3, false},
        WipeCase{"Tiled", 0, 0, 37, 23, 34, 21, true}, WipeCase{"Tiled", 0, 0, 37, 23, 36, 22, false},
        WipeCase{"TiledInverted", 0, 1, 37, 23, 0, 0, true}, WipeCase{"TiledInverted", 0, 1, 37, 23, 1, 0, true},
        WipeCase{"TiledInverted", 0, 1, 37, 23, 2, 0, false}, WipeCase{"TiledInverted", 0, 1, 37, 23, 4, 1, false},
        WipeCase{"TiledInverted", 0, 1, 37, 23, 5, 1, true},
        // Stretched with W = 3 = mw over 4 rows: runs of max(4, trunc(2 x 4)) = 8 bytes from
        // byte 4 j of each row; rows 0 to 2 read mask row 0, row 3 mask row 1. A run
        // reaches into the next pixel, which the next run then overwrites; the last
        // run of the buffer would pass its end and is skipped, so the last pixel comes
        // from the run before it (mask row 1, column 1: 150).
        WipeCase{"Stretched", 1, 0, 3, 4, 0, 0, false}, WipeCase{"Stretched", 1, 0, 3, 4, 2, 0, true},
        WipeCase{"Stretched", 1, 0, 3, 4, 0, 1, false}, WipeCase{"Stretched", 1, 0, 3, 4, 2, 2, true},
        WipeCase{"Stretched", 1, 0, 3, 4, 0, 3, false}, WipeCase{"Stretched", 1, 0, 3, 4, 1, 3, true},
        WipeCase{"Stretched", 1, 0, 3, 4, 2, 3, true}),
    [](const testing::TestParamInfo<WipeCase>& info) {
      return std::string(info.param.name) + "_" + std::to_string(info.param.x) + "_" + std::to_string(info.param.y);
    });

TEST(WipeWithoutMask, DrawsNothing) {
  Buffers b(37, 23);
  b.wnd.SetMask({}, 0, 0, 0, 0);
  for (int k = 0; k <= 16; ++k) b.Step(CTransitionWnd::TRANSITION_WIPE, 16, k);
  EXPECT_EQ(b.OutBytes(), b.Bytes(b.wnd.m_dibBefore));
}

// The last tick (R = 0, threshold 0) shows the new picture wherever the mask byte is not 0.
TEST(WipeWithoutMask, LastStepShowsEveryNonZeroMaskByte) {
  Buffers b(6, 2);
  b.wnd.SetMask({0, 1, 255, 0, 1, 255}, 3, 2, 0, 0);
  b.Step(CTransitionWnd::TRANSITION_WIPE, 16, 16);
  EXPECT_EQ(b.Out(0, 0), kOld);
  EXPECT_EQ(b.Out(1, 0) & 0xFFFFFF, NewPixel(1, 0) & 0xFFFFFF);
  EXPECT_EQ(b.Out(5, 1) & 0xFFFFFF, NewPixel(5, 1) & 0xFFFFFF);
}

// The 8-bit grey picture of the BMP suite (127 x 64) as a mask stretched over a picture of
// its own size: runs of 8 bytes, so each pixel takes its own mask column; buffer row
// y >= 1 takes mask row y - 1 counted from the top, as stored (the pattern comes out
// flipped). Only the last pixel of the buffer, whose run would pass the end, comes from
// the run before it.
TEST(WipeWithPicture, GreyPictureStretchedAsMask) {
  int mw = 0, mh = 0;
  HGLOBAL hImage = LoadBmpFile(imgtest::DataPath("bmpsuite/g/pal8gs.bmp").c_str(), &mw, &mh);
  ASSERT_NE(hImage, nullptr);
  ASSERT_EQ(mw, 127);
  ASSERT_EQ(mh, 64);
  const BYTE* rgb = static_cast<const BYTE*>(GlobalLock(hImage));
  std::vector<BYTE> mask(static_cast<size_t>(mw) * mh);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = rgb[i * 3];
  GlobalUnlock(hImage);
  GlobalFree(hImage);

  Buffers b(mw, mh);
  b.wnd.SetMask(mask, mw, mh, 1, 0);
  b.Step(CTransitionWnd::TRANSITION_WIPE, 16, 8);  // threshold 127
  int shown = 0;
  for (int y = 0; y < mh; ++y)
    for (int x = 0; x < mw; ++x) {
      const int maskRow = y == 0 ? 0 : y - 1;
      const int maskColumn = (y == mh - 1 && x == mw - 1) ? x - 1 : x;
      const bool showsNew = mask[static_cast<size_t>(maskRow) * mw + maskColumn] > 127;
      shown += showsNew ? 1 : 0;
      ASSERT_EQ(b.Out(x, y), showsNew ? NewPixel(x, y) : kOld) << x << ", " << y;
    }
  // The picture has both sides of the threshold.
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, mw * mh);
}

// ---- the burn. The noise of a 4 x 1 picture with the generator at seed 7: the grid is
// 4 x 4; at cell size 4 (t = 7) the one cell sets (2, 2), (2, 0), (0, 2) to 0 plus the
// offsets -8, 0, -9 (r mod 7 - 3 of r = rand() - 16383); at size 2 (t = 6) the first
// cell sets (1, 0) = (0 + 0) / 2 - 7 and the second (3, 0) = (0 + 0) / 2 - 8. The field
// is the bottom row of the grid: 0, -7, 0, -8.
TEST(Burn, NoiseByMidpointDisplacement) {
  CTransitionWnd wnd;
  wnd.m_nWidth = 4;
  wnd.m_nHeight = 1;
  wnd.m_nType = CTransitionWnd::TRANSITION_BURN;
  platform::CrtSrand(7);
  ASSERT_TRUE(wnd.PrepareEffect());
  EXPECT_EQ(wnd.m_noise, (std::vector<int>{0, -7, 0, -8}));
  EXPECT_EQ(wnd.m_nNoiseMin, -8);
  EXPECT_EQ(wnd.m_nNoiseMax, 0);
}

// Bands at threshold D = trunc((max - min + 30) p) + min: with a field of -40 .. 0 and
// p = 0.5, D = trunc(35) - 40 = -5: v < -35 new, < -25 dark red, < -15 yellow, < -5
// orange, else old.
TEST(Burn, BandsAroundTheThreshold) {
  Buffers b(6, 1);
  b.wnd.m_nType = CTransitionWnd::TRANSITION_BURN;
  b.wnd.m_noise = {-40, -36, -35, -26, -25, -16};
  b.wnd.m_nNoiseMin = -40;
  b.wnd.m_nNoiseMax = 0;
  b.wnd.RenderFrame(0.5);
  EXPECT_EQ(b.Out(0, 0), NewPixel(0, 0));
  EXPECT_EQ(b.Out(1, 0), NewPixel(1, 0));
  EXPECT_EQ(b.Out(2, 0) & 0xFFFFFF, 0x800000u);
  EXPECT_EQ(b.Out(3, 0) & 0xFFFFFF, 0x800000u);
  EXPECT_EQ(b.Out(4, 0) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(b.Out(5, 0) & 0xFFFFFF, 0xFFFF00u);
  b.wnd.m_noise = {-15, -6, -5, 100, -100, 0};
  b.wnd.RenderFrame(0.5);
  EXPECT_EQ(b.Out(0, 0) & 0xFFFFFF, 0xFF6000u);
  EXPECT_EQ(b.Out(1, 0) & 0xFFFFFF, 0xFF6000u);
  EXPECT_EQ(b.Out(2, 0), kOld);
  EXPECT_EQ(b.Out(3, 0), kOld);
  EXPECT_EQ(b.Out(4, 0), NewPixel(4, 0));
  EXPECT_EQ(b.Out(5, 0), kOld);
}

// A grid of 32768 x 32768 cells would take 4 GiB: the burn of so wide a window is refused.
TEST(Burn, GridOfAVeryWideWindowIsRefused) {
  CTransitionWnd wnd;
  wnd.m_nWidth = 32767;
  wnd.m_nHeight = 1;
  wnd.m_nType = CTransitionWnd::TRANSITION_BURN;
  EXPECT_FALSE(wnd.PrepareEffect());
  EXPECT_TRUE(wnd.m_noise.empty());
}

// ---- the scatter and the curl at their ends, at full size (run under the sanitizers
// too: the scatter's positions overflow 32 bits from about 683 pixels).
struct EndCase {
  int type;
  int width, height;
  std::vector<double> frames;
  bool showsNew;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << "type " << c.type << " " << c.width << "x" << c.height << " frames " << c.frames.size();
}

class EffectEnds : public testing::TestWithParam<EndCase> {};

TEST_P(EffectEnds, StartsOnTheOldPictureAndEndsOnTheNewOne) {
  const EndCase& c = GetParam();
  Buffers b(c.width, c.height);
  b.wnd.m_nType = c.type;
  platform::CrtSrand(1);
  ASSERT_TRUE(b.wnd.PrepareEffect());
  for (double p : c.frames) b.wnd.RenderFrame(p);
  EXPECT_EQ(b.OutBytes(), b.Bytes(c.showsNew ? b.wnd.m_dibAfter : b.wnd.m_dibBefore));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EffectEnds,
    testing::Values(
        // The scatter moves nothing at p = 0; at p = 1 every pixel reaches its target
        // row, 2 H + 1 or more, beyond the picture.
        EndCase{14, 1024, 768, {0.0}, false}, EndCase{14, 1024, 768, {1.0}, true},
        EndCase{15, 1024, 768, {0.0}, false}, EndCase{15, 1024, 768, {1.0}, true},
        // One row: the row target is 5 H / 2 (there is no half to scatter over).
        EndCase{14, 5, 1, {0.0}, false}, EndCase{14, 5, 1, {1.0}, true},
        // The curl's first frame lies flat where W <= H; its line at A = -2 H after
        // p = 1 folds the page away entirely.
        EndCase{16, 23, 37, {0.0}, false}, EndCase{16, 1024, 768, {0.0, 1.0, 1.0}, true},
        EndCase{17, 1024, 768, {0.0}, false}));

TEST(Scatter, OneRowTargetsFiveHalvesOfTheHeight) {
  CTransitionWnd wnd;
  wnd.m_nWidth = 5;
  wnd.m_nHeight = 1;
  wnd.m_nType = CTransitionWnd::TRANSITION_SCATTER;
  ASSERT_TRUE(wnd.PrepareEffect());
  EXPECT_EQ(wnd.m_noise, (std::vector<int>(5, 2)));
  for (int column : wnd.m_table2) {
    EXPECT_GT(column, -10);
    EXPECT_LT(column, 10);
  }
}

// The curl's tables: the quarter circle and its shading.
TEST(Curl, TablesOfTheQuarterCircle) {
  CTransitionWnd wnd;
  wnd.m_nWidth = 10;
  wnd.m_nHeight = 20;
  wnd.m_nType = CTransitionWnd::TRANSITION_CURL;
  ASSERT_TRUE(wnd.PrepareEffect());
  ASSERT_EQ(wnd.m_curlX.size(), 250u);
  // a = 3 pi / 2: cos 0, sin -1; s = 125 is a = 7 pi / 4.
  EXPECT_EQ(wnd.m_curlX[0], 0);
  EXPECT_EQ(wnd.m_curlY[0], 0);
  EXPECT_EQ(wnd.m_curlX[125], 88);  // trunc(125 x 0.7071)
  EXPECT_EQ(wnd.m_curlY[125], 36);  // trunc(125 x 0.2929)
  EXPECT_FLOAT_EQ(wnd.m_shade[0], 1.0f);
  EXPECT_FLOAT_EQ(wnd.m_shade[125], 0.5f);
  EXPECT_NEAR(wnd.m_shade[124], (255 - 2 * 124 * 255.0 / 250) / 255, 1e-6);
  EXPECT_EQ(wnd.m_nCurlPos, 20);
  wnd.m_nType = CTransitionWnd::TRANSITION_CURL_BACK;
  ASSERT_TRUE(wnd.PrepareEffect());
  EXPECT_EQ(wnd.m_nCurlPos, -40);
}

}  // namespace
