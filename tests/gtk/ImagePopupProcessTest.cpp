// The image pop-up of a real player process on a real display: its page's script shows
// a picture file in it; it comes up as a tool window showing the picture, and a real
// click on it hides it while the presentation goes on.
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
#include "support/ScriptText.h"

// X last: its macros (None, Bool, Status...) would break the headers above.
#include "PlayerProcess.h"
#include <X11/Xatom.h>

using testsupport::Child;
using testsupport::Clock;
namespace xi = testsupport::xinput;

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(15);
constexpr auto kReactDeadline = std::chrono::seconds(5);

// A 24-bit BMP of w x h in one colour (0xRRGGBB).
std::string SolidBmp(int w, int h, unsigned long rgb) {
  const int stride = (w * 3 + 3) & ~3;
  const uint32_t imageSize = uint32_t(stride) * h, fileSize = 54 + imageSize;
  std::string b(fileSize, '\0');
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B', b[1] = 'M';
  put(2, fileSize, 4), put(10, 54, 4), put(14, 40, 4), put(18, uint32_t(w), 4), put(22, uint32_t(h), 4);
  put(26, 1, 2), put(28, 24, 2), put(34, imageSize, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t at = 54 + size_t(y) * stride + size_t(x) * 3;
      b[at] = char(rgb & 0xFF), b[at + 1] = char((rgb >> 8) & 0xFF), b[at + 2] = char((rgb >> 16) & 0xFF);
    }
  return b;
}

template <typename Test>
bool WaitFor(Test test, Clock::time_point deadline) {
  while (!test()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The window-type atoms a window asks the window manager for.
bool IsUtilityWindow(Display* d, ::Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool utility = false;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), 0, 16, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const Atom wanted = XInternAtom(d, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) utility = utility || atoms[i] == wanted;
  }
  if (data != nullptr) XFree(data);
  return utility;
}

class ImagePopupProcess : public testsupport::PlayerProcessTest {};

TEST_F(ImagePopupProcess, ShowsAsAToolWindowAndAClickHidesIt) {
  Display* d = m_x.Get();
  constexpr unsigned long kPicture = 0x20B040;
  constexpr unsigned long kPage = 0xC06030;  // 0xRRGGBB as X shows it
  m_dir.WriteFile("Pictures/sea.bmp", SolidBmp(120, 80, kPicture));
  docwriter::DocumentHeader h;
  h.title = "Pop-up show";
  h.pageWidth = 240;
  h.pageHeight = 160;
  docwriter::PageRecord page;
  page.name = "Intro";
  page.color = 0x3060C0;
  // A button whose script shows the file, named in another case than on disk, centred
  // over the player.
  const std::string file = platform::UnixToWindows(m_dir / "PICTURES/Sea.bmp");
  docwriter::ObjectRecord button;
  button.kind = 11;
  button.name = "View";
  button.text = "View";
  button.rect = {10, 10, 90, 40};
  button.clickable = 1;
  button.withFirstScripts = true;
  button.scripts[1] = testsupport::ScriptFromLines("ViewImage(\"" + file + "\",\"CENTER\")");
  page.objects = {button};
  docwriter::PageManagerRecord pages;
  pages.pages = {page};
  Child player(Presentation("show", docwriter::WriteDocument(h, pages)), {}, Env(), m_dir.path());
  std::optional<::Window> window = xi::WaitForWindow(d, "Pop-up show", Clock::now() + kStartDeadline);
  ASSERT_TRUE(window) << player.Stderr();
  ASSERT_TRUE(WaitFor([&] { return xi::PixelAt(d, *window, 200, 100) == kPage; }, Clock::now() + kReactDeadline));
  xi::PointerTo(d, *window, 50, 25);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  xi::Click(d, 1);

  // The pop-up has no title.
  std::optional<::Window> popup = xi::WaitForWindow(d, "", Clock::now() + kReactDeadline);
  ASSERT_TRUE(popup) << player.Stderr();
  EXPECT_TRUE(IsUtilityWindow(d, *popup));
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(d, *popup, &attributes));
  // Its client area is the picture's size, centred over the player window.
  EXPECT_EQ(attributes.width, 120);
  EXPECT_EQ(attributes.height, 80);
  const xi::Point owner = xi::ScreenPosition(d, *window), shown = xi::ScreenPosition(d, *popup);
  EXPECT_LE(std::abs((shown.x + 60) - (owner.x + 120)), 8);
  EXPECT_LE(std::abs((shown.y + 40) - (owner.y + 80)), 30);
  EXPECT_TRUE(WaitFor([&] { return xi::PixelAt(d, *popup, 60, 40) == kPicture; }, Clock::now() + kReactDeadline))
      << std::hex << xi::PixelAt(d, *popup, 60, 40);

  xi::PointerTo(d, *popup, 60, 40);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  xi::Click(d, 1);
  EXPECT_TRUE(WaitFor([&] { return !xi::Viewable(d, *popup); }, Clock::now() + kReactDeadline));
  EXPECT_TRUE(player.Running());
}

}  // namespace
