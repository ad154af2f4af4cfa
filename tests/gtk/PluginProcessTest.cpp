// A real player process showing the sample plug-in beside its presentation: a click with
// real input through the X test extension turns the plug-in to its other colour.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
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

class PluginProcess : public testsupport::PlayerProcessTest {};

TEST_F(PluginProcess, AClickTurnsThePluginToItsOtherColour) {
  Display* d = m_x.Get();
  const std::string so = m_dir / "sample.so";
  std::filesystem::copy_file(ZVR_SAMPLE_PLUGIN, so);
  chmod(so.c_str(), 0700);

  docwriter::DocumentHeader h;
  h.title = "Plug-in";
  h.caption = 0;
  h.pageWidth = 320;
  h.pageHeight = 200;
  docwriter::ObjectRecord plugin;
  plugin.kind = 21;
  plugin.name = "Sample";
  plugin.rect = {40, 40, 200, 120};
  plugin.text = "sample.dll";
  plugin.clickable = 1;
  docwriter::PageRecord page;
  page.name = "First";
  page.color = 0x303030;
  page.objects = {plugin};
  docwriter::PageManagerRecord pages;
  pages.pages = {page};
  Child player(Presentation("plug", docwriter::WriteDocument(h, pages)), {}, Env(), m_dir.path());
  std::optional<::Window> window = xi::WaitForWindow(d, "Plug-in", Clock::now() + kStartDeadline);
  ASSERT_TRUE(window) << player.Stderr();
  // The sample's first colour, then the inverse after a click.
  const int x = 150, y = 100;
  ASSERT_TRUE(WaitFor([&] { return xi::PixelAt(d, *window, x, y) == 0x4080C0; }, Clock::now() + kReactDeadline))
      << std::hex << xi::PixelAt(d, *window, x, y) << " " << player.Stderr();
  xi::PointerTo(d, *window, 100, 80);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XFlush(d);
  EXPECT_TRUE(WaitFor([&] { return xi::PixelAt(d, *window, x, y) == 0xBF7F3F; }, Clock::now() + kReactDeadline))
      << std::hex << xi::PixelAt(d, *window, x, y) << " " << player.Stderr();
  EXPECT_TRUE(player.Running());
}

}  // namespace
