// The tooltip bubble on the headless platform with the virtual clock: where ShowAt puts
// it on the desktop, how its text is measured, its delay, the moves that keep and hide
// it, another text at once, and the player window driving it from the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "document/ObjectKind.h"
#include "platform/Limits.h"
#include "platform/gdi/WindowFrames.h"
#include "platform/headless/Headless.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"
#include "player/Bubble.h"
#include "player/PlayerDlg.h"
#include "support/PlayerTestSupport.h"

namespace hl = platform::headless;

namespace {

// An owner window at (100, 50) on the screen and its bubble.
struct Fixture {
  // Declared before the bubble, so it is destroyed after it and outlives the child that was given
  // its handle.
  CWnd owner;
  CBubble bubble;
  // Expectations rather than assertions, because a fatal assertion cannot return from a
  // constructor; a failed creation is recorded and the test runs on. The owner is a pop-up without
  // a border, so its client origin is also (100, 50), which the tracking tests add to their
  // points.
  Fixture() {
    EXPECT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 100, 50, 200, 100, nullptr, 0));
    bubble.SetFontSize(10);
    EXPECT_TRUE(bubble.Create(owner.m_hWnd));
  }
  RECT Placed() const {
    RECT r{};
    GetWindowRect(bubble.m_hWnd, &r);
    return r;
  }
};

