/*
 * Checks where a metafile picture lands in the various drawing modes, first as plain rectangle
 * arithmetic and then as pixels. FitRectToAspect runs over a table of rectangles, sizes and modes.
 * The other tests wrap a small red EMF in a metafile record, read it back into a CMMetaFile, draw
 * it on a white canvas and compare the bounding box of the red pixels with the expected place. The
 * size and units per inch in the record decide the natural size, apart from the 10 x 10 frame
 * inside the EMF bytes, so one picture serves cases of many sizes.
 */
#include "document/MetaFile.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/ReadBack.h"
#include "docwriter/RecordWriter.h"
#include "support/EmfWriter.h"
#include "support/GdiCanvas.h"

namespace {

using docwriter::ArchiveWriter;
using testsupport::EmfWriter;
using docwriter::MetafileRecord;

// The function changes its rectangle in place: rect goes in, expected is what it must hold
// afterwards. Modes 1 to 9 run row by row through a 3 x 3 grid of positions, 10 stretches, 11
// fits, and 0 and 12 leave the rectangle alone.
struct FitCase {
  const char* name;
  RECT rect;
  SIZE size;
  int mode;
  RECT expected;
};

TEST(FitRectToAspectTest, PlacesTheNaturalSizeByMode) {
  const RECT r{10, 20, 110, 70};  // 100 x 50
  const SIZE small{40, 20}, large{300, 200};
  // Centring halves the sum of both edges less the size: (-11 + 0 - 2) / 2 gives -6, where adding
  // half the spare width to the left edge would give -7. A fit cuts the shorter side to a whole
  // number: 10 x 40 in 100 x 50 becomes 50 * 10 / 40 = 12 wide, from (10 + 110 - 12) / 2 = 54 to
  // 66.
  const FitCase cases[] = {
      {"mode 0 leaves it", r, small, 0, r},
      {"top left", r, small, 1, {10, 20, 50, 40}},
      {"top centre", r, small, 2, {40, 20, 80, 40}},
      {"top right", r, small, 3, {70, 20, 110, 40}},
      {"middle left", r, small, 4, {10, 35, 50, 55}},
      {"middle centre", r, small, 5, {40, 35, 80, 55}},
      {"middle right", r, small, 6, {70, 35, 110, 55}},
      {"bottom left", r, small, 7, {10, 50, 50, 70}},
      {"bottom centre", r, small, 8, {40, 50, 80, 70}},
      {"bottom right", r, small, 9, {70, 50, 110, 70}},
      {"stretched", r, small, 10, r},
      {"mode 12 leaves it", r, small, 12, r},
      {"fit of a square: full height, centred", r, {20, 20}, 11, {35, 20, 85, 70}},
      {"fit of the same aspect is the rectangle", r, small, 11, r},
      {"fit of a tall picture: full height", r, {10, 40}, 11, {54, 20, 66, 70}},
      {"fit of a wide picture: full width", r, {40, 10}, 11, {10, 32, 110, 57}},
      // Larger than the rectangle: placed, then clipped to it.
      {"large top left", r, large, 1, r},
      {"large middle centre", r, large, 5, r},
      {"large bottom right", r, large, 9, r},
      {"large, wider than tall", r, {300, 20}, 5, {10, 35, 110, 55}},
      {"large fit keeps its aspect", r, large, 11, {22, 20, 97, 70}},
      {"halving rounds toward zero", {-11, 0, 0, 10}, {2, 2}, 2, {-6, 0, -4, 2}},
      {"fit without area leaves it", r, {0, 5}, 11, r},
      {"fit with products past 32 bits", {0, 0, 2000000000, 1000000000}, {16000000, 16000000}, 11,
       {500000000, 0, 1500000000, 1000000000}},
  };
  for (const FitCase& c : cases) {
    RECT got = c.rect;
    FitRectToAspect(got, c.size, c.mode);
    EXPECT_EQ(got.left, c.expected.left) << c.name;
    EXPECT_EQ(got.top, c.expected.top) << c.name;
    EXPECT_EQ(got.right, c.expected.right) << c.name;
    EXPECT_EQ(got.bottom, c.expected.bottom) << c.name;
  }
}

// A metafile record whose picture fills its 10 x 10 frame in red.
ArchiveWriter RedRecord(int16_t right, int16_t bottom, uint16_t unitsPerInch, std::vector<uint8_t> emf = {}) {
  // An empty vector asks for the default picture, so a case that wants unusable bytes has to pass
  // at least one byte.
  if (emf.empty()) {
    EmfWriter e(10, 10);
    // The null pen keeps an outline in another colour off the edge of the square, which would
    // shrink the red box.
    e.Select(e.Brush(BS_SOLID, RGB(255, 0, 0))).Select(EmfWriter::kStock | NULL_PEN);
    e.Poly(EmfWriter::kPolygon16, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    emf = e.Finish();
  }
  ArchiveWriter w;
  docwriter::WriteMetafile(w, MetafileRecord{0, 0, right, bottom, unitsPerInch, emf});
  return w;
}

// The red pixels' bounding box after drawing into the 40 x 20 rectangle at the origin.
RECT RedBox(const CMMetaFile& m, int mode) {
  zvrtest::GdiCanvas canvas(40, 20, RGB(255, 255, 255));
  m.Draw(canvas.dc(), RECT{0, 0, 40, 20}, mode);
  // Starts inverted so that the first red pixel sets all four sides; without one it is returned as
  // it stands.
  RECT box{40, 20, 0, 0};
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      if (canvas.At(x, y) == RGB(255, 0, 0)) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        // Right and bottom are exclusive, as usual for a RECT: red in column 39 gives 40.
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box;
}

// The expected natural size is the header's size times 254 / unitsPerInch, cut to whole pixels: 50
// at 1440 per inch is 8.8, hence 8, and 1 comes out as 0. With 0 units per inch the picture fills
// the rectangle even in a placing mode.
TEST(MetaFileTest, DrawsIntoThePlaceOfItsMode) {
  struct Case {
    const char* name;
    int16_t right, bottom;
    uint16_t unitsPerInch;
    int mode;
    RECT expected;
  };
  // At 254 units per inch the natural size is the header's size in logical units.
  const Case cases[] = {
      {"no units per inch: stretched whatever the mode", 10, 10, 0, 5, {0, 0, 40, 20}},
      {"no units per inch, top left", 10, 10, 0, 1, {0, 0, 40, 20}},
      {"top left at natural size", 10, 10, 254, 1, {0, 0, 10, 10}},
      {"centred", 10, 10, 254, 5, {15, 5, 25, 15}},
      {"bottom right", 10, 10, 254, 9, {30, 10, 40, 20}},
      {"fit", 10, 10, 254, 11, {10, 0, 30, 20}},
      {"stretched", 10, 10, 254, 10, {0, 0, 40, 20}},
      {"1440 per inch: a fifth", 50, 50, 1440, 1, {0, 0, 8, 8}},
      // A natural size that comes out empty: the modes that keep the rectangle still play.
      {"1 x 1 at 1440 per inch, mode 0", 1, 1, 1440, 0, {0, 0, 40, 20}},
      {"1 x 1 at 1440 per inch, stretched", 1, 1, 1440, 10, {0, 0, 40, 20}},
      {"1 x 1 at 1440 per inch, mode 12", 1, 1, 1440, 12, {0, 0, 40, 20}},
  };
  for (const Case& c : cases) {
    CMMetaFile m;
    testsupport::ReadBack(RedRecord(c.right, c.bottom, c.unitsPerInch), m);
    ASSERT_TRUE(m.HasPicture()) << c.name;
    const RECT got = RedBox(m, c.mode);
    EXPECT_EQ(got.left, c.expected.left) << c.name;
    EXPECT_EQ(got.top, c.expected.top) << c.name;
    EXPECT_EQ(got.right, c.expected.right) << c.name;
    EXPECT_EQ(got.bottom, c.expected.bottom) << c.name;
  }
}

// Without a picture no mode draws; with an empty or inverted natural size the modes
// that place or fit it draw nothing (and never divide by it).
TEST(MetaFileTest, NoPictureOrNoNaturalSizeToPlaceDrawsNothing) {
  // Equals the untouched starting box of RedBox, its answer when no pixel is red.
  const RECT nothing{40, 20, 0, 0};
  struct Case {
    const char* name;
    ArchiveWriter record;
    bool picture;
    std::vector<int> modes;
  };
  // Modes 0, 10 and 12 are left out because they keep the whole rectangle and still draw with an
  // empty natural size.
  const std::vector<int> placing{1, 2, 3, 4, 5, 6, 7, 8, 9, 11};
  const Case cases[] = {
      {"natural width 0", RedRecord(0, 10, 254), true, placing},
      {"natural height below 0", RedRecord(10, -3, 254), true, placing},
      {"1 x 1 at 1440 per inch", RedRecord(1, 1, 1440), true, placing},
      {"natural width 0, height below 0", RedRecord(0, -3, 254), true, placing},
      {"bytes that are no metafile", RedRecord(10, 10, 254, {1, 2, 3, 4, 5}), false, {0, 1, 5, 10, 11}},
      {"no bytes", RedRecord(10, 10, 254, {0}), false, {0, 1, 5, 10, 11}},
  };
  for (const Case& c : cases) {
    for (const int mode : c.modes) {
      CMMetaFile m;
      testsupport::ReadBack(c.record, m);
      EXPECT_EQ(m.HasPicture(), c.picture) << c.name;
      const RECT got = RedBox(m, mode);
      // Two sides are enough: a single red pixel brings left below 40 and right above 0.
      EXPECT_TRUE(got.left == nothing.left && got.right == nothing.right) << c.name << " mode " << mode;
    }
  }
}

}  // namespace
