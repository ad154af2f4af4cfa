// Page changes of the player window on the headless platform with the virtual clock:
// which scripts a change runs and in what order (their traces are the marks they add to a
// variable), which timers survive it, when the enter script waits for the window, the
// "page:" and "script:" links, the input boxes' variables and the error variable.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "document/ObjectHelpers.h"
#include "document/ObjectKind.h"
#include "document/Page.h"
#include "document/PageObject.h"
#include "platform/headless/Headless.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "script/CmdTable.h"
#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/PlayerTestSupport.h"
#include "support/ScriptText.h"

namespace hl = platform::headless;
using docwriter::ObjectRecord;
using docwriter::PageManagerRecord;
using docwriter::PageRecord;
using docwriter::ScriptLineRecord;
using docwriter::ScriptRecord;

namespace {

// A script line that adds its mark to the trace Log$.
ScriptLineRecord MarkLine(const std::string& mark) {
  // The closing semicolon is what Ran() splits on, so a mark must not hold one itself; a single
  // quote in it would end the script's string early. Mark "exit:Start" becomes the line Log$ =
  // Log$ + 'exit:Start;'.
  return testsupport::ScriptFromText("Log$ = Log$ + '" + mark + ";'").front();
}
ScriptRecord Mark(const std::string& mark) { return {MarkLine(mark)}; }

// A page whose enter and exit scripts say which page they belong to.
PageRecord Page(const std::string& name, std::vector<ObjectRecord> objects = {}) {
  PageRecord p;
  p.name = name;
  p.enterScript = Mark("enter:" + name);
  p.exitScript = Mark("exit:" + name);
  p.objects = std::move(objects);
  return p;
}

// An object whose main script says which object it belongs to.
ObjectRecord Scripted(const std::string& name, int kind = OBJ_RECTANGLE) {
  ObjectRecord o;
  o.kind = kind;
  o.name = name;
  o.withFirstScripts = true;
  o.scripts[SCRIPT_MAIN] = Mark("main:" + name);
  return o;
}

// The pages of the navigation cases, in document order; "Start" is current at first.
PageManagerRecord Pages() {
  // The names are picked to collide with the link syntax: page "Next" differs from the keyword
  // "next" only in its capital, object "::x" begins with the separator between page and object,
  // and object "Start" on page "Menu" has the name of the first page. Order matters as well, since
  // "Middle" has to follow "Start" and "End" has to be last.
  PageManagerRecord m;
  m.pages = {Page("Start", {Scripted("Button"), Scripted("::x")}),
             Page("Middle"),
             Page("Next"),
             Page("x"),
             Page("Two Words"),
             Page("Menu", {Scripted("Start")}),
             Page("End")};
  return m;
}

// The player window with its document read and its window made. The scripts it runs
// leave their marks in Log$.
class NavigationDlg : public CPlayerDlg {
 public:
  // The document is read before the window is made, so the first page can start as the window
  // opens. The log is cleared last, so that Ran() reports what the test itself sets off and not
  // the marks of opening. The checks are EXPECT_ because the ASSERT_ macros return from their
  // function, which a constructor does not allow.
  explicit NavigationDlg(const PageManagerRecord& pages) {
    docwriter::DocumentHeader header;
    header.pageWidth = 200;
    header.pageHeight = 100;
    EXPECT_TRUE(testsupport::LoadIntoPlayer(*this, header, pages));
    EXPECT_TRUE(Create(IDD));
    ClearLog();
  }
  std::string Current() const {
    const CPage* page = m_pageManager.GetCurrentPage();
    return page != nullptr ? page->m_strName : std::string("(none)");
  }
  // The marks of the scripts that ran, in order.
  std::vector<std::string> Ran() const {
    // A variable that does not exist leaves log empty, which gives no marks.
    // "exit:Start;enter:Middle;" gives two marks, the second search starting at the character
    // after the first semicolon; text with no semicolon after it is dropped.
    std::string log;
    m_evaluator.GetStringVar("Log$", log);
    std::vector<std::string> marks;
    for (size_t start = 0, end; (end = log.find(';', start)) != std::string::npos; start = end + 1)
      marks.push_back(log.substr(start, end - start));
    return marks;
  }
  // The variable is set to an empty string and not removed, so the next mark line has a string to
  // append to.
  void ClearLog() { m_evaluator.SetStringVar("Log$", ""); }
};

// The ids of the window's timers that fall due when the clock moves on by ms.
std::set<UINT_PTR> TimersDueAfter(HWND hWnd, DWORD ms) {
  // The clock stays moved, so two calls in a row add up: 9 ms and then 1 ms reach a timer of 10
  // ms.
  hl::AdvanceClock(ms);
  std::set<UINT_PTR> due;
  MSG msg;
  // The messages are taken out of the queue but not dispatched, so the timers' handlers do not run
  // and a deferred script stays unrun. The window's own clock timer is left out because it says
  // nothing about pages.
  while (PeekMessage(&msg, hWnd, WM_TIMER, WM_TIMER, PM_REMOVE))
    if (msg.wParam != IDT_CLOCK) due.insert(msg.wParam);
  return due;
}

// With nothing waiting to be painted the answer is false. Passing FALSE leaves the background
// unerased, so asking changes nothing. The update rectangle is the bounding box of the update
// region, and it is compared with the client area edge by edge.
bool WholeWindowPending(HWND hWnd) {
  RECT update{}, client{};
  if (!GetUpdateRect(hWnd, &update, FALSE)) return false;
  GetClientRect(hWnd, &client);
  return update.left == 0 && update.top == 0 && update.right == client.right && update.bottom == client.bottom;
}

class Navigation : public testing::Test {
 protected:
  void SetUp() override {
    // The flag and the stored link are globals that outlive a test. The flag has to start as FALSE
    // because the page change cases expect the change itself to set it.
    g_bInterruptWait = FALSE;
    theApp.m_strLink.clear();
  }
  void TearDown() override { theApp.m_strLink.clear(); }
  // As a member it is built before SetUp and destroyed after TearDown, so it covers the whole life
  // of the window a test makes.
  testsupport::ScopedPlayerProfile m_profile;
};

// ---- page changes

struct PageChangeCase {
  const char* name;
  // A PAGE_ constant for a relative change, or -1 to go by the name in target.
  int which;
  const char* target;
  // The expected marks in order; an empty list means that neither the exit nor the enter script
  // ran.
  std::vector<std::string> ran;
  const char* current;
};

// GoogleTest finds this overload through the namespace of the type and prints the case name in a
// failure, in place of the raw bytes of the struct.
void PrintTo(const PageChangeCase& c, std::ostream* os) { *os << c.name; }

class PageChange : public Navigation, public testing::WithParamInterface<PageChangeCase> {};

TEST_P(PageChange, RunsTheExitAndEnterScriptsOnlyWhenThePageChanges) {
  const PageChangeCase& c = GetParam();
  NavigationDlg dlg(Pages());
  // Timer mode, update region and focus are first put into the opposite of what is checked below,
  // so a GotoPage that left them alone would fail.
  dlg.m_nPageTimerMode = CPlayerDlg::PAGE_TIMER_GOTO;
  ValidateRect(dlg.m_hWnd, nullptr);
  SetFocus(nullptr);

  // The two -1 give no point, so no object on the new page is looked at for hovering.
  dlg.GotoPage(0, -1, -1, c.which, c.target);

  EXPECT_EQ(dlg.Ran(), c.ran);
  EXPECT_EQ(dlg.Current(), c.current);
  // Whatever the outcome: waits interrupted, focus taken, page started again, repainted.
  EXPECT_TRUE(g_bInterruptWait);
  EXPECT_EQ(GetFocus(), dlg.m_hWnd);
  EXPECT_EQ(dlg.m_nPageTimerMode, CPlayerDlg::PAGE_TIMER_NONE);
  EXPECT_TRUE(WholeWindowPending(dlg.m_hWnd));
}

// Asking for the first page while on it runs nothing, but naming the current page leaves and
// enters it again. A missing name is noticed before the exit script would run, so its trace is
// empty too. "LASTPAGE" has no earlier page to return to before the first change. The case names
// become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageChange,
    testing::Values(
        PageChangeCase{"Next", PAGE_NEXT, "", {"exit:Start", "enter:Middle"}, "Middle"},
        PageChangeCase{"Last", PAGE_LAST, "", {"exit:Start", "enter:End"}, "End"},
        PageChangeCase{"FirstWhileOnIt", PAGE_FIRST, "", {}, "Start"},
        PageChangeCase{"PreviousOfTheFirst", PAGE_PREVIOUS, "", {}, "Start"},
        PageChangeCase{"ByNameInAnyCase", -1, "tWO wORDS", {"exit:Start", "enter:Two Words"}, "Two Words"},
        PageChangeCase{"OwnNameIsAChange", -1, "Start", {"exit:Start", "enter:Start"}, "Start"},
        PageChangeCase{"MissingPageRunsNoEnterScript", -1, "Nowhere", {}, "Start"},
        PageChangeCase{"LastPageBeforeAnyChange", -1, "LASTPAGE", {}, "Start"}),
    [](const testing::TestParamInfo<PageChangeCase>& info) { return std::string(info.param.name); });

