// The running player's side of the hand-off: what the window does with a handed-over
// command line, and the command-line variables it publishes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "document/ObjectKind.h"
#include "document/PageObject.h"
#include "platform/services/HandOff.h"
#include "platform/win32/Atom.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/PathView.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "script/Script.h"
#include "docwriter/DocumentWriter.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// Stands in for the executor and the object resolver, recording what they are asked.
class FakePlayer : public IPlayerWindow {
 public:
  FakePlayer() {
    auto* line = new CScriptLine;
    line->m_strTarget = "on command line";
    m_cmdLineObject.m_scripts[SCRIPT_MAIN].AddLine(line);
  }
  BOOL ExecuteScript(CScript* script) override {
    m_runs.push_back(Describe(script));
    return TRUE;
  }
  CPageObject* FindObject(const std::string& name, BOOL bResolveIndex) override {
    m_lookups.push_back(name + (bResolveIndex ? "" : " (unresolved)"));
    return m_bHasCmdLineObject && name == "CBK_CMDLINE" ? &m_cmdLineObject : nullptr;
  }
  std::string ExpandPathMacros(const std::string& path) override { return path; }
  CPageObject* UpdateDisplayObject(const std::string&, const std::string&) override { return nullptr; }
  HWND GetWindowHandle() const override { return nullptr; }
  void InvalidateRect(const RECT&, BOOL) override {}
  void TakeFocus() override {}
  void SetTimer(UINT, UINT) override {}
  void KillTimer(UINT) override {}
  void SetNumericVariable(const std::string&, double) override {}
  double GetNumericVariable(const std::string&) override { return 0; }
  void SetStringVariable(const std::string&, const std::string&) override {}
  int RunProgram(const std::string&, const std::string&, int) override { return 0; }

  // The first line's target names a script of the fixtures.
  static std::string Describe(CScript* script) {
    if (script == nullptr) return "<null>";
    return script->GetCount() > 0 ? script->GetLine(0)->m_strTarget : "<empty>";
  }

  bool m_bHasCmdLineObject = true;
  CPageObject m_cmdLineObject;
  std::vector<std::string> m_runs;
  std::vector<std::string> m_lookups;
};

class HandOffReceiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A document on show whose page has an exit script.
    docwriter::DocumentHeader h;
    docwriter::PageManagerRecord pm;
    docwriter::PageRecord page;
    page.exitScript = docwriter::MarkedScript("page exit");
    pm.pages.push_back(page);
    const docwriter::Bytes doc = docwriter::WriteDocument(h, pm);
    m_dir.WriteFile("doc.zvd", std::string(doc.begin(), doc.end()));
    m_dir.WriteFile("notes.txt", "plain text");
    m_dir.WriteFile("empty.zvd", "");
    m_dlg.m_bQuietOpen = TRUE;
    ASSERT_TRUE(m_dlg.OpenDocumentFile(Win("doc.zvd")));
    ASSERT_NE(m_dlg.m_pageManager.GetCurrentPage(), nullptr);
    ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
    m_dlg.m_pageManager.SetPlayer(&m_player);
    m_player.m_runs.clear();
    m_player.m_lookups.clear();
  }
  void TearDown() override { m_dlg.m_pageManager.SetPlayer(nullptr); }

  std::string Win(const std::string& rel) const { return platform::UnixToWindows(m_dir / rel); }

  // Hands the text over as the hand-off delivers it; returns its atom.
  ATOM HandOver(const std::string& text) {
    const ATOM atom = GlobalAddAtom(text.c_str());
    ::SendMessage(m_dlg.m_hWnd, g_uActivateMessage, 0, atom);
    return atom;
  }
  std::string Var(int i) {
    std::string text;
    return m_dlg.m_evaluator.GetStringVar("CmdLineParam$[" + std::to_string(i) + "]", text) ? text : "<none>";
  }
  // The count, then as many parameters as it says.
  std::vector<std::string> Published() {
    std::vector<std::string> out{Var(0)};
    const int count = std::atoi(out[0].c_str());
    for (int i = 1; i <= count; ++i) out.push_back(Var(i));
    return out;
  }
  static bool AtomAlive(ATOM atom) {
    char buf[8];
    return atom != 0 && GlobalGetAtomName(atom, buf, sizeof buf) > 0;
  }
  bool SwitchTimerSet() { return m_dlg.KillTimer(IDT_SWITCH_DOCUMENT) != FALSE; }

  TempDir m_dir;
  CPlayerDlg m_dlg;
  FakePlayer m_player;
};

