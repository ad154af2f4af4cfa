// Pixel rules of the drawing calls, each checked on a small map drawn by hand.
#include <gtest/gtest.h>

#include <functional>

#include "support/GdiCanvas.h"
#include "platform/win32/Gdi.h"

namespace {

using zvrtest::GdiCanvas;

constexpr COLORREF kPen = RGB(255, 0, 0);
constexpr COLORREF kBrush = RGB(0, 0, 255);
// A colour missing here has no letter of its own; the system colour case in PixelRules expects
// such a pixel to show as '?'.
const std::map<COLORREF, char> kLegend = {{RGB(255, 255, 255), '.'}, {kPen, 'P'}, {kBrush, 'B'}};

struct RuleCase {
  const char* name;
  std::function<void(HDC)> draw;
  // One string per pixel row, top to bottom. RunCase also takes the canvas size from it, so it
  // needs at least one row and rows of equal length: {"PP..", "..P."} gives 4 by 2 pixels.
  std::vector<std::string> expected;
};

// Draws with a red one-pixel pen and a blue brush selected unless the case selects others.
void RunCase(const RuleCase& c) {
  const int w = static_cast<int>(c.expected[0].size()), h = static_cast<int>(c.expected.size());
  GdiCanvas canvas(w, h);
  HPEN pen = CreatePen(PS_SOLID, 1, kPen);
  HBRUSH brush = CreateSolidBrush(kBrush);
  HPEN oldPen = SelectObject(canvas.dc(), pen);
  HBRUSH oldBrush = SelectObject(canvas.dc(), brush);
  c.draw(canvas.dc());
  // A mismatch is recorded without leaving the function, so the objects below are still released.
  EXPECT_EQ(canvas.Map(kLegend), c.expected) << c.name;
  // The old objects go back in before the deletes, because a GDI object must not be deleted while
  // selected. This also replaces a stock pen or brush the case left selected.
  SelectObject(canvas.dc(), oldPen);
  SelectObject(canvas.dc(), oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

TEST(GdiRaster, PixelRules) {
  const POINT triangle[] = {{0, 0}, {4, 0}, {0, 4}};
  // One path whose middle part is wound twice: alternate leaves it out, winding fills it.
  static const POINT twice[] = {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 2}, {6, 2}, {6, 6}, {0, 6}};
  const RuleCase cases[] = {
      {"fill rect leaves right and bottom out",
       [](HDC dc) {
         // Black goes down first, then blue over the same rectangle. Black is not in the legend,
         // so a pixel missed by the second fill would break the map.
         RECT r{1, 1, 4, 3};
         FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         RECT b{1, 1, 4, 3};
         HBRUSH blue = CreateSolidBrush(kBrush);
         FillRect(dc, &b, blue);
         DeleteObject(blue);
       },
       {".....", ".BBB.", ".BBB.", "....."}},
      {"inverted rect fills nothing",
       [](HDC dc) {
         RECT r{4, 3, 1, 1};
         HBRUSH blue = CreateSolidBrush(kBrush);
         FillRect(dc, &r, blue);
         DeleteObject(blue);
       },
       {"....", "....", "...."}},
      {"rectangle: outline inside the edges, brush inside the outline",
       [](HDC dc) { Rectangle(dc, 1, 1, 6, 5); },
       {"......", ".PPPPP", ".PBBBP", ".PBBBP", ".PPPPP", "......"}},
      {"rectangle without pen fills one less to the right and below",
       [](HDC dc) {
         // With no outline to draw, the fill covers columns 1 to 3 and rows 1 to 2: the last ones
         // are right - 2 = 3 and bottom - 2 = 2.
         SelectObject(dc, GetStockObject(NULL_PEN));
         Rectangle(dc, 1, 1, 5, 4);
       },
       {".....", ".BBB.", ".BBB.", ".....", "....."}},
      {"rectangle with hollow brush draws only the outline",
       [](HDC dc) {
         SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
         Rectangle(dc, 0, 0, 4, 3);
       },
       {"PPPP", "P..P", "PPPP"}},
      {"rectangle with a 3-pixel pen centres it on the outline",
       [](HDC dc) {
         // A one-pixel outline would run along columns 2 and 7 and rows 2 and 6. Three pixels
         // widen that to columns 1-3 and 6-8 and rows 1-3 and 5-7, which leaves the brush columns
         // 4 and 5 of row 4.
         HPEN wide = CreatePen(PS_SOLID, 3, kPen);
         HPEN old = SelectObject(dc, wide);
         Rectangle(dc, 2, 2, 8, 7);
         SelectObject(dc, old);
         DeleteObject(wide);
       },
       {"..........", ".PPPPPPPP.", ".PPPPPPPP.", ".PPPPPPPP.", ".PPPBBPPP.", ".PPPPPPPP.", ".PPPPPPPP.",
        ".PPPPPPPP.", ".........."}},
      {"horizontal line leaves its end pixel out",
       [](HDC dc) { Line(dc, 1, 1, 5, 1); },
       {"......", ".PPPP.", "......"}},
      {"vertical line drawn upward leaves its end pixel out",
       [](HDC dc) { Line(dc, 1, 4, 1, 0); },
       {"...", ".P.", ".P.", ".P.", ".P."}},
      {"diagonal line",
       [](HDC dc) { Line(dc, 0, 0, 4, 4); },
       {"P....", ".P...", "..P..", "...P.", "....."}},
      {"shallow line steps where the ideal line passes the middle of a pixel",
       [](HDC dc) { Line(dc, 0, 0, 3, 1); },
       {"PP..", "..P."}},
      {"steep line, right to left",
       [](HDC dc) { Line(dc, 1, 0, 0, 3); },
       {".P", ".P", "P.", ".."}},
      {"a line of one point draws nothing",
       [](HDC dc) { Line(dc, 1, 1, 1, 1); },
       {"...", "...", "..."}},
      {"polyline stays open: the last end is left out, inner ones start the next segment",
       [](HDC dc) {
         // The first segment lights columns 0 to 2 and the second starts at (3,0), so the corner
         // is lit; no segment starts at (3,3), which stays white.
         const POINT pts[] = {{0, 0}, {3, 0}, {3, 3}};
         Polyline(dc, pts, 3);
       },
       {"PPPP", "...P", "...P", "...."}},
      {"polygon outline closes and covers every vertex",
       [](HDC dc) {
         const POINT pts[] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
         Polygon(dc, pts, 4);
       },
       {"PPPP", "PBBP", "PBBP", "PPPP"}},
      {"polygon fill takes left and top edges, not right and bottom",
       [triangle](HDC dc) {
         SelectObject(dc, GetStockObject(NULL_PEN));
         Polygon(dc, triangle, 3);
       },
       {"BBBB.", "BBB..", "BB...", "B....", "....."}},
      {"polygon alternate fill",
       [](HDC dc) {
         SelectObject(dc, GetStockObject(NULL_PEN));
         // In rows 2 and 3 a scan from the left crosses edges at x = 0, 2, 4 and 6. Columns 2 and
         // 3 lie after two crossings, an even number, and stay white.
         SetPolyFillMode(dc, ALTERNATE);
         Polygon(dc, twice, 8);
       },
       {"BBBB...", "BBBB...", "BB..BB.", "BB..BB.", "BBBBBB.", "BBBBBB.", "......."}},
      {"polygon winding fill",
       [](HDC dc) {
         SelectObject(dc, GetStockObject(NULL_PEN));
         // The edges at x = 0 and x = 2 both run upward, so their counts add up to two instead of
         // cancelling, and columns 2 and 3 are filled.
         SetPolyFillMode(dc, WINDING);
         Polygon(dc, twice, 8);
       },
       {"BBBB...", "BBBB...", "BBBBBB.", "BBBBBB.", "BBBBBB.", "BBBBBB.", "......."}},
      {"ellipse: round outline inside the box, brush inside",
       [](HDC dc) { Ellipse(dc, 0, 0, 5, 5); },
       {".PPP.", "PBBBP", "PBBBP", "PBBBP", ".PPP."}},
      {"ellipse without pen is one smaller to the right and below",
       [](HDC dc) {
         SelectObject(dc, GetStockObject(NULL_PEN));
         Ellipse(dc, 0, 0, 6, 6);
       },
       {".BBB..", "BBBBB.", "BBBBB.", "BBBBB.", ".BBB..", "......"}},
      {"wide ellipse",
       [](HDC dc) { Ellipse(dc, 0, 0, 8, 4); },
       {".PPPPPP.", "PBBBBBBP", "PBBBBBBP", ".PPPPPP."}},
      {"null pen draws no line",
       [](HDC dc) {
         SelectObject(dc, GetStockObject(NULL_PEN));
         Line(dc, 0, 0, 3, 0);
       },
       {"...."}},
      {"frame rect is one unit wide inside the rectangle",
       [](HDC dc) {
         RECT r{1, 0, 5, 4};
         HBRUSH blue = CreateSolidBrush(kBrush);
         FrameRect(dc, &r, blue);
         DeleteObject(blue);
       },
       {".BBBB.", ".B..B.", ".B..B.", ".BBBB."}},
      {"a system colour index + 1 stands for its brush",
       [](HDC dc) {
         RECT r{0, 0, 2, 1};
         // The + 1 keeps colour index 0 from looking like a null handle. Two pixels are filled and
         // the first is then overwritten in red, so '?' marks the one left in the system colour.
         FillRect(dc, &r, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOWTEXT + 1)));
         SetPixel(dc, 0, 0, kPen);
       },
       {"P?.."}},
  };
  for (const RuleCase& c : cases) RunCase(c);
}

