/*
 * Draws pictures, video stills, bitmap buttons and grids onto small in-memory canvases and
 * compares the pixels with rows of letters or with computed colours. A test fills an ObjectRecord,
 * has ReadObject turn it into a CPageObject, changes fields where a state matters, and then paints
 * it. The expected pixels pin down placement, clipping, key colours, blending weights and
 * rounding. Two tests call BlendImage directly on raw buffers, and the grid tests also read and
 * set cells without drawing.
 */
#include <gtest/gtest.h>
#include <optional>

#include "document/RenderTestUtil.h"

using namespace rendertest;
using docwriter::ObjectRecord;
using zvrtest::GdiCanvas;

namespace {

// The same letters serve for building art and for reading a canvas back, so expected rows can be
// compared with the art itself.
const Legend kColours = {{'.', kBlack}, {'W', kWhite}, {'R', kRed}, {'G', kGreen}, {'B', kBlue}, {'Y', kYellow}};
// Each row is the one above moved left by one, so a colour occurs once in every row and column and
// a picture drawn one pixel off cannot match.
const std::vector<std::string> kArt = {"RGBY", "GBYR", "BYRG", "YRGB"};

ObjectRecord PictureObject(std::array<int32_t, 4> rect, std::vector<std::string> art = kArt) {
  ObjectRecord o = Object(OBJ_PICTURE, rect);
  o.slots[0] = Art(art, kColours);
  return o;
}

// Paints on a fresh canvas and returns it as letters. On the default black page an untouched pixel
// reads as a dot, the same as a black picture pixel; tests that must tell them apart pass another
// page colour.
std::vector<std::string> Drawn(CPageObject& o, int w, int h, COLORREF page = kBlack) {
  GdiCanvas canvas(w, h, page);
  o.Draw(canvas.dc(), nullptr, 0, 0);
  return Picture(canvas, kColours);
}

// ---- pictures ----

TEST(PictureDrawing, AtTheViewAndClippedToTheRectangle) {
  // The view moves the picture to x 1, one pixel left of the rectangle, so its first column is cut
  // off and GBY lands on x 2 to 4. The fourth row would fall on y 4, the exclusive bottom edge,
  // and is cut off too.
  ObjectRecord spec = PictureObject({2, 1, 5, 4});
  spec.stretched = 0;
  spec.view = {-1, 0};
  auto o = ReadObject(spec);
  EXPECT_EQ(Drawn(*o, 6, 5), (std::vector<std::string>{"......", "..GBY.", "..BYR.", "..YRG.", "......"}));
}

// Slot 1 replaces slot 0 while the first parameter is 1. The 2 x 2 copy keeps its own size in the
// 4 x 4 rectangle, and clearing the parameter brings the original back although the copy is still
// held.
TEST(PictureDrawing, TheTransformedCopyIsShownWhileItExists) {
  ObjectRecord spec = PictureObject({0, 0, 4, 4});
  spec.slots[1] = Solid(2, 2, kWhite);
  spec.params[0] = 1;
  auto o = ReadObject(spec);
  EXPECT_EQ(Drawn(*o, 4, 4), (std::vector<std::string>{"WW..", "WW..", "....", "...."}));
  o->m_nParam1 = 0;
  EXPECT_EQ(Drawn(*o, 4, 4), kArt);
}

TEST(PictureDrawing, KeyColourLeavesThePage) {
  ObjectRecord spec = PictureObject({0, 0, 4, 4});
  spec.flags[0] = 1;
  spec.colors[0] = kBlue;
  auto o = ReadObject(spec);
  EXPECT_EQ(Drawn(*o, 4, 4, kWhite), (std::vector<std::string>{"RGWY", "GWYR", "WYRG", "YRGW"}));
}

// Key pixels show the yellow fill instead of the page, as does the part of the rectangle the 2 x 2
// picture does not reach. The canvas is one pixel larger each way to show where the fill ends.
TEST(PictureDrawing, OpaqueFillsTheRectangleFirst) {
  ObjectRecord spec = PictureObject({0, 0, 6, 2}, {"RG", "GR"});
  spec.opaque = 1;
  spec.background = kYellow;
  spec.flags[0] = 1;
  spec.colors[0] = kGreen;
  auto o = ReadObject(spec);
  EXPECT_EQ(Drawn(*o, 7, 3), (std::vector<std::string>{"RYYYYY.", "YRYYYY.", "......."}));
}

TEST(PictureDrawing, ABufferShorterThanItsSizeIsNotRead) {
  auto o = ReadObject(PictureObject({0, 0, 4, 4}));
  // A 4 x 4 picture needs 48 bytes; 47 must draw nothing at all, not the rows that are complete.
  o->m_images[0].m_bits.resize(4 * 4 * 3 - 1);
  EXPECT_EQ(Drawn(*o, 4, 4), std::vector<std::string>(4, "...."));
  o->m_images[0].m_bits.resize(4 * 4 * 3);
  // The same rule from the other side: 48 bytes are now too few, since a height of 5 asks for 60.
  o->m_images[0].m_nHeight = 5;
  EXPECT_EQ(Drawn(*o, 4, 4), std::vector<std::string>(4, "...."));
}

struct BlendCase {
  const char* name;
  double opacity;
  BYTE picture;  // grey level of the picture over a black page
  // Without a value slot 2 stays unset and the opacity alone weighs the picture.
  std::optional<std::vector<BYTE>> maskRed;  // one row of mask pixels (red bytes)
  std::vector<BYTE> expected;                // grey level of the four columns
};

class BlendedPicture : public testing::TestWithParam<BlendCase> {};

TEST_P(BlendedPicture, MixesThePictureIntoThePage) {
  const BlendCase& c = GetParam();
  ObjectRecord spec = Object(OBJ_PICTURE, {0, 0, 4, 1});
  spec.slots[0] = Bytes3(4, 1, c.picture, c.picture, c.picture);
  spec.useMask = 1;
  spec.opacity = c.opacity;
  if (c.maskRed) {
    docwriter::PictureRecord mask;
    mask.width = static_cast<int32_t>(c.maskRed->size());
    mask.height = 1;
    // The weight sits in the first byte of each pixel and the other two stay 0, so a blend that
    // read or averaged the other channels would come out too dark.
    for (BYTE r : *c.maskRed) mask.pixels.insert(mask.pixels.end(), {r, 0, 0});
    spec.slots[2] = mask;
  }
  auto o = ReadObject(spec);
  // Over black the page adds nothing, so a result is simply the picture's grey times its weight.
  GdiCanvas canvas(4, 1, kBlack);
  o->Draw(canvas.dc(), nullptr, 0, 0);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetGValue(canvas.At(x, 0)), c.expected[x]) << c.name << " column " << x;

