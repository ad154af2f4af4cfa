// The strips of a window's scroll bars on screen: drawn in the classic look where the
// window shows (within its region, over its parent), and worked with the mouse as
// WM_HSCROLL / WM_VSCROLL with the scroll codes, auto-repeat on the virtual clock and
// thumb drags.
#include <gtest/gtest.h>

#include <vector>

#include "TestWindows.h"
#include "platform/gdi/WindowFrames.h"
#include "platform/headless/Headless.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/ScrollBar.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowShape.h"

namespace hl = platform::headless;
using testwindows::Drain;
using testwindows::Make;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kSilver = RGB(192, 192, 192), kGrey = RGB(128, 128, 128),
                   kBlack = RGB(0, 0, 0), kGreen = RGB(0, 160, 0), kBlue = RGB(0, 0, 200), kRed = RGB(220, 0, 0);

struct Scroll {
  UINT message;
  int code;
  int pos;  // the high word of wParam, as the signed value it stands for
  bool operator==(const Scroll&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Scroll& s) {
  return os << (s.message == WM_HSCROLL ? "H" : "V") << "(" << s.code << ", " << s.pos << ")";
}

// A bar's owner: logs its scroll messages and, when `follow`, moves the position as a
// program would (a line, a page, the thumb where it is dragged).
testwindows::Handler BarOwner(std::vector<Scroll>* log, std::vector<UINT>* mouse, bool follow) {
  return [=](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_LBUTTONDOWN) mouse->push_back(m);
    if (m != WM_HSCROLL && m != WM_VSCROLL) return DefWindowProc(h, m, w, l);
    const int code = LOWORD(w);
    log->push_back({m, code, static_cast<short>(HIWORD(w))});
    const int bar = m == WM_HSCROLL ? SB_HORZ : SB_VERT;
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(h, bar, &si);
    int pos = si.nPos;
    switch (code) {
      case SB_LINEUP: --pos; break;
      case SB_LINEDOWN: ++pos; break;
      case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
      case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
      case SB_THUMBTRACK: pos = si.nTrackPos; break;
      default: break;
    }
    if (follow) SetScrollPos(h, bar, pos, TRUE);
    return 0;
  };
}

// A parent 200 x 150 at (50, 40), painted green, with a horizontal bar window at (10, 20)
// of 120 x 40: its client area 120 x 24 (painted blue) and its strip the 16 rows below,
// x 10..130, y 44..60 of the parent. The bar counts 0..99 with a page of 25, so its
// thumb is 22 pixels long and moves over 66 pixels of the 88-pixel track (x 26..114)
// for positions 0 to 75. A vertical bar window at (150, 10) of 40 x 120 has its strip
// at x 174..190, y 10..130.
class ScrollBarStrip : public testing::Test {
 protected:
  void SetUp() override {
    platform::WindowFrames::Install();
    m_parent = Make(
        [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
          if (m == WM_LBUTTONDOWN) m_parentPresses.push_back(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
          if (m == WM_PAINT && m_paintParent) {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(h, &ps);
            Fill(hdc, RECT{0, 0, 200, 150}, kRed);
            EndPaint(h, &ps);
            return 0;
          }
          return DefWindowProc(h, m, w, l);
        },
        {.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, .rect = {50, 40, 250, 190}});
    Paint(m_parent, kGreen);
    m_bar = MakeBar(WS_HSCROLL, RECT{10, 20, 130, 60}, true);
    Drain();
  }

  HWND MakeBar(DWORD bars, RECT rect, bool follow) {
    HWND bar = Make(BarOwner(&m_scrolls, &m_barMouse, follow),
                    {.style = WS_CHILD | WS_VISIBLE | bars, .rect = rect, .parent = m_parent});
    for (int which : {SB_HORZ, SB_VERT}) {
      SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 25, 0, 0};
      SetScrollInfo(bar, which, &si, TRUE);
    }
    Paint(bar, kBlue);
    return bar;
  }

  static void Fill(HDC hdc, RECT r, COLORREF c) {
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
  }
  static void Paint(HWND hWnd, COLORREF c) {
    HDC hdc = GetDC(hWnd);
    Fill(hdc, RECT{0, 0, 400, 400}, c);
    ReleaseDC(hWnd, hdc);
  }

