// The GDI text calls on a context: placement, backgrounds, colours, clipping, mapping,
// rotation, the formatted and tabbed forms, fonts and their metrics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FontEngine.h"
#include "platform/gdi/FontInstance.h"
#include "platform/gdi/Surface.h"
#include "platform/win32/Gdi.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// Converts a colour to the form that Pixel() returns. A COLORREF keeps red in its low byte, while
// the pixels compared here keep it in the high one, so RGB(200, 0, 0) becomes 0xC80000. Comparing
// a raw COLORREF with a pixel would swap red and blue.
uint32_t Px(COLORREF c) { return platform::PixelFromRgb(c); }

// Builds the font from a zeroed LOGFONT, so the fields not set here stay at their defaults. A
// negative height asks for a character height, without internal leading; escapement is in tenths
// of a degree, so 900 is a quarter turn. The caller owns the handle unless it passes it to a
// Canvas.
HFONT MakeFont(const char* face, LONG height, BYTE quality = 0, LONG escapement = 0, LONG weight = 400) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfQuality = quality;
  lf.lfEscapement = escapement;
  // Orientation follows escapement so that the glyphs turn together with their baseline.
  lf.lfOrientation = escapement;
  // Copying at most LF_FACESIZE - 1 characters leaves the last byte of the zeroed structure as the
  // terminator.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

// A white 32-bit context on a surface of its own, with a font of its own.
class Canvas {
 public:
  // Takes ownership of the font passed in: the destructor deletes it, so a test must not delete it
  // or share it between two canvases. Text starts out black on a white page with a transparent
  // background; tests that want the whole cell to show switch to OPAQUE.
  Canvas(int width, int height, HFONT font = nullptr,
         platform::Surface::Format format = platform::Surface::Format::Rgb32)
      : m_width(width), m_height(height) {
    m_surface = platform::Surface::Create(width, height, format);
    if (m_surface) {
      platform::gdi::DeviceInfo device;
      device.kind = platform::gdi::DeviceInfo::Kind::Memory;
      m_dc = platform::gdi::CreateDeviceDC(m_surface, device);
    }
    m_font = font ? font : MakeFont("Arial", -20);
    m_oldFont = SelectObject(m_dc, m_font);
    Clear(RGB(255, 255, 255));
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(m_dc, RGB(0, 0, 0));
  }
  ~Canvas() {
    // The original font goes back first, because GDI does not allow deleting a font that is still
    // selected into a context.
    SelectObject(m_dc, m_oldFont);
    DeleteObject(m_font);
    DeleteDC(m_dc);
  }
  HDC dc() const { return m_dc; }
  // Tests assert this before relying on the canvas, as the constructor has no other way to report
  // that the context or the font selection failed.
  bool Ok() const { return m_dc && m_oldFont; }
  // Writes straight to the surface rather than through the context, so the clip region, mapping
  // mode and viewport origin have no influence on it.
  void Clear(COLORREF c) {
    if (!m_surface) return;
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) m_surface->SetPixel(x, y, Px(c));
  }
  // Masks off the top byte, so that comparisons with 24-bit constants such as kWhite depend on the
  // colour alone.
  uint32_t Pixel(int x, int y) const { return m_surface->Pixel(x, y) & 0xFFFFFF; }
  // The box around every pixel that differs from the background; empty when none.
  RECT InkBox(uint32_t background = kWhite) const {
    // Starts inside out, with left and top at their maximum and right and bottom at zero, so that
    // the first differing pixel sets all four sides. Right and bottom are exclusive: a single
    // pixel at (3, 4) gives {3, 4, 4, 5}.
    RECT box{m_width, m_height, 0, 0};
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x)
        if (Pixel(x, y) != background) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    // Any pixel found makes right at least 1, so zero here means that there was no ink and the
    // inside-out start value has to be replaced.
    if (box.right == 0) box = RECT{0, 0, 0, 0};
    return box;
  }
  int Count(uint32_t pixel) const {
    int n = 0;
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) n += Pixel(x, y) == pixel;
    return n;
  }
  std::set<uint32_t> Colours() const {
    std::set<uint32_t> out;
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) out.insert(Pixel(x, y));
    return out;
  }
  // True when every pixel outside the rectangle is the background.
  bool InkOnlyInside(const RECT& r, uint32_t background = kWhite) const {
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x)
        if ((x < r.left || x >= r.right || y < r.top || y >= r.bottom) && Pixel(x, y) != background) return false;
    return true;
  }

 private:
  int m_width;
  int m_height;
  std::shared_ptr<platform::Surface> m_surface;
  HDC m_dc = nullptr;
  HFONT m_font = nullptr;
  HFONT m_oldFont = nullptr;
};