TEST(GdiRaster, WidePenLineHasRoundEnds) {
  GdiCanvas canvas(9, 5);
  HPEN wide = CreatePen(PS_SOLID, 3, kPen);
  SelectObject(canvas.dc(), wide);
  MoveToEx(canvas.dc(), 2, 2, nullptr);
  // The end point (6,2) is covered here, although a one-pixel line would leave it out: columns run
  // from 2 - 1 to 6 + 1.
  LineTo(canvas.dc(), 6, 2);
  // Three rows thick, and the pen reaches one pixel past both ends.
  const std::vector<std::string> expected = {".........", ".PPPPPPP.", ".PPPPPPP.", ".PPPPPPP.", "........."};
  EXPECT_EQ(canvas.Map(kLegend), expected);
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(wide);
}

TEST(GdiRaster, LinesMoveTheCurrentPositionAndSharePixelsBothWays) {
  GdiCanvas a(12, 7), b(12, 7);
  HPEN pa = CreatePen(PS_SOLID, 1, kPen), pb = CreatePen(PS_SOLID, 1, kPen);
  SelectObject(a.dc(), pa);
  SelectObject(b.dc(), pb);
  // A line of slope 2/11 drawn both ways lights the same pixels but for its ends.
  MoveToEx(a.dc(), 0, 1, nullptr);
  // The ideal row at column x is 1 + 2x/11, which never lies halfway between two rows: 1.36 at x =
  // 2, 1.55 at x = 3. So no tie is left for the direction to decide.
  LineTo(a.dc(), 11, 3);
  MoveToEx(b.dc(), 11, 3, nullptr);
  LineTo(b.dc(), 0, 1);
  POINT cur{};
  // The position moves to the end point even though that pixel is not drawn.
  GetCurrentPositionEx(a.dc(), &cur);
  EXPECT_EQ(cur.x, 11);
  EXPECT_EQ(cur.y, 3);
  for (int x = 1; x < 11; ++x)
    for (int y = 0; y < 7; ++y) EXPECT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
  EXPECT_EQ(a.At(0, 1), kPen);
  EXPECT_NE(b.At(0, 1), kPen);
  EXPECT_NE(a.At(11, 3), kPen);
  EXPECT_EQ(b.At(11, 3), kPen);
  SelectObject(a.dc(), GetStockObject(BLACK_PEN));
  SelectObject(b.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(pa);
  DeleteObject(pb);
}

TEST(GdiRaster, HugeCoordinatesAreClippedNotLooped) {
  GdiCanvas canvas(8, 8);
  HPEN pen = CreatePen(PS_SOLID, 1, kPen);
  SelectObject(canvas.dc(), pen);
  MoveToEx(canvas.dc(), -2000000000, 4, nullptr);
  // The span of 4,000,000,000 does not fit in a 32-bit int, and walking it pixel by pixel would
  // take far too long for eight visible pixels.
  LineTo(canvas.dc(), 2000000000, 4);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.At(x, 4), kPen);
  HBRUSH brush = CreateSolidBrush(kBrush);
  SelectObject(canvas.dc(), brush);
  Ellipse(canvas.dc(), -2000000000, -2000000000, 2000000000, 2000000000);
  EXPECT_EQ(canvas.At(4, 4), kBrush);
  // Wipes the ellipse's blue, which would otherwise satisfy the polygon check at (4,4) below.
  canvas.Clear(RGB(255, 255, 255));
  const POINT far[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}};
  Polygon(canvas.dc(), far, 3);
  EXPECT_EQ(canvas.At(4, 4), kBrush);
  SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(GdiRaster, PixelsOutsideTheClipAreInvalid) {
  GdiCanvas canvas(4, 4);
  EXPECT_EQ(SetPixel(canvas.dc(), 1, 1, RGB(10, 20, 30)), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(canvas.dc(), 1, 1), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(canvas.dc(), 4, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(canvas.dc(), -1, 0), CLR_INVALID);
  // Only columns 2 and 3 of rows 2 and 3 stay in the clip, so the pixel set at (1,1) above can no
  // longer be read.
  IntersectClipRect(canvas.dc(), 2, 2, 4, 4);
  EXPECT_EQ(GetPixel(canvas.dc(), 1, 1), CLR_INVALID);
  EXPECT_EQ(SetPixel(canvas.dc(), 1, 1, RGB(1, 1, 1)), CLR_INVALID);
}

}  // namespace
