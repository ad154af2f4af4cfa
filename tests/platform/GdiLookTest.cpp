// Palettes on true-colour and palette screens, and the classic look: system colours,
// metrics, edges, frame controls and focus rectangles.
#include <gtest/gtest.h>

#include <vector>

#include "support/GdiCanvas.h"
#include "platform/win32/Gdi.h"

namespace {

using zvrtest::GdiCanvas;

HPALETTE MakePalette(std::initializer_list<COLORREF> colors) {
  // LOGPALETTE already ends in one entry, so the block holds one more than the list needs and
  // stays large enough even for an empty list. The vector zero-fills it and keeps it alive until
  // CreatePalette has read it.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + colors.size() * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(colors.size());
  int i = 0;
  for (COLORREF c : colors) lp->palPalEntry[i++] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
  return CreatePalette(lp);
}

// The virtual screen is process-wide state, so a test that changes it declares a guard first. The
// destructor puts back 1024 x 768 at 32 bits on every way out, including the early return of a
// failed ASSERT; otherwise later tests that read the screen's metrics or depth would see the
// leftover settings.
class ScreenGuard {
 public:
  ~ScreenGuard() { platform::SetVirtualScreen(1024, 768, 32, platform::kDefaultRasterCaps); }
};

TEST(GdiPalette, TrueColourScreenIgnoresPalettes) {
  ScreenGuard guard;
  platform::SetVirtualScreen(1024, 768, 32, platform::kDefaultRasterCaps);
  HDC screen = GetDC(nullptr);
  HPALETTE pal = MakePalette({RGB(10, 20, 30), RGB(200, 100, 0)});
  HPALETTE old = SelectPalette(screen, pal, FALSE);
  // A context that has had no palette selected hands back the stock default palette, and that
  // handle is what the test selects again at the end to let go of pal.
  EXPECT_EQ(old, reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
  // With no system palette behind the screen there is nothing to map: realising reports 0 changed
  // entries, the system palette has 0 entries, and the nearest colour to any request is the
  // request itself, here (11, 21, 31) rather than the palette's close (10, 20, 30).
  EXPECT_EQ(RealizePalette(screen), 0u);
  EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, nullptr), 0u);
  EXPECT_EQ(GetNearestColor(screen, RGB(11, 21, 31)), RGB(11, 21, 31));
  // Palette indices still name the selected palette's colours.
  GdiCanvas c(1, 1);
  SelectPalette(c.dc(), pal, FALSE);
  SetPixel(c.dc(), 0, 0, PALETTEINDEX(1));
  EXPECT_EQ(c.At(0, 0), RGB(200, 100, 0));
  // The canvas has to let go of pal here. A palette lives on while a context holds it, so a
  // selection left in place would keep the handle valid past the final check that it is gone.
  SelectPalette(c.dc(), reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  // Nearest goes by the distance between colours: (190, 90, 10) is 10 away from entry 1 in each
  // channel, but 180 away from entry 0 in red alone.
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(190, 90, 10)), 1u);
  PALETTEENTRY e[2];
  // A null buffer asks for the number of entries. With a buffer the count is cut to what exists:
  // five entries from index 1 of a two-entry palette yield one, which lands in e[0].
  EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 2u);
  EXPECT_EQ(GetPaletteEntries(pal, 1, 5, e), 1u);
  EXPECT_EQ(e[0].peRed, 200);
  // SelectObject does not take palettes; a selected palette is not deleted at once.
  EXPECT_EQ(SelectObject(screen, ToGdiObj(pal)), nullptr);
  // The delete reports success although the screen context still holds the palette. The handle
  // keeps its type until old is selected back, and then reads as type 0.
  EXPECT_TRUE(DeleteObject(pal));
  EXPECT_EQ(GetObjectType(pal), static_cast<DWORD>(OBJ_PAL));
  SelectPalette(screen, old, FALSE);
  EXPECT_EQ(GetObjectType(pal), 0u);
  ReleaseDC(nullptr, screen);
}

