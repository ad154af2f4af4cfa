// The pass of a wait that only paints: paints are dispatched, the messages chosen and a
// quit stay for after the wait, input, ticks and other posted messages are gone.
#include <gtest/gtest.h>

#include "platform/headless/Headless.h"
#include "platform/win32/Keys.h"
#include "TestWindows.h"

namespace hl = platform::headless;
using testwindows::Drain;
using testwindows::Make;

TEST(PaintOnlyPass, PaintsAndKeepsOnlyWhatItIsToldAndAQuit) {
  constexpr UINT WM_KEEP = 0x8C5, WM_KEEP_TOO = 0x914, WM_OTHER = WM_APP + 1;
  std::vector<testwindows::Seen> log;
  HWND hWnd = Make(testwindows::Logging(&log));
  Drain();
  log.clear();
  SetTimer(hWnd, 7, 10, nullptr);
  hl::AdvanceClock(50);
  InvalidateRect(hWnd, nullptr, FALSE);
  hl::MouseInput(hWnd, WM_LBUTTONDOWN, 5, 6, MK_LBUTTON);
  hl::KeyInput(WM_KEYDOWN, VK_SHIFT);
  PostMessage(hWnd, WM_KEEP, 1, 0);
  PostMessage(hWnd, WM_OTHER, 2, 0);
  PostMessage(hWnd, WM_COMMAND, 3, 0);
  PostMessage(hWnd, WM_KEEP_TOO, 4, 0);
  PostQuitMessage(5);

  platform::DispatchPaintOnly([&](const MSG& m) { return m.message == WM_KEEP || m.message == WM_KEEP_TOO; });
  EXPECT_EQ(testwindows::Messages(log), (std::vector<UINT>{WM_PAINT}));
  // The dropped key press still holds the key down.
  EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);

  log.clear();
  const std::vector<MSG> after = Drain();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].message, WM_KEEP);
  EXPECT_EQ(after[1].message, WM_KEEP_TOO);
  EXPECT_EQ(after[1].wParam, 4u);
  EXPECT_EQ(after[2].message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(after[2].wParam, 5u);
  // The tick that was due is gone; the timer goes on at its period.
  EXPECT_TRUE(Drain().empty());
  hl::AdvanceClock(10);
  const std::vector<MSG> tick = Drain();
  ASSERT_EQ(tick.size(), 1u);
  EXPECT_EQ(tick[0].message, static_cast<UINT>(WM_TIMER));
}
