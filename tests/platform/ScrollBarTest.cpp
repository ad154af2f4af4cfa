// The scroll bars a window's style gives it: the strips outside the client area and
// the range, page and position of each bar.
#include "platform/win32/ScrollBar.h"

#include <gtest/gtest.h>

#include "platform/win32/Gdi.h"
#include "platform/win32/Window.h"

namespace {

class ScrollBarTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ScrollBarTestWindow";
    RegisterClass(&wc);
  }
  void TearDown() override {
    for (HWND w : m_windows) DestroyWindow(w);
    UnregisterClass("ScrollBarTestWindow", nullptr);
  }
  HWND Make(DWORD style) {
    HWND w = CreateWindowEx(0, "ScrollBarTestWindow", "", WS_POPUP | style, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                            nullptr);
    m_windows.push_back(w);
    return w;
  }
  std::vector<HWND> m_windows;
};

TEST_F(ScrollBarTest, StripsTakeTheirThicknessFromTheClientArea) {
  const int h = GetSystemMetrics(SM_CYHSCROLL), v = GetSystemMetrics(SM_CXVSCROLL);
  const struct {
    DWORD style;
    LONG right, bottom;
  } cases[] = {{0, 200, 100}, {WS_HSCROLL, 200, 100 - h}, {WS_VSCROLL, 200 - v, 100}, {WS_HSCROLL | WS_VSCROLL, 200 - v, 100 - h}};
  for (const auto& c : cases) {
    RECT client;
    ASSERT_TRUE(GetClientRect(Make(c.style), &client));
    EXPECT_EQ(client.right, c.right) << c.style;
    EXPECT_EQ(client.bottom, c.bottom) << c.style;
    // As the system's call, the window size for a client size leaves bars out.
    RECT r{0, 0, 50, 50};
    AdjustWindowRectEx(&r, WS_POPUP | c.style, FALSE, 0);
    EXPECT_EQ(r.right, 50) << c.style;
  }
}

TEST_F(ScrollBarTest, PositionStaysWithinRangeLessThePage) {
  HWND w = Make(WS_HSCROLL);
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, -40, 59, 60, -30, 0};
  EXPECT_EQ(SetScrollInfo(w, SB_HORZ, &si, TRUE), -30);
  const struct {
    int pos, expected;
  } cases[] = {{-41, -40}, {-40, -40}, {0, 0}, {1, 0}, {500, 0}};
  for (const auto& c : cases) {
    SetScrollPos(w, SB_HORZ, c.pos, TRUE);
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), c.expected) << c.pos;
  }
  // A page larger than the range is cut to it.
  si = {sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 1000, 0, 0};
  SetScrollInfo(w, SB_HORZ, &si, TRUE);
  SCROLLINFO out{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(w, SB_HORZ, &out));
  EXPECT_EQ(out.nPage, 100u);
  EXPECT_EQ(out.nPos, -40);
  // The track position follows the position until the backend reports a drag.
  EXPECT_EQ(out.nTrackPos, -40);
  platform::SetScrollTrackPos(w, SB_HORZ, -12);
  ASSERT_TRUE(GetScrollInfo(w, SB_HORZ, &out));
  EXPECT_EQ(out.nTrackPos, -12);
}

TEST_F(ScrollBarTest, OnlyTheBarsTheStyleAsksFor) {
  HWND w = Make(WS_VSCROLL);
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 10, 1, 3, 0};
  EXPECT_EQ(SetScrollInfo(w, SB_HORZ, &si, TRUE), 0);
  EXPECT_FALSE(GetScrollInfo(w, SB_HORZ, &si));
  EXPECT_FALSE(GetScrollInfo(w, SB_CTL, &si));
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 3);
  DestroyWindow(w);
  EXPECT_FALSE(GetScrollInfo(w, SB_VERT, &si));
}

}  // namespace