TEST(GdiPalette, PaletteScreenHasASystemPalette) {
  ScreenGuard guard;
  // The mode is set before GetDC so that the context describes an 8-bit palette screen.
  platform::SetVirtualScreen(800, 600, 8, platform::kDefaultRasterCaps | RC_PALETTE);
  HDC screen = GetDC(nullptr);
  EXPECT_TRUE(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE);
  std::vector<PALETTEENTRY> sys(256);
  // The first 255 entries and the last one are read in two calls, which checks that the start
  // index and the count are both honoured.
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 255, sys.data()), 255u);
  // The static colours: black first, white last.
  EXPECT_EQ(sys[0].peRed + sys[0].peGreen + sys[0].peBlue, 0);
  ASSERT_EQ(GetSystemPaletteEntries(screen, 255, 1, &sys[255]), 1u);
  EXPECT_EQ(sys[255].peRed, 255);
  EXPECT_EQ(sys[255].peBlue, 255);
  // Realising a palette with a new colour puts it in the system palette.
  const COLORREF odd = RGB(17, 99, 201);
  HPALETTE pal = MakePalette({odd, RGB(0, 0, 0)});
  HPALETTE old = SelectPalette(screen, pal, FALSE);
  // Selecting alone changes nothing yet: (17, 99, 201) still maps to a static colour. (0, 128,
  // 128) wins with squared distance 289 + 841 + 5329 = 6459, against 13006 for pure blue (0, 0,
  // 255).
  EXPECT_EQ(GetNearestColor(screen, odd), RGB(0, 128, 128));  // nearest static colour before
  EXPECT_EQ(RealizePalette(screen), 2u);
  GetSystemPaletteEntries(screen, 0, 256, sys.data());
  bool found = false;
  for (const PALETTEENTRY& e : sys) found |= RGB(e.peRed, e.peGreen, e.peBlue) == odd;
  EXPECT_TRUE(found);
  // Once realised, the new entry is a candidate too, and (18, 99, 200) differs from it by just one
  // in red and one in blue.
  EXPECT_EQ(GetNearestColor(screen, RGB(18, 99, 200)), odd);
  // Bitmaps compatible with the screen report its depth; an 8-bit DIB of one takes its
  // colour table from the context's palette.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 2, 1);
  BITMAP bm{};
  GetObject(bmp, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 8);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP prev = SelectObject(mem, bmp);
  SetPixel(mem, 0, 0, odd);
  SetPixel(mem, 1, 0, RGB(1, 1, 1));
  // GetDIBits wants a bitmap that is not selected into a context, so it is taken out before the
  // read.
  SelectObject(mem, prev);
  std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* bi = reinterpret_cast<BITMAPINFO*>(block.data());
  bi->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  // Two 8-bit pixels take two bytes, and DIB rows are padded to a multiple of four.
  uint8_t bits[4] = {};
  EXPECT_EQ(GetDIBits(screen, bmp, 0, 1, bits, bi, DIB_RGB_COLORS), 1);
  // The indices follow the palette selected into the screen context: the first pixel is entry 0,
  // and (1, 1, 1) falls to its nearest entry, black at index 1. Blue 201 in the first table entry
  // shows that the table was filled from that same palette.
  EXPECT_EQ(bits[0], 0);
  EXPECT_EQ(bits[1], 1);
  EXPECT_EQ(bi->bmiColors[0].rgbBlue, 201);
  SelectPalette(screen, old, FALSE);
  DeleteObject(bmp);
  DeleteObject(pal);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

TEST(GdiLook, ClassicColoursAndMetrics) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), RGB(0, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
  // An index outside the table yields 0, which is also the value of black, so the result alone
  // does not tell an error from a black system colour.
  EXPECT_EQ(GetSysColor(-1), 0u);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  LOGBRUSH lb{};
  GetObject(face, sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
  EXPECT_TRUE(DeleteObject(face));  // does nothing
  EXPECT_EQ(GetObjectType(face), static_cast<DWORD>(OBJ_BRUSH));
  // The brush belongs to the system: asking again yields the same handle, which is why a delete
  // must leave it usable for other holders.
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);

  const struct {
    int index, value;
  } metrics[] = {{SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768}, {SM_CXVSCROLL, 16}, {SM_CYVSCROLL, 16},
                 {SM_CYCAPTION, 19},  {SM_CYMENU, 19},    {SM_CXBORDER, 1},   {SM_CXFRAME, 4},
                 {SM_CYFRAME, 4},     {SM_CXDLGFRAME, 3}, {SM_CYDLGFRAME, 3}, {SM_CXEDGE, 2},
                 {SM_CYEDGE, 2},      {SM_CXICON, 32},    {SM_CXSMICON, 16}};
  for (const auto& m : metrics) EXPECT_EQ(GetSystemMetrics(m.index), m.value) << m.index;
}

// Legend that turns a drawn canvas into rows of letters. The dot stands for the green the canvas
// starts with, so it marks pixels the drawing left alone.
const std::map<COLORREF, char> kLook = {{RGB(255, 255, 255), 'W'}, {RGB(192, 192, 192), 'f'},
                                        {RGB(128, 128, 128), 's'}, {RGB(0, 0, 0), 'k'},
                                        {RGB(0, 128, 0), '.'}};

