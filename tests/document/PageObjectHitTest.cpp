#include <gtest/gtest.h>

#include "document/RenderTestUtil.h"

using namespace rendertest;
using docwriter::ObjectRecord;

namespace {

struct Probe {
  int x, y;
  bool hit;
};

void ExpectHits(const CPageObject& o, const std::vector<Probe>& probes, const char* what, int margin = 0) {
  for (const Probe& p : probes)
    EXPECT_EQ(o.HitTest(p.x, p.y, margin, TRUE) != FALSE, p.hit) << what << " at " << p.x << "," << p.y;
}

// A 4 x 4 picture object at (10, 10) whose left half is red and right half blue.
ObjectRecord Picture4() {
  ObjectRecord o = Object(OBJ_PICTURE, {10, 10, 14, 14});
  o.slots[0] = Art({"RRBB", "RRBB", "RRBB", "RRBB"}, {{'R', kRed}, {'B', kBlue}});
  return o;
}

TEST(HitTest, RectangleEdgesMarginAndReversedCorners) {
  ObjectRecord spec = Object(OBJ_RECTANGLE, {10, 20, 15, 25});
  auto o = ReadObject(spec);
  ExpectHits(*o, {{10, 20, true}, {14, 24, true}, {15, 20, false}, {10, 25, false}, {9, 22, false}}, "plain");
  ExpectHits(*o, {{8, 18, true}, {16, 26, true}, {7, 22, false}, {17, 22, false}}, "margin 2", 2);
  o->m_rect = {15, 25, 10, 20};
  ExpectHits(*o, {{10, 20, true}, {14, 24, true}, {15, 25, false}}, "reversed");
}

TEST(HitTest, ShapesOfPictures) {
  struct Case {
    const char* name;
    void (*setup)(CPageObject&);
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"whole picture", [](CPageObject&) {}, {{10, 10, true}, {13, 13, true}}},
      {"key colour", [](CPageObject& o) { o.m_nFlag1 = 1, o.m_clr1 = kBlue; }, {{11, 11, true}, {12, 11, false}}},
      {"opaque is hit where the key shows",
       [](CPageObject& o) { o.m_nFlag1 = 1, o.m_clr1 = kBlue, o.m_bOpaque = 1; },
       {{12, 11, true}, {13, 13, true}}},
      {"mask at 127 and 128",
       [](CPageObject& o) {
         o.m_bUseMask = 1;
         o.m_nFlag1 = 1;
         o.m_clr1 = kRed;  // the mask decides, not the key
         ImageSlot& m = o.m_images[2];
         m.m_nWidth = 2, m.m_nHeight = 1;
         m.m_bits = {128, 0, 0, 127, 255, 255};
       },
       {{10, 10, true}, {11, 10, false}, {10, 11, false}}},
      {"mask ignored without the blend", [](CPageObject& o) { o.m_images[2].m_nWidth = 1, o.m_images[2].m_nHeight = 1,
                                                            o.m_images[2].m_bits = {0, 0, 0}; },
       {{10, 10, true}}},
      {"picture smaller than the rectangle, moved by the view",
       [](CPageObject& o) { o.m_rect = {10, 10, 20, 20}, o.m_ptView = {2, 1}; },
       {{11, 11, false}, {12, 11, true}, {15, 14, true}, {16, 14, false}, {12, 15, false}}},
      {"no picture: the rectangle", [](CPageObject& o) { o.FreeImages(); }, {{13, 13, true}}},
      {"hotspot shaped by its picture", [](CPageObject& o) { o.m_nKind = OBJ_HOTSPOT, o.m_nFlag1 = 1, o.m_clr1 = kRed; },
       {{10, 10, false}, {12, 10, true}}},
      {"button without its atlas flag: the rectangle",
       [](CPageObject& o) { o.m_nKind = OBJ_BITMAP_BUTTON, o.m_nFlag1 = 1, o.m_clr1 = kRed; }, {{10, 10, true}}},
  };
  for (const Case& c : cases) {
    auto o = ReadObject(Picture4());
    c.setup(*o);
    ExpectHits(*o, c.probes, c.name);
  }
  // Without the exact test the rectangle alone answers.
  auto o = ReadObject(Picture4());
  o->m_nFlag1 = 1;
  o->m_clr1 = kBlue;
  EXPECT_TRUE(o->HitTest(12, 11, 0, FALSE));
}

