// Regions against hand-made expectations, and clipping through them with mapped
// contexts.
#include <gtest/gtest.h>

#include <vector>

#include "support/GdiCanvas.h"
#include "platform/win32/Gdi.h"

namespace {

using zvrtest::GdiCanvas;

// The pixels of a region inside [0, w) x [0, h) as rows of '#' and '.'.
std::vector<std::string> RegionMap(HRGN rgn, int w, int h) {
  std::vector<std::string> rows;
  // The region is probed one pixel at a time and whatever lies outside the window goes unseen, so
  // w and h must cover the part a caller wants to check.
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x) row += PtInRegion(rgn, x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(GdiRegion, CombineOperationsAndComplexity) {
  // Two 3 x 3 squares overlapping in the pixel (2, 2).
  const struct {
    int mode;
    // SIMPLEREGION stands for one rectangle, COMPLEXREGION for more: the overlap is the single
    // pixel (2,2), while the other three results need several rectangles.
    int complexity;
    std::vector<std::string> map;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {"......", "......", "..#...", "......", "......"}},
      {RGN_OR, COMPLEXREGION, {"###...", "###...", "#####.", "..###.", "..###."}},
      {RGN_XOR, COMPLEXREGION, {"###...", "###...", "##.##.", "..###.", "..###."}},
      {RGN_DIFF, COMPLEXREGION, {"###...", "###...", "##....", "......", "......"}},
  };
  for (const auto& c : cases) {
    HRGN a = CreateRectRgn(0, 0, 3, 3);
    HRGN b = CreateRectRgn(2, 2, 5, 5);
    // CombineRgn writes into an existing region, so an empty one serves as the destination; its
    // content is replaced.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.complexity) << c.mode;
    EXPECT_EQ(RegionMap(out, 6, 5), c.map) << c.mode;
    // The destination may be one of the sources.
    EXPECT_EQ(CombineRgn(a, a, b, c.mode), c.complexity) << c.mode;
    // By now a holds the result, so this has to follow the call that filled out from the original
    // squares.
    EXPECT_TRUE(EqualRgn(a, out)) << c.mode;
    // RGN_COPY takes the first source alone.
    HRGN copy = CreateRectRgn(9, 9, 10, 10);
    EXPECT_EQ(CombineRgn(copy, out, nullptr, RGN_COPY), c.complexity);
    EXPECT_TRUE(EqualRgn(copy, out));
    for (HRGN h : {a, b, out, copy}) DeleteObject(h);
  }
  HRGN a = CreateRectRgn(0, 0, 2, 2), b = CreateRectRgn(5, 5, 6, 6);
  EXPECT_EQ(CombineRgn(a, a, b, RGN_AND), NULLREGION);
  // Filled with ones so that the zero read back shows the call wrote an empty box.
  RECT box{1, 1, 1, 1};
  EXPECT_EQ(GetRgnBox(a, &box), NULLREGION);
  EXPECT_EQ(box.right, 0);
  EXPECT_EQ(CombineRgn(a, a, b, 99), ERROR);
  EXPECT_EQ(CombineRgn(a, b, reinterpret_cast<HRGN>(GetStockObject(WHITE_BRUSH)), RGN_OR), ERROR);
  DeleteObject(a);
  DeleteObject(b);
}

TEST(GdiRegion, PolygonRegionsFollowTheFillRules) {
  // The middle of this path is wound twice.
  const POINT twice[] = {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {2, 2}, {6, 2}, {6, 6}, {0, 6}};
  HRGN alt = CreatePolygonRgn(twice, 8, ALTERNATE);
  HRGN wind = CreatePolygonRgn(twice, 8, WINDING);
  const std::vector<std::string> altMap = {"####...", "####...", "##..##.", "##..##.", "######.", "######.", "......."};
  const std::vector<std::string> windMap = {"####...", "####...", "######.", "######.", "######.", "######.", "......."};
  EXPECT_EQ(RegionMap(alt, 7, 7), altMap);
  EXPECT_EQ(RegionMap(wind, 7, 7), windMap);
  // The same pixels as the polygon fill draws.
  GdiCanvas canvas(7, 7);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
  // The context's fill mode is left at its default, ALTERNATE, so the drawing is compared with alt
  // and not with wind. Without a pen nothing but the fill is drawn.
  Polygon(canvas.dc(), twice, 8);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(canvas.At(x, y) == RGB(0, 0, 0), PtInRegion(alt, x, y) != 0);
  // A rectangle polygon leaves its right and bottom edges out.
  const POINT square[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}};
  HRGN sq = CreatePolygonRgn(square, 4, ALTERNATE);
  HRGN rect = CreateRectRgn(1, 1, 4, 3);
  EXPECT_TRUE(EqualRgn(sq, rect));
  // One point encloses nothing, and the 7 below is neither fill mode; both give null instead of an
  // empty region.
  EXPECT_EQ(CreatePolygonRgn(square, 1, ALTERNATE), nullptr);
  EXPECT_EQ(CreatePolygonRgn(square, 4, 7), nullptr);
  DeleteObject(alt);
  DeleteObject(wind);
  DeleteObject(sq);
  DeleteObject(rect);
}

