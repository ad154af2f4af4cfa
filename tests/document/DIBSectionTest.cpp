/*
 * Checks a buffer of 32-bit pixels from its construction through filling, drawing, cross-fading
 * and the blending of buttons. Tests fill it from RGB rows, a device context, a bitmap or one
 * repeated byte, then read the result from memory through PixelAt or from a small canvas it was
 * drawn to. Reading memory shows what a canvas cannot: the order of the rows, and the fourth byte,
 * which is 255 after RGB data, 0 after a capture and left alone by a cross-fade.
 */
#include "document/DIBSection.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "support/GdiCanvas.h"

namespace {

using zvrtest::GdiCanvas;

// The B, G, R, A bytes of the buffer's pixel (x, y), y counted from the top.
struct Bgra {
  // Ints rather than bytes, so that a computed int such as Case::expected fits in the braces
  // without a narrowing error.
  int b, g, r, a;
  bool operator==(const Bgra&) const = default;
};
// Rows lie bottom first with no padding between them, so y is flipped before indexing. In a 2 x 2
// buffer the top-left pixel is (2 - 1 - 0) * 2 + 0 = 2, at byte 8. The coordinates are not checked
// against the size.
Bgra PixelAt(const CDIBSection& d, int x, int y) {
  const BYTE* p = d.GetBits() + (static_cast<size_t>(d.GetHeight() - 1 - y) * d.GetWidth() + x) * 4;
  return Bgra{p[0], p[1], p[2], p[3]};
}

// A top-down RGB picture from COLORREF rows.
std::vector<BYTE> Rgb(const std::vector<std::vector<COLORREF>>& rows) {
  std::vector<BYTE> out;
  for (const auto& row : rows)
    for (COLORREF c : row) {
      out.push_back(GetRValue(c));
      out.push_back(GetGValue(c));
      out.push_back(GetBValue(c));
    }
  return out;
}

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);