TEST(HitTest, PolygonNotchWinsOverMaskAndKey) {
  // A U: the notch from x 3 to 6 down to y 5 is not part of it.
  ObjectRecord spec = Object(OBJ_PICTURE, {20, 30, 30, 40});
  spec.slots[0] = Solid(10, 10, kRed);
  spec.flags[0] = 1;
  spec.colors[0] = kRed;  // every pixel is key: the key alone would miss everywhere
  spec.polygon = {{0, 0}, {3, 0}, {3, 5}, {6, 5}, {6, 0}, {9, 0}, {9, 9}, {0, 9}};
  spec.basePolygon = spec.polygon;
  spec.baseSize = {10, 10};
  for (int kind : {OBJ_PICTURE, OBJ_POLYGON, OBJ_POLYGON_HOTSPOT}) {
    spec.kind = kind;
    auto o = ReadObject(spec);
    ExpectHits(*o, {{21, 31, true}, {25, 31, false}, {25, 34, false}, {25, 36, true}, {28, 31, true}, {29, 39, true}},
               "U");
    // The outline is part of the polygon.
    ExpectHits(*o, {{20, 30, true}, {23, 32, true}, {29, 35, true}}, "outline");
    // A margin reaches beyond the object's own bitmap: a miss there, never a read past it.
    ExpectHits(*o, {{19, 35, false}, {30, 35, false}, {25, 41, false}}, "margin", 2);
  }
  // A polygon without a base polygon is hit by its rectangle.
  spec.kind = OBJ_POLYGON;
  spec.basePolygon.clear();
  auto o = ReadObject(spec);
  ExpectHits(*o, {{25, 31, true}}, "no base");
}

TEST(HitTest, AlphaButtonReadsTheAlphaOfItsState) {
  // A 40 x 20 atlas at (10, 10): the button is 20 x 10 and (10, 10) reads atlas pixel (20, 10).
  ObjectRecord spec = Object(OBJ_BITMAP_BUTTON, {10, 10, 30, 20});
  docwriter::PictureRecord atlas = Solid(40, 20, kBlack);
  auto at = [&](int x, int y) { return &atlas.pixels[(static_cast<size_t>(y) * 40 + x) * 3]; };
  BYTE* p = at(20, 10);
  p[0] = 11, p[1] = 10, p[2] = 200;  // normal opaque, hover transparent, pressed opaque
  BYTE* last = at(39, 19);
  last[0] = 0, last[1] = 255, last[2] = 0;
  spec.slots[0] = atlas;
  spec.options[1] = 1;
  auto o = ReadObject(spec);
  const struct {
    int state;
    bool first, last;
  } cases[] = {{0, true, false}, {1, false, true}, {2, true, false},
               // a state the atlas does not hold reads the normal alpha, never the next pixel
               {3, true, false}, {-1, true, false}, {9, true, false}};
  for (const auto& c : cases) {
    o->m_nMouseState = c.state;
    EXPECT_EQ(o->HitTest(10, 10, 0, TRUE) != FALSE, c.first) << "state " << c.state;
    EXPECT_EQ(o->HitTest(29, 19, 0, TRUE) != FALSE, c.last) << "state " << c.state;
  }
  o->m_nMouseState = 0;
  // Beyond the atlas (a margin reaches there) is a miss; the rectangle test comes first.
  EXPECT_FALSE(o->HitTest(9, 10, 2, TRUE));
  EXPECT_FALSE(o->HitTest(31, 10, 0, TRUE));
}

// ---- the view ----