  // A repaint of the right half only gives the same pixels there: the mask stays
  // aligned with the picture.
  GdiCanvas part(4, 1, kBlack);
  // Column 1 is the telling one. With the mask 255, 0, 51 it must stay 0; a mask that started
  // again at the clip edge would give 200 there.
  IntersectClipRect(part.dc(), 1, 0, 4, 1);
  o->Draw(part.dc(), nullptr, 0, 0);
  EXPECT_EQ(part.At(0, 0), kBlack) << c.name;
  for (int x = 1; x < 4; ++x) EXPECT_EQ(GetGValue(part.At(x, 0)), c.expected[x]) << c.name << " part " << x;
}

// The weight is mask / 255 times the opacity, with the opacity held to at most 1. For grey 200 a
// mask of 128 gives 100, 51 gives 40, and 255 at opacity 0.5 gives 100. A mask narrower than the
// picture wraps, so column 3 of the three-pixel mask uses its first pixel again.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlendedPicture,
    testing::Values(BlendCase{"half", 0.5, 200, std::nullopt, {100, 100, 100, 100}},
                    BlendCase{"opacity above one", 7.0, 200, std::nullopt, {200, 200, 200, 200}},
                    BlendCase{"a mask of one pixel weighs everything", 1.0, 200, std::vector<BYTE>{128},
                              {100, 100, 100, 100}},
                    BlendCase{"the mask repeats", 1.0, 200, std::vector<BYTE>{255, 0, 51}, {200, 0, 40, 200}},
                    BlendCase{"mask and opacity", 0.5, 200, std::vector<BYTE>{255, 0}, {100, 0, 100, 0}}),
    [](const testing::TestParamInfo<BlendCase>& i) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so a case
      // name may hold nothing else besides spaces. The names must also differ from each other.
      std::string n = i.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// The same key result is required with no mask and with a full one: the green page shows through
