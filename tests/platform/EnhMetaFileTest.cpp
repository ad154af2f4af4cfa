/*
 * The tests build metafiles record by record in memory, play them onto a small canvas and compare
 * the pixels with pictures written as rows of letters. EmfWriter makes the bytes,
 * SetEnhMetaFileBits turns them into a handle, PlayEnhMetaFile draws that handle into a rectangle,
 * and the canvas is then read back through a colour legend. The first tests cover drawing,
 * mapping, state and clipping. The later ones damage the bytes, to separate input that gives no
 * handle, a record that is skipped and a record that ends the playback. The last one plays
 * metafiles from disk against reference pictures.
 */
#include "platform/win32/EnhMetaFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/EmfWriter.h"
#include "support/GdiCanvas.h"
#include "support/Ppm.h"

namespace {

using testsupport::EmfWriter;
using zvrtest::GdiCanvas;

// A COLORREF keeps red in its lowest byte, so kRed is 0x0000FF. The bitmap pixels further down are
// written the other way round, with red as 0xFF0000.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
const std::map<COLORREF, char> kLegend = {{kWhite, '.'}, {kBlack, '#'}, {kRed, 'R'}, {kBlue, 'B'}, {kGreen, 'G'}};

// Plays the bytes into the rectangle of a white canvas; the result of the call in *played.
std::vector<std::string> PlayInto(const std::vector<uint8_t>& bytes, int w, int h, RECT target,
                                  BOOL* played = nullptr) {
  GdiCanvas canvas(w, h, kWhite);
  HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  // This cannot be an ASSERT, which needs a function that returns void. The handle is deleted
  // below, before the canvas is read, since the pixels no longer depend on it.
  EXPECT_NE(emf, nullptr);
  const BOOL ok = PlayEnhMetaFile(canvas.dc(), emf, &target);
  if (played) *played = ok;
  DeleteEnhMetaFile(emf);
  return canvas.Map(kLegend);
}

std::vector<std::string> Play(const std::vector<uint8_t>& bytes, int w, int h) {
  // When the frame has the size of the canvas, as in most callers, one metafile unit is one pixel.
  return PlayInto(bytes, w, h, RECT{0, 0, w, h});
}

// A red square filled without outline at (2, 2)-(6, 6) of a 8 x 8 frame.
EmfWriter RedSquare() {
  EmfWriter e(8, 8);
  // Without an outline the fill leaves out the right and bottom edges: corners at 2 and 6 paint
  // columns and rows 2 to 5. The writer is returned unfinished so that callers can append records.
  e.Select(e.Brush(BS_SOLID, kRed)).Select(EmfWriter::kStock | NULL_PEN);
  e.Poly(EmfWriter::kPolygon16, {{2, 2}, {6, 2}, {6, 6}, {2, 6}});
  return e;
}

// A line leaves out its last point. The first one, from x = 1 to 6, paints columns 1 to 5 with the
// default black pen. The polyline turns at (3, 3), which is painted, and ends at (3, 1), which is
// not, so row 1 keeps its white pixel after the black line.
TEST(EnhMetaFileTest, LinesFollowThePixelRulesOfTheDrawingCalls) {
  EmfWriter e(8, 4);
  e.Record(EmfWriter::kMoveToEx, {1, 1}).Record(EmfWriter::kLineTo, {6, 1});
  e.Select(e.Pen(PS_SOLID, 0, kBlue));
  e.Poly(EmfWriter::kPolyline16, {{0, 3}, {3, 3}, {3, 1}});
  // A Bézier whose control points lie on its chord is that straight line.
  e.Select(EmfWriter::kStock | BLACK_PEN).Poly(EmfWriter::kPolyBezier16, {{4, 3}, {5, 3}, {6, 3}, {8, 3}});
  EXPECT_EQ(Play(e.Finish(), 8, 4), (std::vector<std::string>{"........", ".#####..", "...B....", "BBBB####"}));
}

TEST(EnhMetaFileTest, PolygonsFillWithTheBrushAndItsFillMode) {
  EXPECT_EQ(Play(RedSquare().Finish(), 8, 8),
            (std::vector<std::string>{"........", "........", "..RRRR..", "..RRRR..", "..RRRR..", "..RRRR..",
                                      "........", "........"}));
  // Two nested squares: alternate leaves a hole, winding (same direction) fills it.
  for (const int mode : {ALTERNATE, WINDING}) {
    // Row 1 crosses only the outer square and is filled in both modes. Row 3 also crosses the
    // inner one: there the crossings are even, which alternate leaves open, while the winding
    // count is 2, which is not zero and so is filled.
    EmfWriter e(8, 8);
    e.Record(EmfWriter::kSetPolyFillMode, {mode});
    e.Select(e.Brush(BS_SOLID, kBlue)).Select(EmfWriter::kStock | NULL_PEN);
    e.PolyPolygon16({{{1, 1}, {7, 1}, {7, 7}, {1, 7}}, {{3, 3}, {5, 3}, {5, 5}, {3, 5}}});
    const std::vector<std::string> pic = Play(e.Finish(), 8, 8);
    EXPECT_EQ(pic[1], ".BBBBBB.");
    EXPECT_EQ(pic[3], mode == ALTERNATE ? ".BB..BB." : ".BBBBBB.") << mode;
  }
}

// The lines repeat every 8 pixels counted from the device origin, not from the shape. Vertical
// lines fall on columns 0 and 8, and the diagonal moves one column to the right with each row.
TEST(EnhMetaFileTest, HatchedBrushesLayTheirLinesFromTheDeviceOrigin) {
  struct Case {
    const char* name;
    int hatch;
    int bkMode;
    std::vector<std::string> expected;
  };
  // The background mode decides about the gaps between the lines: opaque paints them in the
  // background colour, here green, and transparent leaves the canvas showing.
  const Case cases[] = {
      {"horizontal, opaque", 0, OPAQUE, {"RRRRRRRRRR", "GGGGGGGGGG", "GGGGGGGGGG"}},
      {"vertical, transparent", 1, TRANSPARENT, {"R.......R.", "R.......R.", "R.......R."}},
      {"forward diagonal", 2, TRANSPARENT, {"R.......R.", ".R.......R", "..R......."}},
  };
  for (const Case& c : cases) {
    EmfWriter e(10, 3);
    e.Record(EmfWriter::kSetBkMode, {c.bkMode}).Record(EmfWriter::kSetBkColor, {static_cast<int32_t>(kGreen)});
    e.Select(e.Brush(2, kRed, c.hatch)).Select(EmfWriter::kStock | NULL_PEN);
    e.Poly(EmfWriter::kPolygon16, {{0, 0}, {10, 0}, {10, 3}, {0, 3}});
    EXPECT_EQ(Play(e.Finish(), 10, 3), c.expected) << c.name;
  }
}

TEST(EnhMetaFileTest, RectanglesAndEllipsesMatchTheDrawingCalls) {
  // The same shapes drawn directly and through a metafile give the same pixels.
  for (const uint32_t type : {uint32_t(EmfWriter::kRectangle), uint32_t(EmfWriter::kEllipse)}) {
    GdiCanvas direct(12, 10, kWhite);
    HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
    HBRUSH brush = CreateSolidBrush(kRed);
    HPEN oldPen = SelectObject(direct.dc(), pen);
    HBRUSH oldBrush = SelectObject(direct.dc(), brush);
    if (type == EmfWriter::kRectangle) {
      Rectangle(direct.dc(), 1, 2, 11, 9);
    } else {
      Ellipse(direct.dc(), 1, 2, 11, 9);
    }
    // A pen or brush must be out of the context before it can be deleted, so the old ones go back
    // first.
    SelectObject(direct.dc(), oldPen);
    SelectObject(direct.dc(), oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);

    EmfWriter e(12, 10);
    e.Select(e.Pen(PS_SOLID, 1, kBlue)).Select(e.Brush(BS_SOLID, kRed));
    // The record takes the same four numbers as the direct call. A player that shifted an edge by
    // one would differ from the direct drawing here.
    e.Record(type, {1, 2, 11, 9});
    EXPECT_EQ(Play(e.Finish(), 12, 10), direct.Map(kLegend)) << type;
  }
}

TEST(EnhMetaFileTest, FrameIsScaledIntoTheRectangleAndMirroredWhenInverted) {
  const std::vector<uint8_t> bytes = RedSquare().Finish();
  struct Case {
    const char* name;
    RECT target;
    std::vector<std::string> expected;
  };
  // The frame is 8 x 8 in each case. At half size the square from 2 to 6 covers 1 to 3, which is
  // columns 1 and 2. Moving the target by 4 makes them 5 and 6. A target of 8 x 4 halves the
  // height alone.
  const Case cases[] = {
      {"half size", {0, 0, 4, 4}, {"........", ".RR.....", ".RR.....", "........"}},
      {"moved", {4, 0, 8, 4}, {"........", ".....RR.", ".....RR.", "........"}},
      {"stretched wide", {0, 0, 8, 4}, {"........", "..RRRR..", "..RRRR..", "........"}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayInto(bytes, 8, 4, c.target), c.expected) << c.name;
  // A square in the left half appears in the right half of an inverted rectangle.
  EmfWriter e(8, 4);
  e.Select(e.Brush(BS_SOLID, kGreen)).Select(EmfWriter::kStock | NULL_PEN);
  e.Poly(EmfWriter::kPolygon16, {{0, 0}, {3, 0}, {3, 4}, {0, 4}});
  // The left side of the target is 8 and the right side 0, so x lands on 8 - x and the span 0 to 3
  // becomes 5 to 8.
  EXPECT_EQ(PlayInto(e.Finish(), 8, 4, RECT{8, 0, 0, 4}),
            (std::vector<std::string>{".....GGG", ".....GGG", ".....GGG", ".....GGG"}));
}

TEST(EnhMetaFileTest, MappingModesAndWorldTransformPlaceTheLogicalUnits) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, std::vector<int32_t>>> setup;
    RECT logical;   // the rectangle filled, logical units
    RECT expected;  // the red pixels, device units of the 10 x 10 frame
  };
  // Record fields are 32-bit integers, while a world transform holds floats. The bits are copied
  // unchanged; a cast would turn the number into an integer.
  auto f = [](float v) {
    int32_t i;
    std::memcpy(&i, &v, 4);
    return i;
  };
  // Each case can be followed by hand. With origins, x = 10 lands on 10 - 10 + 1 = 1. Anisotropic,
  // 50 units at 10/100 give 5 pixels across and 25 at 10/50 give 5 down. Isotropic, the scales 0.1
  // and 0.05 both become 0.05, so 100 units give 5. High metric, 40 units are 4 pixels upward from
  // row 10. The transform takes (2, 2) to (2 * 2 + 1, 2 * 3 + 1) = (5, 7).
  const Case cases[] = {
      {"text mode with origins",
       {{EmfWriter::kSetWindowOrgEx, {10, 10}}, {EmfWriter::kSetViewportOrgEx, {1, 2}}},
       {10, 10, 14, 13},
       {1, 2, 5, 5}},
      {"anisotropic extents",
       {{EmfWriter::kSetMapMode, {MM_ANISOTROPIC}},
        {EmfWriter::kSetWindowExtEx, {100, 50}},
        {EmfWriter::kSetViewportExtEx, {10, 10}}},
       {0, 0, 50, 25},
       {0, 0, 5, 5}},
      {"isotropic takes the smaller scale",
       {{EmfWriter::kSetMapMode, {MM_ISOTROPIC}},
        {EmfWriter::kSetWindowExtEx, {100, 100}},
        {EmfWriter::kSetViewportExtEx, {10, 5}}},
       {0, 0, 100, 100},
       {0, 0, 5, 5}},
      // Hundredths of a millimetre upward from the origin at the bottom: the
      // reference device has 10 pixels per millimetre.
      {"high metric",
       {{EmfWriter::kSetMapMode, {MM_HIMETRIC}}, {EmfWriter::kSetViewportOrgEx, {0, 10}}},
       {0, 0, 30, 40},
       {0, 6, 3, 10}},
      {"world transform scale and move",
       {{EmfWriter::kSetWorldTransform, {f(2), f(0), f(0), f(3), f(1), f(1)}}},
       {0, 0, 2, 2},
       {1, 1, 5, 7}},
  };
  for (const Case& c : cases) {
    EmfWriter e(10, 10);
    // The records keep the order of the table: the map mode comes before the extents that depend
    // on it, and the window extent before the viewport extent.
    for (const auto& [type, fields] : c.setup) e.Record(type, fields);
    e.Select(e.Brush(BS_SOLID, kRed)).Select(EmfWriter::kStock | NULL_PEN);
    e.Poly(EmfWriter::kPolygon, {{c.logical.left, c.logical.top},
                                 {c.logical.right, c.logical.top},
                                 {c.logical.right, c.logical.bottom},
                                 {c.logical.left, c.logical.bottom}});
    const std::vector<std::string> pic = Play(e.Finish(), 10, 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        // Right and bottom are exclusive. All 100 pixels are checked, so paint outside the
        // expected rectangle fails as well as a gap inside it.
        const bool inside = x >= c.expected.left && x < c.expected.right && y >= c.expected.top && y < c.expected.bottom;
        EXPECT_EQ(pic[y][x], inside ? 'R' : '.') << c.name << " at " << x << "," << y;
      }
  }
}

