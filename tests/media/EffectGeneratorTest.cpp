// The animated effects: palettes, frames that repeat or stand still, the fire's seeds
// and cooling, pixels of the picture kinds worked out by hand, and drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "document/ImageSlot.h"
#include "media/EffectGenerator.h"
#include "media/MediaFactory.h"
#include "support/GdiCanvas.h"

namespace {

std::vector<BYTE> FrameBytes(const CEffectGenerator& e) {
  const CDIBSection& f = e.Frame();
  return std::vector<BYTE>(f.GetBits(), f.GetBits() + f.GetByteSize());
}

// The colour bytes (B, G, R) of a pixel at a memory row and column.
std::vector<int> Pixel(const CDIBSection& f, int row, int column) {
  const BYTE* p = f.GetBits() + (size_t(row) * f.GetWidth() + column) * 4;
  return {p[0], p[1], p[2]};
}

// A top-down RGB picture whose pixel at memory row r, column c has red = r, green = c
// (both below 256 here) and blue as given.
ImageSlot Picture(int w, int h, int blue = 0) {
  ImageSlot s;
  s.m_nWidth = w;
  s.m_nHeight = h;
  s.m_bits.resize(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = &s.m_bits[(size_t(y) * w + x) * 3];
      p[0] = static_cast<BYTE>(h - 1 - y);
      p[1] = static_cast<BYTE>(x);
      p[2] = static_cast<BYTE>(blue);
    }
  return s;
}

std::unique_ptr<CEffectGenerator> Make(int kind, int w, int h, const ImageSlot* picture = nullptr, int palette = 0,
                                       std::vector<int> params = {}) {
  auto e = std::make_unique<CEffectGenerator>();
  e->m_nWidth = w;
  e->m_nHeight = h;
  e->m_nPalette = palette;
  e->m_clr1 = RGB(10, 20, 30);
  e->m_clr2 = RGB(200, 100, 50);
  for (size_t i = 0; i < params.size() && i < 9; ++i) e->m_nParam[i] = params[i];
  if (picture) e->SetPicture(picture->m_bits.data(), picture->m_nWidth, picture->m_nHeight);
  e->InitEffect(kind);
  return e;
}

TEST(EffectPalettes, FormulaPaletteAtItsLandmarks) {
  CEffectGenerator e;
  e.BuildPalette(1);
  const struct { int i; COLORREF c; } rows[] = {{0, RGB(0, 0, 10)},     {51, RGB(93, 0, 255)},
                                                {127, RGB(254, 91, 96)}, {204, RGB(93, 255, 0)},
                                                {255, RGB(255, 255, 255)}};
  for (const auto& r : rows) EXPECT_EQ(e.PaletteEntry(r.i), r.c) << r.i;
}

TEST(EffectPalettes, GradientsAndFixedPalettes) {
  CEffectGenerator e;
  e.m_clr1 = RGB(0, 100, 255);
  e.m_clr2 = RGB(255, 0, 0);
  e.BuildPalette(4);
  EXPECT_EQ(e.PaletteEntry(0), RGB(0, 100, 255));
  EXPECT_EQ(e.PaletteEntry(255), RGB(255, 0, 0));
  e.BuildPalette(5);
  EXPECT_EQ(e.PaletteEntry(64), RGB(0, 50, 127));
  EXPECT_EQ(e.PaletteEntry(192), RGB(127, 0, 0));
  e.BuildPalette(6);
  EXPECT_EQ(e.PaletteEntry(128), RGB(255, 0, 0));
  EXPECT_EQ(e.PaletteEntry(64), RGB(0, 50, 127));
  e.BuildPalette(9);  // not a palette kind: black
  EXPECT_EQ(e.PaletteEntry(200), RGB(0, 0, 0));
}

TEST(EffectFrames, PlasmaWithoutParametersStandsStill) {
  auto e = Make(0, 16, 8);
  e->StepEffect();
  const auto first = FrameBytes(*e);
  e->StepEffect();
  EXPECT_EQ(FrameBytes(*e), first);
  // With a phase speed it moves.
  e->m_nParam[2] = 5;
  e->StepEffect();
  e->StepEffect();
  EXPECT_NE(FrameBytes(*e), first);
}

TEST(EffectFrames, RotateAndZoomReturnsAfter256Steps) {
  const ImageSlot pic = Picture(7, 5);
  auto e = Make(6, 12, 9, &pic);
  e->StepEffect();
  const auto first = FrameBytes(*e);
  e->StepEffect();
  EXPECT_NE(FrameBytes(*e), first);
  for (int i = 0; i < 255; ++i) e->StepEffect();
  EXPECT_EQ(FrameBytes(*e), first);
}

TEST(EffectFrames, RotateAndZoomPixelsByHand) {
  // Phase 0: s = 128, c = 255, A = 256, Q = 128, bx = 254, by = 0. On a 3 x 3 picture and
  // a 4 x 4 frame, pixel (0, 0): u = (254 + (-256) / 3) mod 3 = 1 and
  // v = (0 + (-768) / 3) mod 3 = -256 mod 3 = 2 after the remainder is made non-negative.
  const ImageSlot pic = Picture(3, 3);
  auto e = Make(6, 4, 4, &pic);
  e->StepEffect();
  EXPECT_EQ(Pixel(e->Frame(), 0, 0), (std::vector<int>{0, 1, 2}));  // B, G = column 1, R = row 2
  // Pixel (1, 2): u = (254 - 85) mod 3 = 1, v = (-128 / 3) mod 3 = -42 mod 3 = 0.
  EXPECT_EQ(Pixel(e->Frame(), 2, 1), (std::vector<int>{0, 1, 0}));
}

TEST(EffectFrames, BumpPixelsByHand) {
  // 4 x 4, the light at phase 64 (C = 128). Pixel (1, 1) with a right neighbour of
  // height 10 (blue 40): u = 10 + 128 + 2 - 1 - 1 = 138, v = 128; the light there is
  // truncate(255 * (1 - 10 / 128)) = 235; red 200 * 235 / 256 = 183, green 91.
  ImageSlot pic;
  pic.m_nWidth = pic.m_nHeight = 4;
  pic.m_bits.assign(48, 0);
  for (size_t i = 0; i < 16; ++i) pic.m_bits[i * 3] = 200, pic.m_bits[i * 3 + 1] = 100;
  pic.m_bits[(size_t(2) * 4 + 2) * 3 + 2] = 40;  // top-down row 2 = memory row 1
  auto e = Make(5, 4, 4, &pic);
  e->m_nPhase[0] = e->m_nPhase[1] = 64;
  e->StepEffect();
  EXPECT_EQ(Pixel(e->Frame(), 1, 1), (std::vector<int>{0, 91, 183}));
  // Pixel (1, 2) itself is raised but its neighbours are flat: u = 128 + 2 - 2 - 1 = 127,
  // v = 128, the light truncate(255 * (1 - 1 / 128)) = 253.
  EXPECT_EQ(Pixel(e->Frame(), 1, 2), (std::vector<int>{40 * 253 / 256, 100 * 253 / 256, 200 * 253 / 256}));
  // Pixel (0, 0) at the edge takes itself for its missing neighbours: u = v = 129, the
  // light truncate(255 * (1 - sqrt(2) / 128)) = 252.
  EXPECT_EQ(Pixel(e->Frame(), 0, 0)[2], 200 * 252 / 256);
  EXPECT_EQ(e->m_nPhase[0], 64);  // no speed given
}

TEST(EffectFrames, DistortionTakesTableIndicesModulo256) {
  // 400 x 300, every phase and speed 0: s = 254; for column 300, row 0:
  // e = 128 * (254 + 2 * T[44]) + 3 * T[0] - 128 = 128 * 440 + 253 = 56573 (T[44] = 93),
  // the source row (56573 / 256) * 300 / 256 = 257 and column 253 * 400 / 256 = 395.
  ImageSlot pic;
  pic.m_nWidth = 400;
  pic.m_nHeight = 300;
  pic.m_bits.assign(size_t(400) * 300 * 3, 0);
  BYTE* marked = &pic.m_bits[(size_t(300 - 1 - 257) * 400 + 395) * 3];
  marked[0] = 1, marked[1] = 2, marked[2] = 3;
  auto e = Make(3, 1, 1, &pic);
  for (int& p : e->m_nPhase) p = 0;
  e->StepEffect();
  EXPECT_EQ(e->Frame().GetWidth(), 400);
  EXPECT_EQ(Pixel(e->Frame(), 0, 300), (std::vector<int>{3, 2, 1}));
}

TEST(EffectFrames, FireSeedsAndTheCoolingFloor) {
  std::srand(7);
  auto hot = Make(2, 64, 8, nullptr, 0, {15, 15, 99});
  EXPECT_EQ(hot->m_nParam[2], 2);  // cooling is always 2
  hot->StepEffect();
  std::srand(7);
  auto cold = Make(2, 64, 8, nullptr, 0, {0, 0});
  cold->StepEffect();
  auto count = [](CEffectGenerator& e, int row) {
    int n = 0;
    for (int x = 0; x < 64; ++x) n += e.Table()[size_t(row) * 64 + x] == 255;
    return n;
  };
  EXPECT_GE(count(*hot, 8 + 4) + count(*hot, 8 + 5), 124);
  const int few = count(*cold, 8 + 4) + count(*cold, 8 + 5);
  EXPECT_GT(few, 0);
  EXPECT_LT(few, 24);

  // One frame row: averages of 2 or less stay, larger ones lose 2.
  struct Case { int left, right, expected; } cases[] = {{10, 3, 2}, {5, 5, 2}, {15, 0, 1}, {40, 20, 10}, {0, 0, 0}};
  for (const Case& c : cases) {
    auto e = Make(2, 3, 1, nullptr, 0, {-1, -1});  // seeds never hot
    std::fill(e->Table2().begin(), e->Table2().end(), 0);
    e->Table2()[3 + 0] = static_cast<BYTE>(c.left);  // row 1, columns 0 and 2
    e->Table2()[3 + 2] = static_cast<BYTE>(c.right);
    e->StepEffect();
    EXPECT_EQ(e->Table()[1], c.expected) << c.left << "," << c.right;
    EXPECT_EQ(Pixel(e->Frame(), 0, 1), (std::vector<int>{0, 0, 3 * c.expected})) << c.left << "," << c.right;
    EXPECT_EQ(Pixel(e->Frame(), 0, 0), (std::vector<int>{0, 0, 0}));
  }
}

TEST(EffectFrames, HeightFieldProjectsAPointByHand) {
  const ImageSlot pic = Picture(4, 4, 200);
  auto e = Make(4, 4, 4, &pic, 3);
  int row = 0, column = 0;
  // All angles 0: D = Z - 1024, column = cx + 128 X / D, row = cy + 128 Y / D.
  ASSERT_TRUE(e->Project(10, -20, 128, 5, 50, 50, &row, &column));
  EXPECT_EQ(column, 48);  // 50 - 1.25
  EXPECT_EQ(row, 52);     // 50 + 2.5
  // Tilted a quarter turn about the second axis: D = X - 1024, column = cx - 128 Z / D.
  e->m_nPhase[1] = 256;
  ASSERT_TRUE(e->Project(24, 0, 138, 2, 50, 50, &row, &column));
  EXPECT_EQ(column, 52);  // 50 + 2.56
  EXPECT_EQ(row, 50);
  EXPECT_FALSE(e->Project(2000, 0, 138, 2, 50, 50, &row, &column));  // behind the viewer
  // Near D = 0 the result saturates instead of overflowing.
  e->m_nPhase[1] = 0;
  ASSERT_TRUE(e->Project(1 << 30, 0, 129, 1023, 0, 0, &row, &column));
}

TEST(EffectDrawing, NothingWithoutAPictureOrWithHeightPalette6) {
  const ImageSlot pic = Picture(4, 4, 200);
  struct Case { int kind, palette; bool picture; } cases[] = {
      {3, 0, false}, {4, 0, false}, {5, 0, false}, {6, 0, false}, {4, 6, true}};
  for (const Case& c : cases) {
    auto e = Make(c.kind, 4, 4, c.picture ? &pic : nullptr, c.palette);
    e->StepEffect();
    EXPECT_FALSE(e->IsBuilt());
    zvrtest::GdiCanvas canvas(6, 6, RGB(1, 2, 3));
    e->DrawFrame(canvas.dc(), RECT{0, 0, 6, 6});
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(canvas.At(x, y), RGB(1, 2, 3)) << c.kind;
  }
}

TEST(EffectDrawing, LargerRectangleStretchesTheFrame) {
  const ImageSlot pic = Picture(3, 3);
  auto e = Make(6, 3, 3, &pic);
  e->StepEffect();
  zvrtest::GdiCanvas same(3, 3), stretched(6, 6);
  e->DrawFrame(same.dc(), RECT{0, 0, 3, 3});
  e->DrawFrame(stretched.dc(), RECT{0, 0, 6, 6});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(stretched.At(2 * x, 2 * y), same.At(x, y));
      EXPECT_EQ(stretched.At(2 * x + 1, 2 * y + 1), same.At(x, y));
    }
}

TEST(EffectDrawing, FactoryMakesFromTheObjectsSetup) {
  CMediaFactory factory;
  EffectSetup s;
  s.nWidth = 0;
  s.nHeight = 10;
  EXPECT_EQ(factory.CreateEffect(s), nullptr);
  s.nWidth = -5;
  EXPECT_EQ(factory.CreateEffect(s), nullptr);
  s.nWidth = 8;
  s.nHeight = 4;
  s.nType = 0;
  s.nValue = 1;
  for (int i = 0; i < 9; ++i) s.triples[i / 3][i % 3] = static_cast<BYTE>(i + 1);
  auto made = factory.CreateEffect(s);
  ASSERT_NE(made, nullptr);
  auto* e = static_cast<CEffectGenerator*>(made.get());
  EXPECT_EQ(e->m_nParam[4], 5);
  EXPECT_EQ(e->m_nParam[8], 9);
  EXPECT_EQ(e->Frame().GetWidth(), 8);
  // Made and stepped once: the first frame is there.
  EXPECT_NE(FrameBytes(*e), std::vector<BYTE>(e->Frame().GetByteSize(), 0));
}

}  // namespace