// at both ends, and the white middle covers it completely at opacity 1.
TEST(BlendedPicture, KeyPixelsStayUntouched) {
  ObjectRecord spec = Object(OBJ_PICTURE, {0, 0, 3, 1});
  spec.slots[0] = Art({"RWR"}, kColours);
  spec.useMask = 1;
  spec.opacity = 1.0;
  spec.flags[0] = 1;
  spec.colors[0] = kRed;
  auto withoutMask = ReadObject(spec);
  spec.slots[2] = Bytes3(1, 1, 255, 255, 255);
  auto withMask = ReadObject(spec);
  for (CPageObject* o : {withoutMask.get(), withMask.get()}) {
    GdiCanvas canvas(3, 1, kGreen);
    o->Draw(canvas.dc(), nullptr, 0, 0);
    EXPECT_EQ(Picture(canvas, kColours)[0], "GWG");
  }
}

TEST(BlendImage, CoversTheOverlapOnly) {
  // A 10-pixel source at x = -5 over a 10-pixel destination: columns 0 to 4 get
  // source columns 5 to 9.
  std::vector<BYTE> dst(10 * 3, 0), src(10 * 3);
  // The greys run 1, 11, 21 and so on, all different and none 0, so a shifted column or an
  // unwritten pixel shows up. Destination column 0 must get source column 5, which is 51.
  for (int i = 0; i < 10; ++i) src[i * 3] = src[i * 3 + 1] = src[i * 3 + 2] = static_cast<BYTE>(10 * i + 1);
  const BYTE pattern[3] = {255, 0, 0};
  ASSERT_TRUE(CPageObject::BlendImage(dst.data(), 10, 1, src.data(), 10, 1, pattern, 1, 1, -5, 0, 1.0, 0, FALSE));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(dst[i * 3], i < 5 ? 10 * (i + 5) + 1 : 0) << i;
}

// Twelve bytes are 2 x 2 pixels of three bytes with no padding between rows. Passing one buffer as
// both source and destination is refused like a null one, and the destination keeps its contents.
TEST(BlendImage, RefusesMissingOrSharedBuffersAndSkipsAnEmptyPattern) {
  std::vector<BYTE> a(12, 100), b(12, 200);
  const BYTE pattern[3] = {0, 0, 0};
  EXPECT_FALSE(CPageObject::BlendImage(a.data(), 2, 2, a.data(), 2, 2, pattern, 1, 1, 0, 0, 1.0, 0, FALSE));
  EXPECT_FALSE(CPageObject::BlendImage(nullptr, 2, 2, b.data(), 2, 2, pattern, 1, 1, 0, 0, 1.0, 0, FALSE));
  EXPECT_FALSE(CPageObject::BlendImage(a.data(), 2, 2, nullptr, 2, 2, pattern, 1, 1, 0, 0, 1.0, 0, FALSE));
  EXPECT_EQ(a, std::vector<BYTE>(12, 100));
  // A pattern of no width or height is not used: the opacity alone weighs the source.
  for (auto [w, h] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{-3, 1}}) {
    // Halfway between 100 and 200 is 150. The pattern bytes are 0, so if the pattern were applied
    // after all the result would stay at 100.
    std::vector<BYTE> d(12, 100);
    ASSERT_TRUE(CPageObject::BlendImage(d.data(), 2, 2, b.data(), 2, 2, pattern, w, h, 0, 0, 0.5, 0, FALSE));
    EXPECT_EQ(d, std::vector<BYTE>(12, 150)) << w << "x" << h;
  }
}