TEST(EnhMetaFileTest, SavedStateComesBackAndTheContextIsLeftAsItWas) {
  EmfWriter e(6, 2);
  const uint32_t red = e.Brush(BS_SOLID, kRed), blue = e.Brush(BS_SOLID, kBlue);
  // The state is saved with the red brush, unscaled and unclipped. The records that follow change
  // brush, scale and clip, and each would alter the final picture if the restore missed it.
  e.Select(EmfWriter::kStock | NULL_PEN).Select(red).Record(EmfWriter::kSaveDC, {});
  e.Select(blue).Record(EmfWriter::kSetMapMode, {MM_ANISOTROPIC}).Record(EmfWriter::kSetWindowExtEx, {2, 2});
  e.Record(EmfWriter::kSetViewportExtEx, {1, 1}).Record(EmfWriter::kIntersectClipRect, {0, 0, 1, 1});
  // -1 means the state saved last.
  e.Record(EmfWriter::kRestoreDC, {-1});
  // Red, at logical units, without the clip: the saved state came back.
  e.Record(EmfWriter::kDeleteObject, {static_cast<int32_t>(red)});
  e.Poly(EmfWriter::kPolygon16, {{1, 0}, {5, 0}, {5, 2}, {1, 2}});
  const std::vector<uint8_t> bytes = e.Finish();

  GdiCanvas canvas(6, 2, kWhite);
  HDC dc = canvas.dc();
  // The caller's context gets settings that differ from the defaults, so that a player which
  // merely reset the context would be noticed. Equal window and viewport extents keep one logical
  // unit at one pixel, which lets the target be given in pixels.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 2, 2, nullptr);
  SetViewportExtEx(dc, 2, 2, nullptr);
  SetTextColor(dc, kGreen);
  HBRUSH mine = CreateSolidBrush(kGreen);
  HBRUSH before = SelectObject(dc, mine);
  HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  const RECT target{0, 0, 6, 2};
  EXPECT_TRUE(PlayEnhMetaFile(dc, emf, &target));
  EXPECT_EQ(canvas.Map(kLegend), (std::vector<std::string>{".RRRR.", ".RRRR."}));
  EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
  SIZE ext;
  GetWindowExtEx(dc, &ext);
  EXPECT_EQ(ext.cx, 2);
  EXPECT_EQ(GetTextColor(dc), kGreen);
  // SelectObject returns the object it replaces. Getting mine back shows that the player restored
  // the caller's brush, and it also frees that brush for deletion.
  EXPECT_EQ(SelectObject(dc, before), mine);
  // GetClipRgn copies into an existing region, so one has to be made first. Its result 0 means
  // that the context has no clip region.
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dc, clip), 0) << "no clip region was left behind";
  DeleteObject(clip);
  DeleteObject(mine);
  DeleteEnhMetaFile(emf);
}