  // What the parent shows, as colours by its client coordinates.
  struct Shot {
    std::shared_ptr<platform::Surface> s;
    COLORREF operator()(int x, int y) const { return platform::RgbFromPixel(s->Pixel(x, y)); }
  };
  Shot Screen() const {
    Shot shot{platform::WindowFrames::Compose(m_parent, RECT{0, 0, 200, 150})};
    EXPECT_TRUE(shot.s);
    return shot;
  }

  void Press(int x, int y, UINT message = WM_LBUTTONDOWN) {
    hl::MouseInput(m_parent, message, x, y, MK_LBUTTON);
    Drain();
  }
  void MoveTo(int x, int y) {
    hl::MouseInput(m_parent, WM_MOUSEMOVE, x, y, MK_LBUTTON);
    Drain();
  }
  void Release(int x, int y) {
    hl::MouseInput(m_parent, WM_LBUTTONUP, x, y);
    Drain();
  }
  void Wait(DWORD ms) {
    hl::AdvanceClock(ms);
    Drain();
  }
  void SetPos(HWND bar, int nBar, int pos) { SetScrollPos(bar, nBar, pos, TRUE); }
  void SetPage(HWND bar, int nBar, UINT page) {
    SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, page, 0, 0};
    SetScrollInfo(bar, nBar, &si, TRUE);
  }
  int Count(int code) const {
    int n = 0;
    for (const Scroll& s : m_scrolls) n += s.code == code;
    return n;
  }

  HWND m_parent = nullptr;
  HWND m_bar = nullptr;
  std::vector<Scroll> m_scrolls;
  std::vector<UINT> m_barMouse;
  std::vector<POINT> m_parentPresses;
  bool m_paintParent = false;
};

// ---- drawing

TEST_F(ScrollBarStrip, ShowsArrowsTrackAndThumbBelowTheClientArea) {
  SetPos(m_bar, SB_HORZ, 10);  // the thumb 9 pixels into the track: x 35..57
  const Shot shot = Screen();
  struct Pixel {
    const char* what;
    int x, y;
    COLORREF color;
  };
  const Pixel pixels[] = {
      {"the bar window's client area", 60, 30, kBlue},
      {"the parent below the strip", 60, 62, kGreen},
      {"the parent left of the strip", 8, 50, kGreen},
      {"left arrow, outer top-left edge", 10, 44, kWhite},
      {"left arrow, outer bottom-right edge", 25, 59, kBlack},
      {"left arrow, inner bottom-right edge", 24, 58, kGrey},
      {"left arrow, face", 12, 46, kSilver},
      {"left arrow, its point", 16, 51, kBlack},
      {"right arrow, outer top-left edge", 114, 44, kWhite},
      {"right arrow, its point", 123, 51, kBlack},
      {"track, a light square", 26, 44, kWhite},
      {"track, a grey square", 27, 44, kSilver},
      {"track, light again below", 27, 45, kWhite},
      {"thumb, outer top-left edge", 35, 44, kWhite},
      {"thumb, outer bottom-right edge", 56, 59, kBlack},
      {"thumb, face", 45, 50, kSilver},
      {"thumb, face beside", 46, 50, kSilver},
      {"track after the thumb", 58, 50, kWhite},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(shot(p.x, p.y), p.color) << p.what;

  // The thumb follows the position: at the end of the range it ends at the track's end.
  SetPos(m_bar, SB_HORZ, 75);
  const Shot end = Screen();
  EXPECT_EQ(end(45, 50), kSilver);  // the track where the thumb was
  EXPECT_EQ(end(46, 50), kWhite);
  EXPECT_EQ(end(92, 44), kWhite);   // the thumb's first column
  EXPECT_EQ(end(113, 59), kBlack);  // and its last
}

TEST_F(ScrollBarStrip, ABarWithNothingToScrollHasInactiveArrowsAndNoThumb) {
  SetPage(m_bar, SB_HORZ, 100);
  const Shot shot = Screen();
  EXPECT_EQ(shot(45, 50), kSilver);  // track squares where a thumb would be
  EXPECT_EQ(shot(46, 50), kWhite);
  for (int y = 46; y < 58; ++y)
    for (int x = 12; x < 24; ++x) EXPECT_NE(shot(x, y), kBlack) << "an inactive arrow is grey, at " << x << "," << y;
  int shadow = 0;
  for (int y = 46; y < 58; ++y)
    for (int x = 12; x < 24; ++x) shadow += shot(x, y) == kGrey;
  EXPECT_GT(shadow, 0);
}

TEST_F(ScrollBarStrip, TheRegionKeepsOnlyItsPartOfTheWindowAndTheParentPaintsTheRest) {
  // The left half of the strip alone (window coordinates).
  ASSERT_TRUE(SetWindowRgn(m_bar, CreateRectRgn(0, 24, 60, 40), TRUE));
  Shot shot = Screen();
  EXPECT_EQ(shot(10, 44), kWhite);   // the left arrow shows
  EXPECT_EQ(shot(80, 50), kGreen);   // the strip's right half does not
  EXPECT_EQ(shot(60, 30), kGreen);   // nor does the client area
  // The parent's own paint reaches everywhere the bar's shape leaves it.
  m_paintParent = true;
  InvalidateRect(m_parent, nullptr, FALSE);
  Drain();
  shot = Screen();
  EXPECT_EQ(shot(60, 30), kRed);
  EXPECT_EQ(shot(80, 50), kRed);
  EXPECT_EQ(shot(10, 44), kWhite);
  // A child that stops covering a part of its parent has it painted again.
  ValidateRect(m_parent, nullptr);
  ShowWindow(m_bar, SW_HIDE);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(m_parent, &update, FALSE));
  EXPECT_EQ(update, (RECT{10, 20, 130, 60}));
}

