// Block transfers: the raster operations, the colour and monochrome conversions,
// stretching modes and transfers within one surface.
#include <gtest/gtest.h>

#include "support/GdiCanvas.h"
#include "platform/win32/Gdi.h"

namespace {

using zvrtest::GdiCanvas;

// With pattern 0xF0, source 0xCC and destination 0xAA in every channel, a raster
// operation leaves its own code (bits 16..23) in every channel: its truth table.
TEST(GdiBlit, RasterOperationTruthTable) {
  const struct {
    const char* name;
    DWORD rop;
  } rops[] = {{"SRCCOPY", SRCCOPY},       {"SRCAND", SRCAND},       {"SRCPAINT", SRCPAINT},
              {"SRCINVERT", SRCINVERT},   {"NOTSRCCOPY", NOTSRCCOPY}, {"SRCERASE", SRCERASE},
              {"NOTSRCERASE", NOTSRCERASE}, {"MERGECOPY", MERGECOPY}, {"MERGEPAINT", MERGEPAINT},
              {"PATCOPY", PATCOPY},       {"PATINVERT", PATINVERT}, {"PATPAINT", PATPAINT},
              {"DSTINVERT", DSTINVERT},   {"BLACKNESS", BLACKNESS}, {"WHITENESS", WHITENESS}};
  GdiCanvas src(1, 1, RGB(0xCC, 0xCC, 0xCC));
  GdiCanvas dst(1, 1);
  HBRUSH pattern = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
  SelectObject(dst.dc(), pattern);
  for (const auto& r : rops) {
    dst.Clear(RGB(0xAA, 0xAA, 0xAA));
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, r.rop)) << r.name;
    const BYTE code = static_cast<BYTE>(r.rop >> 16);
    EXPECT_EQ(dst.At(0, 0), RGB(code, code, code)) << r.name;
  }
  // PatBlt takes the operations that read no source.
  for (DWORD rop : {PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS}) {
    dst.Clear(RGB(0xAA, 0xAA, 0xAA));
    ASSERT_TRUE(PatBlt(dst.dc(), 0, 0, 1, 1, rop));
    const BYTE code = static_cast<BYTE>(rop >> 16);
    EXPECT_EQ(dst.At(0, 0), RGB(code, code, code)) << std::hex << rop;
  }
  EXPECT_FALSE(PatBlt(dst.dc(), 0, 0, 1, 1, SRCCOPY));
  SelectObject(dst.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(pattern);
}