// Measures in the context's logical units. A failed call is recorded as a test failure and the
// zero size is returned, so the calling test goes on.
SIZE Extent(HDC dc, const char* text) {
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size));
  return size;
}

TEXTMETRIC Metrics(HDC dc) {
  TEXTMETRIC tm{};
  EXPECT_TRUE(GetTextMetrics(dc, &tm));
  return tm;
}

void ExpectRect(const RECT& got, const RECT& want, const std::string& what) {
  EXPECT_EQ(got.left, want.left) << what;
  EXPECT_EQ(got.top, want.top) << what;
  EXPECT_EQ(got.right, want.right) << what;
  EXPECT_EQ(got.bottom, want.bottom) << what;
}

}  // namespace

TEST(TextDraw, AlignmentPlacesTheTextCell) {
  // With an opaque background the cell shows exactly: its box is where the
  // alignment says, as wide as the extent and as high as the font.
  struct Case {
    UINT align;
    const char* name;
  } cases[] = {
      {TA_LEFT | TA_TOP, "left top"},         {TA_CENTER | TA_TOP, "centre top"},
      {TA_RIGHT | TA_BASELINE, "right baseline"}, {TA_LEFT | TA_BOTTOM, "left bottom"},
      {TA_CENTER | TA_BASELINE, "centre baseline"},
  };
  // A fresh canvas for each case keeps the ink and alignment of one case out of the next.
  for (const Case& c : cases) {
    Canvas canvas(400, 200);
    ASSERT_TRUE(canvas.Ok());
    SetBkMode(canvas.dc(), OPAQUE);
    SetBkColor(canvas.dc(), RGB(0, 0, 255));
    SetTextAlign(canvas.dc(), c.align);
    ASSERT_TRUE(TextOut(canvas.dc(), 200, 100, "Hg", 2));
    const SIZE size = Extent(canvas.dc(), "Hg");
    const TEXTMETRIC tm = Metrics(canvas.dc());
    int left = 200;
    // The alignment flags share bits: TA_CENTER is 6 and TA_RIGHT is 2, so testing the TA_RIGHT
    // bit alone would also match centred text. Masking with TA_CENTER and comparing the whole
    // value tells them apart. Halving truncates: an extent of 31 puts the left edge at 200 - 15 =
    // 185.
    if ((c.align & TA_CENTER) == TA_CENTER) left -= size.cx / 2;
    if ((c.align & TA_CENTER) == TA_RIGHT) left -= size.cx;
    int top = 100;
    // The vertical flags overlap in the same way: TA_BASELINE is 24 and includes the 8 of
    // TA_BOTTOM, hence the mask with the wider value. On the baseline the cell rises by the
    // ascent, at the bottom by the full height.
    if ((c.align & TA_BASELINE) == TA_BASELINE) top -= tm.tmAscent;
    if ((c.align & TA_BASELINE) == TA_BOTTOM) top -= tm.tmHeight;
    ExpectRect(canvas.InkBox(), RECT{left, top, left + size.cx, top + size.cy}, c.name);
  }
}

// Draws the same string at the same place in both modes and compares the pixels, so the only
// permitted difference is the background colour filling the rest of the cell.
TEST(TextDraw, OpaqueFillsTheCellAndTransparentLeavesThePage) {
  Canvas transparent(200, 60);
  Canvas opaque(200, 60);
  ASSERT_TRUE(transparent.Ok() && opaque.Ok());
  SetTextColor(transparent.dc(), RGB(200, 0, 0));
  SetTextColor(opaque.dc(), RGB(200, 0, 0));
  SetBkMode(opaque.dc(), OPAQUE);
  SetBkColor(opaque.dc(), RGB(0, 128, 0));
  EXPECT_EQ(GetBkMode(opaque.dc()), OPAQUE);
  TextOut(transparent.dc(), 10, 10, "Backdrop", 8);
  TextOut(opaque.dc(), 10, 10, "Backdrop", 8);

  const SIZE size = Extent(opaque.dc(), "Backdrop");
  // Exactly two colours: the default quality gives glyphs without blended edges, which is what
  // makes the exact pixel counts below possible.
  EXPECT_EQ(transparent.Colours(), (std::set<uint32_t>{kWhite, Px(RGB(200, 0, 0))}));
  const int ink = transparent.Count(Px(RGB(200, 0, 0)));
  EXPECT_GT(ink, 50);
  // The same glyph pixels; the rest of the cell is the background colour.
  EXPECT_EQ(opaque.Count(Px(RGB(200, 0, 0))), ink);
  // Cell area less glyph pixels: this fails both when the fill leaves a gap and when it spills
  // over the measured extent.
  EXPECT_EQ(opaque.Count(Px(RGB(0, 128, 0))), size.cx * size.cy - ink);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      if (transparent.Pixel(x, y) != kWhite) {
        EXPECT_EQ(opaque.Pixel(x, y), transparent.Pixel(x, y));
      }
    }
}

