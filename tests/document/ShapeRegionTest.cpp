#include "document/ShapeRegion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The region as rows of '#' (inside) and '.' over [0, w) x [0, h).
std::vector<std::string> Picture(HRGN rgn, int w, int h) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x) row += PtInRegion(rgn, x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// The rectangles of a region, in its own order.
std::vector<RECT> Rects(HRGN rgn) {
  const DWORD size = GetRegionData(rgn, 0, nullptr);
  std::vector<char> buf(size);
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  EXPECT_EQ(GetRegionData(rgn, size, data), size);
  std::vector<RECT> out(data->rdh.nCount);
  std::memcpy(out.data(), data->Buffer, out.size() * sizeof(RECT));
  return out;
}

struct MaskCase {
  const char* name;
  std::vector<BYTE> pixels;
  int width, height;
  BYTE bytesPerPixel, key;
  int tolerance;
  std::vector<std::string> expected;
};

TEST(ShapeRegionTest, PixelsOutsideTheKeyRangeFormTheRegion) {
  const MaskCase cases[] = {
      {"every byte 250 or more is transparent", {250, 251, 255, 253, 254, 250}, 3, 2, 1, 255, 5, {"...", "..."}},
      {"opaque, key, opaque gives two squares", {0, 255, 0}, 3, 1, 1, 255, 5, {"#.#"}},
      {"runs end at a transparent pixel and start after it",
       {0, 0, 255, 255, 0, 7, 249, 255},
       4,
       2,
       1,
       255,
       5,
       {"##..", "###."}},
      {"only the first byte of a pixel counts", {255, 0, 0, 0, 255, 255, 9, 255, 255}, 3, 1, 3, 255, 0, {".##"}},
      {"the tolerance bounds are inside the key range",
       {94, 95, 100, 105, 106},
       5,
       1,
       1,
       100,
       5,
       {"#...#"}},
      {"a negative tolerance makes every pixel opaque", {100, 100}, 2, 1, 1, 100, -1, {"##"}},
  };
  for (const MaskCase& c : cases) {
    HRGN rgn = RegionFromPixels(c.pixels.data(), c.width, c.height, c.bytesPerPixel, c.key, c.tolerance);
    ASSERT_NE(rgn, nullptr) << c.name;
    EXPECT_EQ(Picture(rgn, c.width, c.height), c.expected) << c.name;
    DeleteObject(rgn);
  }
  // Two squares of width 1, not one rectangle over the gap.
  const BYTE row[] = {0, 255, 0};
  HRGN two = RegionFromPixels(row, 3, 1, 1, 255, 5);
  const std::vector<RECT> rects = Rects(two);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].right - rects[0].left, 1);
  EXPECT_EQ(rects[1].left, 2);
  DeleteObject(two);
  // An all-transparent mask is an empty region, not a missing one.
  const BYTE clear[] = {255, 250};
  HRGN empty = RegionFromPixels(clear, 2, 1, 1, 255, 5);
  RECT box;
  EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
  DeleteObject(empty);
}

TEST(ShapeRegionTest, MissingPixelsOrSizesGiveNoRegion) {
  const BYTE px[] = {0};
  EXPECT_EQ(RegionFromPixels(nullptr, 1, 1, 1, 255, 5), nullptr);
  EXPECT_EQ(RegionFromPixels(px, 0, 1, 1, 255, 5), nullptr);
  EXPECT_EQ(RegionFromPixels(px, 1, -1, 1, 255, 5), nullptr);
  EXPECT_EQ(RegionFromPixels(px, 1, 1, 0, 255, 5), nullptr);
}

TEST(ShapeRegionTest, MoreThanOneBatchOfRunsGivesTheSameRegion) {
  // A checkerboard of 101 x 60: 51 or 50 runs per row, 3030 in all, so batches end
  // in the middle of rows.
  const int w = 101, h = 60;
  std::vector<BYTE> mask(static_cast<size_t>(w * h));
  HRGN expected = CreateRectRgn(0, 0, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool opaque = (x + y) % 2 == 0;
      mask[static_cast<size_t>(y * w + x)] = opaque ? 0 : 255;
      if (opaque) {
        HRGN px = CreateRectRgn(x, y, x + 1, y + 1);
        CombineRgn(expected, expected, px, RGN_OR);
        DeleteObject(px);
      }
    }
  HRGN rgn = RegionFromPixels(mask.data(), w, h, 1, 255, 5);
  ASSERT_NE(rgn, nullptr);
  EXPECT_TRUE(EqualRgn(rgn, expected));
  EXPECT_TRUE(PtInRegion(rgn, 99, 59)) << "the last run";
  EXPECT_FALSE(PtInRegion(rgn, 100, 59));
  DeleteObject(rgn);
  DeleteObject(expected);
}

TEST(ShapeRegionTest, PolygonJoinsTheCellsOfItsOpenOutline) {
  struct Case {
    const char* name;
    std::vector<POINT> points;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // The polygon covers [0, 4) x [0, 4); the outline adds column 4 (second edge)
      // and row 4 from x 4 down to 1 (third edge, its last point left out); the
      // closing edge adds nothing.
      {"square",
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
       {"#####.", "#####.", "#####.", "#####.", ".####.", "......"}},
      // The fill leaves out the hypotenuse (a right edge); the second edge adds its
      // cells (4, 0), (3, 1), (2, 2), (1, 3). The closing edge comes only from the fill.
      {"triangle",
       {{0, 0}, {4, 0}, {0, 4}},
       {"#####.", "####..", "###...", "##....", "......", "......"}},
      {"a single segment is its cells without the end", {{1, 1}, {4, 1}}, {"......", ".###..", "......", "......", "......", "......"}},
      {"moved away from the origin",
       {{2, 2}, {4, 2}, {4, 4}, {2, 4}},
       {"......", "......", "..###.", "..###.", "...##.", "......"}},
  };
  for (const Case& c : cases) {
    HRGN rgn = RegionFromPolygon(c.points.data(), static_cast<int>(c.points.size()));
    ASSERT_NE(rgn, nullptr) << c.name;
    EXPECT_EQ(Picture(rgn, 6, 6), c.expected) << c.name;
    DeleteObject(rgn);
  }
}

TEST(ShapeRegionTest, PolygonOfHugeCoordinatesKeepsOnlyItsFill) {
  // The outline grid would be far beyond what may be taken: the bare polygon region.
  for (const std::vector<POINT>& pts : {std::vector<POINT>{{0, 0}, {20000, 0}, {20000, 20000}},
                                        std::vector<POINT>{{-2000000000, -2000000000},
                                                           {2000000000, -2000000000},
                                                           {2000000000, 2000000000}}}) {
    HRGN rgn = RegionFromPolygon(pts.data(), 3);
    ASSERT_NE(rgn, nullptr);
    HRGN fill = CreatePolygonRgn(pts.data(), 3, ALTERNATE);
    EXPECT_TRUE(EqualRgn(rgn, fill));
    DeleteObject(fill);
    DeleteObject(rgn);
  }
  const POINT one{1, 1};
  EXPECT_EQ(RegionFromPolygon(nullptr, 3), nullptr);
  EXPECT_EQ(RegionFromPolygon(&one, 0), nullptr);
}

}  // namespace