TEST_F(ScrollBarStrip, APartOfTheWindowComposesAsTheWholeDoes) {
  HWND both = MakeBar(WS_HSCROLL | WS_VSCROLL, RECT{140, 10, 190, 120}, true);
  const Shot whole = Screen();
  // Where the two strips of one window meet is a plain face.
  EXPECT_EQ(whole(180, 110), kSilver);
  EXPECT_EQ(whole(175, 105), kSilver);
  const RECT part{5, 41, 187, 117};
  auto piece = platform::WindowFrames::Compose(m_parent, part);
  ASSERT_TRUE(piece);
  ASSERT_EQ(piece->Width(), part.right - part.left);
  for (int y = part.top; y < part.bottom; ++y)
    for (int x = part.left; x < part.right; ++x)
      ASSERT_EQ(platform::RgbFromPixel(piece->Pixel(x - part.left, y - part.top)), whole(x, y)) << x << "," << y;
  DestroyWindow(both);
}

TEST_F(ScrollBarStrip, AHeldArrowShowsPushedAndAHeldTrackDark) {
  SetPos(m_bar, SB_HORZ, 10);
  Press(15, 50);
  EXPECT_EQ(Screen()(10, 44), kGrey);  // pushed: a flat shadow frame
  MoveTo(60, 50);                      // off the arrow: it comes up
  EXPECT_EQ(Screen()(10, 44), kWhite);
  MoveTo(15, 50);
  EXPECT_EQ(Screen()(10, 44), kGrey);
  Release(15, 50);
  EXPECT_EQ(Screen()(10, 44), kWhite);

  // A press on the track behind the thumb darkens the track from the thumb on.
  Press(105, 50);
  const Shot held = Screen();
  // The position paged on from 9 to 34: the thumb at x 56..78, the dark track after it.
  EXPECT_EQ(held(80, 44), kBlack);  // white inverted
  EXPECT_EQ(held(81, 44), RGB(63, 63, 63));
  EXPECT_EQ(held(30, 44), kWhite);  // before the thumb it stays light
  Release(105, 50);
  EXPECT_EQ(Screen()(80, 44), kWhite);
}

// ---- input