TEST(TextDraw, MonochromeTextHasTwoColoursAndGreyTextBlends) {
  Canvas mono(200, 60, MakeFont("Arial", -24));
  Canvas grey(200, 60, MakeFont("Arial", -24, 4));  // ANTIALIASED_QUALITY
  ASSERT_TRUE(mono.Ok() && grey.Ok());
  // The page is cleared to red after the constructor made it white, so blending against an assumed
  // white background would show up as a wrong shade.
  mono.Clear(RGB(255, 0, 0));
  grey.Clear(RGB(255, 0, 0));
  SetTextColor(mono.dc(), RGB(0, 0, 255));
  SetTextColor(grey.dc(), RGB(0, 0, 255));
  TextOut(mono.dc(), 5, 5, "Smooth", 6);
  TextOut(grey.dc(), 5, 5, "Smooth", 6);

  // Without smoothing a pixel is either page or text, and no third colour may appear.
  EXPECT_EQ(mono.Colours(), (std::set<uint32_t>{0xFF0000, 0x0000FF}));
  const std::set<uint32_t> shades = grey.Colours();
  EXPECT_GT(shades.size(), 8u);
  for (uint32_t p : shades) {
    // Every shade lies between the page's red and the text's blue.
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    EXPECT_EQ(g, 0);
    // A blend takes from red what it adds to blue, so the sum stays at 255: at a quarter coverage
    // about 191 + 64. The tolerance of 1 allows for rounding the two channels separately.
    EXPECT_NEAR(r + b, 255, 1) << std::hex << p;
  }
}

TEST(TextDraw, ClippingFollowsTheMovedViewportOrigin) {
  // Without a clip region the text lands at its logical point plus the origin.
  {
    Canvas canvas(300, 100);
    ASSERT_TRUE(canvas.Ok());
    // Black text on a black opaque background turns the whole cell into ink, so InkBox() returns
    // the text cell instead of the outline of the glyphs. Later tests use the same trick.
    SetBkMode(canvas.dc(), OPAQUE);
    SetBkColor(canvas.dc(), RGB(0, 0, 0));
    SetViewportOrgEx(canvas.dc(), 40, 30, nullptr);
    TextOut(canvas.dc(), 0, 0, "WWW", 3);
    const SIZE size = Extent(canvas.dc(), "WWW");
    ExpectRect(canvas.InkBox(), RECT{40, 30, 40 + size.cx, 30 + size.cy}, "moved origin");
  }
  // A logical clip rectangle is moved with the origin.
  {
    Canvas canvas(300, 100);
    SetViewportOrgEx(canvas.dc(), 40, 30, nullptr);
    // The origin is already moved when the clip is set, so the logical span 10 to 30 becomes 50 to
    // 70 on the device. The checks below use those device values.
    IntersectClipRect(canvas.dc(), 10, 0, 30, 100);
    TextOut(canvas.dc(), 0, 0, "WWWWWW", 6);
    const RECT ink = canvas.InkBox();
    EXPECT_GE(ink.left, 50);
    EXPECT_LE(ink.right, 70);
    // Guards against passing with no ink, or almost none, because the clip cut away too much.
    EXPECT_GT(ink.right - ink.left, 10);
  }
  // A clip region of two pieces (device units) keeps the text out of the gap.
  {
    Canvas canvas(300, 100);
    HRGN left = CreateRectRgn(0, 0, 60, 100);
    HRGN right = CreateRectRgn(90, 0, 300, 100);
    CombineRgn(left, left, right, RGN_OR);
    // The region is selected before the origin moves and its coordinates are device units, so the
    // gap must stay at 60 to 90 instead of shifting by 20 with the text.
    SelectClipRgn(canvas.dc(), left);
    SetViewportOrgEx(canvas.dc(), 20, 10, nullptr);
    TextOut(canvas.dc(), 0, 0, "WWWWWWWWWW", 10);
    for (int y = 0; y < 100; ++y)
      for (int x = 60; x < 90; ++x) EXPECT_EQ(canvas.Pixel(x, y), kWhite) << x << "," << y;
    // Ink on both sides of the gap shows that both pieces of the region let text through, not just
    // the first.
    EXPECT_LT(canvas.InkBox().left, 60);
    EXPECT_GT(canvas.InkBox().right, 90);
    DeleteObject(left);
    DeleteObject(right);
  }
}

