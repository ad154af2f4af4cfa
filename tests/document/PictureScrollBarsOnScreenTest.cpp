// A picture's scroll bars as the user meets them: the strips show below and right of
// the object over what the player window paints, and presses, a held arrow and a
// dragged thumb scroll the view, the bars' messages going through the player window
// to the object as the player routes them.
#include <gtest/gtest.h>

#include "document/RenderTestUtil.h"
#include "platform/gdi/WindowFrames.h"
#include "platform/headless/Headless.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/ScrollBar.h"
#include "platform/win32/Window.h"
#include "support/TestDocumentHost.h"

using namespace rendertest;
using docwriter::ObjectRecord;
namespace hl = platform::headless;

namespace {

CPageObject* g_pObject = nullptr;
testsupport::TestPlayerWindow* g_pPlayer = nullptr;
std::vector<int> g_codes;  // the scroll codes that reached the player window

// The player window of the test: paints the object and hands the bars' messages to
// the object whose bar sent them.
LRESULT PlayerProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hWnd, &ps);
      RECT all{0, 0, 400, 300};
      HBRUSH page = CreateSolidBrush(kYellow);
      FillRect(hdc, &all, page);
      DeleteObject(page);
      if (g_pObject) g_pObject->Draw(hdc, nullptr, 0, 0);
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      g_codes.push_back(LOWORD(wParam));
      if (g_pObject && reinterpret_cast<HWND>(lParam) == g_pObject->m_pHScroll && message == WM_HSCROLL)
        g_pObject->OnHScroll(g_pPlayer, LOWORD(wParam));
      if (g_pObject && reinterpret_cast<HWND>(lParam) == g_pObject->m_pVScroll && message == WM_VSCROLL)
        g_pObject->OnVScroll(g_pPlayer, LOWORD(wParam));
      InvalidateRect(hWnd, nullptr, FALSE);
      return 0;
    default: return DefWindowProc(hWnd, message, wParam, lParam);
  }
}

// A 60 x 40 picture object at (10, 10) showing 100 x 40 pixels with the view at x -10,
// in a player window 400 x 300 at (100, 100). Its horizontal bar counts from -40 to 59
// with a page of 60 (position -30); its strip lies at x 10..70, y 50..66: arrows of 16,
// a track of 28 from x 26 with a thumb of 17 (round(28 * 60 / 100)) that moves over 11
// pixels for the 40 positions, at x 29..46 for position -30.
class PictureBarsOnScreen : public testing::Test {
 protected:
  void SetUp() override {
    platform::WindowFrames::Install();
    WNDCLASS wc{};
    wc.lpfnWndProc = PlayerProc;
    wc.lpszClassName = "PictureBarsPlayer";
    RegisterClass(&wc);
    m_player.m_hWnd = CreateWindowEx(0, "PictureBarsPlayer", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100,
                                     400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_player.m_hWnd, nullptr);
    ObjectRecord spec = Object(OBJ_PICTURE, {10, 10, 70, 50});
    spec.slots[0] = Solid(100, 40, kRed);
    spec.stretched = 0;
    spec.view = {-10, 0};
    m_object = ReadObject(spec);
    g_pObject = m_object.get();
    g_pPlayer = &m_player;
    g_codes.clear();
    m_object->CreateScrollBars(&m_player, nullptr);
    ASSERT_NE(m_object->m_pHScroll, nullptr);
    platform::PumpPending();
  }
  void TearDown() override {
    g_pObject = nullptr;
    m_object.reset();
    DestroyWindow(m_player.m_hWnd);
    UnregisterClass("PictureBarsPlayer", nullptr);
  }

  COLORREF At(int x, int y) {
    platform::PumpPending();
    auto shot = platform::WindowFrames::Compose(m_player.m_hWnd, RECT{0, 0, 400, 300});
    return shot ? platform::RgbFromPixel(shot->Pixel(x, y)) : kBlack;
  }
  void Mouse(UINT message, int x, int y) {
    hl::MouseInput(m_player.m_hWnd, message, x, y, message == WM_LBUTTONUP ? 0 : MK_LBUTTON);
    platform::PumpPending();
  }
  int BarPos() const { return GetScrollPos(m_object->m_pHScroll, SB_HORZ); }

  testsupport::TestPlayerWindow m_player;
  std::unique_ptr<CPageObject> m_object;
};

