// The speech installer's question on a real display, answered with real keys in a real
// player process: Yes (the default button, Return) goes on to look for the installers,
// which are missing and reported in one box each; No (Tab to it, Return) ends the
// command. Either way the player window then runs on.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/ChildProcess.h"
#include "support/ScriptText.h"
#include "support/TempDir.h"

// X last: its macros would break the headers above.
#include "PlayerProcess.h"

using testsupport::Child;
using testsupport::Clock;
namespace xi = testsupport::xinput;

namespace {

constexpr char kBoxCaption[] = "ZVR Player";
constexpr char kTitle[] = "Speech setup";
constexpr auto kStartDeadline = std::chrono::seconds(15);
constexpr auto kGoOnDeadline = std::chrono::seconds(5);

class InstallTtsProcess : public testsupport::PlayerProcessTest {
 protected:
  std::string Show(const char* script = "InstallTTS()") {
    docwriter::DocumentHeader h;
    h.title = kTitle;
    h.pageWidth = 200;
    h.pageHeight = 100;
    h.caption = 1;
    docwriter::PageManagerRecord m;
    docwriter::PageRecord p;
    p.name = "Only";
    p.enterScript = testsupport::ScriptFromText(script);
    m.pages = {p};
    return Presentation("speech", docwriter::WriteDocument(h, m));
  }
  // The player's environment with an empty speech data folder: no engine is installed.
  std::vector<std::string> EnvWithoutEngine() {
    m_dir.MakeDir("no-voices");
    std::vector<std::string> env = Env();
    env.push_back("ESPEAK_DATA_PATH=" + (m_dir / "no-voices"));
    return env;
  }
  // Waits for a box, gives it the focus as a window manager would and presses the keys.
  void Answer(Child& player, std::initializer_list<KeySym> keys, const char* what) {
    Display* d = m_x.Get();
    std::optional<::Window> box = xi::WaitForWindow(d, kBoxCaption, Clock::now() + kStartDeadline);
    ASSERT_TRUE(box) << what << " did not come; stderr: " << player.Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    XSetInputFocus(d, *box, RevertToParent, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    for (KeySym key : keys) {
      xi::Key(d, key);
      XSync(d, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const Clock::time_point deadline = Clock::now() + kGoOnDeadline;
    while (xi::Viewable(d, *box) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(xi::Viewable(d, *box)) << what << " stayed up";
  }
  // No further box comes, the window runs and its close ends the player.
  void ExpectWindowRunsOn(Child& player) {
    Display* d = m_x.Get();
    std::optional<::Window> window = xi::WaitForWindow(d, kTitle, Clock::now() + kGoOnDeadline);
    ASSERT_TRUE(window) << player.Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(xi::ViewableWindows(d, kBoxCaption).empty()) << "a box too many";
    xi::SendCloseRequest(d, *window);
    EXPECT_EQ(player.Wait(Clock::now() + kGoOnDeadline), 0);
  }
};

TEST_F(InstallTtsProcess, YesLooksForBothInstallers) {
  Child player(Show(), {}, EnvWithoutEngine(), m_dir.path());
  Answer(player, {XK_Return}, "the question");
  Answer(player, {XK_Return}, "the missing interface's box");
  Answer(player, {XK_Return}, "the missing engine's box");
  ExpectWindowRunsOn(player);
}

TEST_F(InstallTtsProcess, NoEndsTheCommand) {
  Child player(Show(), {}, EnvWithoutEngine(), m_dir.path());
  Answer(player, {XK_Tab, XK_Return}, "the question");
  ExpectWindowRunsOn(player);
}

// Without an engine the first InitTTS says so once; the second one asks nothing.
TEST_F(InstallTtsProcess, InitTtsWithoutAnEngineSaysSoOnce) {
  Child player(Show("InitTTS()\nInitTTS()\nSay(\"hello\")"), {}, EnvWithoutEngine(), m_dir.path());
  Answer(player, {XK_Return}, "the missing engine's message");
  ExpectWindowRunsOn(player);
}

}  // namespace