// The still is drawn when there is no video window or when the window's ShowsStill answers TRUE;
// an attached window that answers FALSE suppresses it.
TEST(VideoStill, DrawnUnlessTheVideoShowsItsOwnPictures) {
  struct Window : IVideoWindow {
    BOOL HasWindow() const override { return TRUE; }
    void SetVisibleRegion(HRGN, int, int) override {}
    BOOL ShowsStill() const override { return still; }
    BOOL GetShapeRegion(HRGN) const override { return FALSE; }
    BOOL still = FALSE;
  };
  ObjectRecord spec = Object(OBJ_VIDEO, {0, 0, 2, 1});
  spec.slots[0] = Art({"RG"}, kColours);
  auto o = ReadObject(spec);
  EXPECT_EQ(Drawn(*o, 2, 1)[0], "RG");
  auto window = std::make_unique<Window>();
  // Ownership moves to the object below, so this plain pointer is valid only as long as the object
  // keeps the window.
  Window* w = window.get();
  o->m_pVideoWnd = std::move(window);
  EXPECT_EQ(Drawn(*o, 2, 1)[0], "..");
  w->still = TRUE;
  EXPECT_EQ(Drawn(*o, 2, 1)[0], "RG");
}

// ---- bitmap buttons ----

TEST(BitmapButton, OnePictureByStateAtItsOffsetWithItsKey) {
  ObjectRecord spec = Object(OBJ_BITMAP_BUTTON, {1, 1, 3, 3});
  spec.slots[0] = Art({"RR", "RB"}, kColours);
  spec.slots[1] = Art({"GB", "GG"}, kColours);
  spec.slots[2] = Art({"YY", "BY"}, kColours);
  // Two x, y pairs, for hover and pressed; the normal picture has no offset. Hover moves one pixel
  // right and pressed one down, which takes both past the 2 x 2 rectangle, and they are not
  // clipped to it.
  spec.offsets = {1, 0, 0, 1};
  // The third flag is 0 although its colour is set, so the blue pixel of the pressed picture is
  // drawn.
  spec.flags = {1, 1, 0};
  spec.colors = {kBlue, kBlue, kBlue};
  auto o = ReadObject(spec);
  const std::vector<std::string> expected[3] = {
      {"....", ".RR.", ".R..", "...."},
      {"....", "..G.", "..GG", "...."},
      {"....", "....", ".YY.", ".BY."},  // no key in the pressed state
  };
  for (int state = 0; state < 3; ++state) {
    o->m_nMouseState = state;
    EXPECT_EQ(Drawn(*o, 4, 4), expected[state]) << "state " << state;
  }
  // A state without its picture draws nothing.
  o->m_images[1].Free();
  // The normal picture is still present, yet hover does not fall back to it.
  o->m_nMouseState = 1;
  EXPECT_EQ(Drawn(*o, 4, 4), std::vector<std::string>(4, "...."));
}

TEST(BitmapButton, FramedButtonPushesItsPictureWhenPressed) {
  ObjectRecord spec = Object(OBJ_BITMAP_BUTTON, {0, 0, 30, 30});
  spec.slots[0] = Solid(6, 4, kRed);
  spec.options[0] = 1;
  // The picture starts one system edge inside the button, so the expected positions are built from
  // these metrics instead of fixed numbers.
  const int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
  for (int state = 0; state < 3; ++state) {
    auto o = ReadObject(spec);
    // Moves the button away from the canvas corner so that the frame one pixel outside it, at 2,
    // 2, can be seen.
    o->m_rect = {3, 3, 33, 33};
    o->m_nMouseState = state;
    GdiCanvas canvas(40, 40, kWhite);
    o->Draw(canvas.dc(), nullptr, 0, 0);
    const int shift = state == 2 ? 1 : 0;
    // The picture's bottom corners (its top-left one may lie on the focus rectangle).
    EXPECT_EQ(canvas.At(3 + ex + shift, 3 + ey + 3 + shift), kRed) << state;
    EXPECT_EQ(canvas.At(3 + ex + 5 + shift, 3 + ey + 3 + shift), kRed) << state;
    // The row below and the column right of the picture must not be red: it keeps its 6 x 4 size,
    // and the pressed state shifts it by one pixel without stretching it.
    EXPECT_NE(canvas.At(3 + ex + shift, 3 + ey + 4 + shift), kRed) << state;
    EXPECT_NE(canvas.At(3 + ex + 6 + shift, 3 + ey + shift), kRed) << state;
    // Hovered and pressed: a black frame one pixel outside the button.
    EXPECT_EQ(canvas.At(2, 2) == kBlack, state != 0) << state;
    // The button's size comes from its picture plus an edge on both sides, not from the 30 x 30
    // rectangle. With edges of 2 pixels its far corner is at 3 + 6 + 4 = 13 across and 11 down,
    // the first pixel outside.
    EXPECT_EQ(canvas.At(3 + 6 + 2 * ex, 3 + 4 + 2 * ey) == kBlack, state != 0) << state;
  }
}