TEST_F(PictureBarsOnScreen, TheStripShowsBelowTheObjectAndThePictureAboveIt) {
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0), silver = RGB(192, 192, 192);
  EXPECT_EQ(At(30, 30), kRed);     // the picture, where the bar window's client area lies
  EXPECT_EQ(At(30, 5), kYellow);   // the page above the object
  EXPECT_EQ(At(10, 50), white);    // the left arrow's top-left edge, just below the object
  EXPECT_EQ(At(25, 65), black);    // and its bottom-right edge
  EXPECT_EQ(At(29, 50), white);    // the thumb's top-left edge
  EXPECT_EQ(At(37, 57), silver);   // its face
  EXPECT_EQ(At(38, 57), silver);
  EXPECT_EQ(At(10, 67), kYellow);  // the page below the strip
  EXPECT_EQ(At(71, 55), kYellow);  // and right of it: the picture is as high as the object
  EXPECT_EQ(m_object->m_pVScroll, nullptr);
}

TEST_F(PictureBarsOnScreen, ArrowsAndTrackScrollTheView) {
  struct Case {
    const char* name;
    int x;  // on the strip, y 58
    int view;
  };
  // From view -10: a line is a pixel, a page the object's width within -40 .. 0.
  const Case cases[] = {{"right arrow", 65, -11}, {"left arrow", 15, -9}, {"track after the thumb", 50, -40},
                        {"track before the thumb", 27, 0}};
  for (const Case& c : cases) {
    m_object->SetScrollOffset(-10, 0);
    ASSERT_EQ(BarPos(), -30);
    g_codes.clear();
    Mouse(WM_LBUTTONDOWN, c.x, 58);
    Mouse(WM_LBUTTONUP, c.x, 58);
    EXPECT_EQ(m_object->m_ptView.x, c.view) << c.name;
    EXPECT_EQ(BarPos(), -40 - c.view) << c.name;
    EXPECT_EQ(g_codes.back(), SB_ENDSCROLL) << c.name;
  }
}

TEST_F(PictureBarsOnScreen, AHeldArrowScrollsOnUntilTheEnd) {
  Mouse(WM_LBUTTONDOWN, 15, 58);
  EXPECT_EQ(m_object->m_ptView.x, -9);
  hl::AdvanceClock(platform::kScrollRepeatDelay);
  platform::PumpPending();
  EXPECT_EQ(m_object->m_ptView.x, -8);
  for (int i = 0; i < 20; ++i) {
    hl::AdvanceClock(platform::kScrollRepeatPeriod);
    platform::PumpPending();
  }
  EXPECT_EQ(m_object->m_ptView.x, 0);
  Mouse(WM_LBUTTONUP, 15, 58);
  EXPECT_EQ(At(30, 30), kRed);
}

TEST_F(PictureBarsOnScreen, DraggingTheThumbMovesTheViewWithIt) {
  // Taken 6 pixels into the thumb (x 29..46).
  Mouse(WM_LBUTTONDOWN, 35, 58);
  // Its start at 37 is the end of its way (11 pixels in): position 0, view -40.
  Mouse(WM_MOUSEMOVE, 43, 58);
  EXPECT_EQ(m_object->m_ptView.x, -40);
  EXPECT_EQ(BarPos(), 0);
  EXPECT_EQ(At(37, 50), RGB(255, 255, 255));  // the thumb drawn at its new place, x 37..54
  EXPECT_EQ(At(53, 65), RGB(0, 0, 0));
  // Back to the track's start: the most negative position, the view at 0.
  Mouse(WM_MOUSEMOVE, 26 + 6 - 20, 58);
  EXPECT_EQ(m_object->m_ptView.x, 0);
  EXPECT_EQ(BarPos(), -40);
  // Halfway: 6 pixels of 11, position round(-40 + 6 * 40 / 11) = -18.
  Mouse(WM_MOUSEMOVE, 26 + 6 + 6, 58);
  EXPECT_EQ(m_object->m_ptView.x, -22);
  Mouse(WM_LBUTTONUP, 26 + 6 + 6, 58);
  const std::vector<int> tail(g_codes.end() - 2, g_codes.end());
  EXPECT_EQ(tail, (std::vector<int>{SB_THUMBPOSITION, SB_ENDSCROLL}));
  EXPECT_EQ(m_object->m_ptView.x, -22);
}

}  // namespace
