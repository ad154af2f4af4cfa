// The script executor in a headless player window: scripts written as text, stored as
// the parser parses them, run on objects of a document of the test's own; their traces
// are the variables they leave.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/Page.h"
#include "document/PageObject.h"
#include "platform/headless/Headless.h"
#include "platform/win32/MessageBox.h"
#include "player/PlayerDlg.h"
#include "script/CmdTable.h"
#include "script/Script.h"
#include "support/PlayerTestSupport.h"
#include "support/ScriptText.h"

using docwriter::ObjectRecord;
using docwriter::PageManagerRecord;
using docwriter::PageRecord;
using testsupport::ScriptFromText;

namespace {

// An object whose main script is the text.
ObjectRecord Scripted(const std::string& name, const std::string& text, std::array<int32_t, 4> rect = {0, 0, 10, 10}) {
  ObjectRecord o;
  o.name = name;
  o.rect = rect;
  o.withFirstScripts = true;
  o.scripts[1] = testsupport::ScriptFromLines(text);
  return o;
}

// A player window whose OnOK (the No of the missing-Next question) calls the test back
// instead of closing, so that a test can act in the middle of a run.
class HookedPlayerDlg : public CPlayerDlg {
 public:
  void OnOK() override {
    if (m_onOK) m_onOK();
    else CPlayerDlg::OnOK();
  }
  std::function<void()> m_onOK;
};

// The missing-Next question that the hooked OnOK answers: the script "Hook" runs it.
constexpr const char* kHookQuestion = "Script Error: Cannot find 'next' for identifier 'h'\nDo you want to continue?";

class Executor : public testing::Test {
 protected:
  // Opens a window on one page holding the objects.
  void Open(std::vector<ObjectRecord> objects) {
    PageManagerRecord m;
    PageRecord p;
    p.name = "Intro";
    p.objects = std::move(objects);
    m.pages = {p};
    docwriter::DocumentHeader h;
    h.pageWidth = 200;
    h.pageHeight = 100;
    ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, m));
    ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
    if (m_dlg.m_pageManager.m_pCurrentPage == nullptr) m_dlg.m_pageManager.m_pCurrentPage = m_dlg.m_pageManager.m_pPages[0].get();
  }
  // Opens a window whose object "Main" has the script, and runs it.
  BOOL Run(const std::string& text, std::vector<ObjectRecord> more = {}) {
    more.push_back(Scripted("Main", text));
    Open(std::move(more));
    return RunObject("Main");
  }
  BOOL RunObject(const std::string& name) {
    CPageObject* o = m_dlg.FindObject(name, TRUE);
    EXPECT_NE(o, nullptr) << name;
    return o ? m_dlg.ExecuteScript(&o->m_scripts[1]) : FALSE;
  }
  double Num(const std::string& name) {
    double v = -999;
    EXPECT_TRUE(m_dlg.m_evaluator.GetNumericVar(name, v)) << name;
    return v;
  }
  std::string Str(const std::string& name) {
    std::string s;
    m_dlg.m_evaluator.GetStringVar(name, s);
    return s;
  }
  // After any run, no marks are left behind.
  void ExpectMarksClear() {
    EXPECT_EQ(m_dlg.m_bScriptRunning, 0);
    EXPECT_EQ(m_dlg.m_bBreak, 0);
    EXPECT_EQ(m_dlg.m_nActiveScriptRuns, 0);
    EXPECT_EQ(m_dlg.m_nActiveForLoops, 0);
    EXPECT_EQ(m_dlg.m_nScriptDepth, 0);
  }

  // Gives the object "Hook" a script that asks the missing-Next question, whose No
  // calls the window's OnOK and so the hook.
  void ArmHook(std::function<void()> hook) {
    CPageObject* o = m_dlg.FindObject("Hook", TRUE);
    ASSERT_NE(o, nullptr);
    auto* line = new CScriptLine;
    ASSERT_TRUE(line->Parse("For h=1 To 2"));
    o->m_scripts[1].AddLine(line);
    m_dlg.m_onOK = std::move(hook);
  }

  testsupport::ScopedPlayerProfile m_profile;
  HookedPlayerDlg m_dlg;
};

// Scripts and the trace t$ they leave: one letter per line that ran.
struct TraceCase {
  const char* name;
  const char* script;
  const char* trace;
  BOOL result;
};

class ExecutorTraces : public Executor, public testing::WithParamInterface<TraceCase> {};