TEST(GdiRegion, QueriesAndMoves) {
  HRGN r = CreateRectRgn(2, 3, 6, 5);
  EXPECT_TRUE(PtInRegion(r, 2, 3));
  EXPECT_FALSE(PtInRegion(r, 6, 3));
  EXPECT_FALSE(PtInRegion(r, 2, 5));
  // The region holds columns 2 to 5 and rows 3 to 4. The first rectangle starts at column 6 and
  // only touches it, the second shares pixel (5,4), and the third is the second with its corners
  // swapped.
  RECT touching{6, 3, 8, 5}, overlapping{5, 4, 8, 9}, inverted{8, 9, 5, 4};
  EXPECT_FALSE(RectInRegion(r, &touching));
  EXPECT_TRUE(RectInRegion(r, &overlapping));
  EXPECT_TRUE(RectInRegion(r, &inverted));
  // (2,3)-(6,5) moved by (-2,1) becomes (0,4)-(4,6), the box checked below.
  EXPECT_EQ(OffsetRgn(r, -2, 1), SIMPLEREGION);
  RECT box{};
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 4);
  EXPECT_EQ(box.right, 4);
  EXPECT_EQ(box.bottom, 6);
  // An inverted rectangle makes the same region as the ordered one.
  HRGN same = CreateRectRgn(4, 6, 0, 4);
  EXPECT_TRUE(EqualRgn(r, same));
  DeleteObject(r);
  DeleteObject(same);
}

TEST(GdiRegion, RegionDataRoundTrip) {
  HRGN a = CreateRectRgn(0, 0, 4, 1);
  HRGN b = CreateRectRgn(1, 1, 2, 3);
  CombineRgn(a, a, b, RGN_OR);
  // A null buffer asks for the size needed. The two parts differ in width and cannot merge, so two
  // rectangles are stored.
  const DWORD size = GetRegionData(a, 0, nullptr);
  ASSERT_EQ(size, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
  std::vector<char> buf(size);
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  EXPECT_EQ(GetRegionData(a, size - 1, data), 0u);
  ASSERT_EQ(GetRegionData(a, size, data), size);
  EXPECT_EQ(data->rdh.nCount, 2u);
  EXPECT_EQ(data->rdh.iType, static_cast<DWORD>(RDH_RECTANGLES));
  EXPECT_EQ(data->rdh.rcBound.right, 4);
  EXPECT_EQ(data->rdh.rcBound.bottom, 3);
  HRGN back = ExtCreateRegion(nullptr, size, data);
  EXPECT_TRUE(EqualRgn(a, back));
  // A count that does not cover the rectangles is refused.
  EXPECT_EQ(ExtCreateRegion(nullptr, size - 1, data), nullptr);
  // The buffer still has its full size, but with no rectangles counted the result is an empty
  // region, not a failure.
  data->rdh.nCount = 0;
  HRGN empty = ExtCreateRegion(nullptr, size, data);
  RECT box;
  EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
  // Rectangles that overlap or touch make one region.
  struct {
    // Header and rectangles follow each other as in RGNDATA, which is what the cast below relies
    // on. The region size and bounds are left zero, and the map must still show all three
    // rectangles.
    RGNDATAHEADER h;
    RECT r[3];
  } many{{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 3, 0, {0, 0, 0, 0}}, {{0, 0, 2, 2}, {1, 1, 3, 3}, {3, 0, 4, 3}}};
  HRGN m = ExtCreateRegion(nullptr, sizeof many, reinterpret_cast<RGNDATA*>(&many));
  EXPECT_EQ(RegionMap(m, 5, 4), (std::vector<std::string>{"##.#.", "####.", ".###.", "....."}));
  for (HRGN h : {a, b, back, empty, m}) DeleteObject(h);
}

TEST(GdiClip, ClippingWithMovedOriginsIsInDeviceUnits) {
  GdiCanvas canvas(10, 10);
  HDC dc = canvas.dc();
  SetViewportOrgEx(dc, 3, 2, nullptr);
  // Clip rectangles are logical: (0,0)-(4,4) is device (3,2)-(7,6).
  EXPECT_EQ(IntersectClipRect(dc, 0, 0, 4, 4), SIMPLEREGION);
  RECT box{};
  GetClipBox(dc, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 4);
  EXPECT_EQ(box.bottom, 4);
  // Logical (1,1) is device (4,3), the one white pixel inside the black square of the expected
  // map.
  EXPECT_EQ(ExcludeClipRect(dc, 1, 1, 2, 2), COMPLEXREGION);
  HBRUSH black = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // Reaches past the canvas on each side even after the origin shift, so the clip alone shapes
  // what is painted.
  RECT all{-10, -10, 20, 20};
  FillRect(dc, &all, black);
  const std::map<COLORREF, char> legend = {{RGB(0, 0, 0), '#'}, {RGB(255, 255, 255), '.'}};
  const std::vector<std::string> expected = {"..........", "..........", "...####...", "...#.##...", "...####...",
                                             "...####...", "..........", "..........", "..........", ".........."};
  EXPECT_EQ(canvas.Map(legend), expected);
  RECT in{0, 0, 1, 1}, hole{1, 1, 2, 2}, out{4, 0, 6, 1};
  EXPECT_TRUE(RectVisible(dc, &in));
  EXPECT_FALSE(RectVisible(dc, &hole));
  EXPECT_FALSE(RectVisible(dc, &out));
  EXPECT_TRUE(PtVisible(dc, 0, 0));
  EXPECT_FALSE(PtVisible(dc, 1, 1));

  // A region selected as the clip is in device units and copied: the region can go.
  canvas.Clear(RGB(255, 255, 255));
  HRGN rgn = CreateRectRgn(0, 0, 2, 2);
  // Replaces the earlier clip, hole included. The viewport origin does not apply here: device
  // pixels (0,0) to (1,1) stay open.
  EXPECT_EQ(SelectClipRgn(dc, rgn), SIMPLEREGION);
  DeleteObject(rgn);
  FillRect(dc, &all, black);
  EXPECT_EQ(canvas.At(1, 1), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(2, 2), RGB(255, 255, 255));
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  // Returns 1 when a clip is set and copies it into probe, which must already be a region; after
  // the clip is removed below it returns 0.
  EXPECT_EQ(GetClipRgn(dc, probe), 1);
  HRGN expect = CreateRectRgn(0, 0, 2, 2);
  EXPECT_TRUE(EqualRgn(probe, expect));
  EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipRgn(dc, probe), 0);
  DeleteObject(probe);
  DeleteObject(expect);
}