TEST(BitmapButton, AlphaAtlasBlendsTheStateOverThePage) {
  // A 4 x 2 atlas: normal red, hover green, pressed (bottom-left) blue, and the alphas
  // in the bottom-right quadrant: 255 for normal, 0 for hover, 128 for pressed.
  ObjectRecord spec = Object(OBJ_BITMAP_BUTTON, {0, 0, 2, 1});
  docwriter::PictureRecord atlas = Art({"RRGG", "BB.."}, kColours);
  for (int i : {2, 3}) {
    // Index 4 + i is the second row of the four-pixel-wide atlas. One pixel carries the alphas of
    // all three states, one in each byte.
    atlas.pixels[(4 + i) * 3 + 0] = 255;
    atlas.pixels[(4 + i) * 3 + 1] = 0;
    atlas.pixels[(4 + i) * 3 + 2] = 128;
  }
  spec.slots[0] = atlas;
  spec.options[1] = 1;
  auto o = ReadObject(spec);
  // Normal covers the page and hover leaves it yellow. Pressed mixes blue at 128 with yellow at
  // 127, and each channel comes out one below the exact 127 and 128, so a change of rounding fails
  // here.
  const COLORREF expected[3] = {kRed, kYellow, RGB(126, 126, 127)};
  for (int state = 0; state < 3; ++state) {
    o->m_nMouseState = state;
    GdiCanvas canvas(3, 2, kYellow);
    o->Draw(canvas.dc(), nullptr, 0, 0);
    // The button is one quadrant: 2 x 1.
    EXPECT_EQ(canvas.At(0, 0), expected[state]) << state;
    EXPECT_EQ(canvas.At(1, 0), expected[state]) << state;
    EXPECT_EQ(canvas.At(2, 0), kYellow) << state;
    EXPECT_EQ(canvas.At(0, 1), kYellow) << state;
  }
}

// ---- grids ----

ObjectRecord Grid(int columns, int rows, int initial) {
  // The fourth parameter is the state every cell starts with. States 1 to 3 show slots 0 to 2 and
  // state 0 shows nothing.
  ObjectRecord spec = Object(OBJ_GRID, {1, 0, 40, 40});
  spec.params = {columns, rows, 0, initial, 0};
  spec.slots[0] = Art({"RR", "R."}, kColours);
  spec.slots[1] = Solid(2, 2, kGreen);
  spec.slots[2] = Solid(2, 2, kBlue);
  spec.flags = {0, 0, 1};
  spec.colors = {0, 0, kBlue};  // the pressed picture is all key
  return spec;
}

TEST(GridDrawing, CellsShowTheirStatePictures) {
  // A cell takes the 2 x 2 size of the pictures. In the second row the first cell is blank because
  // its state is 0, the third because its picture consists of key pixels.
  auto o = ReadObject(Grid(3, 2, 1));
  o->SetGridCell(2, 0, 2);
  o->SetGridCell(3, 2, 3);
  o->SetGridCell(1, 2, 0);
  EXPECT_EQ(Drawn(*o, 8, 5), (std::vector<std::string>{
                                 ".RRGGRR.",
                                 ".R.GGR..",
                                 "...GG...",
                                 "...GG...",
                                 "........",
                             }));
}

