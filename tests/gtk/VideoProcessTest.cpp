// Videos in a real player process on a real display: the clip's pictures show in the
// video object's rectangle (their frame numbers read back from the screen), an object
// above the video covers it there, and a video in full screen covers the screen until a
// click, which leaves full screen and is no click on the page.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "platform/win32/PathView.h"
#include "support/ChildProcess.h"
#include "support/ScriptText.h"
#include "support/VideoClips.h"

// X last: its macros (None, Bool, Status...) would break the headers above.
#include "PlayerProcess.h"

using testsupport::Child;
using testsupport::Clock;
namespace xi = testsupport::xinput;

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(15);
constexpr auto kReactDeadline = std::chrono::seconds(8);
constexpr unsigned long kFirstColor = 0x1830A0;  // 0xRRGGBB as X shows it
constexpr unsigned long kSecondColor = 0xC06010;
constexpr unsigned long kCoverColor = 0x20C040;

uint32_t Colorref(unsigned long rgb) {
  return static_cast<uint32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// A page with the video (its click goes to the next page) playing from the page's
// start, a box above its top-right corner, and a second page of another colour.
docwriter::Bytes VideoPages(const std::string& clip, bool fullScreen) {
  docwriter::DocumentHeader h;
  h.title = "Video show";
  h.caption = 0;
  h.pageWidth = 400;
  h.pageHeight = 300;
  docwriter::ObjectRecord video;
  video.kind = 12;
  video.name = "V";
  video.text = platform::UnixToWindows(clip);
  video.rect = {20, 20, 340, 260};
  video.options = {0, fullScreen ? 1 : 0, 0, 0, 0, 1000};
  video.clickable = 1;
  video.action = 9;
  docwriter::ObjectRecord cover;
  cover.kind = 2;  // a filled rectangle
  cover.name = "Cover";
  cover.rect = {300, 20, 380, 60};
  cover.colors = {Colorref(kCoverColor), Colorref(kCoverColor), Colorref(kCoverColor)};
  docwriter::PageRecord first;
  first.name = "First";
  first.color = Colorref(kFirstColor);
  first.objects = {video, cover};
  first.enterScript = testsupport::ScriptFromText("VideoPlay(\"V\")");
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

// The frame number that the area of the window shows, -1 when none can be read.
int FrameShown(Display* d, ::Window w, int x, int y, int width, int height) {
  XImage* image = XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      pixels[static_cast<size_t>(row) * width + col] = static_cast<uint32_t>(XGetPixel(image, col, row));
  XDestroyImage(image);
  return testsupport::ReadFrameNumber(pixels.data(), width, height, width * 4);
}

using VideoProcess = testsupport::PlayerProcessTest;

TEST_F(VideoProcess, TheClipPlaysInTheObjectsRectangleUnderTheObjectAboveIt) {
  const std::string clip = testsupport::VideoClip(testsupport::ClipFormat::Mpeg4Avi, 10);
  ASSERT_FALSE(clip.empty());
  Display* d = m_x.Get();
  Child player(Presentation("show", VideoPages(clip, false)), {}, Env(), m_dir.path());
  std::optional<::Window> window = xi::WaitForWindow(d, "Video show", Clock::now() + kStartDeadline);
  ASSERT_TRUE(window) << player.Stderr();
  int first = -1;
  ASSERT_TRUE(WaitFor([&] { return (first = FrameShown(d, *window, 20, 20, 320, 240)) >= 0; },
                      Clock::now() + kReactDeadline))
      << player.Stderr();
  // It plays: later pictures follow.
  int later = -1;
  EXPECT_TRUE(WaitFor([&] { return (later = FrameShown(d, *window, 20, 20, 320, 240)) > first + 5; },
                      Clock::now() + kReactDeadline))
      << first << " then " << later;
  // The box above the video shows there, the page around it.
  EXPECT_EQ(xi::PixelAt(d, *window, 360, 40), kCoverColor);
  EXPECT_EQ(xi::PixelAt(d, *window, 330, 40), kCoverColor) << player.Stderr();
  EXPECT_EQ(xi::PixelAt(d, *window, 10, 10), kFirstColor);
  EXPECT_TRUE(player.Running());
}

TEST_F(VideoProcess, FullScreenCoversTheScreenAndAClickLeavesItWithoutTheClickAction) {
  const std::string clip = testsupport::VideoClip(testsupport::ClipFormat::MjpegAvi, 10);
  ASSERT_FALSE(clip.empty());
  Display* d = m_x.Get();
  Child player(Presentation("show", VideoPages(clip, true)), {}, Env(), m_dir.path());
  std::optional<::Window> window = xi::WaitForWindow(d, "Video show", Clock::now() + kStartDeadline);
  ASSERT_TRUE(window) << player.Stderr();
  const ::Window root = DefaultRootWindow(d);
  const int sw = DisplayWidth(d, DefaultScreen(d));
  const int sh = DisplayHeight(d, DefaultScreen(d));
  // The picture fills the screen's height, its aspect kept: 4:3 on the test's 4:3 screen.
  ASSERT_TRUE(WaitFor([&] { return FrameShown(d, root, 0, 0, sw, sh) > 0; }, Clock::now() + kReactDeadline))
      << player.Stderr();
  EXPECT_EQ(xi::PixelAt(d, root, sw / 2, sh * 7 / 8) & 0xF0F0F0, 0x808080u);
  xi::PointerTo(d, root, sw / 2, sh / 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  xi::Click(d, 1);
  // Full screen is gone: the page shows again, still the first page.
  // (The picture's bottom half is grey; the screen under it is not.)
  EXPECT_TRUE(WaitFor([&] { return xi::PixelAt(d, root, sw / 2, sh * 7 / 8) != 0x808080; }, Clock::now() + kReactDeadline));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(xi::PixelAt(d, *window, 10, 10), kFirstColor);
  EXPECT_TRUE(player.Running());
}

}  // namespace