TEST(GdiClip, FillingRegionsFollowsTheMapping) {
  GdiCanvas canvas(6, 4);
  HRGN rgn = CreateRectRgn(0, 0, 2, 1);
  HRGN dot = CreateRectRgn(3, 2, 4, 3);
  CombineRgn(rgn, rgn, dot, RGN_OR);
  // FillRgn takes the region in logical units, unlike a clip region, so the origin shifts it:
  // (0,0) is painted at (1,1) and (3,2) at (4,3).
  SetViewportOrgEx(canvas.dc(), 1, 1, nullptr);
  HBRUSH black = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(FillRgn(canvas.dc(), rgn, black));
  const std::map<COLORREF, char> legend = {{RGB(0, 0, 0), '#'}, {RGB(255, 255, 255), '.'}};
  EXPECT_EQ(canvas.Map(legend), (std::vector<std::string>{"......", ".##...", "......", "....#."}));
  // PaintRgn uses the selected brush; the null brush paints nothing.
  canvas.Clear(RGB(255, 255, 255));
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  EXPECT_TRUE(PaintRgn(canvas.dc(), rgn));
  EXPECT_EQ(canvas.At(1, 1), RGB(255, 255, 255));
  SelectObject(canvas.dc(), black);
  PaintRgn(canvas.dc(), rgn);
  EXPECT_EQ(canvas.At(1, 1), RGB(0, 0, 0));
  EXPECT_FALSE(FillRgn(canvas.dc(), reinterpret_cast<HRGN>(black), black));
  DeleteObject(rgn);
  DeleteObject(dot);
}

TEST(GdiClip, AnisotropicScalingMapsDrawingAndClipping) {
  GdiCanvas canvas(12, 12);
  HDC dc = canvas.dc();
  // Comes before the extents, which are ignored in the fixed mapping modes.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportExtEx(dc, 300, 200, nullptr);  // x three times, y twice
  // Device x is now (logical x - 1) * 3 and device y is (logical y - 1) * 2.
  SetWindowOrgEx(dc, 1, 1, nullptr);
  // Logical (1,1)-(3,4) is device (0,0)-(6,6); the clip is logical (2,1)-(5,3) =
  // device (3,0)-(12,4).
  IntersectClipRect(dc, 2, 1, 5, 3);
  RECT r{1, 1, 3, 4};
  FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // The filled device area (0,0)-(6,6) and the clip (3,0)-(12,4) share columns 3 to 5 and rows 0
  // to 3.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(canvas.At(x, y) == RGB(0, 0, 0), x >= 3 && x < 6 && y < 4) << x << "," << y;
  RECT box{};
  GetClipBox(dc, &box);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 1);
  EXPECT_EQ(box.right, 5);
  EXPECT_EQ(box.bottom, 3);
  // A size through DPtoLP, as the image library converts a bitmap's size.
  POINT size{6, 4};
  // A size must not pick up the window origin: with (1,1) still set, 6 would become 6 / 3 + 1 = 3
  // instead of 2.
  SetWindowOrgEx(dc, 0, 0, nullptr);
  DPtoLP(dc, &size, 1);
  EXPECT_EQ(size.x, 2);
  EXPECT_EQ(size.y, 2);
}

}  // namespace