TEST_F(ScrollBarStrip, PressesSendTheCodeOfThePartUnderThePointer) {
  HWND vertical = MakeBar(WS_VSCROLL, RECT{150, 10, 190, 130}, false);
  Drain();
  struct Case {
    const char* name;
    HWND* bar;
    int pos;  // of the bar before the press
    int x, y;
    UINT press;
    std::vector<Scroll> expected;
  };
  const Case cases[] = {
      {"left arrow", &m_bar, 10, 15, 50, WM_LBUTTONDOWN, {{WM_HSCROLL, SB_LINEUP, 0}, {WM_HSCROLL, SB_ENDSCROLL, 0}}},
      {"right arrow", &m_bar, 10, 125, 50, WM_LBUTTONDOWN,
       {{WM_HSCROLL, SB_LINEDOWN, 0}, {WM_HSCROLL, SB_ENDSCROLL, 0}}},
      {"a double click on an arrow is a press", &m_bar, 10, 15, 50, WM_LBUTTONDBLCLK,
       {{WM_HSCROLL, SB_LINEUP, 0}, {WM_HSCROLL, SB_ENDSCROLL, 0}}},
      {"track before the thumb", &m_bar, 50, 30, 50, WM_LBUTTONDOWN,
       {{WM_HSCROLL, SB_PAGEUP, 0}, {WM_HSCROLL, SB_ENDSCROLL, 0}}},
      {"track after the thumb", &m_bar, 10, 100, 50, WM_LBUTTONDOWN,
       {{WM_HSCROLL, SB_PAGEDOWN, 0}, {WM_HSCROLL, SB_ENDSCROLL, 0}}},
      {"the thumb, let go where it was", &m_bar, 10, 40, 50, WM_LBUTTONDOWN,
       {{WM_HSCROLL, SB_THUMBPOSITION, 10}, {WM_HSCROLL, SB_ENDSCROLL, 0}}},
      {"up arrow", &vertical, 10, 180, 15, WM_LBUTTONDOWN, {{WM_VSCROLL, SB_LINEUP, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}}},
      {"down arrow", &vertical, 10, 180, 125, WM_LBUTTONDOWN,
       {{WM_VSCROLL, SB_LINEDOWN, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}}},
      {"vertical track below the thumb", &vertical, 10, 180, 100, WM_LBUTTONDOWN,
       {{WM_VSCROLL, SB_PAGEDOWN, 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}}},
      {"the bar window's client area", &m_bar, 10, 60, 30, WM_LBUTTONDOWN, {}},
  };
  for (const Case& c : cases) {
    SetPos(*c.bar, *c.bar == vertical ? SB_VERT : SB_HORZ, c.pos);
    m_scrolls.clear();
    Press(c.x, c.y, c.press);
    Release(c.x, c.y);
    EXPECT_EQ(m_scrolls, c.expected) << c.name;
    EXPECT_EQ(GetCapture(), nullptr) << c.name;
  }
  // The press in the client area was the window's own.
  EXPECT_EQ(m_barMouse, (std::vector<UINT>{WM_LBUTTONDOWN}));
  EXPECT_TRUE(m_parentPresses.empty());
}

TEST_F(ScrollBarStrip, PressesThatTheBarDoesNotTake) {
  // Nothing to scroll: the press is the bar's, and does nothing.
  SetPage(m_bar, SB_HORZ, 100);
  Press(15, 50);
  Release(15, 50);
  EXPECT_TRUE(m_scrolls.empty());
  EXPECT_TRUE(m_parentPresses.empty());
  SetPage(m_bar, SB_HORZ, 25);

  // Outside the bar's region, and on a disabled bar, the press is the parent's.
  SetWindowRgn(m_bar, CreateRectRgn(0, 24, 60, 40), TRUE);
  Press(100, 50);
  Release(100, 50);
  EnableWindow(m_bar, FALSE);
  Press(15, 50);
  Release(15, 50);
  EXPECT_TRUE(m_scrolls.empty());
  ASSERT_EQ(m_parentPresses.size(), 2u);
  EXPECT_EQ(m_parentPresses[0].x, 100);
  EXPECT_EQ(m_parentPresses[1].x, 15);
}