TEST(PictureView, ScrollOffsetClampedToThePicture) {
  struct Case {
    int pictureWidth, x, expected;
  };
  // 60 pixels of object: a wider picture scrolls from -40 to 0, a narrower one from 0 to 20.
  const Case cases[] = {{100, -50, -40}, {100, -10, -10}, {100, 5, 0}, {40, -5, 0}, {40, 13, 13}, {40, 30, 20},
                        {60, 7, 0}};
  for (const Case& c : cases) {
    ObjectRecord spec = Object(OBJ_PICTURE, {0, 0, 60, 10});
    spec.slots[0] = Solid(c.pictureWidth, 10, kRed);
    spec.stretched = 0;
    auto o = ReadObject(spec);
    o->SetScrollOffset(c.x, 3);
    EXPECT_EQ(o->m_ptView.x, c.expected) << c.pictureWidth << " wide, x " << c.x;
    EXPECT_EQ(o->m_ptView.y, 0);
  }
}

TEST(PictureView, CentredAndFittedViewsCentreInstead) {
  ObjectRecord spec = Object(OBJ_PICTURE, {0, 0, 60, 11});
  spec.slots[0] = Solid(100, 4, kRed);
  spec.stretched = 0;
  spec.centered = 1;
  auto o = ReadObject(spec);
  o->SetScrollOffset(-3, -3);
  EXPECT_EQ(o->m_ptView.x, -19);  // (60 - 100 + 1) / 2, towards zero
  EXPECT_EQ(o->m_ptView.y, 4);
  o->m_bCentered = 0;
  o->m_bStretched = 1;
  o->m_bKeepAspect = 1;
  o->m_ptView = {0, 0};
  o->SetScrollOffset(-3, -3);
  EXPECT_EQ(o->m_ptView.x, -19);
  // Without a picture nothing moves.
  o->m_bKeepAspect = 0;
  o->FreeImages();
  o->SetScrollOffset(5, 5);
  EXPECT_EQ(o->m_ptView.x, -19);
}

// ---- measuring ----

TEST(Measure, TextSizesItselfWithoutAPage) {
  ObjectRecord spec = Object(OBJ_TEXT, {5, 5, 6, 6});
  spec.text = "Hello\r\nworld, all";
  spec.font[0] = -16;
  auto o = ReadObject(spec);
  EXPECT_TRUE(o->MeasureText());
  EXPECT_GT(o->m_rect.right - o->m_rect.left, 20);
  EXPECT_FALSE(o->MeasureText());
  // Hidden text is measured too; a smoothed one takes its own size.
  o->m_bHidden = 1;
  o->m_nOption1 = 1;
  o->m_strText = "Hi";
  EXPECT_TRUE(o->MeasureText());
  auto box = ReadObject(Object(OBJ_RECTANGLE, {0, 0, 3, 3}));
  EXPECT_FALSE(box->MeasureText());
}

TEST(Measure, ExtentOfLinesOrTheRectangle) {
  ObjectRecord spec = Object(OBJ_TEXT, {0, 0, 7, 9});
  spec.font[0] = -16;
  auto o = ReadObject(spec);
  EXPECT_EQ(o->MeasureExtent().cx, 0);
  EXPECT_EQ(o->MeasureExtent().cy, 0);
  o->m_strText = "WW";
  const SIZE one = o->MeasureExtent();
  o->m_strText = "WW\r\nW\r\n";  // the empty rest after the last line feed is no line
  const SIZE two = o->MeasureExtent();
  EXPECT_EQ(two.cx, one.cx);
  EXPECT_EQ(two.cy, 2 * one.cy);
  o->m_strText = "W\r\nWWWW";
  EXPECT_GT(o->MeasureExtent().cx, one.cx);
  auto box = ReadObject(Object(OBJ_RECTANGLE, {2, 3, 12, 8}));
  EXPECT_EQ(box->MeasureExtent().cx, 10);
  EXPECT_EQ(box->MeasureExtent().cy, 5);
}

}  // namespace
