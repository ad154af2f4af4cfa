// A real player process on a real display, worked with real input through the X test
// extension: its window without a caption is dragged by its background, and its button
// changes the page by its action.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/ChildProcess.h"
#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"

// X last: its macros (None, Bool, Status...) would break the headers above.
#include "PlayerProcess.h"

using testsupport::Child;
using testsupport::Clock;
namespace xi = testsupport::xinput;

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(15);
constexpr auto kReactDeadline = std::chrono::seconds(5);
constexpr unsigned long kFirstColor = 0x1830A0;   // 0xRRGGBB as X shows it
constexpr unsigned long kSecondColor = 0xC06010;

uint32_t Colorref(unsigned long rgb) {
  return static_cast<uint32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

docwriter::Bytes TwoPages() {
  docwriter::DocumentHeader h;
  h.title = "Drag me";
  h.caption = 0;
  h.pageWidth = 240;
  h.pageHeight = 160;
  docwriter::ObjectRecord next;
  next.kind = 11;
  next.name = "Next";
  next.text = "Next";
  next.rect = {150, 120, 230, 150};
  next.clickable = 1;
  next.action = 9;
  docwriter::PageRecord first;
  first.name = "First";
  first.color = Colorref(kFirstColor);
  first.objects = {next};
  docwriter::PageRecord second;
  second.name = "Second";
  second.color = Colorref(kSecondColor);
  docwriter::PageManagerRecord pages;
  pages.pages = {first, second};
  return docwriter::WriteDocument(h, pages);
}

template <typename Test>
bool WaitFor(Test test, Clock::time_point deadline) {
  while (!test()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class PlayerInputProcess : public testsupport::PlayerProcessTest {
 protected:
  void Button(bool down) {
    XTestFakeButtonEvent(m_x.Get(), 1, down ? True : False, CurrentTime);
    XFlush(m_x.Get());
  }
};

TEST_F(PlayerInputProcess, TheWindowDragsByItsBackgroundAndItsButtonGoesToTheNextPage) {
  Display* d = m_x.Get();
  Child player(Presentation("show", TwoPages()), {}, Env(), m_dir.path());
  std::optional<::Window> window = xi::WaitForWindow(d, "Drag me", Clock::now() + kStartDeadline);
  ASSERT_TRUE(window) << player.Stderr();
  ASSERT_TRUE(WaitFor([&] { return xi::PixelAt(d, *window, 20, 20) == kFirstColor; }, Clock::now() + kReactDeadline));
  const xi::Point before = xi::ScreenPosition(d, *window);

  // Pressed on the background, moved in steps, released: the window follows.
  xi::PointerTo(d, *window, 40, 40);
  Button(true);
  for (int step = 1; step <= 4; ++step) {
    XTestFakeMotionEvent(d, -1, before.x + 40 + 15 * step, before.y + 40 + 10 * step, CurrentTime);
    XFlush(d);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  Button(false);
  ASSERT_TRUE(WaitFor(
      [&] {
        const xi::Point p = xi::ScreenPosition(d, *window);
        return p.x == before.x + 60 && p.y == before.y + 40;
      },
      Clock::now() + kReactDeadline))
      << "the window is at " << xi::ScreenPosition(d, *window).x << "," << xi::ScreenPosition(d, *window).y
      << ", it was at " << before.x << "," << before.y;

  // A click on the button shows the next page; the first page's colour goes.
  xi::PointerTo(d, *window, 190, 135);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  xi::Click(d, 1);
  EXPECT_TRUE(WaitFor([&] { return xi::PixelAt(d, *window, 20, 20) == kSecondColor; }, Clock::now() + kReactDeadline))
      << std::hex << xi::PixelAt(d, *window, 20, 20);
  EXPECT_TRUE(player.Running());
}

}  // namespace