// Each picture is 6 x 5, one letter a pixel. In the raised edge the outer ring is face and black,
// the inner ring white and shadow, and BF_MIDDLE fills what is left. The top-left edge has no
// right line, so its top line runs all six pixels, and without BF_MIDDLE the inside keeps the
// green background.
TEST(GdiLook, EdgesAndPushButtons) {
  const struct {
    const char* name;
    void (*draw)(HDC, RECT*);
    std::vector<std::string> map;
  } cases[] = {
      // Top and left lines stop short of the corner the right line owns; bottom and
      // right lines run the whole way.
      {"raised edge with face",
       [](HDC dc, RECT* r) { DrawEdge(dc, r, EDGE_RAISED, BF_RECT | BF_MIDDLE); },
       {"fffffk", "fWWWsk", "fWffsk", "fssssk", "kkkkkk"}},
      {"sunken edge, top and left only",
       [](HDC dc, RECT* r) { DrawEdge(dc, r, EDGE_SUNKEN, BF_TOPLEFT); },
       {"ssssss", "skkkkk", "sk....", "sk....", "sk...."}},
      {"push button",
       [](HDC dc, RECT* r) { DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH); },
       {"WWWWWk", "Wfffsk", "Wfffsk", "Wssssk", "kkkkkk"}},
      {"pushed push button",
       [](HDC dc, RECT* r) { DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED); },
       {"kkkkkW", "ksssfW", "ksfffW", "kffffW", "WWWWWW"}},
      {"flat push button",
       [](HDC dc, RECT* r) { DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT); },
       {"ssssss", "sffffs", "sffffs", "sffffs", "ssssss"}},
  };
  for (const auto& c : cases) {
    GdiCanvas canvas(6, 5, RGB(0, 128, 0));
    RECT r{0, 0, 6, 5};
    c.draw(canvas.dc(), &r);
    EXPECT_EQ(canvas.Map(kLook), c.map) << c.name;
  }
}

TEST(GdiLook, AdjustedRectangleIsTheInterior) {
  GdiCanvas canvas(10, 10);
  RECT r{1, 1, 9, 9};
  // An edge is two lines thick, so BF_ADJUST moves each side in by two: 1 + 2 = 3 and 9 - 2 = 7.
  // The push button below does the same with DFCS_ADJUSTRECT, from 0 to 2 and from 10 to 8.
  DrawEdge(canvas.dc(), &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.top, 3);
  EXPECT_EQ(r.right, 7);
  EXPECT_EQ(r.bottom, 7);
  RECT b{0, 0, 10, 10};
  DrawFrameControl(canvas.dc(), &b, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
  EXPECT_EQ(b.left, 2);
  EXPECT_EQ(b.bottom, 8);
}

TEST(GdiLook, ScrollArrowsPointTheirWay) {
  // Tip and base pixel lie on one slanted side of the arrow: for the up arrow (7, 6) and (4, 9)
  // are three rows and three columns apart, so the arrow widens by one pixel on each side per row.
  const struct {
    UINT dir;
    POINT tip;   // the single pixel of the arrow's point
    POINT base;  // a pixel of its widest row
  } cases[] = {{DFCS_SCROLLUP, {7, 6}, {4, 9}},
               {DFCS_SCROLLDOWN, {7, 9}, {4, 6}},
               {DFCS_SCROLLLEFT, {6, 7}, {9, 4}},
               {DFCS_SCROLLRIGHT, {9, 7}, {6, 4}}};
  for (const auto& c : cases) {
    GdiCanvas canvas(16, 16);
    RECT r{0, 0, 16, 16};
    DrawFrameControl(canvas.dc(), &r, DFC_SCROLL, c.dir);
    EXPECT_EQ(canvas.At(c.tip.x, c.tip.y), RGB(0, 0, 0)) << c.dir;
    EXPECT_EQ(canvas.At(c.base.x, c.base.y), RGB(0, 0, 0)) << c.dir;
    EXPECT_EQ(canvas.At(15, 15), RGB(0, 0, 0)) << c.dir;  // the dark frame
    // Beside the tip is face.
    const bool vertical = c.dir == DFCS_SCROLLUP || c.dir == DFCS_SCROLLDOWN;
    // The neighbour is taken across the arrow's direction, (8, 6) for up and (6, 8) for left. A
    // black pixel there would mean a blunt point.
    EXPECT_EQ(canvas.At(c.tip.x + (vertical ? 1 : 0), c.tip.y + (vertical ? 0 : 1)), RGB(192, 192, 192)) << c.dir;
    // Pushed: moved by one pixel down and right.
    DrawFrameControl(canvas.dc(), &r, DFC_SCROLL, c.dir | DFCS_PUSHED);
    EXPECT_EQ(canvas.At(c.tip.x + 1, c.tip.y + 1), RGB(0, 0, 0)) << c.dir;
  }
}

TEST(GdiLook, FocusRectangleInvertsDotsAndUndoesItself) {
  GdiCanvas canvas(5, 4, RGB(0, 128, 0));
  RECT r{0, 0, 5, 4};
  DrawFocusRect(canvas.dc(), &r);
  // Inverting green (0, 128, 0) flips every bit of each channel and gives (255, 127, 255).
  const std::map<COLORREF, char> legend = {{RGB(0, 128, 0), '.'}, {RGB(255, 127, 255), 'x'}};
  // Dots fall on border pixels where x + y is even: 0, 2 and 4 in the top row, none in row 1, both
  // ends of row 2, and 1 and 3 in the bottom row. The inside is untouched.
  EXPECT_EQ(canvas.Map(legend), (std::vector<std::string>{"x.x.x", ".....", "x...x", ".x.x."}));
  DrawFocusRect(canvas.dc(), &r);
  EXPECT_EQ(canvas.Map(legend), (std::vector<std::string>{".....", ".....", ".....", "....."}));
}

}  // namespace
