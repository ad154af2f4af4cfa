// The player's message boxes on a real display, in real player processes, answered with
// real input: a click on OK, Return, Escape (through the X test extension) and the close
// request a window manager sends for the title bar's close button. A box shown at
// start-up, before any window of the player exists, and one shown while the player
// window and its loop run; after the answer the player goes on as it must (ends, shows
// its window or keeps it) within a few seconds, and GTK and GLib have written nothing
// to its standard error.
//
// Xvfb runs no window manager: the test gives the box the keyboard focus itself, as a
// window manager would, and sends the close request itself. The OK button is found
// where a box with one button has it (testsupport::xinput::OneButtonBoxOkPoint, which
// the in-process box tests check against the button's own allocation).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/TempDir.h"

// X last: its macros (None, Bool, Status...) would break the headers above.
#include "PlayerProcess.h"

using testsupport::Child;
using testsupport::Clock;
using testsupport::TempDir;
using testsupport::xinput::Viewable;
using testsupport::xinput::WaitForWindow;
namespace xi = testsupport::xinput;

namespace {

// The caption of the player's boxes: the application's name.
constexpr char kBoxCaption[] = "ZVR Player";
// A start may be slow (sanitized builds); what follows an answer must be quick.
constexpr auto kStartDeadline = std::chrono::seconds(15);
constexpr auto kGoOnDeadline = std::chrono::seconds(5);

enum class Answer { ClickOk, Return, Escape, Close };

const char* AnswerName(Answer a) {
  switch (a) {
    case Answer::ClickOk: return "ClickOnOK";
    case Answer::Return: return "Return";
    case Answer::Escape: return "Escape";
    case Answer::Close: return "WindowManagersClose";
  }
  return "?";
}

bool WaitGone(Display* d, ::Window w, Clock::time_point deadline) {
  while (Viewable(d, w)) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Answers the box as a user would, or as the window manager does on its close button.
void AnswerBox(Display* d, ::Window box, Answer answer) {
  // Let the player's GTK take in the box's mapping before the input comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  switch (answer) {
    case Answer::ClickOk: {
      XWindowAttributes attributes;
      ASSERT_TRUE(XGetWindowAttributes(d, box, &attributes));
      const xi::Point p = xi::OneButtonBoxOkPoint(attributes.width, attributes.height);
      xi::PointerTo(d, box, p.x, p.y);
      xi::Click(d, 1);
      break;
    }
    case Answer::Return:
    case Answer::Escape: {
      // The keyboard focus a window manager gives a new window.
      XSetInputFocus(d, box, RevertToParent, CurrentTime);
      XSync(d, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      xi::Key(d, answer == Answer::Return ? XK_Return : XK_Escape);
      break;
    }
    case Answer::Close: xi::SendCloseRequest(d, box); break;
  }
  XSync(d, False);
}

// Lines of standard error that GTK, GDK or GLib wrote.
std::vector<std::string> ToolkitComplaints(const std::string& err) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(start, end - start);
    if (line.find("Gtk-") != std::string::npos || line.find("Gdk-") != std::string::npos ||
        line.find("GLib") != std::string::npos)
      lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// What follows the answer.
enum class Then {
  Ends,        // the process ends
  ShowsWindow  // the player window shows (or stays) and runs; its close ends the process
};

struct Scenario {
  const char* name;
  // The player window's title once it shows (when the box comes while it runs, or
  // after it).
  const char* windowTitle;
  Then then;
  // How many boxes come one after the other, each answered the same way.
  int boxes = 1;
};

class PlayerBox : public testsupport::PlayerProcessTest, public testing::WithParamInterface<Answer> {
 protected:
  // Waits for the box, answers it and checks what follows. `player` shows the box.
  void AnswerAndGoOn(Child& player, const Scenario& s, Answer answer) {
    Display* d = m_x.Get();
    for (int n = 1; n <= s.boxes; ++n) {
      std::optional<::Window> box = WaitForWindow(d, kBoxCaption, Clock::now() + kStartDeadline);
      ASSERT_TRUE(box) << s.name << ": box " << n << " did not come; stderr: " << player.Stderr();
      AnswerBox(d, *box, answer);
      ASSERT_TRUE(WaitGone(d, *box, Clock::now() + kGoOnDeadline)) << s.name << ": box " << n << " stayed up";
    }
    if (s.then == Then::Ends) {
      EXPECT_EQ(player.Wait(Clock::now() + kGoOnDeadline), 0) << s.name << ": the player did not end after the box";
    } else {
      std::optional<::Window> window = WaitForWindow(d, s.windowTitle, Clock::now() + kGoOnDeadline);
      ASSERT_TRUE(window) << s.name << ": no player window after the box";
      EXPECT_TRUE(player.Running());
      // Still running its loop: the window's own close ends the presentation.
      xi::SendCloseRequest(d, *window);
      EXPECT_EQ(player.Wait(Clock::now() + kGoOnDeadline), 0) << s.name << ": the player did not end on its close";
    }
    EXPECT_TRUE(xi::ViewableWindows(d, kBoxCaption).empty());
    EXPECT_EQ(ToolkitComplaints(player.Stderr()), std::vector<std::string>{}) << s.name;
  }

};

docwriter::Bytes GoodDocument(const std::string& title) {
  docwriter::DocumentHeader h;
  h.title = title;
  h.pageWidth = 200;
  h.pageHeight = 120;
  docwriter::PageManagerRecord pages;
  pages.pages = {docwriter::PageRecord{}};
  return docwriter::WriteDocument(h, pages);
}

TEST_P(PlayerBox, AtStartUpBeforeAnyWindow) {
  {
    // The player on its own carries no presentation: "Corrupted Stand Alone file (1)".
    SCOPED_TRACE("no trailer");
    Child player(ZVR_PLAYER_EXE, {}, Env(), m_dir.path());
    AnswerAndGoOn(player, {"no trailer", nullptr, Then::Ends}, GetParam());
  }
  {
    // "This file is corrupted or it was created for new version of ZVR player.": the
    // presentation then runs empty, under the default title.
    SCOPED_TRACE("version 0");
    docwriter::DocumentHeader h;
    h.version = 0;
    const std::string show = Presentation("zero", docwriter::WriteDocument(h));
    Child player(show, {}, Env(), m_dir.path());
    AnswerAndGoOn(player, {"version 0", "Untitled", Then::ShowsWindow}, GetParam());
  }
  {
    // Two boxes in a row: "Uncompression failed (Secure layer)", then "Corrupted Stand
    // Alone file (2)", since the embedded document could not be read.
    SCOPED_TRACE("failed envelope");
    const std::string show =
        Presentation("envelope", docwriter::WriteEnvelope(27, GoodDocument("Inner"), true, {std::nullopt, 9}));
    Child player(show, {}, Env(), m_dir.path());
    AnswerAndGoOn(player, {"failed envelope", nullptr, Then::Ends, 2}, GetParam());
  }
}

TEST_P(PlayerBox, WhileThePlayerWindowRuns) {
  // A later start hands over a damaged document, which the running player window opens.
  struct Case {
    Scenario scenario;
    docwriter::Bytes document;
    const char* opened;  // what the probe reports of the open
  };
  docwriter::DocumentHeader envelope;
  envelope.envelopeFlag = 1;
  // A picture block whose size is not its picture's: "Uncompression failed", and the
  // document is read on.
  docwriter::ObjectRecord object;
  object.slots[0] = docwriter::Pixels(docwriter::PixelEncoding::Zlib, 4, 4);
  object.slots[0]->declaredLength = 5;
  docwriter::PageManagerRecord pages;
  pages.pages = {docwriter::PageRecord{}};
  pages.pages[0].objects = {object};
  docwriter::DocumentHeader picture;
  picture.title = "Picture";
  const Case cases[] = {
      // "Uncompression failed (Secure layer)": the load fails and the presentation closes.
      {{"failed envelope", nullptr, Then::Ends},
       docwriter::WriteEnvelope(27, GoodDocument("Inner"), true, {std::nullopt, 9}), "opened 0"},
      {{"damaged picture block", "Show", Then::ShowsWindow}, docwriter::WriteDocument(picture, pages), "opened 1"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario.name);
    const std::string tag = "show" + std::to_string(n++);
    const std::string show = Presentation(tag, GoodDocument("Show"), true);
    m_dir.WriteFile(tag + "-damaged.zvd", std::string(c.document.begin(), c.document.end()));
    Child player(ZVR_SWITCH_PROBE, {}, [&] {
      std::vector<std::string> env = Env();
      env.push_back("ZVR_TEST_STANDALONE=" + show);
      return env;
    }(), m_dir.path());
    ASSERT_TRUE(WaitForWindow(m_x.Get(), "Show", Clock::now() + kStartDeadline)) << player.Stderr();
    {
      std::vector<std::string> env = Env();
      env.push_back("ZVR_HEADLESS=1");
      Child second(show, {m_dir / (tag + "-damaged.zvd")}, env, m_dir.path());
      EXPECT_EQ(second.Wait(), 0) << second.Stderr();
    }
    AnswerAndGoOn(player, c.scenario, GetParam());
    EXPECT_EQ(player.ReadLine(Clock::now() + kGoOnDeadline), c.opened);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, PlayerBox,
                         testing::Values(Answer::ClickOk, Answer::Return, Answer::Escape, Answer::Close),
                         [](const testing::TestParamInfo<Answer>& info) { return std::string(AnswerName(info.param)); });

}  // namespace
