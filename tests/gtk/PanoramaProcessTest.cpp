// A real player process showing a panorama on a real display: a drag with real input
// through the X test extension turns the view.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "platform/win32/PathView.h"
#include "support/ChildProcess.h"

// X last: its macros (None, Bool, Status...) would break the headers above.
#include "PlayerProcess.h"

using testsupport::Child;
using testsupport::Clock;
namespace xi = testsupport::xinput;

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(15);
constexpr auto kReactDeadline = std::chrono::seconds(5);

template <typename Test>
bool WaitFor(Test test, Clock::time_point deadline) {
  while (!test()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

int Brightness(unsigned long rgb) { return int((rgb >> 16) & 0xFF) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF); }

class PanoramaProcess : public testsupport::PlayerProcessTest {
 protected:
  void Button(bool down) {
    XTestFakeButtonEvent(m_x.Get(), 1, down ? True : False, CurrentTime);
    XFlush(m_x.Get());
  }
};

TEST_F(PanoramaProcess, DragToTheRightTurnsTheView) {
  Display* d = m_x.Get();
  // A picture that brightens from its left edge to its right one.
  const std::string jpeg = m_dir / "pano.jpg";
  ASSERT_EQ(std::system(("convert -size 200x1600 gradient:black-white -rotate -90 -type TrueColor " + jpeg).c_str()), 0);

  docwriter::DocumentHeader h;
  h.title = "Panorama";
  h.caption = 0;
  h.pageWidth = 320;
  h.pageHeight = 200;
  docwriter::ObjectRecord pano;
  pano.kind = 18;
  pano.name = "Pano";
  pano.rect = {20, 20, 260, 180};
  pano.text = platform::UnixToWindows(jpeg);
  pano.params = {80, 0, 0, 0, 0};
  docwriter::PageRecord page;
  page.name = "First";
  page.color = 0x303030;
  page.objects = {pano};
  docwriter::PageManagerRecord pages;
  pages.pages = {page};
  Child player(Presentation("pano", docwriter::WriteDocument(h, pages)), {}, Env(), m_dir.path());
  std::optional<::Window> window = xi::WaitForWindow(d, "Panorama", Clock::now() + kStartDeadline);
  ASSERT_TRUE(window) << player.Stderr();
  // The view shows the picture's dark left part first.
  const int x = 140, y = 100;
  ASSERT_TRUE(WaitFor([&] { return xi::PixelAt(d, *window, x, y) != 0x303030 && Brightness(xi::PixelAt(d, *window, x, y)) < 3 * 60; },
                      Clock::now() + kReactDeadline))
      << std::hex << xi::PixelAt(d, *window, x, y) << " " << player.Stderr();
  const int before = Brightness(xi::PixelAt(d, *window, x, y));

  // Pressed in the view and held 40 pixels to its right: the view turns to the right.
  xi::PointerTo(d, *window, 100, 100);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Button(true);
  const xi::Point origin = xi::ScreenPosition(d, *window);
  for (int step = 1; step <= 4; ++step) {
    XTestFakeMotionEvent(d, -1, origin.x + 100 + 10 * step, origin.y + 100, CurrentTime);
    XFlush(d);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  const bool turned = WaitFor([&] { return Brightness(xi::PixelAt(d, *window, x, y)) > before + 3 * 40; },
                              Clock::now() + kReactDeadline);
  Button(false);
  EXPECT_TRUE(turned) << std::hex << xi::PixelAt(d, *window, x, y) << " " << player.Stderr();
  EXPECT_TRUE(player.Running());
}

}  // namespace