TEST(GdiBlit, MonochromeConversions) {
  const COLORREF key = RGB(10, 200, 30);
  GdiCanvas colour(3, 1);
  SetPixel(colour.dc(), 0, 0, key);
  SetPixel(colour.dc(), 1, 0, RGB(10, 200, 31));  // one step off the key
  SetPixel(colour.dc(), 2, 0, RGB(0, 0, 0));

  HDC monoDc = CreateCompatibleDC(colour.dc());
  HBITMAP mono = CreateBitmap(3, 1, 1, 1, nullptr);
  HBITMAP old = SelectObject(monoDc, mono);
  // To monochrome: the source's background colour becomes 1 (white), all else 0.
  SetBkColor(colour.dc(), key);
  BitBlt(monoDc, 0, 0, 3, 1, colour.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(monoDc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(monoDc, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(monoDc, 2, 0), RGB(0, 0, 0));

  // From monochrome: 0 takes the destination's text colour, 1 its background colour.
  GdiCanvas target(3, 1);
  SetTextColor(target.dc(), RGB(1, 2, 3));
  SetBkColor(target.dc(), RGB(4, 5, 6));
  BitBlt(target.dc(), 0, 0, 3, 1, monoDc, 0, 0, SRCCOPY);
  EXPECT_EQ(target.At(0, 0), RGB(4, 5, 6));
  EXPECT_EQ(target.At(1, 0), RGB(1, 2, 3));
  // The source's own colours play no part.
  SetTextColor(monoDc, RGB(255, 0, 0));
  SetBkColor(monoDc, RGB(0, 255, 0));
  BitBlt(target.dc(), 0, 0, 3, 1, monoDc, 0, 0, SRCCOPY);
  EXPECT_EQ(target.At(0, 0), RGB(4, 5, 6));

  // Colours drawn on a monochrome bitmap become the nearer of black and white.
  EXPECT_EQ(SetPixel(monoDc, 0, 0, RGB(200, 200, 200)), RGB(255, 255, 255));
  EXPECT_EQ(SetPixel(monoDc, 1, 0, RGB(100, 100, 100)), RGB(0, 0, 0));

  SelectObject(monoDc, old);
  DeleteObject(mono);
  DeleteDC(monoDc);
}

// The transparent drawing of the image library: a monochrome mask of the key colour,
// its inverse and four transfers leave the target wherever the picture had the key.
TEST(GdiBlit, MaskedTransparentCopyKeepsTheTargetUnderTheKey) {
  const COLORREF key = RGB(255, 0, 255), bg = RGB(0, 128, 0), ink = RGB(200, 100, 50);
  GdiCanvas target(4, 2, bg);
  GdiCanvas picture(3, 1, key);
  SetPixel(picture.dc(), 1, 0, ink);
  HDC objDc = CreateCompatibleDC(target.dc()), backDc = CreateCompatibleDC(target.dc()),
      memDc = CreateCompatibleDC(target.dc());
  HBITMAP objBmp = CreateBitmap(3, 1, 1, 1, nullptr), backBmp = CreateBitmap(3, 1, 1, 1, nullptr);
  HBITMAP memBmp = CreateCompatibleBitmap(target.dc(), 3, 1);
  HBITMAP o1 = SelectObject(objDc, objBmp), o2 = SelectObject(backDc, backBmp), o3 = SelectObject(memDc, memBmp);
  const COLORREF oldBk = SetBkColor(picture.dc(), key);
  BitBlt(objDc, 0, 0, 3, 1, picture.dc(), 0, 0, SRCCOPY);
  SetBkColor(picture.dc(), oldBk);
  BitBlt(backDc, 0, 0, 3, 1, objDc, 0, 0, NOTSRCCOPY);
  BitBlt(memDc, 0, 0, 3, 1, target.dc(), 1, 1, SRCCOPY);
  BitBlt(memDc, 0, 0, 3, 1, objDc, 0, 0, SRCAND);
  BitBlt(picture.dc(), 0, 0, 3, 1, backDc, 0, 0, SRCAND);
  BitBlt(memDc, 0, 0, 3, 1, picture.dc(), 0, 0, SRCPAINT);
  BitBlt(target.dc(), 1, 1, 3, 1, memDc, 0, 0, SRCCOPY);
  EXPECT_EQ(target.At(1, 1), bg);
  EXPECT_EQ(target.At(2, 1), ink);
  EXPECT_EQ(target.At(3, 1), bg);
  EXPECT_EQ(target.At(0, 1), bg);
  SelectObject(objDc, o1);
  SelectObject(backDc, o2);
  SelectObject(memDc, o3);
  DeleteObject(objBmp);
  DeleteObject(backBmp);
  DeleteObject(memBmp);
  DeleteDC(objDc);
  DeleteDC(backDc);
  DeleteDC(memDc);
}

TEST(GdiBlit, CompatibleBitmapOfAFreshMemoryContextIsMonochrome) {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP b = CreateCompatibleBitmap(mem, 5, 5);
  BITMAP bm{};
  GetObject(b, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteObject(b);
  HDC screen = GetDC(nullptr);
  b = CreateCompatibleBitmap(screen, 5, 5);
  GetObject(b, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmWidthBytes, 20);
  SelectObject(mem, b);
  HBITMAP c = CreateCompatibleBitmap(mem, 2, 2);
  GetObject(c, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  DeleteObject(c);
  DeleteDC(mem);
  DeleteObject(b);
  ReleaseDC(nullptr, screen);
}

TEST(GdiBlit, SourceOutsideItsBitmapLeavesTheTarget) {
  GdiCanvas src(2, 2, RGB(9, 9, 9));
  GdiCanvas dst(4, 4, RGB(255, 255, 255));
  BitBlt(dst.dc(), 0, 0, 4, 4, src.dc(), -1, -1, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(dst.At(1, 1), RGB(9, 9, 9));
  EXPECT_EQ(dst.At(2, 2), RGB(9, 9, 9));
  EXPECT_EQ(dst.At(3, 3), RGB(255, 255, 255));
}

TEST(GdiBlit, OverlappingCopyWithinOneBitmap) {
  GdiCanvas c(5, 1);
  for (int x = 0; x < 5; ++x) SetPixel(c.dc(), x, 0, RGB(x * 10, 0, 0));
  BitBlt(c.dc(), 1, 0, 4, 1, c.dc(), 0, 0, SRCCOPY);
  for (int x = 1; x < 5; ++x) EXPECT_EQ(c.At(x, 0), RGB((x - 1) * 10, 0, 0));
  BitBlt(c.dc(), 0, 0, 4, 1, c.dc(), 1, 0, SRCINVERT);
  EXPECT_EQ(c.At(0, 0), RGB(0 ^ 0, 0, 0));
  EXPECT_EQ(c.At(2, 0), RGB(10 ^ 20, 0, 0));
}

TEST(GdiBlit, StretchModesWhenShrinking) {
  // Two columns, black and white, shrunk to one.
  GdiCanvas src(2, 1, RGB(255, 255, 255));
  SetPixel(src.dc(), 0, 0, RGB(0, 0, 0));
  const struct {
    int mode;
    COLORREF expected;
  } cases[] = {{BLACKONWHITE, RGB(0, 0, 0)},
               {WHITEONBLACK, RGB(255, 255, 255)},
               {COLORONCOLOR, RGB(255, 255, 255)},  // the pixel under the centre
               {HALFTONE, RGB(128, 128, 128)}};
  for (const auto& c : cases) {
    GdiCanvas dst(1, 1, RGB(1, 2, 3));
    EXPECT_EQ(SetStretchBltMode(dst.dc(), c.mode), BLACKONWHITE);
    StretchBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), c.expected) << c.mode;
  }
}

TEST(GdiBlit, StretchEnlargesAndMirrors) {
  GdiCanvas src(2, 1);
  SetPixel(src.dc(), 0, 0, RGB(1, 0, 0));
  SetPixel(src.dc(), 1, 0, RGB(2, 0, 0));
  GdiCanvas dst(4, 2);
  StretchBlt(dst.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY);
  const COLORREF row[] = {RGB(1, 0, 0), RGB(1, 0, 0), RGB(2, 0, 0), RGB(2, 0, 0)};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, y), row[x]);
  // A negative destination width mirrors: the rectangle runs left from x = 4.
  StretchBlt(dst.dc(), 4, 0, -4, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(2, 0, 0));
  EXPECT_EQ(dst.At(3, 0), RGB(1, 0, 0));
}

TEST(GdiBlit, BitBltBetweenMappedContextsFollowsBothMappings) {
  GdiCanvas src(2, 2, RGB(7, 7, 7));
  GdiCanvas dst(8, 8);
  SetMapMode(dst.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(dst.dc(), 1, 1, nullptr);
  SetViewportExtEx(dst.dc(), 2, 2, nullptr);
  SetViewportOrgEx(dst.dc(), 2, 2, nullptr);
  // Two logical units are four device pixels: the copy is stretched.
  BitBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At(1, 1), RGB(255, 255, 255));
  EXPECT_EQ(dst.At(2, 2), RGB(7, 7, 7));
  EXPECT_EQ(dst.At(5, 5), RGB(7, 7, 7));
  EXPECT_EQ(dst.At(6, 6), RGB(255, 255, 255));
}

}  // namespace
