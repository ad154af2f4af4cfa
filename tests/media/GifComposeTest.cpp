// Composing GIF frames into a context: the previous frame's disposal, the GIF's own
// transparency against the object's key colour, and the table entry the key replaces.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "media/GifDecoder.h"
#include "media/GifFixtures.h"
#include "platform/win32/Gdi.h"
#include "support/GdiCanvas.h"

using giffix::Gif;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0),
                   kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0);
const std::map<COLORREF, char> kLegend = {{kWhite, '.'}, {kRed, 'R'}, {kGreen, 'G'}, {kBlue, 'B'}, {kYellow, 'Y'}};

// Three frames on an 8 x 4 screen whose background is yellow: frame 0 all red, frame 1
// at (2, 1) green with blue as its transparent index, frame 2 at (4, 2) blue; the
// disposal bits of each frame as given.
giffix::Bytes ThreeFrames(int d0, int d1, int d2) {
  Gif g(8, 4, {0x0000FF, 0xFF0000, 0x00FF00, 0xFFFF00}, "GIF89a", 3);
  g.Control(d0, 10, 0).Image(0, 0, 8, 4, std::vector<uint8_t>(32, 1));
  g.Control(d1 | 1, 10, 0).Image(2, 1, 3, 2, {0, 2, 2, 2, 0, 2});
  g.Control(d2, 10, 0).Image(4, 2, 2, 2, {0, 0, 0, 0});
  g.Trailer();
  return g.Object();
}

struct ComposeCase {
  const char* name;
  int disposals[3];
  int option;  // the object's choice of the GIF's own transparency
  BOOL transparent;
  COLORREF key;
  std::vector<int> frames;  // composed in turn, each over a cleared canvas
  std::vector<std::string> expected;
};

void PrintTo(const ComposeCase& c, std::ostream* os) { *os << c.name; }

class GifCompose : public testing::TestWithParam<ComposeCase> {};

// The screen's depth as it reports it; the pixels stay 32-bit.
struct ScreenDepth {
  explicit ScreenDepth(int bits, int caps = platform::kDefaultRasterCaps) {
    platform::SetVirtualScreen(1024, 768, bits, caps);
  }
  ~ScreenDepth() { platform::SetVirtualScreen(1024, 768, 32, platform::kDefaultRasterCaps); }
};

TEST_P(GifCompose, DrawsTheFrameOverWhatItsDisposalLeaves) {
  const ComposeCase& c = GetParam();
  // Keyed frames go straight from the DIB on 32-bit devices and through the masks on
  // others: both give the same picture.
  for (int bits : {32, 16}) {
    SCOPED_TRACE(bits);
    ScreenDepth depth(bits);
    CGifDecoder d;
    ASSERT_TRUE(d.Load(ThreeFrames(c.disposals[0], c.disposals[1], c.disposals[2])));
    zvrtest::GdiCanvas canvas(10, 6);
    for (int f : c.frames) {
      canvas.Clear(kWhite);
      d.SetOption(c.option);
      d.DrawFrame(canvas.dc(), f, 1, 1, c.key, c.transparent);
    }
    EXPECT_EQ(canvas.Map(kLegend), c.expected);
  }
}

const ComposeCase kCases[] = {
    {"FrameZero", {0, 0, 0}, 1, FALSE, 0, {0},
     {"..........", ".RRRRRRRR.", ".RRRRRRRR.", ".RRRRRRRR.", ".RRRRRRRR.", ".........."}},
    {"LeaveShowsTheChangesAlone", {4, 4, 4}, 1, FALSE, 0, {0, 1},
     {"..........", "..........", "....GG....", "...G.G....", "..........", ".........."}},
    // Restore to background fills the new frame's size at the animation's corner.
    {"BackgroundWithoutKey", {8, 0, 0}, 0, FALSE, 0, {0, 1},
     {"..........", ".YYY......", ".YYBGG....", "...GBG....", "..........", ".........."}},
    {"BackgroundNotFilledUnderAKey", {8, 0, 0}, 0, TRUE, kWhite, {0, 1},
     {"..........", "..........", "....GG....", "...G.G....", "..........", ".........."}},
    // The GIF's own transparency makes frame 1 transparent, so no fill either.
    {"BackgroundNotFilledUnderGifTransparency", {8, 0, 0}, 1, FALSE, 0, {0, 1},
     {"..........", "..........", "....GG....", "...G.G....", "..........", ".........."}},
    {"PreviousDrawsFrameIMinusTwo", {0, 12, 0}, 1, FALSE, 0, {0, 1, 2},
     {"..........", ".RRRRRRRR.", ".RRRRRRRR.", ".RRRRBBRR.", ".RRRRBBRR.", ".........."}},
    {"PreviousAfterFrameZeroDrawsFrameZero", {12, 0, 0}, 1, FALSE, 0, {0, 1},
     {"..........", ".RRRRRRRR.", ".RRRGGRRR.", ".RRGRGRRR.", ".RRRRRRRR.", ".........."}},
    // Frame 0 forgets the disposal frame 2 left, whatever it was.
    {"FrameZeroAfterFrameTwo", {0, 0, 12}, 1, FALSE, 0, {0, 1, 2, 0},
     {"..........", ".RRRRRRRR.", ".RRRRRRRR.", ".RRRRRRRR.", ".RRRRRRRR.", ".........."}},
    // The object's key: every pixel of the key colour goes, and so does the GIF's
    // transparent index, whose entry becomes the key.
    {"ObjectKeyLeavesOutItsColourAndTheGifIndex", {0, 0, 0}, 0, TRUE, kGreen, {1},
     {"..........", "..........", "..........", "..........", "..........", ".........."}},
    {"ObjectKeyNotSetDrawsEveryPixel", {0, 0, 0}, 0, FALSE, kGreen, {1},
     {"..........", "..........", "...BGG....", "...GBG....", "..........", ".........."}},
    // The replaced entry stays: later opaque draws show the key colour there.
    {"ReplacedEntryStays", {0, 0, 0}, 0, TRUE, kRed, {1, 1},
     {"..........", "..........", "....GG....", "...G.G....", "..........", ".........."}},
    // Frame numbers out of range draw nothing.
    {"FrameOutOfRange", {0, 0, 0}, 1, FALSE, 0, {3},
     {"..........", "..........", "..........", "..........", "..........", ".........."}},
};