TEST(GridCells, WholeRowsColumnsAndTheGrid) {
  auto o = ReadObject(Grid(3, 2, 0));
  // Lists the states row by row, three digits to a row, so "000111" means that row 2 is set.
  auto cells = [&] {
    std::string s;
    for (int r = 1; r <= 2; ++r)
      for (int c = 1; c <= 3; ++c) s += static_cast<char>('0' + o->GetGridCell(c, r));
    return s;
  };
  EXPECT_EQ(cells(), "000000");
  // When setting, a 0 stands for the whole line: column 0 with row 2 fills that row, column 2 with
  // row 0 fills that column, and 0, 0 fills the grid. Reading has no such meaning, so a 0 there
  // gives -1.
  o->SetGridCell(0, 2, 1);
  EXPECT_EQ(cells(), "000111");
  o->SetGridCell(2, 0, 2);
  EXPECT_EQ(cells(), "020121");
  o->SetGridCell(3, 1, 3);
  EXPECT_EQ(cells(), "023121");
  for (auto [c, r] : {std::pair{4, 1}, std::pair{-1, 1}, std::pair{1, 3}, std::pair{1, -1}}) {
    o->SetGridCell(c, r, 9);
    EXPECT_EQ(cells(), "023121") << c << "," << r;
  }
  o->SetGridCell(0, 0, 1);
  EXPECT_EQ(cells(), "111111");
  for (auto [c, r] : {std::pair{4, 1}, std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 3}})
    EXPECT_EQ(o->GetGridCell(c, r), -1) << c << "," << r;
}

TEST(GridCells, AGridOfNoCellsOrTooManyHasNone) {
  // The pair -4, -4 has a positive product, so each count must be checked by itself. 100000 x
  // 100000 exceeds a 32-bit int, and 1001 x 1000 lies just above the limit of 1000000 cells.
  const std::pair<int, int> sizes[] = {{0, 5}, {5, 0}, {-2, 3}, {3, -2}, {-4, -4}, {100000, 100000}, {1001, 1000}};
  for (auto [columns, rows] : sizes) {
    auto o = ReadObject(Grid(columns, rows, 1));
    EXPECT_EQ(o->GetGridCell(1, 1), -1) << columns << "x" << rows;
    o->SetGridCell(0, 0, 2);
    EXPECT_TRUE(o->m_gridCells.empty()) << columns << "x" << rows;
    EXPECT_EQ(Drawn(*o, 4, 4), std::vector<std::string>(4, "....")) << columns << "x" << rows;
  }
  // The limit itself is allowed.
  auto o = ReadObject(Grid(1000, 1000, 1));
  EXPECT_EQ(o->GetGridCell(1000, 1000), 1);
}

TEST(GridCells, CellUnderAPoint) {
  auto o = ReadObject(Grid(3, 2, 0));
  // Six by four pixels hold the 3 x 2 cells of 2 x 2 exactly, so the right and bottom edges, x 16
  // and y 24, are already outside.
  o->m_rect = {10, 20, 16, 24};
  struct Case {
    int x, y, column, row;
  };
  // Column and row are found separately, and a point outside in one direction still gets its
  // number in the other. For x 15 the column is (15 - 10) / 2 + 1 = 3.
  const Case cases[] = {{10, 20, 1, 1}, {11, 21, 1, 1}, {12, 20, 2, 1}, {15, 23, 3, 2},
                        {16, 20, -1, 1}, {10, 24, 1, -1}, {30, 30, -1, -1}};
  for (const Case& c : cases) {
    const POINT cell = o->GridCellFromPoint(c.x, c.y);
    EXPECT_EQ(cell.x, c.column) << c.x << "," << c.y;
    EXPECT_EQ(cell.y, c.row) << c.x << "," << c.y;
  }
  // Without a cell picture there is no cell to be in.
  o->m_images[0].Free();
  EXPECT_EQ(o->GridCellFromPoint(11, 21).x, -1);
}

}  // namespace