TEST(EnhMetaFileTest, ClippingCombinesWithTheContextsOwnClip) {
  EmfWriter e(8, 2);
  // Columns 1 to 6 are let through and column 3 is taken out again, which gives ".RR.RRR." for a
  // fill across the whole width.
  e.Record(EmfWriter::kIntersectClipRect, {1, 0, 7, 2}).Record(EmfWriter::kExcludeClipRect, {3, 0, 4, 2});
  e.Select(e.Brush(BS_SOLID, kRed)).Select(EmfWriter::kStock | NULL_PEN);
  e.Poly(EmfWriter::kPolygon16, {{0, 0}, {8, 0}, {8, 2}, {0, 2}});
  // A copy without region data lifts the metafile's clip, not the context's.
  e.Record(EmfWriter::kExtSelectClipRgn, {0, RGN_COPY});
  e.Select(e.Brush(BS_SOLID, kBlue)).Poly(EmfWriter::kPolygon16, {{0, 1}, {8, 1}, {8, 2}, {0, 2}});
  const std::vector<uint8_t> bytes = e.Finish();
  EXPECT_EQ(Play(bytes, 8, 2), (std::vector<std::string>{".RR.RRR.", "BBBBBBBB"}));

  GdiCanvas canvas(8, 2, kWhite);
  HRGN own = CreateRectRgn(0, 0, 5, 2);
  // The context lets through columns 0 to 4. Red appears where both clips agree, and blue stops at
  // column 4 although the metafile has dropped its own clip by then.
  SelectClipRgn(canvas.dc(), own);
  HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  const RECT target{0, 0, 8, 2};
  PlayEnhMetaFile(canvas.dc(), emf, &target);
  EXPECT_EQ(canvas.Map(kLegend), (std::vector<std::string>{".RR.R...", "BBBBB..."}));
  DeleteEnhMetaFile(emf);
  DeleteObject(own);
}