using Strings = std::vector<std::string>;

TEST_F(HandOffReceiveTest, LineWithoutADocumentIsPublishedAndItsAtomDeleted) {
  struct Case {
    std::string text;
    Strings published;
  };
  const std::vector<Case> cases = {
      {"alpha \"b c\"", {"2", "alpha", "b c"}},
      {"\"" + Win("missing.zvd") + "\" x", {"2", Win("missing.zvd"), "x"}},
      {"\"" + Win("notes.txt") + "\"", {"1", Win("notes.txt")}},
      {"\"" + Win("empty.zvd") + "\"", {"1", Win("empty.zvd")}},
      {"\"" + m_dir.path() + "\"", {"1", m_dir.path()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_player.m_runs.clear();
    m_player.m_lookups.clear();
    const ATOM atom = HandOver(c.text);
    EXPECT_EQ(Published(), c.published);
    EXPECT_EQ(m_player.m_lookups, Strings{"CBK_CMDLINE"});
    EXPECT_EQ(m_player.m_runs, Strings{"on command line"});
    EXPECT_FALSE(AtomAlive(atom));
    EXPECT_FALSE(SwitchTimerSet());
    EXPECT_EQ(m_dlg.m_strPendingDoc, "");
    EXPECT_EQ(g_atomHandOff, atom);
    EXPECT_EQ(GetForegroundWindow(), m_dlg.m_hWnd);
  }
}

TEST_F(HandOffReceiveTest, LineLongerThanAnAtomPublishesNothing) {
  ::SendMessage(m_dlg.m_hWnd, g_uActivateMessage, 0, 0);
  EXPECT_EQ(Published(), Strings{"0"});
  EXPECT_EQ(m_player.m_runs, Strings{"on command line"});
  EXPECT_FALSE(SwitchTimerSet());
}

TEST_F(HandOffReceiveTest, DocumentIsSwitchedToAndPublishedAgainOnTheNewOne) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
  // A bare name is looked for in the current folder and kept as it was received.
  for (const std::string& doc : {Win("doc.zvd"), std::string("doc.zvd"), std::string("DOC.ZVD")}) {
    SCOPED_TRACE(doc);
    m_player.m_runs.clear();
    m_dlg.m_bScriptRunning = TRUE;
    m_dlg.m_strPendingPage = "left over";
    const ATOM atom = HandOver("\"" + doc + "\" go");
    EXPECT_EQ(Published(), (Strings{"2", doc, "go"}));
    // The command-line script on the document showing, then the page's exit script.
    EXPECT_EQ(m_player.m_runs, (Strings{"on command line", "page exit"}));
    EXPECT_EQ(m_dlg.m_strPendingDoc, doc);
    EXPECT_EQ(m_dlg.m_strPendingPage, "");
    EXPECT_FALSE(m_dlg.m_bScriptRunning);
    EXPECT_TRUE(AtomAlive(atom));
    EXPECT_TRUE(SwitchTimerSet());

    // Once the switch has loaded the document.
    m_dlg.m_evaluator.SetStringVar("CmdLineParam$[0]", "stale");
    m_dlg.ContinueHandOff();
    EXPECT_EQ(Published(), (Strings{"2", doc, "go"}));
    EXPECT_EQ(m_player.m_runs, (Strings{"on command line", "page exit", "on command line"}));
    EXPECT_FALSE(AtomAlive(atom));
    // Nothing is left to continue with.
    m_dlg.ContinueHandOff();
    EXPECT_EQ(m_player.m_runs.size(), 3u);
  }
  ASSERT_EQ(chdir(old), 0);
}

// The folder is the one of the start that handed over, which the hand-off carries;
// this player works in another.
TEST_F(HandOffReceiveTest, RelativeDocumentIsTakenFromTheSendersFolderAndKeptAsTyped) {
  TempDir runtime;
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());
  ASSERT_TRUE(platform::HandOffListener::Start("Show", g_uActivateMessage));
  // The sender skips its own process: the socket is reached under another id.
  const std::string sockets = runtime / "zvrplayer/handoff/";
  ASSERT_EQ(link((sockets + "p" + std::to_string(getpid()) + ".sock").c_str(), (sockets + "p1.sock").c_str()), 0);

  const std::string sender = m_dir / "sender";
  const docwriter::Bytes doc = docwriter::WriteDocument(docwriter::DocumentHeader{}, docwriter::PageManagerRecord{});
  m_dir.WriteFile("sender/show.zvd", std::string(doc.begin(), doc.end()));
  m_dir.WriteFile("sender/sub/part.zvd", std::string(doc.begin(), doc.end()));
  // A document under the same name in this player's own folder is not the one meant.
  m_dir.WriteFile("mine/only here.zvd", std::string(doc.begin(), doc.end()));
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir((m_dir / "mine").c_str()), 0);

  struct Case {
    std::string typed;
    std::string opened;  // the Unix path of the document switched to; empty: no switch
  };
  const std::vector<Case> cases = {
      {"show.zvd", sender + "/show.zvd"},
      {"SHOW.ZVD", sender + "/show.zvd"},
      {"sub\\part.zvd", sender + "/sub/part.zvd"},
      {"sub/part.zvd", sender + "/sub/part.zvd"},
      {"..\\sender\\show.zvd", sender + "/show.zvd"},
      {Win("doc.zvd"), m_dir / "doc.zvd"},
      {"only here.zvd", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_player.m_runs.clear();
    m_dlg.m_strPendingDoc.clear();
    std::atomic<int> acted{-1};
    std::thread start([&] { acted = platform::SendHandOff("Show", "\"" + c.typed + "\" go", 3000, sender); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (acted < 0 && std::chrono::steady_clock::now() < deadline) {
      platform::PumpPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    start.join();
    EXPECT_EQ(acted, 1);
    // The scripts see the parameters as they were typed.
    EXPECT_EQ(Published(), (Strings{"2", c.typed, "go"}));
    EXPECT_EQ(SwitchTimerSet(), !c.opened.empty());
    if (c.opened.empty()) {
      EXPECT_EQ(m_dlg.m_strPendingDoc, "");
      continue;
    }
    EXPECT_EQ(m_dlg.m_strPendingDoc, c.typed);
    EXPECT_EQ(platform::ResolveWindowsPath(m_dlg.PendingDocumentPath()), c.opened);
    m_dlg.ContinueHandOff();
  }
  ASSERT_EQ(chdir(old), 0);
  platform::HandOffListener::Stop();
}

TEST_F(HandOffReceiveTest, PublishingWithoutTheCommandLineObject) {
  m_player.m_bHasCmdLineObject = false;
  m_dlg.m_params.Parse("one two three");
  m_dlg.PublishCommandLine();
  EXPECT_EQ(Published(), (Strings{"3", "one", "two", "three"}));
  EXPECT_TRUE(m_player.m_runs.empty());
  // Fewer parameters later leave the higher variables as they were.
  m_dlg.m_params.Parse("solo");
  m_dlg.PublishCommandLine();
  EXPECT_EQ(Published(), (Strings{"1", "solo"}));
  EXPECT_EQ(Var(2), "two");
  EXPECT_EQ(Var(3), "three");
}

TEST_F(HandOffReceiveTest, DeleteAtomMessage) {
  const ATOM atom = GlobalAddAtom("kept twice");
  GlobalAddAtom("kept twice");
  EXPECT_EQ(::SendMessage(m_dlg.m_hWnd, WM_DELETE_ATOM, atom, 0), 0);
  EXPECT_TRUE(AtomAlive(atom));
  ::SendMessage(m_dlg.m_hWnd, WM_DELETE_ATOM, atom, 0);
  EXPECT_FALSE(AtomAlive(atom));
}

}  // namespace
