// The Message command's box on a real display, in a real player process, answered with
// a real key press (through the X test extension); and the document switch that a
// script asked for while another script waits in that box: the switch timer keeps
// ticking under the box, but the pages stay until the box is answered and the waiting
// script has ended.
//
// Xvfb runs no window manager: the test gives the box the keyboard focus itself.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/ChildProcess.h"
#include "support/ScriptText.h"

// X last: its macros would break the headers above.
#include "PlayerProcess.h"

using testsupport::Child;
using testsupport::Clock;
namespace xi = testsupport::xinput;

namespace {

constexpr int kPageWidth = 200;
constexpr int kPageHeight = 100;
constexpr auto kStartDeadline = std::chrono::seconds(15);
constexpr auto kGoOnDeadline = std::chrono::seconds(5);

docwriter::PageRecord Page(const std::string& enter, std::vector<docwriter::ObjectRecord> objects = {}) {
  docwriter::PageRecord p;
  p.name = "Page";
  p.enterScript = testsupport::ScriptFromLines(enter);
  p.objects = std::move(objects);
  return p;
}

docwriter::ObjectRecord Scripted(const std::string& name, const std::string& text) {
  docwriter::ObjectRecord o;
  o.name = name;
  o.withFirstScripts = true;
  o.scripts[1] = testsupport::ScriptFromLines(text);
  return o;
}

docwriter::Bytes Document(const std::string& title, docwriter::PageRecord page) {
  docwriter::DocumentHeader h;
  h.title = title;
  h.pageWidth = kPageWidth;
  h.pageHeight = kPageHeight;
  docwriter::PageManagerRecord m;
  m.pages = {std::move(page)};
  return docwriter::WriteDocument(h, m);
}

// A message box of the document: a window with its title that is not the player window
// (which has the page's size and the same title).
std::optional<::Window> WaitForBox(Display* d, const std::string& title, Clock::time_point deadline) {
  for (;;) {
    XSync(d, False);
    for (::Window w : xi::ViewableWindows(d, title)) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, w, &a) && (a.width != kPageWidth || a.height != kPageHeight)) return w;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void PressReturnIn(Display* d, ::Window box) {
  // Let the player's GTK take in the box's mapping before the input comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  XSetInputFocus(d, box, RevertToParent, CurrentTime);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  xi::Key(d, XK_Return);
  XSync(d, False);
}

class PageCommandsDisplay : public testsupport::PlayerProcessTest {};

TEST_F(PageCommandsDisplay, DocumentSwitchWaitsForTheScriptInAMessageBox) {
  // Once the window shows, Holder waits in its box while Switcher, on a timer, asks for
  // the other document; the line after the box never runs, since the scripts were
  // stopped meanwhile.
  const docwriter::Bytes two = Document("Two", Page("Message(\"arrived\", \"\")\nExit()"));
  m_dir.WriteFile("two.zvd", std::string(two.begin(), two.end()));
  const std::string show = Presentation(
      "show", Document("Show", Page("ScriptTimer(\"Holder\", \"300\")",
                                    {Scripted("Holder", "ScriptTimer(\"timera=Switcher\", \"100\")\n"
                                                        "Message(\"hold\", \"\")\nMessage(\"after the box\", \"\")"),
                                     Scripted("Switcher", "RunZVD(\"<SrcDir>\\two.zvd\", \"\")")})));
  Child player(show, {}, Env(), m_dir.path());
  Display* d = m_x.Get();
  std::optional<::Window> box = WaitForBox(d, "Show", Clock::now() + kStartDeadline);
  ASSERT_TRUE(box) << "the box did not come; stderr: " << player.Stderr();
  // Several ticks of the switch timer pass under the box; the document stays.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_TRUE(xi::Viewable(d, *box));
  EXPECT_TRUE(xi::ViewableWindows(d, "Two").empty()) << "the document was switched under the waiting script";

  PressReturnIn(d, *box);
  std::optional<::Window> arrived = WaitForBox(d, "Two", Clock::now() + kGoOnDeadline);
  ASSERT_TRUE(arrived) << "no switch after the box was answered; stderr: " << player.Stderr();
  EXPECT_FALSE(WaitForBox(d, "Show", Clock::now())) << "the line after the box ran";
  PressReturnIn(d, *arrived);
  EXPECT_EQ(player.Wait(Clock::now() + kGoOnDeadline), 0) << "the new document's Exit did not close the player";
}

}  // namespace