TEST(EnhMetaFileTest, PathsFillAndStrokeTheirFigures) {
  EmfWriter e(8, 8);
  e.Select(e.Brush(BS_SOLID, kRed)).Select(e.Pen(PS_SOLID, 0, kBlue));
  e.Record(EmfWriter::kBeginPath, {});
  e.Record(EmfWriter::kMoveToEx, {1, 1}).Record(EmfWriter::kLineTo, {6, 1}).Record(EmfWriter::kLineTo, {6, 6});
  // Closing the figure adds the side from (1, 6) back to (1, 1). Without it the left side would
  // have no stroke.
  e.Record(EmfWriter::kLineTo, {1, 6}).Record(EmfWriter::kCloseFigure, {}).Record(EmfWriter::kEndPath, {});
  e.Record(EmfWriter::kStrokeAndFillPath, {0, 0, 0, 0});
  // Nothing was drawn while the path was recorded: the figure is drawn once.
  EXPECT_EQ(Play(e.Finish(), 8, 8),
            (std::vector<std::string>{"........", ".BBBBBB.", ".BRRRRB.", ".BRRRRB.", ".BRRRRB.", ".BRRRRB.",
                                      ".BBBBBB.", "........"}));
}

TEST(EnhMetaFileTest, PieCoversItsQuarter) {
  EmfWriter e(10, 10);
  e.Select(e.Brush(BS_SOLID, kRed)).Select(EmfWriter::kStock | NULL_PEN);
  // Counterclockwise from the right (10, 5) to the top (5, 0): the top-right quarter.
  e.Record(EmfWriter::kPie, {0, 0, 10, 10, 10, 5, 5, 0});
  const std::vector<std::string> pic = Play(e.Finish(), 10, 10);
  // One index is the row and the next the column. The two red samples lie in the top-right quarter
  // and the others in the remaining three, away from the edges, where the result would depend on
  // rounding.
  EXPECT_EQ(pic[2][7], 'R');
  EXPECT_EQ(pic[4][8], 'R');
  EXPECT_EQ(pic[2][2], '.');
  EXPECT_EQ(pic[7][7], '.');
  EXPECT_EQ(pic[7][2], '.');
}

