/*
 * Draws objects read from records onto small in-memory canvases and compares the pixels, or the
 * calls made to helper objects, with what each kind should produce. Simple kinds are checked as
 * rows of letters, one letter per colour. Text is checked by its size, colours and place, because
 * the exact glyph pixels depend on the font. Kinds that draw through helpers get fakes that log
 * their calls, either from a factory set for the test or placed straight into the object. Draw may
 * also change the object, such as the rectangle of a text, so several tests read it afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "document/RenderTestUtil.h"
#include "support/EmfWriter.h"
#include "support/TestDocumentHost.h"

using namespace rendertest;
using docwriter::ObjectRecord;
using zvrtest::GdiCanvas;

namespace {

constexpr COLORREF kE0 = 0xE0E0E0, k80 = 0x808080, k40 = 0x404040;
// Gives each colour a letter. Black is the usual canvas colour, so a dot means a pixel that was
// not painted, or was painted black.
const Legend kPens = {{'.', kBlack}, {'W', kWhite}, {'R', kRed}, {'B', kBlue}, {'G', kGreen},
                      {'e', kE0},    {'g', k80},    {'d', k40}};

// Reads the record into an object, draws it on a fresh canvas of w by h pixels and returns the
// rows as letters.
std::vector<std::string> Drawn(const ObjectRecord& spec, int w, int h, COLORREF canvasColour = kBlack) {
  auto o = ReadObject(spec);
  GdiCanvas canvas(w, h, canvasColour);
  o->Draw(canvas.dc(), nullptr, 0, 0);
  return Picture(canvas, kPens);
}

// The set of distinct colours on the canvas, for tests that care which colours appear and not
// where.
std::set<COLORREF> Colours(const GdiCanvas& canvas, int w, int h) {
  std::set<COLORREF> seen;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) seen.insert(canvas.At(x, y));
  return seen;
}

// ---- rectangles, lines, shapes and polygons with their pens ----

struct PenCase {
  const char* name;
  ObjectRecord spec;
  int w, h;
  std::vector<std::string> expected;
};

// A 4 x 4 rectangle one pixel in from the canvas corner. On a 7 x 7 canvas this leaves room to see
// a frame that runs past the right and bottom edges.
ObjectRecord Rect(int frame) {
  ObjectRecord o = Object(OBJ_RECTANGLE, {1, 1, 5, 5});
  o.params[0] = frame;
  o.colors = {kRed, kBlue, 0};
  return o;
}

ObjectRecord Line(int direction) {
  ObjectRecord o = Object(OBJ_LINE, {0, 0, 5, 5});
  o.params[1] = direction;
  o.colors = {kGreen, 0, 0};
  return o;
}

class PenDrawing : public testing::TestWithParam<PenCase> {};

// The unframed fill covers pixels 1 to 4, since the right and bottom edges are exclusive; the flat
// frame reaches pixel 5. Both lines stop one pixel short, because GDI does not draw a line's end
// point: the one going down ends at (3,3) and leaves (4,4) black.
TEST_P(PenDrawing, PixelsAsTheKindDraws) {
  const PenCase& c = GetParam();
  EXPECT_EQ(Drawn(c.spec, c.w, c.h), c.expected) << c.name;
}

// The frames run along the right and bottom edges one pixel outside the fill.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PenDrawing,
    testing::Values(
        PenCase{"flat frame", Rect(0), 7, 7, {".......", ".BBBBB.", ".BRRRB.", ".BRRRB.", ".BRRRB.", ".BBBBB.", "......."}},
        PenCase{"raised", Rect(1), 7, 7, {".......", ".WWWWd.", ".Weegd.", ".WeRgd.", ".Wgggd.", "..dddd.", "......."}},
        PenCase{"sunken", Rect(2), 7, 7, {".......", ".ggggW.", ".gddeW.", ".gdReW.", ".geeeW.", "..WWWW.", "......."}},
        PenCase{"no frame", Rect(7), 7, 7, {".......", ".RRRR..", ".RRRR..", ".RRRR..", ".RRRR..", ".......", "......."}},
        PenCase{"line down", Line(0), 5, 5, {"G....", ".G...", "..G..", "...G.", "....."}},
        PenCase{"line up", Line(1), 5, 5, {".....", "...G.", "..G..", ".G...", "G...."}}),
    [](const testing::TestParamInfo<PenCase>& i) {
      // GoogleTest accepts just letters, digits and underscores in these names, so "flat frame"
      // becomes "flat_frame". The names must also differ from one another.
      std::string n = i.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

struct ShapeProbe {
  int frame;
  COLORREF top, bottom, centre;
};

TEST(ShapeDrawing, PensByFrameStyle) {
  // A 21 x 21 ellipse: its top pixel lies in the upper-left half, its bottom pixel in
  // the lower-right half that the second set of pens draws.
  const ShapeProbe probes[] = {
      {0, kBlue, kBlue, kRed},   // flat: outline m_clr2
      {1, kWhite, k40, kRed},    // raised
      {2, k80, kWhite, kRed},    // sunken
      {5, kRed, kRed, kRed},     // any other: outline in the fill colour
  };
  for (const ShapeProbe& p : probes) {
    // With an odd size, column and row 10 are the exact middle, so the probes hit the topmost and
    // bottommost pixels of the ellipse.
    ObjectRecord o = Object(OBJ_SHAPE, {0, 0, 21, 21});
    o.params[0] = p.frame;
    o.colors = {kRed, kBlue, 0};
    auto obj = ReadObject(o);
    GdiCanvas canvas(21, 21, kBlack);
    obj->Draw(canvas.dc(), nullptr, 0, 0);
    EXPECT_EQ(canvas.At(10, 0), p.top) << "frame " << p.frame;
    EXPECT_EQ(canvas.At(10, 20), p.bottom) << "frame " << p.frame;
    EXPECT_EQ(canvas.At(10, 10), p.centre) << "frame " << p.frame;
    EXPECT_EQ(canvas.At(0, 0), kBlack) << "frame " << p.frame;
    // The clip the lower half needs is gone afterwards.
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), kBlack);
    // The corner lies in the upper-left half. If the clip to the lower-right half were still set,
    // this write would be lost and the pixel would stay black.
    SetPixel(canvas.dc(), 0, 0, kGreen);
    EXPECT_EQ(canvas.At(0, 0), kGreen) << "frame " << p.frame;
  }
}

TEST(PolygonDrawing, OutlineColourByStyleAndPointsMovedToTheObject) {
  const std::pair<int, COLORREF> cases[] = {{0, kBlue}, {1, kWhite}, {2, kWhite}, {3, kRed}, {4, kBlue}};
  for (const auto& [style, outline] : cases) {
    ObjectRecord o = Object(OBJ_POLYGON, {2, 2, 12, 12});
    o.params[0] = style;
    o.colors = {kRed, kBlue, 0};
    // The points are relative to the object's corner at (2,2), so the first one lands on pixel
    // (2,2). Pixel (4,4) is (2,2) within the triangle and gets the fill, while (9,9) is (7,7),
    // beyond the slanted side, and stays black.
    o.polygon = {{0, 0}, {8, 0}, {0, 8}};
    auto obj = ReadObject(o);
    GdiCanvas canvas(14, 14, kBlack);
    obj->Draw(canvas.dc(), nullptr, 0, 0);
    EXPECT_EQ(canvas.At(2, 2), outline) << "style " << style;
    EXPECT_EQ(canvas.At(4, 4), kRed) << "style " << style;
    EXPECT_EQ(canvas.At(1, 1), kBlack) << "style " << style;
    EXPECT_EQ(canvas.At(9, 9), kBlack) << "style " << style;
  }
  // No points: nothing.
  ObjectRecord empty = Object(OBJ_POLYGON, {0, 0, 4, 4});
  EXPECT_EQ(Drawn(empty, 4, 4), std::vector<std::string>(4, "...."));
}

// ---- push buttons ----

TEST(PushButtonDrawing, FlatFillsOnlyWhenHoveredOrPressed) {
  ObjectRecord o = Object(OBJ_PUSH_BUTTON, {0, 0, 6, 5});
  o.params[1] = 1;
  // Three different colours show which one is used: the flat button fills with the third, the
  // standard button below with the first.
  o.colors = {kGreen, kBlue, kRed};
  for (int state : {0, 1, 2}) {
    auto obj = ReadObject(o);
    obj->m_nMouseState = state;
    GdiCanvas canvas(6, 5, kBlack);
    obj->Draw(canvas.dc(), nullptr, 0, 0);
    // The button is the object shrunk by one pixel.
    const auto rows = Picture(canvas, kPens);
    // At rest a flat button leaves the canvas alone. Otherwise the 6 x 5 object shrinks to columns
    // 1 to 4 and rows 1 to 3, with the same look for hovered and pressed.
    if (state == 0)
      EXPECT_EQ(rows, std::vector<std::string>(5, "......"));
    else
      EXPECT_EQ(rows, (std::vector<std::string>{"......", ".RRRR.", ".RRRR.", ".RRRR.", "......"})) << state;
  }
}

TEST(PushButtonDrawing, StandardFaceFrameAndPressedMarks) {
  ObjectRecord o = Object(OBJ_PUSH_BUTTON, {0, 0, 30, 20});
  o.colors = {kRed, kBlue, 0};
  for (int state : {0, 1, 2}) {
    auto obj = ReadObject(o);
    obj->m_nMouseState = state;
    // White, so that the black frame of the hovered and pressed states can be told from an
    // untouched corner.
    GdiCanvas canvas(30, 20, kWhite);
    obj->Draw(canvas.dc(), nullptr, 0, 0);
    EXPECT_EQ(canvas.At(15, 10), kRed) << "face, state " << state;
    // Hovered and pressed buttons get a black frame on the object's own rectangle.
    EXPECT_EQ(canvas.At(0, 0), state == 0 ? kWhite : kBlack) << state;
    EXPECT_EQ(canvas.At(29, 19), state == 0 ? kWhite : kBlack) << state;
  }
}

// ---- what m_nParam1 means by kind ----

TEST(KindParameters, Param1AsTextAlignmentAndAsFrameStyle) {
  // Every value the record's int can hold: only 1 and 2 align a text otherwise than
  // left, only 0, 1 and 2 give a rectangle or a shape a frame.
  struct Row {
    int value;
    UINT align;
    FrameStyle frame;
  };
  // One value has two meanings: 1 centres a text but raises a frame, 2 aligns a text right but
  // sinks a frame. Values outside the known ones, negative or huge, fall back to left and to no
  // frame.
  const Row rows[] = {
      {INT_MIN, TA_LEFT, FRAME_NONE}, {-1, TA_LEFT, FRAME_NONE},      {0, TA_LEFT, FRAME_FLAT},
      {1, TA_CENTER, FRAME_RAISED},   {2, TA_RIGHT, FRAME_SUNKEN},    {3, TA_LEFT, FRAME_NONE},
      {6, TA_LEFT, FRAME_NONE},       {INT_MAX, TA_LEFT, FRAME_NONE},
  };
  for (const Row& r : rows) {
    CPageObject o;
    o.m_nParam1 = r.value;
    EXPECT_EQ(o.GetTextAlignFlags(), r.align) << r.value;
    EXPECT_EQ(o.GetFrameStyle(), r.frame) << r.value;
  }
}

// ---- text ----

TEST(TextLines, SplitAtLineFeedsOrBackslashN) {
  // A cut at a line feed also removes the character before it, normally a carriage return. In
  // "A\nB" that character is the A, so the first line comes out empty. A break at the very end
  // leaves an empty last line. The pair of a backslash and an n counts just when the text, or what
  // is left of it, has no line feed any more.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"A\r\nB", {"A", "B"}},
      {"A\nB", {"", "B"}},  // the character before the line feed is dropped
      {"A\\nB", {"A", "B"}},
      {"\nB", {"", "B"}},
      {"A\r\n", {"A", ""}},
      {"one", {"one"}},
      {"a\r\nb\\nc", {"a", "b", "c"}},  // line feeds first, then the pairs in what is left
      {"a\\nb\r\nc", {"a\\nb", "c"}},  // while a line feed remains, a pair is plain text
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(CPageObject::SplitLines(text), lines) << text;
}

// The rectangle is one pixel high, so any real height seen after drawing comes from the text. The
// three colours are those for the normal, hovered and pressed states.
ObjectRecord Text(const std::string& text, int align = 0, int fixed = 0) {
  ObjectRecord o = Object(OBJ_TEXT, {10, 5, 200, 6});
  o.text = text;
  o.params[0] = align;
  o.params[3] = fixed;
  o.colors = {kRed, kGreen, kBlue};
  o.font[0] = -16;
  return o;
}

TEST(TextDrawing, AutoSizedToItsLines) {
  auto wide = ReadObject(Text("WWWW\r\nW"));
  auto narrow = ReadObject(Text("W"));
  GdiCanvas canvas(300, 100, kWhite);
  wide->Draw(canvas.dc(), nullptr, 0, 0);
  narrow->Draw(canvas.dc(), nullptr, 0, 0);
  // Read after Draw, which is what sizes the rectangle. The height of this one-line text is the
  // measure for the two-line ones.
  const LONG lineHeight = narrow->m_rect.bottom - narrow->m_rect.top;
  EXPECT_GT(lineHeight, 10);
  EXPECT_EQ(wide->m_rect.bottom - wide->m_rect.top, 2 * lineHeight);
  EXPECT_EQ(wide->m_rect.left, 10);
  // The width follows the longest line: four W against one. The factor of 3 leaves room for
  // spacing that does not grow with the number of letters.
  EXPECT_GT(wide->m_rect.right - wide->m_rect.left, 3 * (narrow->m_rect.right - narrow->m_rect.left));

  // A fixed width keeps the rectangle's width; the height still follows the lines.
  auto fixed = ReadObject(Text("WWWW\r\nW", 1, 1));
  fixed->Draw(canvas.dc(), nullptr, 0, 0);
  EXPECT_EQ(fixed->m_rect.right, 200);
  EXPECT_EQ(fixed->m_rect.bottom - fixed->m_rect.top, 2 * lineHeight);
}

TEST(TextDrawing, EmptyTextDrawsNothingAndKeepsItsRectangle) {
  auto o = ReadObject(Text(""));
  GdiCanvas canvas(300, 40, kWhite);
  o->Draw(canvas.dc(), nullptr, 0, 0);
  // An empty text is not sized to its lines: the right and bottom edges from the record stay as
  // they were.
  EXPECT_EQ(o->m_rect.right, 200);
  EXPECT_EQ(o->m_rect.bottom, 6);
  EXPECT_EQ(Colours(canvas, 300, 40), std::set<COLORREF>{kWhite});
}

TEST(TextDrawing, ColourFollowsTheMouseState) {
  const COLORREF byState[] = {kRed, kGreen, kBlue};
  for (int state = 0; state < 3; ++state) {
    auto o = ReadObject(Text("HH"));
    o->m_nMouseState = state;
    GdiCanvas canvas(100, 40, kWhite);
    o->Draw(canvas.dc(), nullptr, 0, 0);
    // Asks just that the state's colour occurs somewhere, so pixels of other shades at the glyph
    // edges do not matter.
    EXPECT_TRUE(Colours(canvas, 100, 40).count(byState[state])) << state;
  }
}

TEST(TextDrawing, AlignmentPlacesTheLine) {
  // Left text starts at the left edge, right text ends at the right edge, centred
  // text is centred on the middle; with a fixed width all three stay in the box.
  for (int fixed : {0, 1}) {
    for (int align : {0, 1, 2}) {
      ObjectRecord spec = Text("HHH", align, fixed);
      // The expected places follow from this box: 20 is its left edge, 50 its middle and 79 its
      // last pixel column. They hold for the text sized to its lines as well, so the alignment
      // decides which point of the box stays put.
      spec.rect = {20, 0, 80, 20};
      auto o = ReadObject(spec);
      GdiCanvas canvas(120, 30, kWhite);
      o->Draw(canvas.dc(), nullptr, 0, 0);
      // The first and last columns with a pixel that is not white. They stay at -1 if nothing was
      // drawn, which the assertion after the loop catches.
      int first = -1, last = -1;
      // The columns form the outer loop, so the first hit is the leftmost one and the last hit the
      // rightmost.
      for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 30; ++y)
          if (canvas.At(x, y) != kWhite) {
            if (first < 0) first = x;
            last = x;
          }
      ASSERT_GE(first, 0);
      const int middle = (first + last) / 2;
      const int expected = align == 0 ? first : align == 1 ? middle : last;
      // The tolerance of 3 pixels allows for the blank space a font leaves beside its letters.
      EXPECT_NEAR(expected, align == 0 ? 20 : align == 1 ? 50 : 79, 3) << "align " << align << " fixed " << fixed;
    }
  }
}

TEST(TextDrawing, SmoothedTextMixesTheTextColourIntoThePage) {
  ObjectRecord spec = Text("Wj");
  spec.options[0] = 1;
  // Black text on a red page: any mixture of the two has no green or blue, and its red value tells
  // how much of the text covers the pixel.
  spec.colors = {kBlack, 0, 0};
  spec.font[0] = -20;
  auto o = ReadObject(spec);
  GdiCanvas canvas(120, 60, kRed);
  o->Draw(canvas.dc(), nullptr, 0, 0);
  // Taken after drawing, because the text has sized the rectangle by then. Pixels outside it have
  // to keep the page's red.
  const RECT r = o->m_rect;
  EXPECT_GT(r.right - r.left, 10);
  EXPECT_GT(r.bottom - r.top, 10);
  bool mixed = false, solid = false;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) {
      const COLORREF c = canvas.At(x, y);
      const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      if (!inside) {
        EXPECT_EQ(c, kRed) << x << "," << y;
        continue;
      }
      // Every pixel lies between the page's red and the text's black.
      EXPECT_EQ(GetGValue(c), 0);
      EXPECT_EQ(GetBValue(c), 0);
      // Both kinds must occur: fully black pixels inside the strokes and partly red ones at their
      // edges. Without smoothing there would be no partly red ones.
      if (GetRValue(c) == 0) solid = true;
      if (GetRValue(c) > 0 && GetRValue(c) < 255) mixed = true;
    }
  EXPECT_TRUE(mixed);
  EXPECT_TRUE(solid);
}

// ---- metafiles ----

TEST(MetafileDrawing, PlayedIntoTheRectangleMirroredAsAsked) {
  testsupport::EmfWriter e(4, 2);
  // Without a pen the polygons have no outline, so the picture holds plain blue and red areas with
  // exact edges.
  e.Select(testsupport::EmfWriter::kStock | NULL_PEN);
  e.Select(e.Brush(BS_SOLID, kBlue)).Poly(testsupport::EmfWriter::kPolygon16, {{0, 0}, {4, 0}, {4, 2}, {0, 2}});
  // Red covers the upper-left quarter, 2 x 1 of the 4 x 2 picture. Stretched to the 8 x 4 object
  // it becomes 4 x 2, and its corner shows how the picture was mirrored.
  e.Select(e.Brush(BS_SOLID, kRed)).Poly(testsupport::EmfWriter::kPolygon16, {{0, 0}, {2, 0}, {2, 1}, {0, 1}});
  ObjectRecord spec = Object(OBJ_METAFILE, {1, 1, 9, 5});
  spec.metafile = docwriter::MetafileRecord{0, 0, 0, 0, 0, e.Finish()};  // no units: stretched to the object
  const std::pair<int, std::vector<std::string>> cases[] = {
      {0, {"RRRRBBBB", "RRRRBBBB", "BBBBBBBB", "BBBBBBBB"}},
      {1, {"BBBBBBBB", "BBBBBBBB", "RRRRBBBB", "RRRRBBBB"}},
      {2, {"BBBBRRRR", "BBBBRRRR", "BBBBBBBB", "BBBBBBBB"}},
      {3, {"BBBBBBBB", "BBBBBBBB", "BBBBRRRR", "BBBBRRRR"}},
  };
  // Value 1 turns the picture upside down, 2 swaps left and right, and 3 does both.
  for (const auto& [mirror, expected] : cases) {
    spec.params[1] = mirror;
    EXPECT_EQ(Crop(Drawn(spec, 10, 6), 1, 1, 9, 5), expected) << "mirror " << mirror;
  }
}

// ---- kinds that draw nothing themselves ----

TEST(KindDrawing, InvisibleKindsDrawNothing) {
  for (int kind : std::initializer_list<int>{OBJ_HOTSPOT, 8, 9, OBJ_GROUP, OBJ_HOT_KEY, OBJ_PANORAMA, OBJ_MCI, OBJ_BROWSER, 26, OBJ_FLASH,
                   OBJ_TIMER, OBJ_LIST_BOX, OBJ_POLYGON_HOTSPOT, OBJ_SCROLL_TEXT, OBJ_EFFECT, OBJ_INPUT_BOX,
                   OBJ_PLUGIN, OBJ_ANIMATED_GIF, OBJ_METAFILE, 99}) {
    // The object gets a text, a red picture and a polygon, so a kind that drew any of them would
    // leave a mark on the black canvas. No helper is attached, and an unknown kind such as 99 has
    // to stay blank as well.
    ObjectRecord o = Object(kind, {0, 0, 4, 4});
    o.text = "text";
    o.slots[0] = Solid(4, 4, kRed);
    o.polygon = {{0, 0}, {3, 0}, {0, 3}};
    EXPECT_EQ(Drawn(o, 4, 4), std::vector<std::string>(4, "....")) << "kind " << kind;
  }
}

TEST(KindDrawing, EmbeddedProgramPlaceholderUnlessOutlined) {
  ObjectRecord spec = Object(OBJ_EMBEDDED_APP, {0, 0, 40, 30});
  auto o = ReadObject(spec);
  GdiCanvas canvas(40, 30, kBlack);
  // Drawn outlined first, while the canvas is still black, because the later calls paint over the
  // same canvas. A nonzero third argument keeps the placeholder away.
  o->Draw(canvas.dc(), nullptr, 1, 0);
  EXPECT_EQ(canvas.At(20, 15), kBlack);
  o->Draw(canvas.dc(), nullptr, 0, 0);
  EXPECT_EQ(canvas.At(20, 15), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(canvas.At(39, 29), GetSysColor(COLOR_BTNFACE));
  // The corner box: a 3-D rectangle in the bottom-right corner.
  o->m_nFlag2 = 1;
  o->Draw(canvas.dc(), nullptr, 0, 0);
  EXPECT_EQ(canvas.At(39, 29), GetSysColor(COLOR_BTNHIGHLIGHT));
  // The upper-left corner of the box, whose size follows the system's scroll bars. With bars of 17
  // pixels this is the pixel at 21,11.
  EXPECT_EQ(canvas.At(40 - GetSystemMetrics(SM_CXVSCROLL) - 2, 30 - GetSystemMetrics(SM_CYHSCROLL) - 2),
            GetSysColor(COLOR_BTNSHADOW));
}

// ---- kinds drawn through their helpers ----

struct Journal {
  std::vector<std::string> calls;
};

struct FakeScrollText : IScrollTextBox {
  explicit FakeScrollText(Journal* j) : m_j(j) {}
  void SetText(const std::string& text) override { m_j->calls.push_back("text " + text); }
  void Layout(int a, int x, int y, int w, int h) override {
    m_j->calls.push_back("layout " + std::to_string(a) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                         std::to_string(w) + "x" + std::to_string(h));
  }
  // Logs the text colour already selected into the device context, which shows that the caller
  // sets it before drawing.
  void Draw(HDC hdc, int param) override {
    m_j->calls.push_back("draw " + std::to_string(param) + " colour " + std::to_string(GetTextColor(hdc)));
  }
  int GetPosition() const override { return 0; }
  BOOL Press(int, int) override { return FALSE; }
  BOOL Drag(int) override { return FALSE; }
  // Not owned. It points into the test's factory, which has to outlive the objects that hold these
  // helpers.
  Journal* m_j;
};

struct FakeField : ITextField {
  explicit FakeField(Journal* j, std::string text) : m_j(j), m_text(std::move(text)) {}
  void SetColors(COLORREF a, COLORREF b) override { m_j->calls.push_back("colours " + std::to_string(a) + " " + std::to_string(b)); }
  void SetFlags(int a, int b) override { m_j->calls.push_back("flags " + std::to_string(a) + " " + std::to_string(b)); }
  void SetInputKind(int k) override { m_j->calls.push_back("kind " + std::to_string(k)); }
  std::string GetText() const override { return m_text; }
  void SetRect(const RECT& r) override {
    m_j->calls.push_back("rect " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                         std::to_string(r.right) + "," + std::to_string(r.bottom));
  }
  void Draw(HDC) override { m_j->calls.push_back("draw"); }
  // An arbitrary width that no record here uses, so a right edge derived from it is easy to
  // recognise: 10 + 33 = 43 in the input box test.
  int GetWidth() const override { return 33; }
  BOOL HasFocus() const override { return FALSE; }
  void KillFocus() override {}
  void OnMouseMove(int, int) override {}
  void OnLButtonDown(int, int) override {}
  void OnLButtonUp(int, int) override {}
  Journal* m_j;
  std::string m_text;
};

struct FakeEffect : IEffectGenerator {
  explicit FakeEffect(Journal* j) : m_j(j) {}
  void DrawFrame(HDC, const RECT& r) override {
    m_j->calls.push_back("frame " + std::to_string(r.left) + "," + std::to_string(r.top));
  }
  Journal* m_j;
};

struct FakeFactory : IObjectHelperFactory {
  std::unique_ptr<IScrollTextBox> CreateScrollTextBox() override { return std::make_unique<FakeScrollText>(&journal); }
  std::unique_ptr<ITextField> CreateTextField(const std::string& text) override {
    journal.calls.push_back("new field " + text);
    return std::make_unique<FakeField>(&journal, text);
  }
  std::unique_ptr<IEffectGenerator> CreateEffect(const EffectSetup& s) override {
    // Keeps a copy for the checks after drawing. The source pointer in it still refers to the
    // object's own picture.
    setup = s;
    journal.calls.push_back("new effect");
    return std::make_unique<FakeEffect>(&journal);
  }
  Journal journal;
  EffectSetup setup;
};

class HelperKinds : public testing::Test {
 protected:
  void SetUp() override { SetObjectHelperFactory(&factory); }
  // The factory is set globally and dies with the fixture, so it must be unset here, or later
  // tests would reach a destroyed object.
  void TearDown() override { SetObjectHelperFactory(nullptr); }
  FakeFactory factory;
};

TEST_F(HelperKinds, ScrollingTextIsMadeOnceAndLaidOutEachTime) {
  ObjectRecord spec = Object(OBJ_SCROLL_TEXT, {10, 20, 110, 70});
  spec.text = "lines";
  spec.params = {3, 7, 0, 0, 0};
  spec.colors = {kBlue, 0, 0};
  auto o = ReadObject(spec);
  GdiCanvas canvas(120, 80);
  o->Draw(canvas.dc(), nullptr, 0, 0);
  // Changed between two drawings of the same object, to show that the layout is worked out anew
  // each time.
  o->m_nParam1 = 9;  // not an alignment: 0
  o->Draw(canvas.dc(), nullptr, 0, 0);
  const std::string colour = std::to_string(kBlue);
  // The text is handed over once, when the box is made, while layout and drawing repeat. The width
  // passed on is 15 less than the object's: 110 - 10 - 15 = 85. The height stays 50.
  EXPECT_EQ(factory.journal.calls,
            (std::vector<std::string>{"text lines", "layout 3 10,20 85x50", "draw 7 colour " + colour,
                                      "layout 0 10,20 85x50", "draw 7 colour " + colour}));
}

TEST_F(HelperKinds, InputBoxTakesItsFieldsHeightAndWidth) {
  ObjectRecord spec = Object(OBJ_INPUT_BOX, {10, 20, 200, 21});
  spec.text = "typed";
  spec.colors = {kRed, kBlue, 0};
  spec.flags = {0, 1, 0};
  spec.options[2] = 2;
  spec.font[0] = -16;
  auto o = ReadObject(spec);
  GdiCanvas canvas(220, 80);
  o->Draw(canvas.dc(), nullptr, 0, 0);
  // Making the field, its colours, flags and kind come before its rectangle and the drawing. The
  // checks below index the list, so a wrong count has to stop the test.
  ASSERT_EQ(factory.journal.calls.size(), 6u);
  EXPECT_EQ(factory.journal.calls[0], "new field typed");
  EXPECT_EQ(factory.journal.calls[1], "colours " + std::to_string(kRed) + " " + std::to_string(kBlue));
  EXPECT_EQ(factory.journal.calls[2], "flags 0 1");
  EXPECT_EQ(factory.journal.calls[3], "kind 2");
  EXPECT_EQ(factory.journal.calls[5], "draw");
  // The height is the text's plus 2; without a fixed width the field's width is taken.
  EXPECT_GT(o->m_rect.bottom - o->m_rect.top, 12);
  // The field is given the full width up to 200, with the new bottom edge. The object's own right
  // edge is set from the field's width afterwards, 10 + 33 = 43.
  EXPECT_EQ(factory.journal.calls[4], "rect 10,20,200," + std::to_string(o->m_rect.bottom));
  EXPECT_EQ(o->m_rect.right, 43);
}

TEST_F(HelperKinds, EffectMadeFromItsFieldsOnTheFirstDrawing) {
  ObjectRecord spec = Object(OBJ_EFFECT, {5, 6, 105, 56});
  spec.params = {4, 50, 0, 9, 0};
  // The object is 100 x 50. The width limit of 60 cuts the width, while the height limit of 500 is
  // larger than the height and changes nothing.
  spec.options[2] = 60;   // width limit
  spec.options[3] = 500;  // height limit
  // For an effect, the third colour and the two action fields each hold three bytes, lowest first:
  // 0x030201 becomes 1, 2, 3.
  spec.colors = {kRed, kBlue, 0x030201};
  spec.hoverAction = 0x060504;
  spec.clickAction = 0x090807;
  spec.slots[0] = Solid(2, 2, kGreen);
  auto o = ReadObject(spec);
  GdiCanvas canvas(120, 80);
  o->Draw(canvas.dc(), nullptr, 0, 0);
  o->Draw(canvas.dc(), nullptr, 0, 0);
  EXPECT_EQ(factory.journal.calls, (std::vector<std::string>{"new effect", "frame 5,6", "frame 5,6"}));
  const EffectSetup& s = factory.setup;
  EXPECT_EQ(s.nWidth, 60);
  EXPECT_EQ(s.nHeight, 50);
  EXPECT_EQ(s.clr1, kRed);
  EXPECT_EQ(s.clr2, kBlue);
  EXPECT_EQ(s.nValue, 9);
  EXPECT_EQ(s.nType, 4);
  const BYTE triples[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s.triples[i][k], triples[i][k]) << i << "," << k;
  // The effect gets the address of the object's own first picture, not a copy, so the object has
  // to keep that picture while the effect exists.
  EXPECT_EQ(s.pSource, &o->m_images[0]);
}

// Stores the area it was asked to fill as a rectangle, turning width and height back into right
// and bottom edges.
struct FakePlugin : IPluginHost {
  BOOL IsLoaded() const override { return loaded; }
  std::string GetDllPath() const override { return "Z:\\show\\missing.dll"; }
  void Draw(HDC, int l, int t, int w, int h) override { drawn.push_back({l, t, l + w, t + h}); }
  BOOL loaded = FALSE;
  std::vector<RECT> drawn;
};

TEST(PluginDrawing, DrawsItselfEvenWhenHiddenOrNamesTheMissingDll) {
  ObjectRecord spec = Object(OBJ_PLUGIN, {10, 10, 190, 40});
  spec.hidden = 1;
  auto o = ReadObject(spec);
  auto plugin = std::make_unique<FakePlugin>();
  // Kept to switch the fake to loaded later, since the object owns it from the next line on.
  FakePlugin* p = plugin.get();
  o->m_pPlugin = std::move(plugin);
  GdiCanvas canvas(200, 50, kWhite);
  o->Draw(canvas.dc(), nullptr, 0, 0);
  EXPECT_TRUE(Colours(canvas, 200, 50).count(kBlack));  // "Can't find ..." in black
  p->loaded = TRUE;
  o->Draw(canvas.dc(), nullptr, 0, 0);
  // One call after two drawings: while the library is not loaded the plugin itself is not asked to
  // draw.
  ASSERT_EQ(p->drawn.size(), 1u);
  EXPECT_EQ(p->drawn[0].left, 10);
  EXPECT_EQ(p->drawn[0].bottom, 40);
}

struct FakeGif : IGifDecoder {
  void SetOption(int o) override { option = o; }
  void DrawFrame(HDC, int f, int x, int y, COLORREF key, BOOL useKey) override {
    frames.push_back(f);
    at = {x, y};
    lastKey = key;
    keyed = useKey;
  }
  int option = -1;
  std::vector<int> frames;
  POINT at{};
  COLORREF lastKey = 0;
  BOOL keyed = FALSE;
};

TEST(GifDrawing, CurrentFrameBackInRange) {
  ObjectRecord spec = Object(OBJ_ANIMATED_GIF, {3, 4, 13, 14});
  // Three frames, with frame 2 as the current one. The last valid index is therefore 2.
  spec.params = {3, 2, 0, 0, 0};
  spec.flags = {1, 0, 0};
  spec.colors = {kGreen, 0, 0};
  spec.options[1] = 5;
  auto o = ReadObject(spec);
  auto gif = std::make_unique<FakeGif>();
  FakeGif* g = gif.get();
  o->m_pGif = std::move(gif);
  GdiCanvas canvas(20, 20);
  // Frame 2 is drawn as it is. 3 is just past the end and goes to 0, as do 7 and -1. The index is
  // reset and not wrapped round, since 7 modulo 3 would give 1.
  for (int frame : {2, 3, 7, -1}) {
    o->m_nParam2 = frame;
    o->Draw(canvas.dc(), nullptr, 0, 0);
  }
  EXPECT_EQ(g->frames, (std::vector<int>{2, 0, 0, 0}));
  EXPECT_EQ(g->option, 5);
  EXPECT_EQ(g->at.x, 3);
  EXPECT_EQ(g->at.y, 4);
  // The key colour is the object's first colour, and its use is switched on by the first flag.
  EXPECT_EQ(g->lastKey, kGreen);
  EXPECT_TRUE(g->keyed);
  o->m_nParam1 = 0;  // no frames: nothing
  o->Draw(canvas.dc(), nullptr, 0, 0);
  // Still the four frames from the loop: with a frame count of 0 the decoder is not called.
  EXPECT_EQ(g->frames.size(), 4u);
}

}  // namespace
