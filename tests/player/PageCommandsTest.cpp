// The page, timer, wait, message and document-switch commands in a headless player
// window on the virtual clock: scripts written as text run on a document of the test's
// own; what they did shows in the current page, the variables their scripts leave, the
// clock and the boxes shown.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "docwriter/DocumentWriter.h"
#include "document/Page.h"
#include "document/PageObject.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/win32/Backend.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "script/Script.h"
#include "support/PlayerTestSupport.h"
#include "support/ScriptText.h"
#include "support/TempDir.h"

using docwriter::ObjectRecord;
using docwriter::PageManagerRecord;
using docwriter::PageRecord;
namespace hl = platform::headless;

namespace {

ObjectRecord Scripted(const std::string& name, const std::string& text, std::array<int32_t, 4> rect = {0, 0, 20, 20}) {
  ObjectRecord o;
  o.name = name;
  o.rect = rect;
  o.withFirstScripts = true;
  o.scripts[1] = testsupport::ScriptFromLines(text);
  return o;
}

// A page whose enter script adds its name to the trace p$.
PageRecord TracedPage(const std::string& name, std::vector<ObjectRecord> objects = {}) {
  PageRecord p;
  p.name = name;
  p.enterScript = testsupport::ScriptFromLines("p$ = p$ + '" + name + "'");
  p.objects = std::move(objects);
  return p;
}

// Records what it is asked to start and lets a test act where OnOK would close.
class CommandPlayerDlg : public CPlayerDlg {
 public:
  void OnOK() override { ++m_nClosed; }
  void OnPaint() override {
    ++m_nPaints;
    CPlayerDlg::OnPaint();
  }
  int RunProgram(const std::string& program, const std::string& parameters, int mode) override {
    m_programs.push_back(program + "|" + parameters + "|" + std::to_string(mode));
    return 0;
  }
  int m_nClosed = 0;
  int m_nPaints = 0;
  std::vector<std::string> m_programs;
};

class Commands : public testing::Test {
 protected:
  // Opens a window on pages A, B, C (B current) with the objects on B.
  void Open(std::vector<ObjectRecord> objects, const std::string& title = "Show") {
    PageManagerRecord m;
    m.pages = {TracedPage("A"), TracedPage("B", std::move(objects)), TracedPage("C")};
    docwriter::DocumentHeader h;
    h.title = title;
    h.pageWidth = 200;
    h.pageHeight = 100;
    ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, m));
    ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
    // Only the timers of the commands run: each wait then idles once.
    ::KillTimer(m_dlg.m_hWnd, IDT_CLOCK);
    m_dlg.m_pageManager.GotoPageByName("B", TRUE);
    m_dlg.m_pageManager.GotoPageByName("B", TRUE);  // "the page shown before" is B too
    Settle();
  }
  // Lets the start-up timers (the deferred enter script) run, and forgets their traces.
  void Settle() {
    hl::AdvanceClock(50);
    platform::PumpPending();
    m_dlg.m_evaluator.SetStringVar("p$", "");
  }
  BOOL Run(const std::string& text) {
    CScript& script = Object("Main")->m_scripts[1];
    script.Compile(text);
    return m_dlg.ExecuteScript(&script);
  }
  CPageObject* Object(const std::string& name) {
    CPageObject* o = m_dlg.FindObject(name, TRUE);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  std::string Str(const std::string& name) {
    std::string s;
    m_dlg.m_evaluator.GetStringVar(name, s);
    return s;
  }
  std::string PageName() {
    CPage* page = m_dlg.m_pageManager.GetCurrentPage();
    return page != nullptr ? page->m_strName : "";
  }
  bool TimerSet(UINT_PTR id) {
    // Set again by the caller when it needs it; KillTimer tells whether it was there.
    return ::KillTimer(m_dlg.m_hWnd, id) != FALSE;
  }
  // Runs the loop until the condition holds; the virtual clock moves to each timer.
  DWORD RunUntil(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    EXPECT_EQ(platform::RunLoopUntil(done), platform::LoopEnd::Done);
    return GetTickCount() - start;
  }
  void ExpectMarksClear() {
    EXPECT_EQ(m_dlg.m_bScriptRunning, 0);
    EXPECT_EQ(m_dlg.m_nActiveScriptRuns, 0);
  }

  testsupport::ScopedPlayerProfile m_profile;
  CommandPlayerDlg m_dlg;
};