TEST(EnhMetaFileTest, TextIsDrawnWithTheMetafilesFontAndColours) {
  EmfWriter e(40, 20);
  // A negative height asks for the size of the characters themselves, without the leading above
  // them.
  e.Select(e.Font(-14, "Liberation Sans"));
  e.Record(EmfWriter::kSetTextColor, {static_cast<int32_t>(kBlue)});
  e.Record(EmfWriter::kSetBkColor, {static_cast<int32_t>(kGreen)});
  e.Record(EmfWriter::kSetBkMode, {TRANSPARENT});
  e.ExtTextOutW(2, 2, "HH");
  // An opaque rectangle in the background colour, even without text.
  e.ExtTextOutW(30, 0, "", ETO_OPAQUE, RECT{30, 0, 40, 20});
  const std::vector<std::string> pic = Play(e.Finish(), 40, 20);
  int blue = 0, stray = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const char c = pic[y][x];
      if (x >= 30) {
        EXPECT_EQ(c, 'G') << x << "," << y;
      } else if (c == 'B') {
        ++blue;
        // The text hangs down and to the right from (2, 2), so blue to the left of it, above it or
        // in the last two rows is misplaced. The exact glyph pixels are left open, because they
        // depend on the font's outlines.
        if (x < 2 || y < 2 || y >= 18) ++stray;
      }
    }
  EXPECT_GT(blue, 10) << "the two letters show";
  EXPECT_EQ(stray, 0) << "the text hangs from its reference point";
}

