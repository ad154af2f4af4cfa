// The script queue and the MCI command helper of the scripts: texts run one per
// message in the order they came, each compiled on its own; MCI answers read as numbers.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/headless/Headless.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/PathView.h"
#include "player/PlayerDlg.h"
#include "player/executor/ScriptQueue.h"
#include "script/CmdTable.h"
#include "script/Script.h"
#include "support/MciRecorder.h"
#include "support/PlayerTestSupport.h"
#include "support/TempDir.h"
#include "support/TestDocumentHost.h"

namespace hl = platform::headless;

namespace {

using testsupport::MciRecorder;

// An empty text counts as an entry of its own: the third call takes it and the owner records an
// empty string for it. The two-line text leaves only "second", so the record holds one name per
// run, not one per line.
TEST(ScriptQueue, TextsRunInOrderOnePerCall) {
  testsupport::TestPlayerWindow owner;
  CScriptQueue queue;
  queue.SetOwner(&owner);
  queue.Add("Show(\"first\")");
  queue.Add("Hide(\"second\")\r\nShow(\"more\")");
  queue.Add("");
  EXPECT_TRUE(queue.RunNext());
  EXPECT_EQ(owner.m_ran, std::vector<std::string>{"first"});
  EXPECT_TRUE(queue.RunNext());
  EXPECT_TRUE(queue.RunNext());
  EXPECT_EQ(owner.m_ran, (std::vector<std::string>{"first", "second", ""}));
  // More messages than texts: nothing runs.
  EXPECT_TRUE(queue.RunNext());
  // The fourth call returned TRUE although the count stays at 3, so RunNext's result alone does
  // not tell whether a text ran.
  EXPECT_EQ(owner.m_ran.size(), 3u);
  EXPECT_EQ(queue.GetCount(), 0u);
}

// What the owner was handed: the lines' kinds and targets.
class InspectingWindow : public testsupport::TestPlayerWindow {
 public:
  // Writes each line as "kind:target;" and runs nothing. A line without a target, such as an
  // assignment, leaves the part after the colon empty.
  BOOL ExecuteScript(CScript* script) override {
    std::string lines;
    for (size_t i = 0; i < script->GetCount(); ++i)
      lines += std::to_string(script->GetLine(i)->m_nType) + ":" + script->GetLine(i)->m_strTarget + ";";
    m_scripts.push_back(lines);
    return m_result;
  }
  std::vector<std::string> m_scripts;
  // What ExecuteScript answers; a test changes it between calls to see that RunNext passes the
  // owner's result on.
  BOOL m_result = TRUE;
};

TEST(ScriptQueue, AWrongLineIsReportedAndTheOthersStillRun) {
  InspectingWindow owner;
  CScriptQueue queue;
  queue.SetOwner(&owner);
  queue.Add("Hide(Ball)\nShow(\"after\")");
  queue.Add("x = 1");
  // The answer is set up after both Add calls and before RunNext, because a text is compiled when
  // it is taken from the queue, not when it is added.
  hl::ExpectMessageBox(IDOK, "Missing ' \" ' before first argument: Command(\"Object\"...\nHide(Ball)");
  owner.m_result = FALSE;
  EXPECT_FALSE(queue.RunNext());
  owner.m_result = TRUE;
  EXPECT_TRUE(queue.RunNext());
  EXPECT_EQ(hl::PendingMessageBoxAnswers(), 0u);
  ASSERT_EQ(owner.m_scripts.size(), 2u);
  // The refused line stays in the script as a comment without a target, so the Show after it keeps
  // its place as the second line.
  EXPECT_EQ(owner.m_scripts[0], std::to_string(STMT_COMMENT) + ":;" + std::to_string(CMD_SHOW) + ":after;");
  EXPECT_EQ(owner.m_scripts[1], std::to_string(STMT_ASSIGN) + ":;");
}

TEST(ScriptQueue, ThePlayerWindowRunsOneTextPerPostedMessage) {
  testsupport::ScopedPlayerProfile profile;
  CPlayerDlg dlg;
  docwriter::DocumentHeader h;
  h.pageWidth = 100;
  h.pageHeight = 100;
  ASSERT_TRUE(testsupport::LoadIntoPlayer(dlg, h));
  ASSERT_TRUE(dlg.Create(CPlayerDlg::IDD));
  testsupport::TestPlayerWindow owner;
  // The window's own queue gets a recording owner, so the posted messages go through the real
  // window while the texts end up in owner.m_ran.
  dlg.m_scriptQueue.SetOwner(&owner);
  dlg.m_scriptQueue.Add("Show(\"one\")");
  dlg.m_scriptQueue.Add("Show(\"two\")");
  dlg.m_scriptQueue.Add("Show(\"three\")");
  ASSERT_TRUE(PostMessage(dlg.m_hWnd, WM_RUN_QUEUED_SCRIPT, 0, 0));
  ASSERT_TRUE(PostMessage(dlg.m_hWnd, WM_RUN_QUEUED_SCRIPT, 0, 0));
  EXPECT_TRUE(owner.m_ran.empty()) << "nothing runs before the messages arrive";
  platform::PumpPending();
  EXPECT_EQ(owner.m_ran, (std::vector<std::string>{"one", "two"}));
  // Three texts met two messages, so "three" is still waiting: a message takes one text and does
  // not drain the queue.
  EXPECT_EQ(dlg.m_scriptQueue.GetCount(), 1u);

}

// The text is gone even though the call fails. The second call finds an empty queue, which counts
// as success.
TEST(ScriptQueue, WithoutOwnerATextIsTakenAndNotRun) {
  CScriptQueue queue;
  queue.Add("Show(\"a\")");
  EXPECT_FALSE(queue.RunNext());
  EXPECT_EQ(queue.GetCount(), 0u);
  EXPECT_TRUE(queue.RunNext());
}

TEST(ScriptQueue, TextsOfAnyBytesCompileAndRun) {
  InspectingWindow owner;
  CScriptQueue queue;
  queue.SetOwner(&owner);
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(16);
  std::vector<std::string> texts;
  std::string every;
  for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
  texts.push_back(every);
  for (int n = 0; n < 40; ++n) {
    std::string text(random() % 300, '\0');
    for (char& c : text) c = static_cast<char>(random() % 256);
    texts.push_back(text);
  }
  // Unclosed brackets in great number, to show that the parser's stack use survives deep nesting.
  texts.push_back(std::string(100000, '('));
  for (const std::string& text : texts) {
    queue.Add(text);
    // Whatever the parser says about these lines is answered.
    for (int i = 0; i < 400; ++i) hl::ExpectMessageBox(IDOK);
    queue.RunNext();
    // Drops the answers this text did not use, so that they do not pile up for the next one.
    hl::TakeUnusedMessageBoxAnswers();
  }
  EXPECT_EQ(owner.m_scripts.size(), texts.size());
}

TEST(SendMciCommand, AnswersAreDecodedToNumbers) {
  struct Case {
    const char* answer;
    int result;
  };
  // With a colon after at least one character, the result is minutes * 60 + seconds, the seconds
  // read from at most two characters: "0:125" gives 12, "1:2:3" gives 60 + 2 and "3:-1" gives 180
  // - 1. A leading colon gives 0. Only the lowercase "playing" and "stopped" have codes of their
  // own, and too large a number stops at 2147483647.
  const Case cases[] = {
      {"playing", -2}, {"stopped", -1}, {"Playing", 0}, {"paused", 0}, {"1:05", 65},  {"12:3", 723},
      {"0:125", 12},   {"4500", 4500},  {":30", 0},     {"", 0},       {"  42x", 42}, {"-7", -7},
      {"a:07", 7},     {"2:", 120},     {"1:2:3", 62},  {"3:-1", 179}, {"99999999999", 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeMciAnswer(c.answer), c.result) << c.answer;
}

TEST(SendMciCommand, TheDevicesAnswersReachTheScriptAsNumbers) {
  MciRecorder mci;
  testsupport::TempDir dir;
  dir.WriteFile("a.wav", "RIFF");
  platform::DefaultMci().m_lengths[dir / "a.wav"] = 1500;
  const std::string file = platform::UnixToWindows(dir / "a.wav");
  struct Step {
    std::string command;
    int result;
  };
  // The steps share one device state, so their order matters: "snd" answers only between its open
  // and the first "close all", after which its mode reads 0 like that of the unknown "nobody".
  const Step steps[] = {
      {"open " + file + " alias snd", 1},  {"status snd mode", -1}, {"status snd length", 1500},
      {"play snd", 0},                     {"status snd mode", -2}, {"status nobody mode", 0},
      {"close all", 0},                    {"close all", 0},        {"status snd mode", 0},
  };
  for (const Step& step : steps) EXPECT_EQ(SendMciCommand(step.command, nullptr), step.result) << step.command;
}

// A window whose path macros are "<SrcDir>" alone.
class MacroWindow : public testsupport::TestPlayerWindow {
 public:
  std::string ExpandPathMacros(const std::string& path) override {
    std::string text = path;
    // The loop ends because the replacement does not contain the macro again; 8 is the length of
    // "<SrcDir>".
    for (size_t at; (at = text.find("<SrcDir>")) != std::string::npos;) text.replace(at, 8, "C:\\show");
    return text;
  }
};

TEST(SendMciCommand, MacrosAreExpandedAndOnlyTheFirstThisBecomesTheWindowHandle) {
  MciRecorder mci;
  MacroWindow window;
  // No real window is needed, since the handle is only written into the command as a decimal
  // number.
  window.m_hWnd = reinterpret_cast<HWND>(static_cast<intptr_t>(65538));
  SendMciCommand("open a.avi alias v style child parent <This> <This>", &window);
  SendMciCommand("put v window at 0 0 <this> 1", &window);
  SendMciCommand("<This>", nullptr);
  SendMciCommand("open <SrcDir>\\a.wav alias s", &window);
  // The match is case-sensitive, so "<this>" stays as it is, and without a window "<This>" becomes
  // 0.
  EXPECT_EQ(mci.Sent(), (std::vector<std::string>{"open a.avi alias v style child parent 65538 <This>",
                                                         "put v window at 0 0 <this> 1", "0",
                                                         "open C:\\show\\a.wav alias s"}));
}

}  // namespace