// The point of the release that changed the page is looked at again on the new page: an
// object there is hovered and shows its hover target.
TEST_F(Navigation, HoverIsLookedAtAgainAtThePointGiven) {
  // With 5 the point (5, 5) lies inside the rectangle of "Hot", which runs from 0 to 10 both ways.
  // With -1 there is no point, so "Hot" stays unhovered and "Tip" hidden.
  for (int x : {5, -1}) {
    SCOPED_TRACE(testing::Message() << "x " << x);
    PageManagerRecord m = Pages();
    ObjectRecord hot = Scripted("Hot");
    hot.rect = {0, 0, 10, 10};
    hot.hoverTarget = "Tip";
    hot.hoverAction = 0;
    hot.clickable = 1;
    ObjectRecord tip = Scripted("Tip");
    tip.rect = {50, 50, 60, 60};
    tip.hidden = 1;
    tip.hiddenInitially = 1;
    // Index 1 is "Middle", the page that PAGE_NEXT reaches from "Start".
    m.pages[1].objects = {hot, tip};
    NavigationDlg dlg(m);

    dlg.GotoPage(0, x, 5, PAGE_NEXT, "");

    // The page is fetched after the change, so the objects looked up are those of the page
    // entered.
    CPage* page = dlg.m_pageManager.GetCurrentPage();
    EXPECT_EQ(page->FindObject("Hot", FALSE)->m_nMouseState, x >= 0 ? 1 : 0);
    EXPECT_EQ(page->FindObject("Tip", FALSE)->m_bHidden, x >= 0 ? 0 : 1);
  }
}