TEST(EnhMetaFileTest, DibsAreStretchedAndBlended) {
  // A 2 x 2 picture: red, green / blue, white; stretched to 4 x 4 at (1, 1).
  const std::vector<uint32_t> px = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  for (const bool bits24 : {false, true}) {
    EmfWriter e(6, 6);
    // Each source pixel becomes a 2 x 2 block; the white one cannot be told from the canvas. Both
    // depths must give the same picture, though their rows are laid out differently: two 24-bit
    // pixels take 6 bytes and are padded to 8, two 32-bit pixels fill 8.
    e.StretchDIBits(1, 1, 4, 4, 0, 0, 2, 2, px, 2, 2, bits24);
    EXPECT_EQ(Play(e.Finish(), 6, 6),
              (std::vector<std::string>{"......", ".RRGG.", ".RRGG.", ".BB...", ".BB...", "......"}))
        << (bits24 ? 24 : 32);
  }
  // A copy from the top-down source's second column; then a constant half alpha of
  // black over white.
  EmfWriter e(4, 2);
  // The source rows are red, blue and green, red. Starting at column 1 picks blue above red.
  e.Blit(EmfWriter::kBitBlt, 0, 0, 1, 2, 1, 0, {0xFF0000, 0x0000FF, 0x00FF00, 0xFF0000}, 2, 2, SRCCOPY);
  // The third byte of the blend value is the constant alpha, here 128, and the top byte is 0, so
  // the alpha in the pixels is ignored. Black over white gives 255 - 128 = 127.
  e.Blit(EmfWriter::kAlphaBlend, 2, 0, 2, 2, 0, 0, {0, 0, 0, 0}, 2, 2, 0x00800000u);
  // Premultiplied pixels with their own alpha: half black, and full red, over white.
  e.Blit(EmfWriter::kAlphaBlend, 1, 0, 1, 2, 0, 0, {0x80000000u, 0xFFFF0000u}, 1, 2, 0x01FF0000u);
  // The grey of the blends is not in the legend, so single pixels are read instead of a map.
  GdiCanvas canvas(4, 2, kWhite);
  const std::vector<uint8_t> bytes = e.Finish();
  HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  const RECT target{0, 0, 4, 2};
  PlayEnhMetaFile(canvas.dc(), emf, &target);
  EXPECT_EQ(canvas.At(0, 0), kBlue);
  EXPECT_EQ(canvas.At(0, 1), kRed);
  EXPECT_EQ(canvas.At(1, 0), RGB(127, 127, 127));
  EXPECT_EQ(canvas.At(1, 1), kRed);
  EXPECT_EQ(canvas.At(3, 1), RGB(127, 127, 127));
  DeleteEnhMetaFile(emf);
}

TEST(EnhMetaFileTest, BytesThatAreNoMetafileGiveNoHandle) {
  const std::vector<uint8_t> good = RedSquare().Finish();
  // Writes a 32-bit value in little-endian order into a copy of the valid bytes, so that each case
  // has a single damaged field. In the header, offset 0 is the record type, 4 its size, 40 the
  // signature and 48 the total size.
  auto patched = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 80)},
      {"first record not a header", patched(0, 2)},
      {"header longer than the data", patched(4, 100000)},
      {"header shorter than its fields", patched(4, 40)},
      {"wrong signature", patched(40, 0x12345678)},
      {"total size beyond the data", patched(48, static_cast<uint32_t>(good.size() + 4))},
      {"total size inside the header", patched(48, 40)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(c.bytes.size()), c.bytes.data()), nullptr) << c.name;
  // A size without data is refused as well.
  EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(good.size()), nullptr), nullptr);
  HENHMETAFILE h = SetEnhMetaFileBits(static_cast<UINT>(good.size()), good.data());
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(DeleteEnhMetaFile(h));
  // The second delete has to recognise that the handle is no longer valid, and so does the
  // playback below.
  EXPECT_FALSE(DeleteEnhMetaFile(h));
  GdiCanvas canvas(2, 2);
  const RECT r{0, 0, 2, 2};
  EXPECT_FALSE(PlayEnhMetaFile(canvas.dc(), h, &r)) << "a deleted handle";
}

// Appends a raw record of 32-bit fields to the bytes (before the end record).
std::vector<uint8_t> WithRecord(EmfWriter e, uint32_t type, const std::vector<int32_t>& fields) {
  // The writer is passed by value, so the caller's records stay as they were. The new record lands
  // between what was drawn before and the blue row at y = 7, and a picture therefore shows which
  // side of it was played.
  e.Record(type, fields);
  // A record that must still draw after the damaged one: a blue pixel row.
  e.Select(e.Brush(BS_SOLID, kBlue)).Select(EmfWriter::kStock | NULL_PEN);
  e.Poly(EmfWriter::kPolygon16, {{0, 7}, {8, 7}, {8, 8}, {0, 8}});
  return e.Finish();
}