// ---- page moves

struct PageMoveCase {
  const char* name;
  const char* script;
  const char* page;   // the page shown after
  const char* trace;  // the enter scripts that ran, then what the run did after
};

class PageMoves : public Commands, public testing::WithParamInterface<PageMoveCase> {};

TEST_P(PageMoves, GoWhereTheyNameAndTheRunGoesOn) {
  const PageMoveCase& c = GetParam();
  Open({Scripted("Main", "")});
  m_dlg.m_evaluator.SetStringVar("where$", "c");
  theApp.m_strChosenFile = "A";
  EXPECT_TRUE(Run(std::string(c.script) + "\np$ = p$ + '.'"));
  EXPECT_EQ(PageName(), c.page);
  EXPECT_EQ(Str("p$"), c.trace);
  ExpectMarksClear();
  theApp.m_strChosenFile.clear();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageMoves,
    testing::Values(PageMoveCase{"FirstPage", "FirstPage()", "A", "A."},
                    PageMoveCase{"LastPage", "LastPage()", "C", "C."},
                    PageMoveCase{"NextPage", "NextPage()", "C", "C."},
                    PageMoveCase{"PrevPage", "PrevPage()", "A", "A."},
                    PageMoveCase{"PageInAnyCase", "Page(\"c\")", "C", "C."},
                    PageMoveCase{"PageFromAStringVariable", "Page(\"where$\")", "C", "C."},
                    PageMoveCase{"PageOfTheChosenFile", "Page(\"<File>\")", "A", "A."},
                    PageMoveCase{"PageBackToTheOneBefore", "Page(\"A\")\nPage(\"LASTPAGE\")", "B", "AB."},
                    // The current page's own name is a change: its enter script runs again.
                    PageMoveCase{"PageOfItsOwnName", "Page(\"B\")", "B", "B."},
                    PageMoveCase{"PageUnknownStays", "Page(\"Nowhere\")", "B", "."},
                    PageMoveCase{"PageWithoutTarget", "Page(\"\")", "B", "."}),
    [](const testing::TestParamInfo<PageMoveCase>& info) { return std::string(info.param.name); });

// Page cancels the page timer and script timer 4 only; the other moves cancel every
// script timer of a page (not those of the master layer and master page).
TEST_F(Commands, PageChangesCancelTheirTimers) {
  Open({Scripted("Main", "")});
  struct Case {
    const char* move;
    std::vector<bool> kept;  // timers 4, 101, 102, 103
  };
  for (const Case& c : std::vector<Case>{{"Page(\"C\")", {false, true, true, true}},
                                         {"NextPage()", {false, false, false, true}}}) {
    SCOPED_TRACE(c.move);
    m_dlg.m_pageManager.GotoPageByName("B", TRUE);
    ASSERT_TRUE(Run("PageTimer(\"5000\", \"A\")\nScriptTimer(\"Main\", \"5000\")\n"
                    "ScriptTimer(\"timera=Main\", \"5000\")\nScriptTimer(\"timerb=Main\", \"5000\")\n"
                    "ScriptTimer(\"timerc=Master Layer::Main\", \"5000\")\n" +
                    std::string(c.move)));
    EXPECT_EQ(m_dlg.m_nPageTimerMode, 0);
    EXPECT_FALSE(TimerSet(CPlayerDlg::IDT_PAGE_TIMER));
    const UINT_PTR ids[] = {CPlayerDlg::IDT_SCRIPT_TIMER, CPlayerDlg::IDT_SCRIPT_TIMER_A, CPlayerDlg::IDT_SCRIPT_TIMER_B,
                            CPlayerDlg::IDT_SCRIPT_TIMER_C};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(TimerSet(ids[i]), c.kept[i]) << ids[i];
  }
}

TEST_F(Commands, ExitClosesAndTheRunEndsAtTheStop) {
  Open({Scripted("Main", "")});
  EXPECT_TRUE(Run("Exit()\np$ = 'after'"));
  EXPECT_EQ(m_dlg.m_nClosed, 1);
  EXPECT_EQ(Str("p$"), "after");
}

// ---- the timers

struct PageTimerCase {
  const char* name;
  const char* script;
  const char* page;  // where the timer went, "" when it closed
  DWORD after;       // ms after the script
};