// A stop request holds until the next page starts: the page left runs no exit script,
// the page entered runs its enter script.
TEST_F(Navigation, AStopRequestEndsWhenTheNextPageStarts) {
  NavigationDlg dlg(Pages());
  dlg.m_bStopAll = TRUE;
  dlg.GotoPage(0, -1, -1, PAGE_NEXT, "");
  EXPECT_FALSE(dlg.m_bStopAll);
  EXPECT_EQ(dlg.Ran(), std::vector<std::string>{"enter:Middle"});
}

// Every script timer carries the same object name; the page timer always goes.
struct TimerCase {
  const char* name;
  const char* objectName;
  // Whether the four script timers outlive the page change.
  bool kept;
};

void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class PageChangeTimers : public Navigation, public testing::WithParamInterface<TimerCase> {};

TEST_P(PageChangeTimers, KeepOnlyTheScriptTimersOfTheMasters) {
  const TimerCase& c = GetParam();
  NavigationDlg dlg(Pages());
  // The names and timers are set by hand, so no script has to run to start them. The four share
  // one name, so they have to survive or go together.
  for (std::string* name : {&dlg.m_strScriptTimer, &dlg.m_strScriptTimerA, &dlg.m_strScriptTimerB,
                            &dlg.m_strScriptTimerC})
    *name = c.objectName;
  const std::set<UINT_PTR> scriptTimers{CPlayerDlg::IDT_SCRIPT_TIMER, CPlayerDlg::IDT_SCRIPT_TIMER_A,
                                        CPlayerDlg::IDT_SCRIPT_TIMER_B, CPlayerDlg::IDT_SCRIPT_TIMER_C};
  // With the same 20 ms for the five timers, one step of the clock shows which are left. The page
  // timer is not in the expected set, so it would fail the comparison if it survived.
  SetTimer(dlg.m_hWnd, CPlayerDlg::IDT_PAGE_TIMER, 20, nullptr);
  for (UINT_PTR id : scriptTimers) SetTimer(dlg.m_hWnd, id, 20, nullptr);

  dlg.GotoPage(0, -1, -1, PAGE_NEXT, "");

  EXPECT_EQ(TimersDueAfter(dlg.m_hWnd, 20), c.kept ? scriptTimers : std::set<UINT_PTR>{});
}

