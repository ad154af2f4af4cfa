// The page, timer and document commands in real player processes without a display:
// stand-alone presentations made by the builder, whose scripts show what they see in
// message boxes (one standard-error line each in the display-less player, under the
// title of the document showing) and end with Exit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/ChildProcess.h"
#include "support/ScriptText.h"
#include "support/TempDir.h"

using docwriter::ObjectRecord;
using docwriter::PageManagerRecord;
using docwriter::PageRecord;
using testsupport::Child;
using testsupport::Clock;
using testsupport::TempDir;

namespace {

// Script lines that show the value of a text expression in a message box, which the
// display-less player writes on its standard error.
std::string Show(const std::string& expression) { return "seen$ = " + expression + "\nMessage(\"seen$\", \"\")"; }

PageRecord Page(const std::string& name, const std::string& enter, std::vector<ObjectRecord> objects = {}) {
  PageRecord p;
  p.name = name;
  p.enterScript = testsupport::ScriptFromLines(enter);
  p.objects = std::move(objects);
  return p;
}

ObjectRecord Scripted(const std::string& name, const std::string& text) {
  ObjectRecord o;
  o.name = name;
  o.withFirstScripts = true;
  o.scripts[1] = testsupport::ScriptFromLines(text);
  return o;
}

docwriter::Bytes Document(const std::string& title, std::vector<PageRecord> pages) {
  docwriter::DocumentHeader h;
  h.title = title;
  h.pageWidth = 200;
  h.pageHeight = 100;
  PageManagerRecord m;
  m.pages = std::move(pages);
  return docwriter::WriteDocument(h, m);
}

class PageCommandsProcess : public testing::Test {
 protected:
  void SetUp() override { m_dir.MakeDir("tmp"); }

  std::vector<std::string> Env() const {
    return {"ZVR_HEADLESS=1", "XDG_RUNTIME_DIR=" + m_runtime.path(), "TMPDIR=" + (m_dir / "tmp"),
            "XDG_DATA_HOME=" + (m_dir / "data"), "XDG_CONFIG_HOME=" + (m_dir / "config")};
  }
  void Save(const std::string& name, const docwriter::Bytes& doc) {
    m_dir.WriteFile(name, std::string(doc.begin(), doc.end()));
  }
  // A stand-alone presentation of the document, beside the files its scripts write.
  std::string Presentation(const docwriter::Bytes& doc, bool oneInstance = false) {
    Save("show.zvd", doc);
    std::vector<std::string> args = {"--player", ZVR_PLAYER_EXE, "--document", m_dir / "show.zvd", "-o", m_dir / "show"};
    if (oneInstance) args.insert(args.end(), {"--one-instance", "--mutex", "Commands show"});
    Child build(ZVR_STANDALONE_TOOL, args, {});
    EXPECT_EQ(build.Wait(), 0) << build.Stderr();
    return m_dir / "show";
  }
  bool Listening(pid_t pid) {
    const std::string socket = m_runtime / ("zvrplayer/handoff/p" + std::to_string(pid) + ".sock");
    const Clock::time_point deadline = Clock::now() + Child::kTimeout;
    struct stat st;
    while (stat(socket.c_str(), &st) != 0) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  TempDir m_dir;
  TempDir m_runtime;
};

TEST_F(PageCommandsProcess, PageTimerGoesToItsPage) {
  const std::string show = Presentation(Document(
      "Show", {Page("A", "n = 3\nMessage(\"Going\", \"n*2\")\nPageTimer(\"50\", \"B\")"),
               Page("B", Show("CBK_PageName") + "\nExit()")}));
  Child player(show, {}, Env(), m_dir.path());
  ASSERT_EQ(player.Wait(), 0) << player.Stderr();
  // The box under the document's title, the value with its trailing blank; then page B.
  EXPECT_EQ(player.Stderr(), "message box: Show: Going\\nn*2 : 6 \nmessage box: Show: B\n");
}

TEST_F(PageCommandsProcess, ScriptTimerRunsTheObjectsScript) {
  const std::string show = Presentation(
      Document("Show", {Page("A", "ScriptTimer(\"timerb=Writer\", \"50\")\n" + Show("'enter'"),
                             {Scripted("Writer", Show("'ran on ' + CBK_PageName") + "\nExit()")})}));
  Child player(show, {}, Env(), m_dir.path());
  ASSERT_EQ(player.Wait(), 0) << player.Stderr();
  EXPECT_EQ(player.Stderr(), "message box: Show: enter\nmessage box: Show: ran on A\n");
}

// The other document opens in the same process at its start page, whose enter script
// shows its box under the other document's title; the line after RunZVD never runs.
TEST_F(PageCommandsProcess, RunZvdOpensTheOtherDocumentHere) {
  Save("two.zvd", Document("Two", {Page("First", Show("'first'") + "\nExit()"),
                                   Page("Second", Show("CBK_PageName") + "\nExit()")}));
  const std::string show = Presentation(
      Document("Show", {Page("A", "RunZVD(\"<SrcDir>\\two.zvd\", \"Second\")\n" + Show("'after'"))}));
  Child player(show, {}, Env(), m_dir.path());
  ASSERT_EQ(player.Wait(), 0) << player.Stderr();
  EXPECT_EQ(player.Stderr(), "message box: Two: Second\n");
}

// A later start hands over a document: the command line is published and CBK_CMDLINE
// runs on the document showing, then again on the new one once the switch loaded it.
TEST_F(PageCommandsProcess, HandOffNamingADocumentRunsTheCommandLineScriptTwice) {
  auto cmdLine = [](const std::string& who, bool exit) {
    return Scripted("CBK_CMDLINE", Show("'" + who + " ' + CmdLineParam$[0] + ' ' + CmdLineParam$[2]") +
                                       (exit ? "\nExit()" : ""));
  };
  Save("two.zvd", Document("Two", {Page("Second", "", {cmdLine("two", true)})}));
  const std::string show = Presentation(Document("Show", {Page("A", "", {cmdLine("one", false)})}), true);
  Child first(show, {}, Env(), m_dir.path());
  ASSERT_TRUE(Listening(first.Pid())) << first.Stderr();
  {
    Child second(show, {"two.zvd", "go"}, Env(), m_dir.path());
    EXPECT_EQ(second.Wait(), 0) << second.Stderr();
  }
  ASSERT_EQ(first.Wait(), 0) << first.Stderr();
  EXPECT_EQ(first.Stderr(), "message box: Show: one 0 \nmessage box: Show: one 2 go\nmessage box: Two: two 2 go\n");
}

}  // namespace