class PageTimers : public Commands, public testing::WithParamInterface<PageTimerCase> {};

TEST_P(PageTimers, FireAfterTheirDelay) {
  const PageTimerCase& c = GetParam();
  Open({Scripted("Main", "")});
  m_dlg.m_evaluator.SetNumericVar("t", 27.9);
  m_dlg.m_evaluator.SetNumericVar("s", 0.05);
  m_dlg.m_evaluator.SetStringVar("dest$", "A");
  ASSERT_TRUE(Run(c.script));
  const bool closes = *c.page == 0;
  const DWORD took = RunUntil([&] { return closes ? m_dlg.m_nClosed > 0 : PageName() == c.page; });
  EXPECT_EQ(took, c.after);
  // One shot, and its mode gone.
  EXPECT_FALSE(TimerSet(CPlayerDlg::IDT_PAGE_TIMER));
  EXPECT_EQ(m_dlg.m_nPageTimerMode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageTimers,
    testing::Values(PageTimerCase{"Whole", "PageTimer(\"3000\", \"A\")", "A", 3000},
                    PageTimerCase{"AtoiOfADecimal", "PageTimer(\"27.9\", \"C\")", "C", 27},
                    PageTimerCase{"ExpressionTruncated", "PageTimer(\"t\", \"C\")", "C", 27},
                    PageTimerCase{"ExpressionWhereAtoiGivesZero", "PageTimer(\"s*1000\", \"C\")", "C", 50},
                    PageTimerCase{"TargetFromAStringVariable", "PageTimer(\"100\", \"dest$\")", "A", 100},
                    PageTimerCase{"EmptyTargetIsTheNextPage", "PageTimer(\"100\", \"\")", "C", 100},
                    PageTimerCase{"ASecondReplacesTheFirst", "PageTimer(\"100\", \"A\")\nPageTimer(\"300\", \"C\")",
                                  "C", 300},
                    PageTimerCase{"ExitTimerCloses", "ExitTimer(\"400\")", "", 400},
                    PageTimerCase{"ExitTimerReplacesAPageTimer", "PageTimer(\"100\", \"A\")\nExitTimer(\"200\")", "",
                                  200}),
    [](const testing::TestParamInfo<PageTimerCase>& info) { return std::string(info.param.name); });

// A delay below 1 only cancels: the pending timer and nothing else.
TEST_F(Commands, DelaysBelowOneOnlyCancel) {
  Open({Scripted("Main", "")});
  for (const char* cancel : {"ExitTimer(\"0\")", "PageTimer(\"-5\", \"C\")", "PageTimer(\"t - 10\", \"C\")",
                             "PageTimer(\"nothing\", \"C\")"}) {
    SCOPED_TRACE(cancel);
    m_dlg.m_evaluator.SetNumericVar("t", 3);
    ASSERT_TRUE(Run(std::string("PageTimer(\"100\", \"A\")\n") + cancel));
    EXPECT_FALSE(TimerSet(CPlayerDlg::IDT_PAGE_TIMER));
    EXPECT_EQ(m_dlg.m_nPageTimerMode, CPlayerDlg::PAGE_TIMER_GOTO);
    EXPECT_EQ(m_dlg.m_strPageTimerTarget, "A");
  }
  // An empty delay does nothing at all.
  ASSERT_TRUE(Run("PageTimer(\"100\", \"A\")\nPageTimer(\"\", \"C\")\nExitTimer(\"\")"));
  EXPECT_TRUE(TimerSet(CPlayerDlg::IDT_PAGE_TIMER));
}

struct ScriptTimerCase {
  const char* target;
  const char* delay;
  UINT_PTR id;
  const char* stored;
  DWORD after;
};

class ScriptTimers : public Commands, public testing::WithParamInterface<ScriptTimerCase> {};

TEST_P(ScriptTimers, NameTheirTimerAndRunTheObjectsScript) {
  const ScriptTimerCase& c = GetParam();
  Open({Scripted("Main", ""), Scripted("Clock", "p$ = p$ + 'tick'"), Scripted("=Clock", "p$ = p$ + 'odd'")});
  m_dlg.m_evaluator.SetNumericVar("d", 250);
  ASSERT_TRUE(Run(std::string("ScriptTimer(\"") + c.target + "\", \"" + c.delay + "\")"));
  const std::string* names[] = {&m_dlg.m_strScriptTimer, &m_dlg.m_strScriptTimerA, &m_dlg.m_strScriptTimerB,
                                &m_dlg.m_strScriptTimerC};
  const UINT_PTR ids[] = {CPlayerDlg::IDT_SCRIPT_TIMER, CPlayerDlg::IDT_SCRIPT_TIMER_A, CPlayerDlg::IDT_SCRIPT_TIMER_B,
                          CPlayerDlg::IDT_SCRIPT_TIMER_C};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(*names[i], ids[i] == c.id ? c.stored : "") << ids[i];
  const std::string expected = std::string(c.stored) == "=Clock" ? "odd" : "tick";
  EXPECT_EQ(RunUntil([&] { return !Str("p$").empty(); }), c.after);
  EXPECT_EQ(Str("p$"), expected);
  // One shot.
  for (UINT_PTR id : ids) EXPECT_FALSE(TimerSet(id));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptTimers,
                         testing::Values(ScriptTimerCase{"timerb=Clock", "500", CPlayerDlg::IDT_SCRIPT_TIMER_B, "Clock", 500},
                                         ScriptTimerCase{"TimerA=Clock", "500", CPlayerDlg::IDT_SCRIPT_TIMER_A, "Clock", 500},
                                         ScriptTimerCase{"TIMERC=Clock", "20", CPlayerDlg::IDT_SCRIPT_TIMER_C, "Clock", 20},
                                         ScriptTimerCase{"x=Clock", "500", CPlayerDlg::IDT_SCRIPT_TIMER, "Clock", 500},
                                         ScriptTimerCase{"=Clock", "500", CPlayerDlg::IDT_SCRIPT_TIMER, "=Clock", 500},
                                         ScriptTimerCase{"Clock", "d", CPlayerDlg::IDT_SCRIPT_TIMER, "Clock", 250},
                                         // As soon as the system allows: its shortest period.
                                         ScriptTimerCase{"Clock", "0", CPlayerDlg::IDT_SCRIPT_TIMER, "Clock",
                                                         USER_TIMER_MINIMUM}));

TEST_F(Commands, ScriptTimerNeedsBothArguments) {
  Open({Scripted("Main", "")});
  ASSERT_TRUE(Run("ScriptTimer(\"Clock\", \"\")\nScriptTimer(\"\", \"100\")"));
  EXPECT_FALSE(TimerSet(CPlayerDlg::IDT_SCRIPT_TIMER));
  EXPECT_EQ(m_dlg.m_strScriptTimer, "");
}

// ---- Pause

TEST_F(Commands, PauseWaitsPastItsDurationOnTheClock) {
  Open({Scripted("Main", "")});
  for (const auto& [duration, waited] : std::vector<std::pair<std::string, DWORD>>{{"0", 1}, {"25", 26}, {"2.9", 3}}) {
    SCOPED_TRACE(duration);
    const DWORD start = GetTickCount();
    EXPECT_TRUE(Run("Pause(\"" + duration + "\")\np$ = 'after'"));
    EXPECT_EQ(GetTickCount() - start, waited);
    EXPECT_EQ(Str("p$"), "after");
  }
  // Without a duration it does not wait.
  const DWORD start = GetTickCount();
  EXPECT_TRUE(Run("Pause(\"\")"));
  EXPECT_EQ(GetTickCount() - start, 0u);
}

// Compared unsigned, -1 is the longest wait: it ends only when something interrupts it,
// and then the whole run ends with FALSE. The timers keep running meanwhile.
TEST_F(Commands, PauseOfMinusOneWaitsUntilInterrupted) {
  Open({Scripted("Main", ""), Scripted("Goer", "p$ = p$ + 'g'\nPage(\"C\")"),
        Scripted("Stopper", "p$ = p$ + 's'\nRunZVD(\"nowhere.zvd\", \"\")")});
  struct Case {
    const char* interrupter;
    DWORD after;
    const char* trace;
    const char* page;
  };
  for (const Case& c : std::vector<Case>{{"Goer", 700, "gC", "C"}, {"Stopper", 300, "s", "B"}}) {
    SCOPED_TRACE(c.interrupter);
    m_dlg.m_pageManager.GotoPageByName("B", TRUE);
    Settle();
    const DWORD start = GetTickCount();
    EXPECT_FALSE(Run("ScriptTimer(\"timera=" + std::string(c.interrupter) + "\", \"" + std::to_string(c.after) +
                     "\")\nPause(\"-1\")\np$ = p$ + 'x'"));
    EXPECT_EQ(GetTickCount() - start, c.after);
    EXPECT_EQ(Str("p$"), c.trace);
    EXPECT_EQ(PageName(), c.page);
    ExpectMarksClear();
    m_dlg.m_bStopAll = 0;
    m_dlg.m_strPendingDoc.clear();
    ::KillTimer(m_dlg.m_hWnd, IDT_SWITCH_DOCUMENT);
  }
}

TEST_F(Commands, PauseEndsAtAQuitAndPostsItAgain) {
  Open({Scripted("Main", "")});
  PostQuitMessage(3);
  EXPECT_FALSE(Run("Pause(\"100\")\np$ = 'x'"));
  EXPECT_EQ(Str("p$"), "");
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

// ---- Message

struct MessageCase {
  const char* name;
  const char* target;
  const char* argument;
  const char* text;
};

class Messages : public Commands, public testing::WithParamInterface<MessageCase> {};

TEST_P(Messages, ShowTheTextAndTheValueUnderTheDocumentsTitle) {
  const MessageCase& c = GetParam();
  Open({Scripted("Main", "")}, "My Show");
  m_dlg.m_evaluator.SetNumericVar("n", 3);
  m_dlg.m_evaluator.SetStringVar("s$", "second");
  m_dlg.m_evaluator.SetStringVar("m$", "from a variable");
  hl::ExpectMessageBox(IDOK, c.text);
  EXPECT_TRUE(Run(std::string("Message(\"") + c.target + "\", \"" + c.argument + "\")\np$ = 'after'"));
  ASSERT_EQ(hl::ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(hl::ShownMessageBoxes()[0].caption, "My Show");
  EXPECT_EQ(hl::ShownMessageBoxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(Str("p$"), "after");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Messages,
    testing::Values(MessageCase{"TextAlone", "Total", "", "Total"},
                    MessageCase{"WholeValueWithTrailingBlank", "Total", "n*2", "Total\nn*2 : 6 "},
                    MessageCase{"DecimalValueWithTrailingBlank", "Total", "n/4", "Total\nn/4 : 0.75 "},
                    MessageCase{"StringVariableArgument", "Total", "s$", "Total\nsecond"},
                    MessageCase{"StringVariableTarget", "m$", "", "from a variable"}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// ---- RunZVD

TEST_F(Commands, RunZvdInANewWindowStartsAPlayerAndPublishesItsResult) {
  Open({Scripted("Main", ""), Scripted("CBK_ReturnVal", "")});
  Object("CBK_ReturnVal")->m_strText = "before";
  m_dlg.m_evaluator.SetNumericVar("CBK_ReturnVal", 7);
  for (const char* argument : {"NEW_WINDOW,Intro", "NEW_WINDOW"}) {
    SCOPED_TRACE(argument);
    m_dlg.m_programs.clear();
    EXPECT_FALSE(Run(std::string("RunZVD(\"other.zvd\", \"") + argument + "\")\np$ = 'after'"));
    EXPECT_EQ(m_dlg.m_programs, std::vector<std::string>{std::string("other.zvd|") + argument + "|5"});
    double value = -1;
    EXPECT_TRUE(m_dlg.m_evaluator.GetNumericVar("CBK_ReturnVal", value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Object("CBK_ReturnVal")->m_strText, "0");
    EXPECT_EQ(Str("p$"), "");
    EXPECT_FALSE(TimerSet(IDT_SWITCH_DOCUMENT));
    EXPECT_EQ(m_dlg.m_bStopAll, 0);
    ExpectMarksClear();
  }
}

// Any other argument is the start page in this window: the page's exit script runs, the
// scripts stop, and the switch timer is to open the document.
TEST_F(Commands, RunZvdHereAsksForTheSwitch) {
  Open({Scripted("Main", "")});
  m_dlg.m_pageManager.GetCurrentPage()->GetExitScript().Compile("p$ = p$ + 'exit'");
  m_dlg.m_evaluator.SetStringVar("doc$", "Z:\\other.zvd");
  for (const char* argument : {"Intro", "NEW_WINDOWX", ""}) {
    SCOPED_TRACE(argument);
    m_dlg.m_evaluator.SetStringVar("p$", "");
    EXPECT_FALSE(Run(std::string("RunZVD(\"doc$\", \"") + argument + "\")\np$ = p$ + 'after'"));
    EXPECT_EQ(Str("p$"), "exit");
    EXPECT_EQ(m_dlg.m_strPendingDoc, "Z:\\other.zvd");
    EXPECT_EQ(m_dlg.m_strPendingPage, argument);
    EXPECT_EQ(m_dlg.m_bStopAll, 1);
    EXPECT_EQ(m_dlg.m_pCurrentScript, nullptr);
    EXPECT_TRUE(TimerSet(IDT_SWITCH_DOCUMENT));
    EXPECT_TRUE(m_dlg.m_programs.empty());
    ExpectMarksClear();
    m_dlg.m_bStopAll = 0;
  }
  // Without a document the run only ends.
  m_dlg.m_strPendingDoc.clear();
  EXPECT_FALSE(Run("RunZVD(\"\", \"Intro\")\np$ = 'after'"));
  EXPECT_EQ(m_dlg.m_strPendingDoc, "");
  EXPECT_EQ(m_dlg.m_bStopAll, 0);
  EXPECT_FALSE(TimerSet(IDT_SWITCH_DOCUMENT));
}

// ---- the document switch

class DocumentSwitch : public Commands {
 protected:
  // A second document on disk, pages First and Second, whose enter scripts trace too.
  std::string WriteOther() {
    PageManagerRecord m;
    m.pages = {TracedPage("First"), TracedPage("Second")};
    docwriter::DocumentHeader h;
    h.title = "Other";
    const docwriter::Bytes doc = docwriter::WriteDocument(h, m);
    m_dir.WriteFile("other.zvd", std::string(doc.begin(), doc.end()));
    return platform::UnixToWindows(m_dir / "other.zvd");
  }
  testsupport::TempDir m_dir;
};

struct SwitchCase {
  const char* page;
  const char* shown;
};

class DocumentSwitchTo : public DocumentSwitch, public testing::WithParamInterface<SwitchCase> {};

TEST_P(DocumentSwitchTo, OpensTheDocumentAtItsStartPageOnTheTimer) {
  const SwitchCase& c = GetParam();
  Open({Scripted("Main", "")});
  const std::string other = WriteOther();
  EXPECT_FALSE(Run("RunZVD(\"" + other + "\", \"" + c.page + "\")"));
  EXPECT_EQ(RunUntil([&] { return m_dlg.m_strTitle == "Other"; }), 100u);
  EXPECT_EQ(PageName(), c.shown);
  // Its page's enter script ran, nothing stops the scripts any more, the names are used.
  EXPECT_EQ(Str("p$"), c.shown);
  EXPECT_EQ(m_dlg.m_bStopAll, 0);
  EXPECT_EQ(m_dlg.m_strPendingDoc, "");
  EXPECT_EQ(m_dlg.m_strPendingPage, "");
  EXPECT_FALSE(TimerSet(IDT_SWITCH_DOCUMENT));
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentSwitchTo,
                         testing::Values(SwitchCase{"Second", "Second"}, SwitchCase{"", "First"},
                                         SwitchCase{"Nowhere", "First"}));

TEST_F(DocumentSwitch, ADocumentThatCannotBeOpenedKeepsTheNamesAndTheShow) {
  Open({Scripted("Main", "")});
  m_dlg.m_bQuietOpen = TRUE;
  EXPECT_FALSE(Run("RunZVD(\"missing.zvd\", \"Second\")"));
  hl::AdvanceClock(100);
  platform::PumpPending();
  EXPECT_EQ(m_dlg.m_strTitle, "Show");
  EXPECT_EQ(PageName(), "B");
  EXPECT_EQ(m_dlg.m_strPendingDoc, "missing.zvd");
  EXPECT_EQ(m_dlg.m_strPendingPage, "Second");
  EXPECT_FALSE(TimerSet(IDT_SWITCH_DOCUMENT));
  // The stop request ended with the tick.
  EXPECT_EQ(m_dlg.m_bStopAll, 0);
}

// Message boxes that keep the loop running while they show, as a box on a display does:
// each runs the loop for `m_nHoldMs` of the virtual clock, then is closed with OK.
class HoldingBoxes : public platform::Backend {
 public:
  DWORD Now() override { return Headless().Now(); }
  bool WaitForEvents(std::optional<DWORD> deadline) override { return Headless().WaitForEvents(deadline); }
  void Wake() override { Headless().Wake(); }
  void Sleep(DWORD ms) override { Headless().Sleep(ms); }
  int ShowMessageBox(HWND, const std::string& text, const std::string&, UINT) override {
    m_texts.push_back(text);
    const DWORD until = Now() + m_nHoldMs;
    while (static_cast<int32_t>(Now() - until) < 0) {
      if (platform::WaitMessageUntil(until) == platform::WaitEnd::Message) platform::PumpPending();
    }
    if (m_onClose) m_onClose();
    return IDOK;
  }
  static platform::headless::HeadlessBackend& Headless() { return platform::headless::HeadlessBackend::Instance(); }

  DWORD m_nHoldMs = 500;
  std::vector<std::string> m_texts;
  std::function<void()> m_onClose;
};

// A script held in a box while a nested run asks for a switch: that run clears the
// running mark, yet the pages stay until the held run has ended too.
TEST_F(DocumentSwitch, WaitsForARunHeldInAMessageBox) {
  const std::string other = WriteOther();
  Open({Scripted("Main", ""), Scripted("Switcher", "RunZVD(\"" + other + "\", \"Second\")")});
  HoldingBoxes boxes;
  std::string titleAtClose;
  int runsAtClose = -1;
  boxes.m_onClose = [&] {
    titleAtClose = m_dlg.m_strTitle;
    runsAtClose = m_dlg.m_nActiveScriptRuns;
  };
  platform::SetBackend(&boxes);
  const DWORD start = GetTickCount();
  const BOOL result = Run("ScriptTimer(\"Switcher\", \"50\")\nMessage(\"hold\", \"\")\np$ = p$ + 'after the box'");
  const DWORD boxEnded = GetTickCount() - start;
  platform::SetBackend(nullptr);
  EXPECT_EQ(boxes.m_texts, std::vector<std::string>{"hold"});
  EXPECT_EQ(boxEnded, 500u);
  // The switch ticked every 100 ms under the box and waited.
  EXPECT_EQ(titleAtClose, "Show");
  EXPECT_EQ(runsAtClose, 1);
  // The stop request ended the held run after its box.
  EXPECT_FALSE(result);
  EXPECT_EQ(Str("p$"), "");
  EXPECT_EQ(m_dlg.m_strTitle, "Show");
  // The next tick switches.
  RunUntil([&] { return m_dlg.m_strTitle == "Other"; });
  EXPECT_EQ(GetTickCount() - start, 550u);
  EXPECT_EQ(PageName(), "Second");
  EXPECT_EQ(Str("p$"), "Second");
}

// ---- MoveTo

struct MoveCase {
  const char* name;
  const char* argument;
  std::vector<int> xs;  // the left edge after each step, then at the end
  DWORD took;
};

class MoveTo : public Commands, public testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTo, StepsAlongItsPathAtSixMillisecondsAStep) {
  const MoveCase& c = GetParam();
  Open({Scripted("Main", ""), Scripted("Ball", "", {0, 40, 20, 60})});
  CPageObject* ball = Object("Ball");
  std::vector<int> xs;
  // The loop idles once in each step's wait: that is where a step is seen.
  hl::SetIdleHandler([&] {
    xs.push_back(ball->m_rect.left);
    return false;
  });
  const DWORD start = GetTickCount();
  EXPECT_TRUE(Run(std::string("MoveTo(\"Ball\", \"") + c.argument + "\")\np$ = 'after'"));
  hl::SetIdleHandler(nullptr);
  EXPECT_EQ(GetTickCount() - start, c.took);
  xs.push_back(ball->m_rect.left);
  EXPECT_EQ(xs, c.xs);
  EXPECT_EQ(Str("p$"), "after");
  // The size stays; the end point is exact.
  EXPECT_EQ(ball->m_rect.right - ball->m_rect.left, 20);
  ExpectMarksClear();
}

std::vector<int> Linear100() {
  std::vector<int> xs;
  for (int x = 1; x <= 100; ++x) xs.push_back(x);
  xs.push_back(100);
  return xs;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveTo,
    testing::Values(MoveCase{"Linear", "100,40,4", {25, 50, 75, 100, 100}, 24},
                    MoveCase{"LinearBackwards", "0-30,40,3", {-10, -20, -30, -30}, 18},
                    MoveCase{"EaseToLongestFirst", "100,40,10, easyTo ", {10, 30, 40, 50, 70, 80, 80, 90, 90, 100, 100}, 60},
                    MoveCase{"EaseFromLongestLast", "100,40,10,EASYFROM",
                             {0, 0, 10, 10, 20, 40, 50, 60, 80, 100, 100}, 60},
                    MoveCase{"OtherEasingIsLinear", "100,40,4,EASY", {25, 50, 75, 100, 100}, 24},
                    MoveCase{"ZeroStepsAreAHundred", "100,40,0", Linear100(), 600},
                    MoveCase{"DefaultIsAHundred", "100,40", Linear100(), 600},
                    MoveCase{"NegativeStepsJump", "100,40,-3", {100}, 0},
                    MoveCase{"OnePartDoesNothing", "100", {0}, 0},
                    MoveCase{"EmptyDoesNothing", "", {0}, 0}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// A move ends the whole run when it is stopped, interrupted or the player quits; the
// object stays where its last step put it. A billion steps stay interruptible.
TEST_F(Commands, MoveToStopsMidMove) {
  Open({Scripted("Main", ""), Scripted("Ball", "", {0, 40, 20, 60})});
  CPageObject* ball = Object("Ball");
  struct Case {
    const char* name;
    const char* argument;
    std::function<void()> act;  // at the fourth step's wait
  };
  const std::vector<Case> cases = {
      {"StopFlag", "100,40,10", [&] { m_dlg.StopScripts(); }},
      {"PageChange", "100,40,10",
       [&] {
         theApp.m_strLink = "page:C";
         PostMessage(m_dlg.m_hWnd, CPlayerDlg::WM_LINK_NAVIGATE, 0, 0);
       }},
      {"Quit", "100,40,10", [] { PostQuitMessage(0); }},
      {"BillionSteps", "1000000000,40,1000000000", [&] { m_dlg.StopScripts(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_dlg.m_pageManager.GotoPageByName("B", TRUE);
    m_dlg.m_evaluator.SetStringVar("p$", "");
    ball->m_rect = RECT{0, 40, 20, 60};
    int idles = 0;
    hl::SetIdleHandler([&] {
      if (++idles == 4) c.act();
      return false;
    });
    const DWORD start = GetTickCount();
    EXPECT_FALSE(Run(std::string("MoveTo(\"Ball\", \"") + c.argument + "\")\np$ = 'after'"));
    hl::SetIdleHandler(nullptr);
    EXPECT_EQ(ball->m_rect.left, std::string(c.name) == "BillionSteps" ? 4 : 40);
    EXPECT_EQ(GetTickCount() - start, 24u);
    // Only the enter script of the page changed to ran.
    EXPECT_EQ(Str("p$"), std::string(c.name) == "PageChange" ? "C" : "");
    ExpectMarksClear();
    m_dlg.m_bStopAll = 0;
    MSG msg;
    PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }
}

// The area before, along and after the move is repainted at the end; Refresh paints at
// once, in its pump.
TEST_F(Commands, MoveToAndRefreshRepaintWhatChanged) {
  Open({Scripted("Main", ""), Scripted("Ball", "", {0, 40, 20, 60})});
  m_dlg.ShowWindow(SW_SHOW);
  platform::PumpPending();
  ASSERT_TRUE(Run("MoveTo(\"Ball\", \"100,40,-1\")"));
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(m_dlg.m_hWnd, &update, FALSE));
  EXPECT_EQ(update.left, 0);
  EXPECT_LE(update.top, 39);
  EXPECT_GE(update.right, 121);
  EXPECT_GE(update.bottom, 61);
  platform::PumpPending();
  const int paints = m_dlg.m_nPaints;
  ASSERT_TRUE(Run("MoveTo(\"Ball\", \"150,40,-1\")\nRefresh()\np$ = 'painted'"));
  EXPECT_EQ(m_dlg.m_nPaints, paints + 1);
  EXPECT_EQ(Str("p$"), "painted");
  // A quit during its pump ends the run.
  PostQuitMessage(0);
  EXPECT_FALSE(Run("Refresh()\np$ = 'x'"));
  EXPECT_EQ(Str("p$"), "painted");
  MSG msg;
  EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