// The name must begin with "Master Layer::" or "Master Page::" in exactly this case. "Menu::Master
// Layer::x" holds the prefix too late, and an empty name belongs to no master, so both lose their
// timers.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageChangeTimers,
    testing::Values(TimerCase{"MasterLayer", "Master Layer::Clock", true},
                    TimerCase{"MasterPage", "Master Page::Tick", true},
                    TimerCase{"PageObject", "Button", false},
                    TimerCase{"NoName", "", false},
                    TimerCase{"PrefixInOtherCase", "master layer::Clock", false},
                    TimerCase{"PrefixNotAtTheStart", "Menu::Master Layer::x", false}),
    [](const testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

// ---- the enter script

// A line of the kind with nothing to act on.
ScriptLineRecord Line(int type) {
  // The other fields keep their defaults; for the choice between running now and waiting, the type
  // of the line is enough.
  ScriptLineRecord line;
  line.type = type;
  return line;
}

struct EnterScriptCase {
  const char* name;
  ScriptRecord script;
  UINT delay;
  // True if the whole script waits for the timer, false if it runs within the call or has no
  // lines.
  bool deferred;
};

void PrintTo(const EnterScriptCase& c, std::ostream* os) { *os << c.name; }

class EnterScript : public Navigation, public testing::WithParamInterface<EnterScriptCase> {};

// Timer 105 falls due after the delay, at the shortest timer period the window system has
// (which makes 1 ms and 10 ms the same wait).
TEST_P(EnterScript, WaitsForTheWindowWhenALineMovesRefreshesOrPlaysVideo) {
  const EnterScriptCase& c = GetParam();
  PageManagerRecord m;
  m.pages = {Page("Only")};
  m.pages[0].enterScript = c.script;
  NavigationDlg dlg(m);

  // The result is 1 when the script was put off, and 0 both when it ran at once and when there was
  // nothing to run. Since the constructor cleared the log, a "first" found below comes from this
  // call and not from opening the window.
  EXPECT_EQ(dlg.StartPageScript(c.delay), c.deferred ? 1 : 0);

  const std::vector<std::string> now =
      c.deferred || c.script.empty() ? std::vector<std::string>{} : std::vector<std::string>{"first"};
  EXPECT_EQ(dlg.Ran(), now);
  // A delay of 1 or 10 gives 10 ms, a delay of 25 stays 25. The wait is then split into due - 1
  // and 1, which pins the timer to the exact millisecond: nothing at 24, the page script timer at
  // 25.
  const DWORD due = std::max<DWORD>(c.delay, USER_TIMER_MINIMUM);
  EXPECT_EQ(TimersDueAfter(dlg.m_hWnd, due - 1), std::set<UINT_PTR>{});
  EXPECT_EQ(TimersDueAfter(dlg.m_hWnd, 1),
            c.deferred ? std::set<UINT_PTR>{CPlayerDlg::IDT_PAGE_SCRIPT} : std::set<UINT_PTR>{});
  // TimersDueAfter took the timer message away undelivered, so a deferred script has still left no
  // mark.
  EXPECT_EQ(dlg.Ran(), now);
}

// One line that moves, refreshes or plays video puts off the whole script, even the mark that
// stands before it. The search reaches into nested blocks, such as a refresh in an If in a For,
// and up to the last line. Hiding an object or stopping a video does not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnterScript,
    testing::Values(
        EnterScriptCase{"VideoPlay", {MarkLine("first"), Line(CMD_VIDEOPLAY)}, 1, true},
        EnterScriptCase{"MoveToInsideAnIf",
                        {MarkLine("first"), Line(STMT_IF), Line(CMD_MOVETO), Line(STMT_END)}, 1, true},
        EnterScriptCase{"MoveToAtStart", {Line(STMT_IF), MarkLine("first"), Line(CMD_MOVETO), Line(STMT_END)}, 10,
                        true},
        EnterScriptCase{"LongerDelay", {MarkLine("first"), Line(CMD_MOVETO)}, 25, true},
        EnterScriptCase{"RefreshInsideAForInsideAnIf",
                        {MarkLine("first"), Line(STMT_FOR), Line(STMT_IF), Line(CMD_REFRESH), Line(STMT_END),
                         Line(STMT_NEXT)},
                        1, true},
        EnterScriptCase{"RefreshAsTheLastLine", {MarkLine("first"), Line(CMD_SHOW), Line(CMD_REFRESH)}, 1, true},
        EnterScriptCase{"OtherCommandsRunNow",
                        {MarkLine("first"), Line(CMD_HIDE), Line(CMD_VIDEOSTOP), Line(CMD_AGIFSTOP), Line(STMT_COMMENT)},
                        1, false},
        EnterScriptCase{"NoLines", {}, 1, false}),
    [](const testing::TestParamInfo<EnterScriptCase>& info) { return std::string(info.param.name); });