TEST_P(ExecutorTraces, LeaveTheirTrace) {
  const TraceCase& c = GetParam();
  EXPECT_EQ(Run(c.script), c.result);
  EXPECT_EQ(Str("t$"), c.trace);
  ExpectMarksClear();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExecutorTraces,
    testing::Values(
        TraceCase{"PlainLines", "t$ = t$ + 'a'\nt$ = t$ + 'b'", "ab", TRUE},
        TraceCase{"IfTrueAndFalse",
                  "If (1 = 1) Then\nt$ = t$ + 'a'\nElse\nt$ = t$ + 'b'\nEnd\n"
                  "If (1 = 2) Then\nt$ = t$ + 'c'\nElse\nt$ = t$ + 'd'\nEnd\nt$ = t$ + 'e'",
                  "ade", TRUE},
        TraceCase{"IfPassedOverWithNestedIfs",
                  "If (0) Then\nIf (1) Then\nt$ = t$ + 'x'\nElse\nt$ = t$ + 'y'\nEnd\nt$ = t$ + 'z'\nElse\n"
                  "If (1) Then\nt$ = t$ + 'a'\nEnd\nEnd\nt$ = t$ + 'b'",
                  "ab", TRUE},
        TraceCase{"ElseAtDepthZeroPassesOverTheRest",
                  "t$ = t$ + 'a'\nElse\nt$ = t$ + 'x'\nEnd\nElse\nt$ = t$ + 'y'", "a", TRUE},
        TraceCase{"EndAtDepthZeroDoesNothing", "End\nt$ = t$ + 'a'", "a", TRUE},
        TraceCase{"ReturnEndsTheRun", "t$ = t$ + 'a'\nReturn()\nt$ = t$ + 'x'", "a", FALSE},
        TraceCase{"ReturnInAForBodyEndsTheWholeRun",
                  "For i=1 To 3\nt$ = t$ + 'a'\nReturn()\nNext i\nt$ = t$ + 'x'", "a", FALSE},
        TraceCase{"BreakEndsOnlyItsLoop",
                  "For i=1 To 3\nFor j=1 To 3\nt$ = t$ + 'a'\nBreak()\nt$ = t$ + 'x'\nNext j\nt$ = t$ + 'b'\nNext i\n"
                  "t$ = t$ + 'c'",
                  "abababc", TRUE},
        TraceCase{"BreakOutsideAnyLoopEndsTheRun", "t$ = t$ + 'a'\nBreak()\nt$ = t$ + 'x'", "a", TRUE},
        TraceCase{"EndlessLoopEndsAtBreak",
                  "n = 0\nFor i=1 To infinity\nn = n + 1\nt$ = t$ + 'a'\nIf (n = 3) Then\nBreak()\nEnd\nNext i\n"
                  "t$ = t$ + 'b'",
                  "aaab", TRUE},
        TraceCase{"EndlessLoopInCapitals",
                  "n = 0\nFor i=1 To INFINITY\nn = n + 1\nt$ = t$ + 'a'\nIf (n = 4) Then\nBreak()\nEnd\nNext i", "aaaa",
                  TRUE},
        TraceCase{"EndlessLoopCapitalised",
                  "n = 0\nFor i=1 To Infinity\nn = n + 1\nt$ = t$ + 'a'\nIf (n = 2) Then\nBreak()\nEnd\nNext i", "aa",
                  TRUE},
        // Any other spelling is an expression: a variable that reads 0, so the loop counts
        // down from 1 to 0.
        TraceCase{"OtherSpellingIsAnExpression", "For i=1 To INFinity\nt$ = t$ + 'a'\nNext i", "aa", TRUE},
        TraceCase{"EmptyForBodyGoesOn", "For i=1 To 3\nNext i\nt$ = t$ + 'a'", "a", TRUE},
        TraceCase{"CommentsAndNoEffectCommands",
                  "* a comment\nVolumeUp(\"Main\")\nCDTrack(\"Main\")\nt$ = t$ + 'a'", "a", TRUE}),
    [](const testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

// Counted loops: the digits of the counter of every pass, and the counter left after.
struct ForCase {
  const char* header;
  double digits;
  double last;
};

class ExecutorFor : public Executor, public testing::WithParamInterface<ForCase> {};

TEST_P(ExecutorFor, CountsItsPasses) {
  const ForCase& c = GetParam();
  EXPECT_TRUE(Run(std::string("s = 0\nn = 5\n") + c.header + "\ns = s * 10 + i\nNext i"));
  EXPECT_EQ(Num("s"), c.digits);
  EXPECT_EQ(Num("i"), c.last);
  ExpectMarksClear();
}

INSTANTIATE_TEST_SUITE_P(Cases, ExecutorFor,
                         testing::Values(ForCase{"For i=1 To 3", 123, 3}, ForCase{"For i=5 To 1", 54321, 1},
                                         ForCase{"For i=1 To 0", 10, 0}, ForCase{"For i=3 To 3", 3, 3},
                                         ForCase{"For i=1 To n", 12345, 5}));

TEST_F(Executor, ForReadsItsLimitAgainAfterEveryPass) {
  EXPECT_TRUE(Run("s = 0\nn = 2\nFor i=1 To n\ns = s * 10 + i\nIf (i = 1) Then\nn = 4\nEnd\nNext i\n"
                  "r = 0\nm = 9\nFor k=1 To m\nr = r * 10 + k\nm = 2\nNext k"));
  EXPECT_EQ(Num("s"), 1234);
  EXPECT_EQ(Num("r"), 12);
}

TEST_F(Executor, ForAtTheLargestWholeNumberRunsOnce) {
  EXPECT_TRUE(Run("n = 0\nFor i=2147483647 To 2147483647\nn = n + 1\nNext i"));
  EXPECT_EQ(Num("n"), 1);
}

TEST_F(Executor, MissingNextAsksWhetherToGoOn) {
  platform::headless::ExpectMessageBox(IDYES, "Script Error: Cannot find 'next' for identifier 'i'\nDo you want to continue?");
  // The parser refuses the unbalanced script, so the lines are built here.
  Open({Scripted("Main", "t$ = 'a'")});
  CScript script;
  for (const char* text : {"t$ = t$ + 'b'", "For i=1 To 3", "t$ = t$ + 'x'", "Next j"}) {
    auto* line = new CScriptLine;
    ASSERT_TRUE(line->Parse(text));
    script.AddLine(line);
  }
  EXPECT_TRUE(m_dlg.ExecuteScript(&script));
  EXPECT_EQ(Str("t$"), "b");
  ExpectMarksClear();

  // No closes the presentation.
  int closed = 0;
  m_dlg.m_onOK = [&] { ++closed; };
  EXPECT_EQ(closed, 0);
  platform::headless::ExpectMessageBox(IDNO, "Script Error: Cannot find 'next' for identifier 'i'\nDo you want to continue?");
  EXPECT_TRUE(m_dlg.ExecuteScript(&script));
  EXPECT_EQ(closed, 1);
}

TEST_F(Executor, UnusedNextIsReported) {
  Open({Scripted("Main", "t$ = 'a'")});
  CScript script;
  for (const char* text : {"Next j", "t$ = t$ + 'b'"}) {
    auto* line = new CScriptLine;
    ASSERT_TRUE(line->Parse(text));
    script.AddLine(line);
  }
  auto* silent = new CScriptLine;
  silent->m_nType = STMT_NEXT;
  script.AddLine(silent);
  platform::headless::ExpectMessageBox(IDOK, "Script Error: Unused next\nnext j");
  EXPECT_TRUE(m_dlg.ExecuteScript(&script));
  EXPECT_EQ(platform::headless::ShownMessageBoxes().size(), 1u);
}

// 50 levels of If run; the 51st is reported and its lines belong to the level around it,
// whose End its End then takes.
TEST_F(Executor, IfLevelsStopAtFifty) {
  std::string fifty, fiftyOne;
  for (int i = 0; i < 50; ++i) fifty += "If (1) Then\n";
  fifty += "t$ = 'deep'\n";
  for (int i = 0; i < 50; ++i) fifty += "End\n";
  EXPECT_TRUE(Run(fifty + "u$ = 'after'"));
  EXPECT_EQ(Str("t$"), "deep");
  EXPECT_EQ(Str("u$"), "after");

  CScript script;
  for (int i = 0; i < 50; ++i) {
    auto* line = new CScriptLine;
    ASSERT_TRUE(line->Parse("If (1) Then"));
    script.AddLine(line);
  }
  for (const char* text : {"If (0) Then", "t$ = 'in 51'", "End", "v$ = 'level 49'"}) {
    auto* line = new CScriptLine;
    ASSERT_TRUE(line->Parse(text));
    script.AddLine(line);
  }
  platform::headless::ExpectMessageBox(IDOK, "If .. Then reached 50 levels.");
  EXPECT_TRUE(m_dlg.ExecuteScript(&script));
  EXPECT_EQ(Str("t$"), "in 51");
  EXPECT_EQ(Str("v$"), "level 49");
}

// A document may hold an If without a condition: it opens a level that executes, and
// its End closes that level, not the one around it.
TEST_F(Executor, IfWithoutConditionOpensAnExecutingLevel) {
  Open({Scripted("Main", "t$ = 'a'")});
  CScript script;
  for (const char* text : {"If (0) Then", "", "t$ = t$ + 'x'", "End", "t$ = t$ + 'y'", "End", "t$ = t$ + 'a'",
                           "", "t$ = t$ + 'b'", "End", "t$ = t$ + 'c'"}) {
    auto* line = new CScriptLine;
    if (*text == 0) line->m_nType = STMT_IF;
    else ASSERT_TRUE(line->Parse(text));
    script.AddLine(line);
  }
  EXPECT_TRUE(m_dlg.ExecuteScript(&script));
  EXPECT_EQ(Str("t$"), "abc");
  ExpectMarksClear();
}

TEST_F(Executor, EmptyScriptDoesNotStartButBecomesCurrent) {
  Open({Scripted("Main", "t$ = 'a'")});
  CScript empty;
  m_dlg.m_bScriptRunning = 1;
  EXPECT_FALSE(m_dlg.ExecuteScript(&empty));
  EXPECT_EQ(m_dlg.m_pCurrentScript, &empty);
  EXPECT_EQ(m_dlg.m_bScriptRunning, 1);
}

TEST_F(Executor, NothingRunsUnderTheStopFlag) {
  Open({Scripted("Main", "t$ = 'a'")});
  m_dlg.m_bStopAll = 1;
  EXPECT_FALSE(RunObject("Main"));
  EXPECT_EQ(Str("t$"), "");
}

TEST_F(Executor, StopFlagSetMidRunEndsItAndItsLoops) {
  Open({Scripted("Main", "For i=1 To 5\nt$ = t$ + 'a'\nIf (i = 2) Then\nRunScript(\"Hook\")\nEnd\nt$ = t$ + 'b'\nNext i\n"
                         "t$ = t$ + 'x'"),
        Scripted("Hook", "t$ = t$ + 'h'")});
  ArmHook([this] { m_dlg.m_bStopAll = 1; });
  platform::headless::ExpectMessageBox(IDNO, kHookQuestion);
  EXPECT_FALSE(RunObject("Main"));
  EXPECT_EQ(Str("t$"), "abah");
  EXPECT_EQ(Num("i"), 2);
  m_dlg.m_bStopAll = 0;
  ExpectMarksClear();
}

TEST_F(Executor, CurrentScriptClearedWithoutStopEndsTheRun) {
  Open({Scripted("Main", "t$ = 'a'\nRunScript(\"Hook\")\nt$ = t$ + 'x'"), Scripted("Hook", "t$ = t$ + 'h'")});
  ArmHook([this] { m_dlg.m_pCurrentScript = nullptr; });
  platform::headless::ExpectMessageBox(IDNO, kHookQuestion);
  EXPECT_FALSE(RunObject("Main"));
  EXPECT_EQ(Str("t$"), "ah");
  ExpectMarksClear();
}

TEST_F(Executor, CurrentScriptNamesTheInnermostCall) {
  Open({Scripted("Main", "RunScript(\"Sub\")\nt$ = t$ + 'a'"), Scripted("Sub", "t$ = t$ + 's'")});
  EXPECT_TRUE(RunObject("Main"));
  EXPECT_EQ(Str("t$"), "sa");
  EXPECT_EQ(m_dlg.m_pCurrentScript, &m_dlg.FindObject("Sub", TRUE)->m_scripts[1]);
}

TEST_F(Executor, BreakThroughRunScriptEndsTheCallersLoop) {
  EXPECT_TRUE(Run("For i=1 To 3\nt$ = t$ + 'a'\nRunScript(\"Sub\")\nt$ = t$ + 'x'\nNext i\nt$ = t$ + 'c'",
                  {Scripted("Sub", "t$ = t$ + 's'\nBreak()\nt$ = t$ + 'y'")}));
  EXPECT_EQ(Str("t$"), "asc");
  ExpectMarksClear();
}

TEST_F(Executor, BreakWithNoLoopLeavesNoMarks) {
  EXPECT_TRUE(Run("t$ = t$ + 'a'\nBreak()", {Scripted("Other", "t$ = t$ + 'b'")}));
  ExpectMarksClear();
  EXPECT_TRUE(RunObject("Other"));
  EXPECT_EQ(Str("t$"), "ab");
}

// RunScript of itself: 49 nested event-started scripts run, the 50th is refused.
TEST_F(Executor, RunScriptNestsFortyNineDeep) {
  platform::headless::ExpectMessageBox(IDOK, "Recursion in Script reached 50 levels.");
  EXPECT_TRUE(Run("n = n + 1\nRunScript(\"Main\")"));
  EXPECT_EQ(Num("n"), 50);  // the outer run and 49 nested ones
  ExpectMarksClear();
}

// Nested For loops nest runs without raising the event depth; the guard on all runs
// refuses the run beyond its limit, and every loop around it ends with FALSE.
TEST_F(Executor, RunNestingIsGuarded) {
  std::string text;
  const int depth = kMaxRunNesting + 4;
  for (int i = 0; i < depth; ++i) text += "For v" + std::to_string(i) + "=1 To 1\n";
  text += "t$ = 'deepest'\n";
  for (int i = depth - 1; i >= 0; --i) text += "Next v" + std::to_string(i) + "\n";
  platform::headless::ExpectMessageBox(IDOK, "Recursion in Script reached 50 levels.");
  EXPECT_FALSE(Run(text));
  EXPECT_EQ(Str("t$"), "");
  ExpectMarksClear();

  std::string fits;
  for (int i = 0; i < kMaxRunNesting - 1; ++i) fits += "For v" + std::to_string(i) + "=1 To 1\n";
  fits += "t$ = 'deepest'\n";
  for (int i = kMaxRunNesting - 2; i >= 0; --i) fits += "Next v" + std::to_string(i) + "\n";
  CScript script;
  script.Compile(fits);
  EXPECT_TRUE(m_dlg.ExecuteScript(&script));
  EXPECT_EQ(Str("t$"), "deepest");
}

// Nested runs are counted while they last (the document switch waits for none), and the
// running mark reads 0 after a nested run ends although the outer one goes on.
TEST_F(Executor, ActiveRunsAreCountedWhileNested) {
  Open({Scripted("Main", "For i=1 To 1\nRunScript(\"Hook\")\nNext i"), Scripted("Hook", "x = 1")});
  int active = -1, running = -1;
  ArmHook([&] { active = m_dlg.m_nActiveScriptRuns, running = m_dlg.m_bScriptRunning; });
  platform::headless::ExpectMessageBox(IDNO, kHookQuestion);
  EXPECT_TRUE(RunObject("Main"));
  EXPECT_EQ(active, 3);  // the outer run, the For body, the RunScript
  EXPECT_EQ(running, 1);
  ExpectMarksClear();
}

TEST_F(Executor, EvaluatorErrorsAreReportedAndTheRunGoesOn) {
  Open({Scripted("Main", "t$ = 'a'")});
  CScript script;
  auto* bad = new CScriptLine;
  bad->m_nType = STMT_ASSIGN;
  bad->m_strArgument = "x = (1";
  script.AddLine(bad);
  auto* ok = new CScriptLine;
  ok->Parse("t$ = t$ + 'b'");
  script.AddLine(ok);
  platform::headless::ExpectMessageBox(IDOK);
  EXPECT_TRUE(m_dlg.ExecuteScript(&script));
  EXPECT_EQ(Str("t$"), "b");
  ASSERT_EQ(platform::headless::ShownMessageBoxes().size(), 1u);
  EXPECT_NE(platform::headless::ShownMessageBoxes()[0].text.find('\n'), std::string::npos);
}

TEST_F(Executor, SplitArguments) {
  Open({Scripted("Main", "t$ = 'a'")});
  m_dlg.m_evaluator.SetStringVar("list$", "x,y");
  struct Case {
    const char* text;
    int n;
    std::vector<std::string> parts;
  };
  for (const Case& c : std::vector<Case>{{"10,,20", 3, {"10", "20"}},
                                         {"1,2,3,4", 3, {"1", "2", "3"}},
                                         {"", 3, {}},
                                         {",a,,b,", 3, {"a", "b"}},
                                         {" a , b", 2, {" a ", " b"}},
                                         {"list$", 3, {"x", "y"}},
                                         {",,,", 3, {}}}) {
    std::string out[4];
    const int n = SplitArguments(m_dlg, c.n, c.text, out);
    ASSERT_EQ(n, static_cast<int>(c.parts.size())) << c.text;
    for (int i = 0; i < n; ++i) EXPECT_EQ(out[i], c.parts[i]) << c.text;
    for (int i = n; i < 4; ++i) EXPECT_EQ(out[i], "") << c.text;
  }
}

// Every command without effect, with a valid target and arguments, changes nothing.
TEST_F(Executor, NoEffectCommandsDoNothing) {
  Open({Scripted("Main", "t$ = 'a'")});
  CPageObject* main = m_dlg.FindObject("Main", TRUE);
  const RECT before = main->m_rect;
  int count = 0;
  for (const CmdTableEntry& e : CmdTable) {
    if (!e.bNoEffect) continue;
    ++count;
    CScript script;
    auto* line = new CScriptLine;
    line->m_nType = e.nId;
    line->m_strTarget = "Main";
    line->m_strArgument = "1,2,3";
    line->m_nArgCount = e.nArgs;
    script.AddLine(line);
    auto* after = new CScriptLine;
    after->Parse("t$ = t$ + 'b'");
    script.AddLine(after);
    EXPECT_TRUE(m_dlg.ExecuteScript(&script)) << e.szName;
  }
  EXPECT_EQ(count, 36);
  EXPECT_EQ(Str("t$"), std::string(36, 'b'));
  EXPECT_FALSE(main->m_bHidden);
  EXPECT_EQ(main->m_rect.left, before.left);
  EXPECT_EQ(main->m_rect.right, before.right);
  ExpectMarksClear();
}

TEST_F(Executor, PerformObjectAction) {
  ObjectRecord video;
  video.name = "Video";
  video.withFirstScripts = true;
  video.scripts[0] = ScriptFromText("t$ = t$ + '0'");
  video.scripts[1] = ScriptFromText("t$ = t$ + '1'");
  video.scripts[2] = ScriptFromText("t$ = t$ + '2'");
  video.scripts[3] = ScriptFromText("t$ = t$ + '3'");
  video.scripts[4] = ScriptFromText("t$ = t$ + '4'");
  video.scripts[5] = ScriptFromText("t$ = t$ + '5'");
  Open({video});
  CPageObject* o = m_dlg.FindObject("Video", TRUE);
  ASSERT_NE(o, nullptr);
  for (int code : {0, 1, 4, 9, 5, 6, 7, 8}) m_dlg.PerformObjectAction(code, o);
  EXPECT_EQ(Str("t$"), "0134");
  EXPECT_FALSE(o->m_bHidden);
  m_dlg.PerformObjectAction(2, o);
  EXPECT_TRUE(o->m_bHidden);
  EXPECT_EQ(m_dlg.m_nScriptDepth, 0);
}

TEST_F(Executor, NothingRunsWithoutAWindow) {
  CScript script;
  script.Compile("t$ = 'a'");
  EXPECT_FALSE(m_dlg.ExecuteScript(&script));
  EXPECT_EQ(Str("t$"), "");
}

// What a run's commands changed is repainted at its end, also when a Break ends the run:
// the hidden object's rectangle, grown by a pixel, is invalid afterwards.
TEST_F(Executor, ARunEndedByBreakRepaintsWhatItChanged) {
  struct Case {
    const char* object;
    const char* box;
    RECT rect;
  };
  const Case cases[] = {{"Plain", "Box1", {10, 10, 20, 20}}, {"Broken", "Box2", {40, 30, 60, 50}},
                        {"InALoop", "Box3", {100, 60, 130, 90}}};
  Open({Scripted("Plain", "Hide(\"Box1\")"), Scripted("Broken", "Hide(\"Box2\")\nBreak()\nt$ = 'x'"),
        Scripted("InALoop", "For i=1 To 3\nHide(\"Box3\")\nBreak()\nNext i"), Scripted("Box1", "", {10, 10, 20, 20}),
        Scripted("Box2", "", {40, 30, 60, 50}), Scripted("Box3", "", {100, 60, 130, 90})});
  for (const Case& c : cases) {
    ValidateRect(m_dlg.m_hWnd, nullptr);
    EXPECT_TRUE(RunObject(c.object)) << c.object;
    RECT update{0, 0, 0, 0};
    ASSERT_TRUE(GetUpdateRect(m_dlg.m_hWnd, &update, FALSE)) << c.object;
    EXPECT_LE(update.left, c.rect.left - 1) << c.object;
    EXPECT_LE(update.top, c.rect.top - 1) << c.object;
    EXPECT_GE(update.right, c.rect.right + 1) << c.object;
    EXPECT_GE(update.bottom, c.rect.bottom + 1) << c.object;
  }
  EXPECT_EQ(Str("t$"), "");
  ExpectMarksClear();
}

}  // namespace