TEST(TextDraw, AnisotropicMappingScalesTheFontToTheDevice) {
  Canvas plain(600, 300, MakeFont("Arial", -10));
  Canvas scaled(600, 300, MakeFont("Arial", -10));
  ASSERT_TRUE(plain.Ok() && scaled.Ok());
  SetMapMode(scaled.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(scaled.dc(), 100, 100, nullptr);
  // The extents give 300 / 100 = 3 across and 200 / 100 = 2 down, so the logical point (10, 10)
  // lands on device pixel (30, 20).
  SetViewportExtEx(scaled.dc(), 300, 200, nullptr);  // 3 device pixels across, 2 down

  const char text[] = "Scaled words";
  const SIZE logical = Extent(scaled.dc(), text);
  const SIZE reference = Extent(plain.dc(), text);
  // In logical units the text measures about what the same font measures unscaled.
  EXPECT_NEAR(logical.cx, reference.cx, reference.cx / 10 + 1);
  // Height is held to one unit while width gets about a tenth, since the advances of a font
  // realized at another size need not scale exactly.
  EXPECT_NEAR(logical.cy, reference.cy, 1);

  SetBkMode(plain.dc(), OPAQUE);
  SetBkColor(plain.dc(), RGB(0, 0, 0));
  SetBkMode(scaled.dc(), OPAQUE);
  SetBkColor(scaled.dc(), RGB(0, 0, 0));
  TextOut(plain.dc(), 10, 10, text, static_cast<int>(std::strlen(text)));
  TextOut(scaled.dc(), 10, 10, text, static_cast<int>(std::strlen(text)));
  const RECT a = plain.InkBox();
  const RECT b = scaled.InkBox();
  EXPECT_EQ(b.left, 30);
  EXPECT_EQ(b.top, 20);
  EXPECT_NEAR(b.bottom - b.top, 2 * (a.bottom - a.top), 2);
  EXPECT_NEAR(b.right - b.left, 3 * (a.right - a.left), 3 * (a.right - a.left) / 10);
  const TEXTMETRIC tm = Metrics(scaled.dc());
  // Metrics come back in logical units while the ink box is in device pixels, hence the division
  // by the vertical scale of 2.
  EXPECT_NEAR(tm.tmHeight, (b.bottom - b.top) / 2, 1);
}

TEST(TextDraw, ExtTextOutOpaqueAndClippedRectangle) {
  {
    Canvas canvas(200, 100);
    ASSERT_TRUE(canvas.Ok());
    SetBkColor(canvas.dc(), RGB(0, 255, 0));
    const RECT box{50, 40, 90, 60};
    // The reference point lies above and to the left of the box, so the text has to be cut at
    // those edges too. The canvas is still in TRANSPARENT mode: the fill comes from ETO_OPAQUE,
    // not from the background mode.
    ExtTextOut(canvas.dc(), 45, 35, ETO_OPAQUE | ETO_CLIPPED, &box, "Clipped text", 12, nullptr);
    EXPECT_TRUE(canvas.InkOnlyInside(box));
    EXPECT_GT(canvas.Count(0x00FF00), 0);
    EXPECT_GT(canvas.Count(0x000000), 0);
    // The two colours together cover all 800 pixels of the box, so the fill has no holes and no
    // blended pixels.
    EXPECT_EQ(canvas.Count(0x00FF00) + canvas.Count(0x000000), 40 * 20);
  }
  {
    // An empty string with ETO_OPAQUE just fills the rectangle.
    Canvas canvas(100, 100);
    SetBkColor(canvas.dc(), RGB(0, 0, 255));
    const RECT box{10, 20, 30, 25};
    EXPECT_TRUE(ExtTextOut(canvas.dc(), 0, 0, ETO_OPAQUE, &box, "", 0, nullptr));
    ExpectRect(canvas.InkBox(), box, "empty opaque");
    EXPECT_EQ(canvas.Count(0x0000FF), 20 * 5);
  }
  {
    // Explicit advances place each character.
    Canvas canvas(200, 60);
    const INT dx[] = {40, 40};
    // The advances replace the font's own widths: the first character stands at 10 and the second
    // at 10 + 40 = 50, exactly where the two separate calls below put them. The last advance has
    // no character after it to move.
    ExtTextOut(canvas.dc(), 10, 10, 0, nullptr, "ll", 2, dx);
    Canvas one(200, 60);
    TextOut(one.dc(), 10, 10, "l", 1);
    TextOut(one.dc(), 50, 10, "l", 1);
    // The assertion stops at the first mismatch rather than reporting thousands of pixels.
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x) ASSERT_EQ(canvas.Pixel(x, y), one.Pixel(x, y)) << x << "," << y;
  }
}