// The enter script that moves objects runs from timer 105 once the window shows: after a
// change 1 ms later, at start 10 ms (both the shortest timer period).
TEST_F(Navigation, AChangeToAPageThatMovesObjectsRunsItsEnterScriptFromTheTimer) {
  PageManagerRecord m = Pages();
  m.pages[1].enterScript = {MarkLine("enter:Middle"), Line(STMT_IF), Line(CMD_MOVETO), Line(STMT_END)};
  NavigationDlg dlg(m);

  dlg.GotoPage(0, -1, -1, PAGE_NEXT, "");

  EXPECT_EQ(dlg.Ran(), std::vector<std::string>{"exit:Start"});
  // One millisecond short of the timer the trace must still end with the exit script. PumpPending
  // delivers what is due, unlike TimersDueAfter, so the enter script can really run after the next
  // step.
  hl::AdvanceClock(USER_TIMER_MINIMUM - 1);
  platform::PumpPending();
  EXPECT_EQ(dlg.Ran(), std::vector<std::string>{"exit:Start"});
  hl::AdvanceClock(1);
  platform::PumpPending();
  EXPECT_EQ(dlg.Ran(), (std::vector<std::string>{"exit:Start", "enter:Middle"}));
  // The timer ran it once.
  hl::AdvanceClock(USER_TIMER_MINIMUM);
  platform::PumpPending();
  EXPECT_EQ(dlg.Ran().size(), 2u);
}

TEST_F(Navigation, AFirstPageThatMovesObjectsRunsItsEnterScriptOnceTheWindowIsOpen) {
  PageManagerRecord m = Pages();
  m.pages[0].enterScript = {Line(STMT_IF), Line(CMD_MOVETO), Line(STMT_END), MarkLine("enter:Start")};
  NavigationDlg dlg(m);
  EXPECT_TRUE(dlg.Ran().empty());
  // These 9 ms and the 1 ms that follows make the 10 ms of the start. The last step is pumped,
  // because TimersDueAfter would swallow the message that runs the script.
  EXPECT_EQ(TimersDueAfter(dlg.m_hWnd, 9), std::set<UINT_PTR>{});
  hl::AdvanceClock(1);
  platform::PumpPending();
  EXPECT_EQ(dlg.Ran(), std::vector<std::string>{"enter:Start"});
}

TEST_F(Navigation, RunScriptByNameTakesTheCurrentPagesObjectOfExactlyThatName) {
  NavigationDlg dlg(Pages());
  // "button" fails on case, "Start" is an object of another page, and "Menu::Start" is not split
  // into page and object here as it is in a script link. The names share one log, so a wrong match
  // would show up as an extra mark.
  for (const char* name : {"", "button", "Start", "Menu::Start", "Button"}) dlg.RunScriptByName(name);
  EXPECT_EQ(dlg.Ran(), std::vector<std::string>{"main:Button"});
}

// ---- links