// Measures in the bubble's own font on a screen DC, so expected sizes follow whatever font the
// machine supplies instead of fixed numbers. The old font goes back in before the DC is released.
// A line break in the text does not start a new line here.
SIZE Extent(const std::string& text) {
  HDC hdc = GetDC(nullptr);
  HFONT old = SelectObject(hdc, CBubble::SharedFont());
  SIZE size{};
  GetTextExtentPoint32(hdc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(hdc, old);
  ReleaseDC(nullptr, hdc);
  return size;
}

// The clock moves first, then the timer messages of this thread's windows are dispatched. The
// filter leaves other messages in the queue, so a test sees the effect of time alone.
void RunTimers(DWORD ms) {
  hl::AdvanceClock(ms);
  MSG msg;
  while (PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessage(&msg);
}

TEST(Bubble, FontIsTenPointsAsACharacterHeight) {
  Fixture f;
  LOGFONT lf{};
  ASSERT_NE(GetObject(CBubble::SharedFont(), sizeof lf, &lf), 0);
  EXPECT_EQ(lf.lfHeight, -13);  // MulDiv(-10, 96, 72)
  EXPECT_EQ(lf.lfPitchAndFamily & 0xF0, 0x20);
  EXPECT_STREQ(lf.lfFaceName, "");
  // A negative height counts the characters without their internal leading, so a whole line must
  // come out taller than 13.
  EXPECT_GT(f.bubble.GetLineHeight(), 13);
}

// One line: the text's extent; two lines: the line with more characters, twice as high.
TEST(Bubble, MeasuresTheLineWithMoreCharacters) {
  Fixture f;
  // Six border widths are added to the text's width, while the height gets a fixed 4 pixels.
  const int border = 6 * GetSystemMetrics(SM_CXBORDER);
  struct Case {
    const char* text;
    const char* measured;
    int lines;
  };
  // The count of characters decides, not the drawn width: five narrow letters win over four wide
  // ones, in either order. In the last row only the first break splits: "ab" has 2 characters and
  // "cd\nef" has 5, so the rest is measured as one string and the height stays at two lines.
  for (const Case& c : {Case{"WWWW", "WWWW", 1}, Case{"WWWW\niiiii", "iiiii", 2}, Case{"iiiii\nWWWW", "iiiii", 2},
                        Case{"ab\ncd\nef", "cd\nef", 2}}) {
    SCOPED_TRACE(c.text);
    f.bubble.ShowAt(10, 10, c.text);
    const SIZE want = Extent(c.measured);
    EXPECT_EQ(f.bubble.ShownWidth(), want.cx + border);
    EXPECT_EQ(f.bubble.ShownHeight(), want.cy * c.lines + 4);
  }
}

// Painted in the tooltip colours, one line centred both ways.
TEST(Bubble, PaintsTheTextCentredInTheTooltipColours) {
  // Comes before the fixture, so frames are in place when the windows are created.
  platform::WindowFrames::Install();
  Fixture f;
  f.bubble.ShowAt(10, 10, "Tip text");
  // Paints synchronously, so the pixels exist before they are read.
  UpdateWindow(f.bubble.m_hWnd);
  auto frame = platform::WindowFrames::Get(f.bubble.m_hWnd);
  ASSERT_TRUE(frame);
  const COLORREF back = GetSysColor(COLOR_INFOBK), ink = GetSysColor(COLOR_INFOTEXT);
  // A frame pixel keeps red in bits 16 to 23 and a COLORREF keeps it in the lowest byte, so the
  // channels are swapped: 0xFF8000 becomes 0x0080FF.
  auto colour = [&](int x, int y) {
    const uint32_t p = frame->Pixel(x, y);
    return static_cast<COLORREF>(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
  };
  // The box starts inside out, so the first ink pixel sets all four sides; with no ink, right
  // stays below left and the assertion after the loops stops the test.
  int left = frame->Width(), right = -1, top = frame->Height(), bottom = -1;
  for (int y = 0; y < frame->Height(); ++y)
    for (int x = 0; x < frame->Width(); ++x) {
      const COLORREF c = colour(x, y);
      if (c == back) continue;
      // Anything else is the text, drawn in the ink colour (or blended towards it).
      if (c == ink) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  ASSERT_GE(right, left) << "no text drawn";
  EXPECT_EQ(colour(0, 0), back);
  // Compares the margins on both sides: in a frame 60 wide, ink from 5 to 54 leaves 5 and 5. The
  // tolerances allow for glyphs that do not fill their character cells.
  EXPECT_NEAR(left, frame->Width() - 1 - right, 3);
  EXPECT_NEAR(top, frame->Height() - 1 - bottom, 5);
}

TEST(Bubble, LongTextStaysWithinTheSurfaceLimit) {
  Fixture f;
  f.bubble.ShowAt(10, 10, std::string(100000, 'W'));
  EXPECT_LE(f.bubble.ShownWidth(), platform::kMaxSurfaceSide);
  // An overflowing width could pass the upper limit as a negative number, so it must also be
  // positive.
  EXPECT_GT(f.bubble.ShownWidth(), 0);
}

// ShowAt keeps the bubble on the desktop (the screen).
struct PlaceCase {
  const char* name;
  // Functions rather than points, since both sizes are known only at run time.
  std::function<POINT(SIZE bubble, SIZE screen)> asked, placed;
};

class BubblePlacement : public testing::TestWithParam<PlaceCase> {};

TEST_P(BubblePlacement, KeepsItOnTheDesktop) {
  Fixture f;
  // Shown once just to learn its size; the second call uses the same text, so that size still
  // holds.
  f.bubble.ShowAt(10, 10, "Tip");
  const SIZE b{f.bubble.ShownWidth(), f.bubble.ShownHeight()};
  const SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const POINT asked = GetParam().asked(b, screen);
  f.bubble.ShowAt(asked.x, asked.y, "Tip");
  const POINT want = GetParam().placed(b, screen);
  const RECT r = f.Placed();
  EXPECT_EQ(r.left, want.x);
  EXPECT_EQ(r.top, want.y);
  EXPECT_TRUE(f.bubble.IsShown());
  EXPECT_TRUE(IsWindowVisible(f.bubble.m_hWnd));
}

// With a 1000 x 768 screen and a 50 x 20 bubble, y 748 stays but 749 becomes 747, x 953 becomes
// 949, and x -300 becomes 275.
INSTANTIATE_TEST_SUITE_P(
    Table, BubblePlacement,
    testing::Values(
        PlaceCase{"Inside", [](SIZE, SIZE) { return POINT{300, 200}; }, [](SIZE, SIZE) { return POINT{300, 200}; }},
        PlaceCase{"AboveTheTop", [](SIZE, SIZE) { return POINT{300, -7}; },
                  [](SIZE, SIZE) { return POINT{300, 0}; }},
        PlaceCase{"JustFitsAtTheBottom", [](SIZE b, SIZE s) { return POINT{300, s.cy - b.cy}; },
                  [](SIZE b, SIZE s) { return POINT{300, s.cy - b.cy}; }},
        // Near the bottom it ends one pixel above the desktop's bottom.
        PlaceCase{"PastTheBottom", [](SIZE b, SIZE s) { return POINT{300, s.cy - b.cy + 1}; },
                  [](SIZE b, SIZE s) { return POINT{300, s.cy - b.cy - 1}; }},
        PlaceCase{"NegativeXIsCentredOnItsAbsoluteValue", [](SIZE, SIZE) { return POINT{-300, 40}; },
                  [](SIZE b, SIZE) { return POINT{300 - b.cx / 2, 40}; }},
        PlaceCase{"PastTheRightEdge", [](SIZE b, SIZE s) { return POINT{s.cx - b.cx + 3, 40}; },
                  [](SIZE b, SIZE s) { return POINT{s.cx - b.cx - 1, 40}; }}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(BubbleTracking, ShowsAfterTheDelayBelowThePointer) {
  Fixture f;
  f.bubble.TrackText(10, 15, "Tip");
  // One millisecond short of the 500 the delay takes.
  RunTimers(499);
  EXPECT_FALSE(f.bubble.IsShown());
  RunTimers(1);
  ASSERT_TRUE(f.bubble.IsShown());
  const RECT r = f.Placed();
  // The point is in the owner's client area: 100 + 10 across, and 20 pixels below the pointer
  // down.
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 50 + 15 + 20);
  // The delay does not come again.
  f.bubble.Hide();
  RunTimers(1000);
  EXPECT_FALSE(f.bubble.IsShown());
}

TEST(BubbleTracking, FivePixelsKeepItSixHideIt) {
  Fixture f;
  f.bubble.TrackText(10, 10, "Tip");
  RunTimers(500);
  // Five pixels on both axes at once still keep it, so each axis is judged by itself, not the
  // diagonal distance of about 7.
  f.bubble.CheckMove(15, 5);
  EXPECT_TRUE(f.bubble.IsShown());
  EXPECT_EQ(f.bubble.TrackedPoint().x, 15);
  // Slow moves add up: each is measured from the last.
  f.bubble.CheckMove(20, 10);
  EXPECT_TRUE(f.bubble.IsShown());
  f.bubble.CheckMove(26, 10);
  EXPECT_FALSE(f.bubble.IsShown());
  EXPECT_FALSE(f.bubble.IsTracking());
  // Hidden during the delay, it never shows.
  f.bubble.TrackText(10, 10, "Tip");
  f.bubble.CheckMove(10, 16);
  RunTimers(1000);
  EXPECT_FALSE(f.bubble.IsShown());
}

TEST(BubbleTracking, AnotherTextShowsAtOnceTheSameChangesNothing) {
  Fixture f;
  f.bubble.TrackText(10, 10, "One");
  // The same text leaves the tracked point at 10 and does not cut the delay short.
  f.bubble.TrackText(40, 10, "One");
  EXPECT_EQ(f.bubble.TrackedPoint().x, 10);
  EXPECT_FALSE(f.bubble.IsShown());
  // The clock has not moved, so this shows without any delay, even though "One" never appeared.
  f.bubble.TrackText(40, 10, "Two");
  EXPECT_TRUE(f.bubble.IsShown());
  EXPECT_EQ(f.bubble.GetWindowText(), "Two");
  EXPECT_EQ(f.Placed().left, 140);
  f.bubble.StopTracking();
  EXPECT_FALSE(f.bubble.IsShown());
  EXPECT_FALSE(f.bubble.IsTracking());
}

// The player window: hovering a button with a tooltip shows it after the delay; a press
// hides it; leaving every tooltip object stops it.
class PlayerBubble : public testing::Test {
 protected:
  // Built before the test body and destroyed after it, so it outlasts the dialog.
  testsupport::ScopedPlayerProfile m_profile;
};

TEST_F(PlayerBubble, HoverShowsAPressHides) {
  docwriter::ObjectRecord button;
  button.kind = OBJ_RECTANGLE;
  button.name = "Button";
  button.rect = {10, 10, 60, 40};
  button.clickable = 1;
  button.tooltipFlag = 1;
  button.tooltip = "Press me";
  docwriter::PageManagerRecord m;
  docwriter::PageRecord page;
  page.objects = {button};
  m.pages = {page};
  docwriter::DocumentHeader header;
  header.pageWidth = 200;
  header.pageHeight = 100;
  CPlayerDlg dlg;
  ASSERT_TRUE(testsupport::LoadIntoPlayer(dlg, header, m));
  ASSERT_TRUE(dlg.Create(CPlayerDlg::IDD));
  ASSERT_TRUE(dlg.m_wndBubble.IsCreated());
  // Dispatches mouse messages only, so timers wait for RunTimers.
  auto input = [&](UINT message, int x, int y) {
    hl::MouseInput(dlg.m_hWnd, message, x, y, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0);
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) DispatchMessage(&msg);
  };
  input(WM_MOUSEMOVE, 20, 20);
  EXPECT_TRUE(dlg.m_wndBubble.IsTracking());
  RunTimers(500);
  EXPECT_TRUE(dlg.m_wndBubble.IsShown());
  EXPECT_EQ(dlg.m_wndBubble.GetWindowText(), "Press me");
  // Showing the bubble must not take the keyboard focus.
  EXPECT_NE(GetFocus(), dlg.m_wndBubble.m_hWnd);
  input(WM_LBUTTONDOWN, 20, 20);
  EXPECT_FALSE(dlg.m_wndBubble.IsShown());
  input(WM_LBUTTONUP, 20, 20);
  // Still over the button, so tracking starts afresh after the press; (150, 80) lies outside it
  // and ends tracking.
  input(WM_MOUSEMOVE, 22, 22);
  EXPECT_TRUE(dlg.m_wndBubble.IsTracking());
  input(WM_MOUSEMOVE, 150, 80);
  EXPECT_FALSE(dlg.m_wndBubble.IsTracking());
}

}  // namespace