// With TA_UPDATECP the text starts at the current position and the coordinates passed to TextOut
// are ignored, which is why both calls can pass 0, 0. Each call moves the position on by the width
// of its run, so the second run joins the first without a gap.
TEST(TextDraw, UpdateCurrentPositionChainsRuns) {
  Canvas canvas(300, 60);
  ASSERT_TRUE(canvas.Ok());
  MoveToEx(canvas.dc(), 10, 5, nullptr);
  SetTextAlign(canvas.dc(), TA_UPDATECP);
  TextOut(canvas.dc(), 0, 0, "ab", 2);
  TextOut(canvas.dc(), 0, 0, "cd", 2);
  POINT cp{};
  GetCurrentPositionEx(canvas.dc(), &cp);
  EXPECT_EQ(cp.x, 10 + Extent(canvas.dc(), "abcd").cx);
  EXPECT_EQ(cp.y, 5);
  Canvas whole(300, 60);
  TextOut(whole.dc(), 10, 5, "abcd", 4);
  ExpectRect(canvas.InkBox(), whole.InkBox(), "two runs draw as one");
}

TEST(TextDraw, DrawTextPlacesAndMeasures) {
  {
    Canvas canvas(300, 100);
    ASSERT_TRUE(canvas.Ok());
    SetBkMode(canvas.dc(), OPAQUE);
    SetBkColor(canvas.dc(), RGB(0, 0, 0));
    RECT box{0, 0, 300, 100};
    const int height = DrawText(canvas.dc(), "Centre", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    const SIZE size = Extent(canvas.dc(), "Centre");
    const int top = (100 - size.cy) / 2;
    EXPECT_EQ(height, top + size.cy);
    ExpectRect(canvas.InkBox(), RECT{(300 - size.cx) / 2, top, (300 - size.cx) / 2 + size.cx, top + size.cy},
               "centred both ways");
  }
  {
    Canvas canvas(300, 100);
    // The box starts with no size at all, so the right and bottom checked below can only come from
    // the measurement. Its left and top must stay where they were.
    RECT box{10, 10, 10, 10};
    const int height = DrawText(canvas.dc(), "Measure me", -1, &box, DT_SINGLELINE | DT_CALCRECT);
    const SIZE size = Extent(canvas.dc(), "Measure me");
    EXPECT_EQ(height, size.cy);
    ExpectRect(box, RECT{10, 10, 10 + size.cx, 10 + size.cy}, "calc rect");
    EXPECT_EQ(canvas.Colours(), std::set<uint32_t>{kWhite}) << "measuring draws nothing";
  }
  {
    // Word breaks stack the lines one text height apart.
    Canvas canvas(300, 200);
    SetBkMode(canvas.dc(), OPAQUE);
    SetBkColor(canvas.dc(), RGB(0, 0, 0));
    RECT box{20, 10, 120, 200};
    const int height = DrawText(canvas.dc(), "one two three four five six", -1, &box, DT_WORDBREAK);
    const int lineHeight = Extent(canvas.dc(), "x").cy;
    EXPECT_GT(height, lineHeight);
    // A whole multiple of the line height means that no extra space is put between lines. With
    // opaque cells the ink then runs from the top of the box down to exactly the returned height.
    EXPECT_EQ(height % lineHeight, 0);
    const RECT ink = canvas.InkBox();
    EXPECT_EQ(ink.top, 10);
    EXPECT_EQ(ink.bottom, 10 + height);
    EXPECT_TRUE(canvas.InkOnlyInside(box));
  }
  {
    // Text wider than its box is clipped to it unless DT_NOCLIP.
    Canvas clipped(300, 60);
    Canvas unclipped(300, 60);
    RECT box{10, 10, 50, 50};
    DrawText(clipped.dc(), "A long single line", -1, &box, DT_SINGLELINE);
    DrawText(unclipped.dc(), "A long single line", -1, &box, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_TRUE(clipped.InkOnlyInside(box));
    // The box ends at 50, so ink beyond 60 shows that the text really is too wide; without this
    // the clipped half of the test could pass with text that fits.
    EXPECT_GT(unclipped.InkBox().right, 60);
  }
  {
    // Expanded tabs start the next piece at eight average characters.
    Canvas canvas(300, 60);
    RECT box{0, 0, 300, 60};
    DrawText(canvas.dc(), "\tH", -1, &box, DT_EXPANDTABS | DT_SINGLELINE);
    const int stop = 8 * Metrics(canvas.dc()).tmAveCharWidth;
    EXPECT_GE(canvas.InkBox().left, stop);
    // The glyph's cell begins at the stop, but an H may have a little blank space on its left,
    // hence the allowance of 3 pixels.
    EXPECT_LE(canvas.InkBox().left, stop + 3);
  }
}

// Draws the string with and without its prefix mark and looks only at the pixels that differ.
// These must be the underline alone, so the test also fails if the ampersand shifts the letters.
TEST(TextDraw, DrawTextUnderlinesThePrefixedCharacter) {
  Canvas marked(200, 60);
  Canvas plain(200, 60);
  ASSERT_TRUE(marked.Ok() && plain.Ok());
  RECT box{10, 10, 200, 60};
  DrawText(marked.dc(), "&File", -1, &box, DT_SINGLELINE);
  DrawText(plain.dc(), "File", -1, &box, DT_SINGLELINE);
  // The box starts at 10 and the ascent is the distance from the top of the cell to the baseline,
  // so this is the first row below the letters' base.
  const int baseline = 10 + Metrics(plain.dc()).tmAscent;
  const int fWidth = Extent(plain.dc(), "F").cx;
  int differing = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (marked.Pixel(x, y) != plain.Pixel(x, y)) {
        ++differing;
        EXPECT_GE(y, baseline) << "the mark lies below the baseline";
        EXPECT_GE(x, 10);
        EXPECT_LT(x, 10 + fWidth) << "and under the F only";
      }
  // At least one row nearly as wide as the F has to differ; without this bound a missing underline
  // would pass, as the loop would then check nothing.
  EXPECT_GE(differing, fWidth - 2);

  // Without prefix handling the ampersand is drawn as it is.
  Canvas literal(200, 60);
  DrawText(literal.dc(), "&File", -1, &box, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_GT(literal.InkBox().right, plain.InkBox().right);
}

TEST(TextDraw, RotatedTextTurnsItsBox) {
  const char text[] = "Rotated";
  Canvas upright(400, 400, MakeFont("Arial", -30));
  Canvas quarter(400, 400, MakeFont("Arial", -30, 0, 900));
  Canvas eighth(400, 400, MakeFont("Arial", -30, 0, 450));
  ASSERT_TRUE(upright.Ok() && quarter.Ok() && eighth.Ok());
  // Text and background are both black, so the whole turned cell becomes ink and its box can be
  // worked out from the upright extent.
  for (Canvas* c : {&upright, &quarter, &eighth}) {
    SetBkMode(c->dc(), OPAQUE);
    SetBkColor(c->dc(), RGB(0, 0, 0));
    TextOut(c->dc(), 200, 300, text, 7);
  }
  const SIZE size = Extent(upright.dc(), text);
  EXPECT_EQ(Extent(quarter.dc(), text).cx, size.cx) << "extents are along the baseline";
  // A quarter turn counter-clockwise: the text runs upwards from the reference point
  // and its top faces left.
  ExpectRect(quarter.InkBox(), RECT{200, 300 - size.cx, 200 + size.cy, 300}, "quarter turn");
  // An eighth: the box of a turned rectangle, and about the same area filled.
  const RECT e = eighth.InkBox();
  // A rectangle turned by 45 degrees spans (width + height) / sqrt(2) in both directions: 100 by
  // 34 gives about 95.
  const double diagonal = (size.cx + size.cy) / std::sqrt(2.0);
  EXPECT_NEAR(e.right - e.left, diagonal, 3);
  EXPECT_NEAR(e.bottom - e.top, diagonal, 3);
  const int filled = 400 * 400 - eighth.Count(kWhite);
  // Turning keeps the area, so the ink should match the upright cell within 5 percent. This finds
  // holes in the fill that the bounding box cannot show.
  EXPECT_NEAR(filled, size.cx * size.cy, size.cx * size.cy / 20);
}

TEST(TextDraw, TabbedTextFollowsItsStops) {
  Canvas canvas(400, 60);
  ASSERT_TRUE(canvas.Ok());
  // A single value is a repeating distance rather than one stop. The "a" ends well before 100, so
  // the H begins there and the width is 100 plus the H. The result packs width in the low word and
  // height in the high word.
  const INT every100[] = {100};
  const DWORD extent = GetTabbedTextExtent(canvas.dc(), "a\tH", 3, 1, every100);
  EXPECT_EQ(LOWORD(extent), 100 + Extent(canvas.dc(), "H").cx);
  EXPECT_EQ(HIWORD(extent), Extent(canvas.dc(), "H").cy);
  const INT stops[] = {60, 150};
  // The last argument is the origin of the stops. Counting from 10, the second tab reaches 10 +
  // 150 = 160 on the canvas, while the returned width leaves out the starting x and is 150 plus
  // the H.
  const LONG drawn = TabbedTextOut(canvas.dc(), 10, 10, "\t\tH", 3, 2, stops, 10);
  EXPECT_EQ(LOWORD(static_cast<DWORD>(drawn)), 150 + Extent(canvas.dc(), "H").cx);
  const RECT ink = canvas.InkBox();
  EXPECT_GE(ink.left, 160);
  EXPECT_LE(ink.left, 163);
  // No stops given: every eight average characters.
  const DWORD defaults = GetTabbedTextExtent(canvas.dc(), "\t", 1, 0, nullptr);
  EXPECT_EQ(LOWORD(defaults), 8 * Metrics(canvas.dc()).tmAveCharWidth);
}

TEST(TextDraw, BadArgumentsFailWithoutDrawing) {
  Canvas canvas(100, 40);
  ASSERT_TRUE(canvas.Ok());
  SIZE size{};
  RECT box{0, 0, 100, 40};
  EXPECT_FALSE(TextOut(nullptr, 0, 0, "x", 1));
  EXPECT_FALSE(TextOut(canvas.dc(), 0, 0, "x", -1));
  EXPECT_FALSE(TextOut(canvas.dc(), 0, 0, nullptr, 3));
  EXPECT_FALSE(GetTextExtentPoint32(canvas.dc(), "x", 1, nullptr));
  // A handle of the wrong type: a font passed off as a context must be refused, not used.
  EXPECT_FALSE(GetTextExtentPoint32(reinterpret_cast<HDC>(MakeFont("Arial", 10)), "x", 1, &size));
  EXPECT_EQ(DrawText(canvas.dc(), "x", 1, nullptr, 0), 0);
  // For DrawText a count of -1 means a terminated string; other negative counts fail.
  EXPECT_EQ(DrawText(canvas.dc(), "x", -2, &box, 0), 0);
  EXPECT_EQ(TabbedTextOut(canvas.dc(), 0, 0, nullptr, 2, 0, nullptr, 0), 0);
  int widths[4];
  // Neither range is valid: the first runs backwards, and the second ends at 256, one past the
  // last single-byte character.
  EXPECT_FALSE(GetCharWidth(canvas.dc(), 66, 65, widths));
  EXPECT_FALSE(GetCharWidth(canvas.dc(), 250, 256, widths));
  // Checked after the whole series, so one stray pixel from any of the refused calls fails the
  // test.
  EXPECT_EQ(canvas.Colours(), std::set<uint32_t>{kWhite});
  // An empty text measures as high as the font and nothing wide.
  EXPECT_TRUE(GetTextExtentPoint32(canvas.dc(), "", 0, &size));
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, Metrics(canvas.dc()).tmHeight);
}

TEST(TextFonts, StockAndCreatedFontsDescribeThemselves) {
  LOGFONT lf{};
  ASSERT_EQ(GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_STREQ(lf.lfFaceName, "System");
  for (int index : {DEFAULT_GUI_FONT, ANSI_VAR_FONT, ANSI_FIXED_FONT, SYSTEM_FIXED_FONT}) {
    HGDIOBJ stock = GetStockObject(index);
    ASSERT_NE(stock, nullptr) << index;
    EXPECT_EQ(GetObjectType(stock), static_cast<DWORD>(OBJ_FONT)) << index;
  }

  LOGFONT asked{};
  asked.lfHeight = -17;
  asked.lfWeight = 700;
  asked.lfItalic = 1;
  std::memset(asked.lfFaceName, 'x', LF_FACESIZE);  // no terminator: cut to 31 characters
  HFONT font = CreateFontIndirect(&asked);
  ASSERT_NE(font, nullptr);
  LOGFONT back{};
  EXPECT_EQ(GetObject(font, sizeof back, &back), static_cast<int>(sizeof back));
  EXPECT_EQ(back.lfHeight, -17);
  EXPECT_EQ(back.lfWeight, 700);
  EXPECT_EQ(back.lfItalic, 1);
  EXPECT_EQ(std::strlen(back.lfFaceName), static_cast<size_t>(LF_FACESIZE - 1));
  // A buffer too small for a LOGFONT gets nothing rather than a cut-off copy.
  EXPECT_EQ(GetObject(font, 4, &back), 0);
  EXPECT_EQ(CreateFontIndirect(nullptr), nullptr);

  // A new context draws with the system font until another is selected.
  HDC dc = CreateCompatibleDC(nullptr);
  const TEXTMETRIC system = Metrics(dc);
  EXPECT_EQ(system.tmHeight, 16);
  EXPECT_EQ(system.tmWeight, 700);
  HFONT previous = SelectObject(dc, font);
  EXPECT_EQ(ToGdiObj(previous), GetStockObject(SYSTEM_FONT));
  EXPECT_TRUE(Metrics(dc).tmItalic);
  // The system font goes back in before the context and the created font are deleted, which lets
  // DeleteObject succeed below.
  SelectObject(dc, previous);
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(font));
}

TEST(TextFonts, MetricsAndCharacterWidthsAgreeWithExtents) {
  Canvas canvas(10, 10, MakeFont("Times New Roman", -16));
  ASSERT_TRUE(canvas.Ok());
  // Must describe the same font as the MakeFont call above, zero defaults included, since the
  // metrics reported through the context are compared with those of the engine's own realization.
  LOGFONT lf{};
  lf.lfHeight = -16;
  lf.lfWeight = 400;
  std::strcpy(lf.lfFaceName, "Times New Roman");
  const auto engine = platform::gdi::FontEngine::Instance().Realize(lf);
  ASSERT_TRUE(engine);
  const TEXTMETRIC tm = Metrics(canvas.dc());
  EXPECT_EQ(tm.tmHeight, engine->Metrics().height);
  EXPECT_EQ(tm.tmAscent, engine->Metrics().ascent);
  EXPECT_EQ(tm.tmDescent, engine->Metrics().descent);
  EXPECT_EQ(tm.tmInternalLeading, engine->Metrics().internalLeading);
  EXPECT_EQ(tm.tmExternalLeading, engine->Metrics().externalLeading);
  EXPECT_EQ(tm.tmAveCharWidth, engine->Metrics().aveCharWidth);
  // The negative height asked for 16 units of character height, which is the cell height less its
  // internal leading.
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 16);

  int widths[256];
  // The range starts at 0, so the index into the array is the character code itself; 0 to 255
  // fills exactly 256 entries.
  ASSERT_TRUE(GetCharWidth(canvas.dc(), 0, 255, widths));
  std::string all;
  int sum = 0;
  // Starts at the blank to leave out the control characters, among them the zero that would end
  // the string early for Extent().
  for (int c = 32; c < 256; ++c) {
    all += static_cast<char>(c);
    sum += widths[c];
  }
  // A run is exactly as wide as the sum of its characters, so no kerning may be applied. Layout
  // that adds up single widths depends on this.
  EXPECT_EQ(Extent(canvas.dc(), all.c_str()).cx, sum);
}

TEST(TextFonts, StockFontsKeepTheirSizeOnAPrinter) {
  auto surface = platform::Surface::Create(200, 200);
  ASSERT_TRUE(surface);
  platform::gdi::DeviceInfo printer;
  printer.kind = platform::gdi::DeviceInfo::Kind::Printer;
  printer.technology = DT_RASPRINTER;
  printer.logPixelsX = 600;
  printer.logPixelsY = 600;
  HDC dc = platform::gdi::CreateDeviceDC(surface, printer);
  ASSERT_NE(dc, nullptr);
  // The default system font is 16 high at 96 dots per inch, so at 600 it has to grow to 16 * 600 /
  // 96 = 100 to keep its physical size.
  EXPECT_NEAR(Metrics(dc).tmHeight, 16 * 600 / 96, 1);
  // A font the program made keeps the size it asked for.
  HFONT font = MakeFont("Arial", -20);
  HFONT old = SelectObject(dc, font);
  EXPECT_EQ(Metrics(dc).tmHeight - Metrics(dc).tmInternalLeading, 20);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}

TEST(TextFonts, TextOnAMonochromeSurfaceIsBlackOrWhite) {
  // Asks for smoothed text in a dark grey, so both the blended edges and the text colour would
  // need shades that this surface cannot hold.
  Canvas canvas(120, 40, MakeFont("Arial", -24, 4), platform::Surface::Format::Mono);
  ASSERT_TRUE(canvas.Ok());
  SetTextColor(canvas.dc(), RGB(40, 40, 40));
  TextOut(canvas.dc(), 2, 2, "Mono", 4);
  // The grey text colour ends up as black, and no edge pixel keeps an intermediate shade.
  EXPECT_EQ(canvas.Colours(), (std::set<uint32_t>{0x000000, kWhite}));
  EXPECT_GT(canvas.Count(0x000000), 40);
}