struct LinkCase {
  const char* name;
  std::vector<std::string> links;  // handed over one after the other; the last is the case
  std::vector<std::string> ran;    // by the last link
  const char* current;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class Link : public Navigation, public testing::WithParamInterface<LinkCase> {};

TEST_P(Link, GoesToThePageOrRunsTheObjectItNames) {
  const LinkCase& c = GetParam();
  NavigationDlg dlg(Pages());
  LRESULT result = 0;
  // Clearing the log before each link leaves the marks of the last one, while the current page
  // carries over from link to link.
  for (const std::string& link : c.links) {
    dlg.ClearLog();
    theApp.m_strLink = link;
    result = dlg.OnLinkNavigate(0, 0);
  }
  // The handler answers 1 for links that lead nowhere as well, so the result does not tell whether
  // anything was found.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(dlg.Ran(), c.ran);
  EXPECT_EQ(dlg.Current(), c.current);
  // The depth has to be back at 0, or later scripts would start nearer to the limit of nested
  // events.
  EXPECT_EQ(dlg.m_nScriptDepth, 0);
}

// Keywords count in lower case only, so "page:Next" looks for a page of that name. In the chain
// last, prev, first the pages are "End", "Menu", "Start", so the last link leaves "Menu".
// "script:Menu::Start" runs the object without leaving the current page. In "script:::x" no page
// name stands before the colons, so "::x" is taken as an object name. "%2520" holds no "%20" and
// stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, Link,
    testing::Values(
        LinkCase{"NextKeyword", {"page:next"}, {"exit:Start", "enter:Middle"}, "Middle"},
        LinkCase{"CapitalisedKeywordIsAName", {"page:Next"}, {"exit:Start", "enter:Next"}, "Next"},
        LinkCase{"LastKeyword", {"page:last"}, {"exit:Start", "enter:End"}, "End"},
        LinkCase{"FirstAndPrevKeywords", {"page:last", "page:prev", "page:first"}, {"exit:Menu", "enter:Start"},
                 "Start"},
        LinkCase{"BlanksDecodedAndTrimmed", {"page:%20%20x%20"}, {"exit:Start", "enter:x"}, "x"},
        LinkCase{"BlankInsideAName", {"page:Two%20Words"}, {"exit:Start", "enter:Two Words"}, "Two Words"},
        LinkCase{"OnlyTheBlankIsDecoded", {"page:Two+Words", "page:Two%2520Words"}, {}, "Start"},
        LinkCase{"Back", {"page:Menu", "page:back"}, {"exit:Menu", "enter:Start"}, "Start"},
        LinkCase{"MissingPage", {"page:Nowhere"}, {}, "Start"},
        LinkCase{"ScriptOfAnotherPage", {"script:Menu::Start"}, {"main:Start"}, "Start"},
        LinkCase{"ScriptOnTheCurrentPageInAnyCase", {"script:%20bUTTON"}, {"main:Button"}, "Start"},
        LinkCase{"LeadingPairOfColonsStaysOnTheCurrentPage", {"script:::x"}, {"main:::x"}, "Start"},
        LinkCase{"ScriptOfNoObject", {"script:Nothing", "script:Menu::Nothing", "script:"}, {}, "Start"},
        LinkCase{"OtherLink", {"http://example.org/page:next", "Page:next", "scripts:Button"}, {}, "Start"}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(Navigation, TheLinkMessageTakesTheStoredLink) {
  NavigationDlg dlg(Pages());
  // The message carries no data of its own; the link has to be stored before the message is
  // handled.
  theApp.m_strLink = "page:Menu";
  PostMessage(dlg.m_hWnd, CPlayerDlg::WM_LINK_NAVIGATE, 0, 0);
  platform::PumpPending();
  EXPECT_EQ(dlg.Current(), "Menu");
}

// In "%%2020" the first percent sign is kept, the "%20" after it becomes a blank and "20" follows,
// giving "% 20". "%2" is too short for an escape, other escapes such as "%C3" pass unchanged, and
// a tab is not trimmed because it is not a blank.
TEST(DecodeLinkName, ReplacesEveryBlankEscapeAndTrimsOnlyBlanks) {
  struct Case {
    const char* text;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{"%20%20x%20", "x"},
                                         {"a%20%20b", "a  b"},
                                         {"%%2020", "% 20"},
                                         {"%2", "%2"},
                                         {"%20", ""},
                                         {"\tTab%20", "\tTab"},
                                         {"Caf%C3%A9", "Caf%C3%A9"}})
    EXPECT_EQ(CPlayerDlg::DecodeLinkName(c.text), c.name) << c.text;
}

TEST_F(Navigation, LinksOfAnyLengthReachTheirPage) {
  // 70000 characters are more than a 16-bit length can count, so a cut or wrapped length would
  // miss the page.
  const std::string longName(70000, 'p');
  PageManagerRecord m = Pages();
  m.pages.push_back(Page(longName + " " + longName));
  NavigationDlg dlg(m);

  // The escape between the halves must become the blank of the page name, and the 5000 blanks at
  // the end must be trimmed before the lookup.
  theApp.m_strLink = "page:" + longName + "%20" + longName + std::string(5000, ' ');
  EXPECT_EQ(dlg.OnLinkNavigate(0, 0), 1);
  EXPECT_EQ(dlg.Current(), longName + " " + longName);

  dlg.ClearLog();
  // The page part names no page, so nothing runs, though the handler still returns 1.
  theApp.m_strLink = "script:" + std::string(200000, 'q') + "::" + longName;
  EXPECT_EQ(dlg.OnLinkNavigate(0, 0), 1);
  EXPECT_TRUE(dlg.Ran().empty());
}

TEST_F(Navigation, AScriptLinkFiftyEventsDeepIsRefused) {
  NavigationDlg dlg(Pages());
  theApp.m_strLink = "script:Button";
  // The depth is set by hand in place of nesting real scripts. From 48 the link makes the 49th
  // level and runs; from 49 it would make the 50th and is refused. Both ways the depth must come
  // back to its starting value.
  dlg.m_nScriptDepth = 48;
  dlg.OnLinkNavigate(0, 0);
  EXPECT_EQ(dlg.Ran(), std::vector<std::string>{"main:Button"});
  EXPECT_EQ(dlg.m_nScriptDepth, 48);

  dlg.ClearLog();
  dlg.m_nScriptDepth = 49;
  // The expected box and its answer have to be registered before the call that shows it.
  hl::ExpectMessageBox(IDOK, "Recursion in Script reached 50 levels.");
  dlg.OnLinkNavigate(0, 0);
  EXPECT_TRUE(dlg.Ran().empty());
  EXPECT_EQ(dlg.m_nScriptDepth, 49);
}

// ---- input boxes

// A text field that holds a fixed text.
class FixedTextField : public ITextField {
 public:
  // Only the text matters to the code tested here; the other members do nothing, so no real edit
  // field is needed.
  explicit FixedTextField(std::string text) : m_text(std::move(text)) {}
  void SetColors(COLORREF, COLORREF) override {}
  void SetFlags(int, int) override {}
  void SetInputKind(int) override {}
  std::string GetText() const override { return m_text; }
  void SetRect(const RECT&) override {}
  void Draw(HDC) override {}
  int GetWidth() const override { return 0; }
  BOOL HasFocus() const override { return FALSE; }
  void KillFocus() override {}
  void OnMouseMove(int, int) override {}
  void OnLButtonDown(int, int) override {}
  void OnLButtonUp(int, int) override {}
  std::string m_text;
};

ObjectRecord InputBox(int option, const std::string& text) {
  ObjectRecord o = Scripted("Box", OBJ_INPUT_BOX);
  o.text = text;
  // The first entry names the variable that takes the text, the second the one that takes the
  // number, and the third the object whose main script runs after a change.
  o.actionParams = {"Name$", "Amount", "Changed", "", ""};
  // 1 stores a whole number beside the text and 2 a decimal number; with the other values used
  // here, 0 and 3, the number variable is not set.
  o.options[2] = option;
  return o;
}

struct InputBoxCase {
  const char* name;
  int option;
  const char* objectText;
  // Without a value the box gets no field, and the text of the object itself is copied.
  std::optional<std::string> fieldText;
  const char* stored;
  // Without a value the number variable must not exist at all, which differs from a stored 0.
  std::optional<double> number;
};

void PrintTo(const InputBoxCase& c, std::ostream* os) { *os << c.name; }

class InputBoxVariables : public Navigation, public testing::WithParamInterface<InputBoxCase> {
 protected:
  void Check(CPlayerDlg& dlg) {
    const InputBoxCase& c = GetParam();
    std::string text;
    EXPECT_TRUE(dlg.m_evaluator.GetStringVar("Name$", text));
    EXPECT_EQ(text, c.stored);
    double value = -1;
    // GetNumericVar tells by its result whether the variable exists. The value is compared only if
    // one is expected, and exactly, since the numbers used are whole.
    EXPECT_EQ(dlg.m_evaluator.GetNumericVar("Amount", value), c.number.has_value());
    if (c.number) {
      EXPECT_EQ(value, *c.number);
    }
  }
};

TEST_P(InputBoxVariables, StartingThePageCopiesTheBoxWithoutItsChangeScript) {
  const InputBoxCase& c = GetParam();
  PageManagerRecord m;
  m.pages = {Page("Form", {InputBox(c.option, c.objectText), Scripted("Changed")})};
  NavigationDlg dlg(m);
  CPageObject* box = dlg.m_pageManager.GetCurrentPage()->FindObject("Box", FALSE);
  // The field has to be in place before ActivatePage copies the box. In "FieldTextWins" the object
  // says "5" and the field "12abc", and the field's text is stored.
  if (c.fieldText) box->m_pTextField = std::make_unique<FixedTextField>(*c.fieldText);

  dlg.ActivatePage();

  Check(dlg);
  EXPECT_TRUE(dlg.Ran().empty());
}

TEST_P(InputBoxVariables, AChangeInTheFieldCopiesItAndRunsTheChangeScript) {
  const InputBoxCase& c = GetParam();
  PageManagerRecord m;
  // The object text differs from what the field will hold, so a copy from the wrong source would
  // be noticed. The second object, "changed", shows that the change script is found by exact case.
  m.pages = {Page("Form", {InputBox(c.option, "object text"), Scripted("Changed"), Scripted("changed")})};
  NavigationDlg dlg(m);
  CPageObject* box = dlg.m_pageManager.GetCurrentPage()->FindObject("Box", FALSE);
  // The field now holds what the case stores.
  box->m_pTextField = std::make_unique<FixedTextField>(c.stored);

  dlg.UpdateInputBoxVariable(box);

  Check(dlg);
  EXPECT_EQ(dlg.Ran(), std::vector<std::string>{"main:Changed"});
}

// The text variable gets the text unchanged, while the number is read from its start and stops at
// the first character that does not fit. " -7.9" skips the blank and gives -7, cut towards zero
// and not rounded down to -8. "2.5e1kg" reads the exponent and gives 25. "abc" still sets the
// number, to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputBoxVariables,
    testing::Values(InputBoxCase{"WholeNumberOfLeadingDigits", 1, "12abc", std::nullopt, "12abc", 12},
                    InputBoxCase{"FieldTextWins", 1, "5", "12abc", "12abc", 12},
                    InputBoxCase{"WholeNumberCutsTheFraction", 1, "", " -7.9", " -7.9", -7},
                    InputBoxCase{"NoDigitsIsZero", 1, "abc", std::nullopt, "abc", 0},
                    InputBoxCase{"DecimalNumber", 2, "", "2.5e1kg", "2.5e1kg", 25},
                    InputBoxCase{"TextOnly", 0, "", "42", "42", std::nullopt},
                    InputBoxCase{"OtherOptionIsTextOnly", 3, "42", std::nullopt, "42", std::nullopt}),
    [](const testing::TestParamInfo<InputBoxCase>& info) { return std::string(info.param.name); });