TEST(EnhMetaFileTest, RecordsThatLieAboutTheirContentsAreSkipped) {
  struct Case {
    const char* name;
    uint32_t type;
    std::vector<int32_t> fields;
  };
  // The record sizes are right here and the counts or offsets inside them are not. A count of -1
  // reads as 4294967295 points, whose 8 bytes each do not fit into 32 bits, so the check must not
  // wrap. Offsets count from the start of the record with its type and size: 17 fields end at 8 +
  // 68 = 76, and text said to start at 76 has no bytes at all.
  const Case cases[] = {
      {"unknown record", 9999, {1, 2, 3}},
      {"polygon with more points than bytes", EmfWriter::kPolygon16, {0, 0, 0, 0, 100000, 1, 2}},
      {"polygon with a count past 32 bits of bytes", EmfWriter::kPolygon, {0, 0, 0, 0, -1, 1, 2}},
      {"poly-polygon counts beyond the total", EmfWriter::kPolyPolygon16, {0, 0, 0, 0, 1, 1, 50, 0x00010001}},
      {"text longer than the record", EmfWriter::kExtTextOutW,
       {0, 0, 0, 0, 1, 0, 0, 0, 0, 1000000, 76, 0, 0, 0, 0, 0, 0}},
      {"text advances past the record", EmfWriter::kExtTextOutW,
       {0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 76, 0, 0, 0, 0, 0, 1000, 0x00480048}},
      {"bitmap offsets past the record", EmfWriter::kStretchDIBits,
       {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 500, 40, 540, 16, 0, static_cast<int32_t>(SRCCOPY), 2, 2}},
      {"bitmap header claiming more than its size", EmfWriter::kStretchDIBits,
       {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 80, 40, 120, 4, 0, static_cast<int32_t>(SRCCOPY), 1, 1,
        100000, 1, 1, 0x00200001, 0, 0, 0, 0, 0, 0, 0x00FF00FF}},
      {"clip region with more rectangles than bytes", EmfWriter::kExtSelectClipRgn,
       {48, RGN_COPY, 32, RDH_RECTANGLES, 1000, 0, 0, 0, 8, 8, 0, 0, 8, 8}},
      {"restore beyond the saved states", EmfWriter::kRestoreDC, {-5}},
      {"select of an object never made", EmfWriter::kSelectObject, {77}},
      {"short pen record", EmfWriter::kCreatePen, {1}},
  };
  for (const Case& c : cases) {
    // It starts as FALSE, so the TRUE expected below has to come from the call.
    BOOL played = FALSE;
    const std::vector<std::string> pic = PlayInto(WithRecord(RedSquare(), c.type, c.fields), 8, 8, RECT{0, 0, 8, 8}, &played);
    EXPECT_TRUE(played) << c.name;
    EXPECT_EQ(pic[3], "..RRRR..") << c.name;
    EXPECT_EQ(pic[7], "BBBBBBBB") << c.name << ": the records after it still play";
  }
}

// The size leads to the next record, so a wrong one leaves nothing to go on with. 0 would stay in
// place for good, 4 is less than the type and size themselves, 6 is no multiple of four, and the
// last value runs far past the data.
TEST(EnhMetaFileTest, RecordWhoseSizeDoesNotFitEndsThePlayback) {
  for (const uint32_t badSize : {0u, 4u, 6u, 0x7FFFFFF0u}) {
    std::vector<uint8_t> bytes = WithRecord(RedSquare(), 9999, {0});
    // The unknown record sits right before the blue row's brush: find it by its type.
    size_t at = 0;
    // The walk goes from record to record by their sizes, as a player does, and stops while the 8
    // bytes of type and size are still inside the data.
    while (at + 8 <= bytes.size()) {
      uint32_t type, size;
      std::memcpy(&type, &bytes[at], 4);
      std::memcpy(&size, &bytes[at + 4], 4);
      if (type == 9999) break;
      at += size;
    }
    ASSERT_LT(at + 8, bytes.size());
    // Only the size is overwritten. The blue row's records after it are intact, so an empty row 7
    // shows that playback stopped here.
    std::memcpy(&bytes[at + 4], &badSize, 4);
    BOOL played = TRUE;
    const std::vector<std::string> pic = PlayInto(bytes, 8, 8, RECT{0, 0, 8, 8}, &played);
    EXPECT_FALSE(played) << badSize;
    EXPECT_EQ(pic[3], "..RRRR..") << "what came before stays drawn";
    EXPECT_EQ(pic[7], "........") << badSize;
  }
}

