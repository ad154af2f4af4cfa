// A real player process on a real display: a click into its input box, keys typed
// through the X test extension, and a button whose script logs the box's variable.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/ChildProcess.h"
#include "support/ScriptText.h"

// X last: its macros (None, Bool, Status...) would break the headers above.
#include "PlayerProcess.h"

using testsupport::Child;
using testsupport::Clock;
namespace xi = testsupport::xinput;

namespace {

// Upper limits, not fixed waits: the polling returns as soon as its condition holds, so only a
// failing run uses up the time.
constexpr auto kStartDeadline = std::chrono::seconds(15);
constexpr auto kReactDeadline = std::chrono::seconds(5);

// The two rectangles don't overlap, and the test clicks fixed points inside them: 20,15 in the box
// and 190,135 in the button. Move a rectangle and its click must move too.
docwriter::Bytes Form() {
  docwriter::DocumentHeader h;
  h.title = "Type here";
  h.pageWidth = 240;
  h.pageHeight = 160;
  docwriter::ObjectRecord box;
  box.kind = 22;
  box.name = "Name";
  box.rect = {10, 10, 200, 30};
  box.clickable = 1;
  // The same name must stand in the button's script, which reads the typed text through this
  // variable.
  box.actionParams[0] = "name$";
  box.flags = {1, 1, 0};
  docwriter::ObjectRecord show;
  show.kind = 11;
  show.name = "Show";
  show.text = "Show";
  show.rect = {150, 120, 230, 150};
  show.clickable = 1;
  show.withFirstScripts = true;
  show.scripts[1] = testsupport::ScriptFromLines("n = strtofile('<SrcDir>log.txt',name$,1,1)");
  docwriter::PageRecord page;
  page.name = "Form";
  page.objects = {box, show};
  docwriter::PageManagerRecord pages;
  pages.pages = {page};
  return docwriter::WriteDocument(h, pages);
}

// Tests before it looks at the clock, so the condition is tried at least once even when the
// deadline has already passed.
template <typename Test>
bool WaitFor(Test test, Clock::time_point deadline) {
  while (!test()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class InputBoxProcess : public testsupport::PlayerProcessTest {
 protected:
  // A log not written yet reads as an empty string, so this can be polled before the script has
  // run.
  std::string Log() const {
    std::ifstream in(m_dir / "log.txt", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    // Line ends at the end are dropped: "hik\r\n" compares equal to "hik".
    std::string text = all.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  void ClickAt(::Window window, int x, int y) {
    xi::PointerTo(m_x.Get(), window, x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    xi::Click(m_x.Get(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
};

TEST_F(InputBoxProcess, TypedTextReachesTheBoxsVariable) {
  Display* d = m_x.Get();
  Child player(Presentation("show", Form()), {}, Env(), m_dir.path());
  std::optional<::Window> window = xi::WaitForWindow(d, "Type here", Clock::now() + kStartDeadline);
  ASSERT_TRUE(window) << player.Stderr();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Faked keys go to the window with the X focus, so it is set before any typing.
  XSetInputFocus(d, *window, RevertToParent, CurrentTime);
  XSync(d, False);
  ClickAt(*window, 20, 15);
  // The x is typed and deleted again, so h, i, x, BackSpace, k must leave "hik"; a BackSpace that
  // did nothing would give "hixk".
  for (KeySym sym : {XK_h, XK_i, XK_x, XK_BackSpace, XK_k}) {
    xi::Key(d, sym);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  ClickAt(*window, 190, 135);
  EXPECT_TRUE(WaitFor([&] { return Log() == "hik"; }, Clock::now() + kReactDeadline)) << Log() << player.Stderr();
  EXPECT_TRUE(player.Running());
}

}  // namespace