TEST_F(ScrollBarStrip, AHeldArrowRepeatsWhileThePointerStaysOnIt) {
  Press(125, 50);
  EXPECT_EQ(Count(SB_LINEDOWN), 1);
  Wait(platform::kScrollRepeatDelay - 1);
  EXPECT_EQ(Count(SB_LINEDOWN), 1);
  Wait(1);
  EXPECT_EQ(Count(SB_LINEDOWN), 2);
  Wait(platform::kScrollRepeatPeriod);
  EXPECT_EQ(Count(SB_LINEDOWN), 3);
  Wait(platform::kScrollRepeatPeriod);
  Wait(platform::kScrollRepeatPeriod);
  EXPECT_EQ(Count(SB_LINEDOWN), 5);
  // Off the arrow it pauses; back on it, it goes on.
  MoveTo(125, 70);
  Wait(platform::kScrollRepeatPeriod * 3);
  EXPECT_EQ(Count(SB_LINEDOWN), 5);
  MoveTo(124, 55);
  Wait(platform::kScrollRepeatPeriod);
  EXPECT_EQ(Count(SB_LINEDOWN), 6);
  Release(124, 55);
  Wait(1000);
  EXPECT_EQ(Count(SB_LINEDOWN), 6);
  EXPECT_EQ(m_scrolls.back().code, SB_ENDSCROLL);
  EXPECT_EQ(GetScrollPos(m_bar, SB_HORZ), 6);
}

TEST_F(ScrollBarStrip, AHeldTrackPagesUntilTheThumbReachesThePointer) {
  // From 0 the pages go to 25, 50 and 75, where the thumb (x 92..114) covers x 110.
  Press(110, 50);
  Wait(platform::kScrollRepeatDelay);
  Wait(platform::kScrollRepeatPeriod);
  EXPECT_EQ(Count(SB_PAGEDOWN), 3);
  EXPECT_EQ(GetScrollPos(m_bar, SB_HORZ), 75);
  Wait(platform::kScrollRepeatPeriod * 10);
  EXPECT_EQ(Count(SB_PAGEDOWN), 3);
  // Before the thumb the press keeps to its own direction: it does not page back.
  MoveTo(30, 50);
  Wait(platform::kScrollRepeatPeriod);
  EXPECT_EQ(Count(SB_PAGEUP), 0);
  EXPECT_EQ(Count(SB_PAGEDOWN), 3);
  Release(30, 50);
}

TEST_F(ScrollBarStrip, DraggingTheThumbTracksThePointer) {
  std::vector<Scroll> expected;
  // The thumb at 0 spans x 26..48; taken 4 pixels in.
  Press(30, 50);
  EXPECT_EQ(GetCapture(), m_bar);
  EXPECT_TRUE(m_scrolls.empty());
  // Its start at 59, 33 of the 66 pixels it can move: position 38 (37.5 rounded).
  MoveTo(63, 52);
  expected.push_back({WM_HSCROLL, SB_THUMBTRACK, 38});
  EXPECT_EQ(m_scrolls, expected);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(m_bar, SB_HORZ, &si);
  EXPECT_EQ(si.nTrackPos, 38);
  // The thumb shows where it is dragged (start 26 + round(38 * 66 / 75) = 59).
  EXPECT_EQ(Screen()(59, 44), kWhite);
  EXPECT_EQ(Screen()(80, 59), kBlack);
  // A move that keeps the position sends nothing; the pointer may leave the bar.
  MoveTo(63, 90);
  EXPECT_EQ(m_scrolls, expected);
  MoveTo(300, 10);
  expected.push_back({WM_HSCROLL, SB_THUMBTRACK, 75});
  MoveTo(-50, 50);
  expected.push_back({WM_HSCROLL, SB_THUMBTRACK, 0});
  MoveTo(40, 50);
  expected.push_back({WM_HSCROLL, SB_THUMBTRACK, 11});
  Release(40, 50);
  expected.push_back({WM_HSCROLL, SB_THUMBPOSITION, 11});
  expected.push_back({WM_HSCROLL, SB_ENDSCROLL, 0});
  EXPECT_EQ(m_scrolls, expected);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetScrollPos(m_bar, SB_HORZ), 11);
}

TEST_F(ScrollBarStrip, ABarThatLosesTheMouseLetsGoWithoutAWord) {
  Press(125, 50);
  SetCapture(m_parent);
  Wait(1000);
  EXPECT_EQ(Count(SB_LINEDOWN), 1);
  EXPECT_EQ(Count(SB_ENDSCROLL), 0);
  ReleaseCapture();
  // A destroyed window's drag ends with it.
  Press(30, 50);
  DestroyWindow(m_bar);
  EXPECT_EQ(GetCapture(), nullptr);
  Wait(1000);
  EXPECT_EQ(Count(SB_ENDSCROLL), 0);
}

}  // namespace