INSTANTIATE_TEST_SUITE_P(Frames, GifCompose, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ComposeCase>& i) { return std::string(i.param.name); });

TEST(GifComposeEntry, TheKeyReplacesTheTransparentEntryForGood) {
  CGifDecoder d;
  ASSERT_TRUE(d.Load(ThreeFrames(0, 0, 0)));
  zvrtest::GdiCanvas canvas(10, 6);
  d.SetOption(0);
  d.DrawFrame(canvas.dc(), 1, 1, 1, kRed, TRUE);
  canvas.Clear(kWhite);
  d.DrawFrame(canvas.dc(), 1, 1, 1, kRed, FALSE);
  EXPECT_EQ(canvas.Map(kLegend),
            (std::vector<std::string>{"..........", "..........", "...RGG....", "...GRG....", "..........",
                                      ".........."}));
  // With the GIF's own transparency the key is that entry's colour now.
  canvas.Clear(kWhite);
  d.SetOption(1);
  d.DrawFrame(canvas.dc(), 1, 1, 1, kBlue, FALSE);
  EXPECT_EQ(canvas.At(3, 2), kWhite);
  EXPECT_EQ(d.GetBackgroundColor(), kYellow);
}

TEST(GifComposeEntry, TransparentCopyLeavesTheKeyColourOut) {
  for (int bits : {32, 24}) {
  SCOPED_TRACE(bits);
  ScreenDepth depth(bits);
  zvrtest::GdiCanvas canvas(4, 1, kBlue);
  zvrtest::GdiCanvas source(4, 1, kRed);
  SetPixel(source.dc(), 1, 0, kGreen);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 1);
  ReleaseDC(nullptr, screen);
  HDC mem = CreateCompatibleDC(canvas.dc());
  HBITMAP old = SelectObject(mem, bitmap);
  BitBlt(mem, 0, 0, 3, 1, source.dc(), 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  EXPECT_TRUE(CGifDecoder::DrawTransparentBitmap(canvas.dc(), bitmap, 1, 0, kRed));
  EXPECT_EQ(canvas.Map(kLegend), (std::vector<std::string>{"BBGB"}));
  // The bitmap itself is as it was.
  mem = CreateCompatibleDC(canvas.dc());
  old = SelectObject(mem, bitmap);
  EXPECT_EQ(GetPixel(mem, 0, 0), kRed);
  EXPECT_EQ(GetPixel(mem, 1, 0), kGreen);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bitmap);
  }
}

TEST(GifComposeEntry, DevicesWithoutBlitsDrawNoKeyedFrame) {
  ScreenDepth depth(32, RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB);
  zvrtest::GdiCanvas canvas(4, 1, kBlue);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 1);
  ReleaseDC(nullptr, screen);
  EXPECT_FALSE(CGifDecoder::DrawTransparentBitmap(canvas.dc(), bitmap, 0, 0, kRed));
  DeleteObject(bitmap);
  CGifDecoder d;
  ASSERT_TRUE(d.Load(ThreeFrames(0, 0, 0)));
  d.DrawFrame(canvas.dc(), 1, -2, -1, kRed, FALSE);  // frame 1 is transparent in the GIF itself
  EXPECT_EQ(canvas.Map(kLegend), (std::vector<std::string>{"BBBB"}));
}

}  // namespace

namespace {

TEST(GifComposeEdges, EmptyFramesDrawNothingAndIndicesPastTheTableAreBlack) {
  // A table of 2 colours (white, red); frame 0 is 0 wide, frame 1 uses index 3.
  Gif g(4, 1, {0xFFFFFF, 0xFF0000});
  g.Image(0, 0, 0, 1, {});
  g.Image(0, 0, 4, 1, {1, 3, 0, 1});
  g.Trailer();
  CGifDecoder d;
  ASSERT_TRUE(d.Load(g.Object()));
  ASSERT_EQ(d.GetFrameCount(), 2);
  for (int option : {1, 0}) {
    d.SetOption(option);
    zvrtest::GdiCanvas canvas(4, 1, kBlue);
    d.DrawFrame(canvas.dc(), 0, 0, 0, kGreen, FALSE);
    EXPECT_EQ(canvas.Map(kLegend), (std::vector<std::string>{"BBBB"}));
    d.DrawFrame(canvas.dc(), 1, 0, 0, kGreen, FALSE);
    EXPECT_EQ(canvas.At(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Map(kLegend)[0][0], 'R');
    EXPECT_EQ(canvas.Map(kLegend)[0][2], '.');
  }
}

}  // namespace