TEST_F(Navigation, OnlyAnInputBoxWithItsFieldTakesAChange) {
  PageManagerRecord m;
  ObjectRecord notABox = InputBox(1, "3");
  notABox.kind = OBJ_TEXT;
  notABox.name = "Text";
  m.pages = {Page("Form", {InputBox(1, "12"), notABox, Scripted("Changed")})};
  NavigationDlg dlg(m);
  CPage* page = dlg.m_pageManager.GetCurrentPage();
  page->FindObject("Text", FALSE)->m_pTextField = std::make_unique<FixedTextField>("7");
  // Starting the page may already have copied the box, so both variables get values that no object
  // here could produce; any later write would show.
  dlg.m_evaluator.SetStringVar("Name$", "before");
  dlg.m_evaluator.SetNumericVar("Amount", -1);

  // The three calls fail one condition each: the box has no field, the text object has a field but
  // is the wrong kind, and the last has no object at all.
  dlg.UpdateInputBoxVariable(page->FindObject("Box", FALSE));
  dlg.UpdateInputBoxVariable(page->FindObject("Text", FALSE));
  dlg.UpdateInputBoxVariable(nullptr);

  std::string text;
  double value = 0;
  EXPECT_TRUE(dlg.m_evaluator.GetStringVar("Name$", text));
  EXPECT_EQ(text, "before");
  EXPECT_TRUE(dlg.m_evaluator.GetNumericVar("Amount", value));
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(dlg.Ran().empty());
}