TEST(DIBSectionTest, ConstructedBufferHoldsEightByEightButDrawsNothing) {
  CDIBSection d;
  EXPECT_EQ(d.GetWidth(), 8);
  EXPECT_EQ(d.GetHeight(), 8);
  EXPECT_EQ(d.GetByteSize(), 8u * 8 * 4);
  ASSERT_NE(d.GetBits(), nullptr);
  for (DWORD i = 0; i < d.GetByteSize(); ++i) ASSERT_EQ(d.GetBits()[i], 0) << i;
  // The buffer's bytes are all zero, so if either call drew anything it would show as black on
  // this white canvas.
  GdiCanvas canvas(10, 10, kWhite);
  d.Draw(canvas.dc(), 0, 0);
  d.StretchDraw(canvas.dc(), 0, 0, 10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(canvas.At(x, y), kWhite) << x << "," << y;
}

TEST(DIBSectionTest, RgbPictureKeepsItsOrientationAndDrawsOneToOneAndStretched) {
  CDIBSection d;
  const std::vector<BYTE> rgb = Rgb({{kRed, kGreen}, {kBlue, kYellow}});
  d.SetFromRgb(rgb.data(), 2, 2);
  EXPECT_FALSE(d.IsEmpty());
  EXPECT_EQ(d.GetByteSize(), 16u);
  // Memory starts with the bottom row; every alpha byte is 255.
  EXPECT_EQ(PixelAt(d, 0, 0), (Bgra{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(d, 1, 0), (Bgra{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(d, 0, 1), (Bgra{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(d, 1, 1), (Bgra{0, 255, 255, 255}));
  EXPECT_EQ(d.GetBits()[0], 255) << "the first bytes in memory are the bottom-left pixel (blue)";

  // The canvas is larger than the picture, so the map also proves that nothing outside the target
  // rectangle is touched.
  GdiCanvas canvas(6, 4, kWhite);
  d.Draw(canvas.dc(), 1, 1);
  EXPECT_EQ(canvas.Map({{kWhite, '.'}, {kRed, 'R'}, {kGreen, 'G'}, {kBlue, 'B'}, {kYellow, 'Y'}}),
            (std::vector<std::string>{"......", ".RG...", ".BY...", "......"}));
  canvas.Clear(kWhite);
  // Doubling the size turns each source pixel into a 2 x 2 block of its exact colour; a smoothing
  // stretch would produce colours that are missing from the map.
  d.StretchDraw(canvas.dc(), 2, 0, 4, 4);
  EXPECT_EQ(canvas.Map({{kWhite, '.'}, {kRed, 'R'}, {kGreen, 'G'}, {kBlue, 'B'}, {kYellow, 'Y'}}),
            (std::vector<std::string>{"..RRGG", "..RRGG", "..BBYY", "..BBYY"}));
}

TEST(DIBSectionTest, CaptureFromDCCopiesTheRectangle) {
  GdiCanvas canvas(5, 4, kWhite);
  SetPixel(canvas.dc(), 1, 1, kRed);
  SetPixel(canvas.dc(), 3, 2, kBlue);
  CDIBSection d;
  // Takes 3 columns and 2 rows from (1, 1). Red at canvas (1, 1) becomes buffer pixel (0, 0), and
  // blue at (3, 2) becomes (2, 1).
  d.CaptureFromDC(canvas.dc(), 1, 1, 3, 2);
  ASSERT_EQ(d.GetWidth(), 3);
  ASSERT_EQ(d.GetHeight(), 2);
  EXPECT_FALSE(d.IsEmpty());
  EXPECT_EQ(PixelAt(d, 0, 0), (Bgra{0, 0, 255, 0}));
  EXPECT_EQ(PixelAt(d, 2, 1), (Bgra{255, 0, 0, 0}));
  EXPECT_EQ(PixelAt(d, 1, 0), (Bgra{255, 255, 255, 0}));
  // Drawn back elsewhere it shows the same picture.
  d.Draw(canvas.dc(), 0, 2);
  // The captured pixels carry alpha 0 and still appear, so Draw does not treat that byte as
  // opacity. Blue lands at 0 + 2, 2 + 1.
  EXPECT_EQ(canvas.At(0, 2), kRed);
  EXPECT_EQ(canvas.At(2, 3), kBlue);
}

TEST(DIBSectionTest, CaptureFromBitmapNeedsDibSupportOfTheDevice) {
  GdiCanvas canvas(3, 2, kGreen);
  SetPixel(canvas.dc(), 2, 0, kRed);
  // The bitmap is read through another context while the canvas holds it.
  HDC screen = GetDC(nullptr);
  CDIBSection d;
  ASSERT_TRUE(d.CaptureFromBitmap(canvas.bitmap(), screen));
  EXPECT_EQ(d.GetWidth(), 3);
  EXPECT_EQ(d.GetHeight(), 2);
  EXPECT_EQ(PixelAt(d, 2, 0), (Bgra{0, 0, 255, 0}));
  EXPECT_EQ(PixelAt(d, 0, 1), (Bgra{0, 255, 0, 0}));
  ReleaseDC(nullptr, screen);

  EXPECT_FALSE(d.CaptureFromBitmap(nullptr, canvas.dc())) << "no bitmap";
  // The virtual screen outlives this test, so its settings are put back on leaving the scope,
  // whichever way that happens.
  struct ScreenGuard {
    ~ScreenGuard() { platform::SetVirtualScreen(1024, 768, 32, platform::kDefaultRasterCaps); }
  } guard;
  // Only the RC_DI_BITMAP capability is taken away, and the context is fetched afterwards so that
  // it reports the reduced set. The bitmap is the one that was read successfully above, which
  // leaves the capability as the reason for the refusal.
  platform::SetVirtualScreen(640, 480, 32, platform::kDefaultRasterCaps & ~RC_DI_BITMAP);
  HDC noDib = GetDC(nullptr);
  EXPECT_FALSE(d.CaptureFromBitmap(canvas.bitmap(), noDib));
  ReleaseDC(nullptr, noDib);
}

TEST(DIBSectionTest, SizesThatCannotBeHadThrowTheMemoryException) {
  CDIBSection d;
  EXPECT_THROW(d.Create(-1, 4), std::bad_alloc);
  // 40000 * 40000 * 4 is 6,400,000,000; in 32 bits it would wrap to 2,105,032,704 and look like a
  // size that could be had. The product therefore has to be checked in wider arithmetic.
  EXPECT_THROW(d.Create(40000, 40000), std::bad_alloc) << "6.4 GB of pixels";
  // The buffer is still usable afterwards.
  d.Create(2, 2);
  EXPECT_EQ(d.GetByteSize(), 16u);
}

TEST(DIBSectionTest, LargeBuffersMayLiveInAPageFileMapping) {
  // Run with the flag off and on, because callers must see the same size, zeroed contents and
  // writable memory either way. The first buffer takes 5,774,408 bytes.
  for (const BOOL allow : {FALSE, TRUE}) {
    CDIBSection d;
    d.m_bAllowMapping = allow;
    d.Create(1201, 1202);
    ASSERT_EQ(d.GetByteSize(), 1201u * 1202 * 4);
    BYTE* bits = d.GetBits();
    EXPECT_EQ(bits[0], 0);
    EXPECT_EQ(bits[d.GetByteSize() - 1], 0);
    bits[d.GetByteSize() - 1] = 77;
    // Recreated, the memory is zeroed again.
    d.Create(1300, 1300);
    EXPECT_EQ(d.GetBits()[1300u * 1300 * 4 - 1], 0);
  }
}

// Fills every byte of the buffer with one value.
void FillBytes(CDIBSection& d, BYTE v) {
  for (DWORD i = 0; i < d.GetByteSize(); ++i) d.GetBits()[i] = v;
}

TEST(DIBSectionTest, CrossFadeFactorIsTakenModulo256) {
  struct Case {
    int factor;
    int expected;
  };
  // a = 200, b = 100: (200 x (255 - f) + 100 x f) / 256.
  const Case cases[] = {{0, 199}, {255, 99}, {256, 199}, {128, 149}, {511, 99}, {-1, 99}};
  for (const Case& c : cases) {
    CDIBSection a, b, out;
    a.Create(2, 2);
    b.Create(2, 2);
    out.Create(2, 2);
    FillBytes(a, 200);
    FillBytes(b, 100);
    // A value that no blend here yields, so bytes left unwritten can be told apart.
    FillBytes(out, 7);
    out.CrossFade(a, b, c.factor);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        EXPECT_EQ(PixelAt(out, x, y), (Bgra{c.expected, c.expected, c.expected, 7}))
            << "factor " << c.factor << " at " << x << "," << y << " (alpha is not written)";
  }
}

TEST(DIBSectionTest, CrossFadeOfUnequalSizesBlendsTheCommonRowsAndColumns) {
  CDIBSection a, b, out;
  a.Create(3, 2);
  b.Create(2, 3);
  out.Create(4, 4);
  FillBytes(a, 200);
  FillBytes(b, 100);
  FillBytes(out, 7);
  out.CrossFade(a, b, 0);
  // Two columns and the two rows at the start of memory (the bottom of the picture).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // The common area is the smallest width and height of the three buffers, min(3, 2, 4) = 2 by
      // min(2, 3, 4) = 2. Being first in memory it is the bottom of the picture, hence y >= 2 in
      // the four rows of the output.
      const bool common = x < 2 && y >= 2;
      EXPECT_EQ(PixelAt(out, x, y).r, common ? 199 : 7) << x << "," << y;
    }
}

TEST(DIBSectionTest, AlphaButtonBlendsEachStateWithItsChannel) {
  constexpr COLORREF kGrey = RGB(100, 100, 100);
  // Quadrants of 2 x 2; an odd atlas of 5 x 5 leaves its last column and row unread
  // (they are magenta here and would show).
  const COLORREF M = RGB(255, 0, 255);
  // Alpha pixels: (0,0) R 255 G 0 B 128; (1,0) R 0 G 255 B 255; (0,1) R 128 G 64 B 0;
  // (1,1) all 0.
  const COLORREF a00 = RGB(255, 0, 128), a10 = RGB(0, 255, 255), a01 = RGB(128, 64, 0), a11 = RGB(0, 0, 0);
  // State 0 is the upper left quadrant, 1 the upper right and 2 the lower left. The lower right
  // holds the alphas, red for state 0, green for 1 and blue for 2. The quadrant size is 5 / 2 = 2.
  const std::vector<BYTE> atlas = Rgb({{kRed, kRed, kGreen, kGreen, M},
                                       {kRed, kRed, kGreen, kGreen, M},
                                       {kBlue, kBlue, a00, a10, M},
                                       {kBlue, kBlue, a01, a11, M},
                                       {M, M, M, M, M}});
  // Truncates like the drawing code must. State 0 at pixel (0,1) has alpha 128 over grey 100: red
  // gives (255 * 128 + 100 * 127) >> 8 = 177, green and blue give 12700 >> 8 = 49.
  auto mix = [](int c, int g, int under) { return (c * g + under * (255 - g)) >> 8; };
  struct Case {
    int state;
    COLORREF colour;
    int alpha[4];  // pixels (0,0), (1,0), (0,1), (1,1)
  };
  const Case cases[] = {
      {0, kRed, {255, 0, 128, 0}},
      {1, kGreen, {0, 255, 64, 0}},
      {2, kBlue, {128, 255, 0, 0}},
  };
  for (const Case& c : cases) {
    GdiCanvas canvas(5, 5, kGrey);
    CDIBSection d;
    d.DrawAlphaButton(canvas.dc(), 1, 2, atlas.data(), 5, 5, c.state);
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        const int g = c.alpha[j * 2 + i];
        COLORREF want = kGrey;
        // Alpha 255 and 0 must give the exact colour and the untouched background. The formula
        // would miss both by one: 255 * 255 >> 8 is 254, and 100 * 255 >> 8 is 99.
        if (g == 255) {
          want = c.colour;
        } else if (g != 0) {
          want = RGB(mix(GetRValue(c.colour), g, 100), mix(GetGValue(c.colour), g, 100),
                     mix(GetBValue(c.colour), g, 100));
        }
        EXPECT_EQ(canvas.At(1 + i, 2 + j), want) << "state " << c.state << " pixel " << i << "," << j;
      }
    // Nothing outside the 2 x 2 button changes.
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x)
        if (x < 1 || x > 2 || y < 2 || y > 3) {
          EXPECT_EQ(canvas.At(x, y), kGrey) << x << "," << y;
        }
  }
}

TEST(DIBSectionTest, AlphaButtonOfTinyOrMissingAtlasDrawsOneOrNoPixel) {
  constexpr COLORREF kGrey = RGB(100, 100, 100);
  // 2 x 2: a 1 x 1 button, state 0 red with its alpha full.
  const std::vector<BYTE> tiny = Rgb({{kRed, kGreen}, {kBlue, RGB(255, 0, 0)}});
  GdiCanvas canvas(3, 3, kGrey);
  CDIBSection d;
  d.DrawAlphaButton(canvas.dc(), 1, 1, tiny.data(), 2, 2, 0);
  EXPECT_EQ(canvas.At(1, 1), kRed);
  EXPECT_EQ(canvas.At(2, 1), kGrey);
  EXPECT_EQ(canvas.At(1, 2), kGrey);

  canvas.Clear(kGrey);
  // A side of 1 halves to 0, so the first two calls have no button to draw. The others pass no
  // atlas and a state beyond 0 to 2; all four must leave the canvas as it was.
  d.DrawAlphaButton(canvas.dc(), 0, 0, tiny.data(), 1, 2, 0);
  d.DrawAlphaButton(canvas.dc(), 0, 0, tiny.data(), 2, 1, 0);
  d.DrawAlphaButton(canvas.dc(), 0, 0, nullptr, 2, 2, 0);
  d.DrawAlphaButton(canvas.dc(), 0, 0, tiny.data(), 2, 2, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(canvas.At(x, y), kGrey) << x << "," << y;
}

}  // namespace