// The records are chosen for what they carry besides plain fields: text with its advances, a
// bitmap with its pixels, nested point counts. A cut through any of these leaves a record whose
// contents run past the end.
TEST(EnhMetaFileTest, EveryTruncationPlaysWithoutHarm) {
  EmfWriter e(8, 8);
  e.Select(e.Font(-6, "Liberation Sans")).ExtTextOutW(1, 1, "Ab", 0, RECT{}, {3, 3});
  e.Select(e.Pen(PS_SOLID, 2, kBlue)).Record(EmfWriter::kEllipse, {0, 0, 8, 8});
  e.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, {1, 2, 3, 4}, 2, 2);
  e.PolyPolygon16({{{1, 1}, {3, 1}, {2, 3}}});
  e.Record(EmfWriter::kIntersectClipRect, {0, 0, 4, 4}).Record(EmfWriter::kPie, {0, 0, 8, 8, 8, 4, 4, 0});
  const std::vector<uint8_t> full = e.Finish();
  GdiCanvas canvas(8, 8);
  const RECT target{0, 0, 8, 8};
  // 88 bytes is a whole header, so each length from there on still gives a handle. Lengths that
  // are no multiple of four are included.
  for (size_t n = 88; n <= full.size(); ++n) {
    // A header that claims exactly the bytes there are, so that each cut plays.
    std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<ptrdiff_t>(n));
    const uint32_t size = static_cast<uint32_t>(n);
    std::memcpy(&cut[48], &size, 4);
    HENHMETAFILE h = SetEnhMetaFileBits(size, cut.data());
    ASSERT_NE(h, nullptr) << n;
    // Neither the result nor the picture is checked. What counts is that each playback returns and
    // reads nothing outside its bytes, which a memory checker can confirm.
    PlayEnhMetaFile(canvas.dc(), h, &target);
    DeleteEnhMetaFile(h);
  }
}

TEST(EnhMetaFileTest, DrawingsFromADrawingProgramLookAsARendererDrawsTheirSource) {
  // Inkscape's metafiles of three drawings (filled and stroked paths with Bézier
  // curves, world transforms, extended pens; text as outlines; a bitmap), against
  // rsvg's rendering of the same drawings. The frame is rounded up to whole
  // millimetres: played at four pixels per millimetre into the frame's size, the
  // drawing covers its own size from the top left.
  struct Case {
    const char* name;
    int frameWidth, frameHeight;
  };
  const Case cases[] = {{"shapes", 124, 92}, {"text", 160, 52}, {"picture", 80, 64}};
  const std::string data = std::string(ZVR_TEST_DATA) + "/emf/";
  for (const Case& c : cases) {
    std::ifstream f(data + c.name + ".emf", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    const testsupport::Ppm ref = testsupport::ReadPpm(data + c.name + ".ppm");
    // An unreadable reference ends the test here. An unreadable metafile gives empty bytes and is
    // caught by the handle check below.
    ASSERT_GT(ref.width, 0) << c.name;
    GdiCanvas canvas(c.frameWidth, c.frameHeight, kWhite);
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_NE(emf, nullptr) << c.name;
    const RECT target{0, 0, c.frameWidth, c.frameHeight};
    EXPECT_TRUE(PlayEnhMetaFile(canvas.dc(), emf, &target)) << c.name;
    DeleteEnhMetaFile(emf);
    // Edges are smoothed in the reference and not here: a few percent of the
    // pixels may differ there, nowhere else.
    int off = 0;
    // The loops cover the reference, which may be smaller than the frame; the strip that rounding
    // added at the right and bottom is not compared.
    for (int y = 0; y < ref.height; ++y)
      for (int x = 0; x < ref.width; ++x) {
        const COLORREF a = canvas.At(x, y), b = ref.At(x, y);
        // The difference of two pixels is that of their worst channel, so a wrong hue is not
        // averaged away by two channels that match.
        const int d = std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                                std::abs(GetBValue(a) - GetBValue(b))});
        if (d > 96) ++off;
      }
    // The product is taken before the division, because 3 / 100 is 0 in integers. A reference of
    // 100 x 80 pixels would allow fewer than 240 that differ.
    EXPECT_LT(off, ref.width * ref.height * 3 / 100) << c.name << ": " << off << " pixels differ";
  }
}

}  // namespace