// ---- the error variable

TEST_F(Navigation, TheErrorVariableIsShownByItsObjectRemeasuredAndRepainted) {
  PageManagerRecord m = Pages();
  ObjectRecord shown = Scripted("CBK_Error", OBJ_TEXT);
  shown.rect = {10, 10, 20, 30};
  shown.text = "0";
  m.masterLayer.objects.push_back(shown);
  NavigationDlg dlg(m);
  // The object lies on the master layer and not on the current page, and the lookup with TRUE
  // finds it there.
  CPageObject* object = dlg.FindObject("CBK_Error", TRUE);
  ASSERT_NE(object, nullptr);
  // With the update region emptied first, the rectangle read below comes from SetErrorVariable
  // alone.
  ValidateRect(dlg.m_hWnd, nullptr);

  dlg.SetErrorVariable(-123456);

  double value = 0;
  EXPECT_TRUE(dlg.m_evaluator.GetNumericVar("CBK_Error", value));
  EXPECT_EQ(value, -123456);
  EXPECT_EQ(object->m_strText, "-123456");
  // The old rectangle and the wider one the longer text measured are both repainted.
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(dlg.m_hWnd, &update, FALSE));
  // "-123456" needs more room than "0", so the right edge moves beyond the 20 it started with. The
  // left and top edges stay at 10, and the bottom of the repainted area may not lie above the old
  // edge at 30.
  EXPECT_GT(object->m_rect.right, 20);
  EXPECT_EQ(update.left, 10);
  EXPECT_EQ(update.top, 10);
  EXPECT_EQ(update.right, object->m_rect.right);
  EXPECT_GE(update.bottom, 30);
}

TEST_F(Navigation, TheErrorVariableWaitsForTheWindow) {
  // The plain class is used because NavigationDlg makes its window in the constructor. Without a
  // window the call must leave the variable undefined, not store 3 for later.
  CPlayerDlg dlg;
  dlg.SetErrorVariable(3);
  double value = 0;
  EXPECT_FALSE(dlg.m_evaluator.GetNumericVar("CBK_Error", value));
}

}  // namespace
