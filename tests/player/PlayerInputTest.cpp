// The player window's mouse, keys and timers on the headless platform, with input queued
// as the backend queues it: presses and releases with their actions, window and picture
// drags, double clicks, plug-in mouse events, the cursor, hot keys, the timer dispatch
// and the pump of a waiting script.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/HelperFakes.h"
#include "document/ObjectKind.h"
#include "document/Page.h"
#include "media/ScrollTextBox.h"
#include "support/GdiCanvas.h"
#include "media/TextField.h"
#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "platform/gdi/WindowFrames.h"
#include "platform/headless/Headless.h"
#include "platform/services/LocalTime.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Keys.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"
#include "platform/win32/ScrollBar.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"
#include "player/Transition.h"
#include "support/PlayerDlgTest.h"
#include "support/PlayerTestSupport.h"
#include "support/TempDir.h"

namespace hl = platform::headless;
using docwriter::DocumentHeader;
using docwriter::ObjectRecord;
using docwriter::PageManagerRecord;
using docwriter::PageRecord;
using Strings = std::vector<std::string>;

namespace {

// An object that takes the mouse, with press and main scripts named after it.
ObjectRecord Clickable(const std::string& name, std::array<int32_t, 4> rect, int kind = OBJ_PUSH_BUTTON) {
  // Script 0 runs at the press and script 1, the main script, at a release on the same object.
  // Each leaves its mark in the dialog's m_ran, so a click on "A" reads there as "A press", "A
  // main".
  ObjectRecord o;
  o.kind = kind;
  o.name = name;
  o.rect = rect;
  o.clickable = 1;
  o.withFirstScripts = true;
  o.scripts[0] = docwriter::MarkedScript(name + " press");
  o.scripts[1] = docwriter::MarkedScript(name + " main");
  return o;
}

ObjectRecord Action(const std::string& name, std::array<int32_t, 4> rect, int action, const std::string& p1 = {},
                    const std::string& p2 = {}) {
  // Built on Clickable, so the object keeps its main script as well. A test can then see from
  // m_ran whether the action ran in place of that script or beside it.
  ObjectRecord o = Clickable(name, rect);
  o.action = action;
  o.actionParams[0] = p1;
  o.actionParams[1] = p2;
  return o;
}

ObjectRecord Hotkey(const std::string& key, const std::string& mark, std::array<int32_t, 3> flags = {}) {
  // The key's name is stored in hoverTarget, and the mark goes into script 1, the one a hot key
  // runs. In flags the first number asks for modifiers, the second stands for Shift and the third
  // for Ctrl; all zero means the key must come without a modifier.
  ObjectRecord o;
  o.kind = OBJ_HOT_KEY;
  o.name = "key " + key;
  o.hoverTarget = key;
  o.flags = flags;
  o.withFirstScripts = true;
  o.scripts[1] = docwriter::MarkedScript(mark);
  return o;
}

PageRecord Page(const std::string& name, std::vector<ObjectRecord> objects = {}) {
  // Both page scripts are marked, so m_ran shows a page change as an exit followed by an enter,
  // and shows it when either one was left out.
  PageRecord p;
  p.name = name;
  p.objects = std::move(objects);
  p.enterScript = docwriter::MarkedScript("enter " + name);
  p.exitScript = docwriter::MarkedScript("exit " + name);
  return p;
}

// A picture of 100 x 100 pixels in an object of 40 x 40, its view not stretched.
ObjectRecord LargePicture() {
  ObjectRecord picture;
  picture.kind = OBJ_PICTURE;
  picture.name = "View";
  picture.rect = {0, 0, 40, 40};
  picture.stretched = 0;
  picture.slots[0] = docwriter::Pixels(docwriter::PixelEncoding::Raw, 100, 100);
  return picture;
}

DocumentHeader Header(int caption = 0) {
  // The client area is 200 x 100, which the points in the tests rely on. Without a caption, the
  // default here, a press on the background drags the window.
  DocumentHeader h;
  h.pageWidth = 200;
  h.pageHeight = 100;
  h.caption = caption;
  return h;
}

// Dispatches what is queued as the window's modal loop does, keys offered first.
void Pump() {
  platform::PumpPending([](MSG& msg) { return CWnd::WalkPreTranslateTree(nullptr, &msg) != FALSE; });
}

POINT TopLeft(HWND hWnd) {
  RECT r;
  GetWindowRect(hWnd, &r);
  return {r.left, r.top};
}

// Holds one recording dialog and drives it through the headless input queue. The input helpers
// queue a message and pump at once, so its scripts have run by the time they return. A test that
// needs a message to stay queued calls the hl functions itself and leaves out Pump.
class PlayerInput : public testing::Test {
 protected:
  // Start-up runs page scripts of its own, so m_ran is emptied last and a test sees only what it
  // caused. The ASSERT leaves this method alone, not the calling test, which would go on with a
  // window that was not created.
  void Open(const DocumentHeader& header, const PageManagerRecord& pages) {
    testsupport::LoadIntoPlayer(m_dlg, header, pages);
    ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
    Pump();
    m_dlg.m_ran.clear();
  }
  HWND Wnd() const { return m_dlg.m_hWnd; }
  // The point is in client coordinates as they are when the message is queued, which matters once
  // the window itself has moved. The keys are the MK_ flags a real mouse message carries; a
  // release passes none, since the button is already up.
  void Mouse(UINT message, POINT p, WPARAM keys = 0) {
    hl::MouseInput(Wnd(), message, p.x, p.y, keys);
    Pump();
  }
  void Press(POINT p) { Mouse(WM_LBUTTONDOWN, p, MK_LBUTTON); }
  void Release(POINT p) { Mouse(WM_LBUTTONUP, p); }
  void Click(POINT p) {
    Press(p);
    Release(p);
  }
  // Sends the press and the release without a character, which is enough for hot keys and editing
  // keys. Text for a field needs the character too and goes through the type helper of the typing
  // test.
  void Key(WPARAM vk) {
    hl::KeyInput(WM_KEYDOWN, vk);
    Pump();
    hl::KeyInput(WM_KEYUP, vk);
    Pump();
  }
  // One tick of a timer the window has set.
  void Tick(UINT id, DWORD period = 10) {
    // The qualified call goes straight to the base class's SetTimer. Moving the clock by exactly
    // one period makes this timer due once; any other timer that falls due in that span fires too,
    // so tests give bystanders a period of 100000.
    m_dlg.CWnd::SetTimer(id, period);
    hl::AdvanceClock(period);
    Pump();
  }
  // Asking changes the timer: one that exists comes back with a period of 100000, whatever it had
  // before. Do not ask in the middle of a test that still counts on the old period; Tick sets its
  // own period again and is not affected.
  bool TimerSet(UINT id) {
    // Killing tells whether it was there; it is set again for the test to go on.
    if (!m_dlg.CWnd::KillTimer(id)) return false;
    m_dlg.CWnd::SetTimer(id, 100000);
    return true;
  }
  std::string PageName() {
    CPage* page = m_dlg.m_pageManager.GetCurrentPage();
    return page != nullptr ? page->m_strName : "<none>";
  }
  CPageObject* Object(const std::string& name) {
    // The current page is searched before the master layer, so a name used on both gives the
    // page's object. The result is null when neither has it, and most callers use it unchecked.
    for (CPage* page : {m_dlg.m_pageManager.GetCurrentPage(), m_dlg.m_pageManager.m_pMasterLayer.get()})
      if (CPageObject* o = page != nullptr ? page->FindObject(name, FALSE) : nullptr) return o;
    return nullptr;
  }

  // Before the window: the helpers the window's objects own may write to it as they go.
  helperfakes::Log m_log;
  testsupport::RecordingPlayerDlg m_dlg;
};

TEST_F(PlayerInput, OpeningTheWindowStartsItsStartPage) {
  PageManagerRecord pages;
  pages.pages = {Page("One"), Page("Two")};
  testsupport::LoadIntoPlayer(m_dlg, Header(), pages);
  // Set between loading and creating, because the window turns to the start page while it opens.
  // The name is matched without regard to case: "two" finds "Two".
  m_dlg.m_strStartPage = "two";
  ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
  Pump();
  EXPECT_EQ(PageName(), "Two");
  // Page One is current only in passing: its exit script runs although its enter script never did.
  EXPECT_EQ(m_dlg.m_ran, (Strings{"exit One", "enter Two"}));
}

// ---- press, move and release

struct PressCase {
  const char* name;
  int caption;
  int fullScreenVideos;
  POINT press, move, release;  // client points, each at the time it is given
  bool capturedWhilePressed;
  Strings ran;
  // How far the window's top left corner is expected to move on the screen; zero where the press
  // must not drag it.
  POINT windowMoved;
  bool idleTimerCancelled;
};

// GoogleTest looks this overload up to print a parameter; without it a failing case would be shown
// as raw bytes instead of by its name. The other case types below have one for the same reason.
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class PressAndRelease : public PlayerInput, public testing::WithParamInterface<PressCase> {};

// The press remembers the object under it and runs its press script; the release runs the main
// script only when it lands on that same object. A press on no object may drag the window instead,
// and only while there is neither a caption nor a full-screen video.
TEST_P(PressAndRelease, ActOnlyOnThePressedObjectAndDragTheWindowByItsBackground) {
  const PressCase& c = GetParam();
  PageManagerRecord pages;
  pages.pages = {Page("One", {Clickable("A", {10, 10, 60, 40}), Clickable("B", {100, 10, 150, 40})})};
  Open(Header(c.caption), pages);
  m_dlg.m_nFullScreenVideos = c.fullScreenVideos;
  // An idle page timer, which a click cancels.
  m_dlg.m_nPageTimerMode = 3;
  m_dlg.m_strPageTimerTarget = "IF_IDLE";
  m_dlg.CWnd::SetTimer(0, 100000);
  const POINT before = TopLeft(Wnd());

  Press(c.press);
  // The capture keeps moves and the release coming to the window when the pointer leaves it. It is
  // held for an object press and for a window drag, and must be gone after the release in every
  // case.
  EXPECT_EQ(GetCapture() == Wnd(), c.capturedWhilePressed);
  Mouse(WM_MOUSEMOVE, c.move, MK_LBUTTON);
  Release(c.release);

  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(m_dlg.m_ran, c.ran);
  const POINT after = TopLeft(Wnd());
  EXPECT_EQ(after.x - before.x, c.windowMoved.x);
  EXPECT_EQ(after.y - before.y, c.windowMoved.y);
  // Mode 3 goes back to 0 together with the killing of timer 0. Only a completed click does this;
  // a press that ends elsewhere leaves the idle timer running.
  EXPECT_EQ(m_dlg.m_nPageTimerMode, c.idleTimerCancelled ? 0 : 3);
  EXPECT_EQ(TimerSet(0), !c.idleTimerCancelled);
}

// In NoneWithoutCaption the move from (80,70) to (95,60) shifts the window by (15,-10). The
// pointer is then over client point (80,70) again, so the release is given there; a release at
// (95,60) would stand for a second move.
INSTANTIATE_TEST_SUITE_P(
    Cases, PressAndRelease,
    testing::Values(
        PressCase{"SameObject", 0, 0, {20, 20}, {30, 30}, {30, 30}, true, {"A press", "A main"}, {0, 0}, true},
        PressCase{"AnotherObject", 0, 0, {20, 20}, {120, 20}, {120, 20}, true, {"A press"}, {0, 0}, false},
        PressCase{"OffTheObject", 0, 0, {20, 20}, {80, 80}, {80, 80}, true, {"A press"}, {0, 0}, false},
        // The window follows the pointer; the release comes where the pointer stays on it.
        PressCase{"NoneWithoutCaption", 0, 0, {80, 70}, {95, 60}, {80, 70}, true, {}, {15, -10}, false},
        PressCase{"NoneWithCaption", 1, 0, {80, 70}, {95, 60}, {95, 60}, false, {}, {0, 0}, false},
        PressCase{"NoneWhileAVideoIsFullScreen", 0, 1, {80, 70}, {95, 60}, {95, 60}, false, {}, {0, 0}, false},
        // A release over an object after a press on none is no click on it.
        PressCase{"NoneThenAnObject", 1, 0, {80, 70}, {20, 20}, {20, 20}, false, {}, {0, 0}, false}),
    [](const testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerInput, APictureLargerThanItsObjectIsDraggedInItsView) {
  PageManagerRecord pages;
  pages.pages = {Page("One", {LargePicture()})};
  Open(Header(), pages);

  Press({20, 20});
  EXPECT_EQ(GetCapture(), Wnd());
  Mouse(WM_MOUSEMOVE, {10, 5}, MK_LBUTTON);
  // The view moves by the pointer's way since the press: 10 - 20 = -10 across and 5 - 20 = -15
  // down.
  EXPECT_EQ(Object("View")->m_ptView.x, -10);
  EXPECT_EQ(Object("View")->m_ptView.y, -15);
  // The view stops at the picture's far edge.
  Mouse(WM_MOUSEMOVE, {-100, 0}, MK_LBUTTON);
  // The way is now -100 - 20 = -120, but 40 visible pixels of a 100-pixel picture allow no offset
  // below 40 - 100 = -60.
  EXPECT_EQ(Object("View")->m_ptView.x, -60);
  Release({-100, 0});
  EXPECT_EQ(GetCapture(), nullptr);
  // Without the button the same kind of move must leave the view where the drag ended.
  Mouse(WM_MOUSEMOVE, {30, 30});
  EXPECT_EQ(Object("View")->m_ptView.x, -60);
}

TEST_F(PlayerInput, AGridPublishesTheCellUnderThePressAndTheRelease) {
  ObjectRecord grid = Clickable("Grid", {0, 0, 30, 20}, OBJ_GRID);
  // Three columns and two rows in an object of 30 x 20 make cells of 10 x 10 pixels.
  grid.params = {3, 2, 0, 0, 0};
  grid.slots[0] = docwriter::Pixels(docwriter::PixelEncoding::Raw, 10, 10);
  PageManagerRecord pages;
  pages.pages = {Page("One", {grid})};
  Open(Header(), pages);
  std::vector<std::pair<double, double>> cells;
  // The variables are read while each script runs, because the release overwrites what the press
  // published. Reading them after both would show the last cell only.
  m_dlg.m_onScript = [&] {
    double column = 0, row = 0;
    m_dlg.m_evaluator.GetNumericVar("MXCOL", column);
    m_dlg.m_evaluator.GetNumericVar("MXROW", row);
    cells.emplace_back(column, row);
  };
  Press({25, 15});
  Release({5, 5});
  EXPECT_EQ(m_dlg.m_ran, (Strings{"Grid press", "Grid main"}));
  // Cells count from 1. The press at (25,15) is in column 25 / 10 + 1 = 3 and row 15 / 10 + 1 = 2;
  // the release at (5,5) is in cell (1,1) of the same object, so the main script still runs.
  EXPECT_EQ(cells, (std::vector<std::pair<double, double>>{{3, 2}, {1, 1}}));
}

// ---- the release actions

struct ActionCase {
  const char* name;
  int action;
  const char* parameter;
  const char* pageAfter;
  Strings ran;
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class ReleaseAction : public PlayerInput, public testing::WithParamInterface<ActionCase> {};

TEST_P(ReleaseAction, ChangesPagesInsteadOfRunningTheMainScript) {
  const ActionCase& c = GetParam();
  PageManagerRecord pages;
  pages.pages = {Page("First"), Page("Second", {Action("Go", {10, 10, 60, 40}, c.action, c.parameter)}),
                 Page("Third")};
  Open(Header(), pages);
  // The middle page is made current so that both directions have somewhere to go. The scripts of
  // this change are then cleared from m_ran.
  m_dlg.m_pageManager.GotoPageByName("Second", FALSE);
  m_dlg.m_ran.clear();

  Click({20, 20});
  EXPECT_EQ(PageName(), c.pageAfter);
  EXPECT_EQ(m_dlg.m_ran, c.ran);
}

// An action replaces the main script even when it achieves nothing: NamedMissing stays on Second
// and "Go main" does not run. Only NoAction reaches it. The press script comes first in every
// case, before the page is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReleaseAction,
    testing::Values(ActionCase{"First", ACTION_FIRST_PAGE, "", "First", {"Go press", "exit Second", "enter First"}},
                    ActionCase{"Last", ACTION_LAST_PAGE, "", "Third", {"Go press", "exit Second", "enter Third"}},
                    ActionCase{"Next", ACTION_NEXT_PAGE, "", "Third", {"Go press", "exit Second", "enter Third"}},
                    ActionCase{"Previous", ACTION_PREVIOUS_PAGE, "", "First",
                               {"Go press", "exit Second", "enter First"}},
                    ActionCase{"NamedInAnyCase", ACTION_GOTO_PAGE, "tHIRD", "Third",
                               {"Go press", "exit Second", "enter Third"}},
                    ActionCase{"NamedMissing", ACTION_GOTO_PAGE, "Nowhere", "Second", {"Go press"}},
                    ActionCase{"NoAction", ACTION_NONE, "", "Second", {"Go press", "Go main"}}),
    [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerInput, CloseAndMinimiseActions) {
  PageManagerRecord pages;
  pages.pages = {Page("One", {Action("Min", {10, 10, 60, 40}, ACTION_MINIMIZE), Action("Close", {100, 10, 150, 40}, ACTION_CLOSE)})};
  Open(Header(1), pages);
  Click({20, 20});
  EXPECT_TRUE(IsIconic(Wnd()));
  // The window has to be back from its minimised state before the second button is clicked.
  ShowWindow(Wnd(), SW_RESTORE);
  Pump();
  Click({120, 20});
  EXPECT_FALSE(IsWindowVisible(Wnd()));
  // Neither main script runs, and closing leaves the page without its exit script.
  EXPECT_EQ(m_dlg.m_ran, (Strings{"Min press", "Close press"}));
}

TEST_F(PlayerInput, AReleaseStartsTheProgramOfEveryPageAskedUntilOneHasThePressedObject) {
  PageManagerRecord pages;
  // This object and the page's "Other" share one rectangle, so the point (20,60) hits both. What
  // starts then depends only on how far the search goes: the master layer is asked first, the page
  // after it.
  pages.masterLayer.objects = {Action("Tool", {10, 50, 60, 90}, ACTION_RUN_1, "tool.exe")};
  pages.pages = {Page("One", {Action("Other", {10, 50, 60, 90}, ACTION_RUN_2, "other.exe", "-x"),
                              Clickable("B", {100, 10, 150, 40})})};
  Open(Header(), pages);
  // Pressed elsewhere: the layer's and the page's object each start their program.
  Press({120, 20});
  Release({20, 60});
  // Each entry is the file, its parameter and a number, joined by bars; the number is 1 for
  // ACTION_RUN_1 and 2 for ACTION_RUN_2. The pressed object was B, which is not under the release,
  // so no layer ends the search and no main script runs.
  EXPECT_EQ(m_dlg.m_programs, (Strings{"tool.exe||1", "other.exe|-x|2"}));
  EXPECT_EQ(m_dlg.m_ran, Strings{"B press"});
  // Pressed on the layer's object: the layer has it, the page is not asked.
  m_dlg.m_programs.clear();
  m_dlg.m_ran.clear();
  Click({20, 60});
  EXPECT_EQ(m_dlg.m_programs, Strings{"tool.exe||1"});
  // Here the program starts and the main script runs as well, unlike the page actions, which take
  // the script's place.
  EXPECT_EQ(m_dlg.m_ran, (Strings{"Tool press", "Tool main"}));
}

// The document an object opens in this window: at once, or through the document
// switch when the release came inside a running script's wait.
class OpenDocument : public PlayerInput {
 protected:
  // Writes a second, complete document to disk, since the action opens it by path. The path is
  // turned into the Windows view, the form in which a document names its files. The titles,
  // "Other" here and "Show" in OpenWith, tell which document is loaded.
  void SetUp() override {
    DocumentHeader other = Header();
    other.title = "Other";
    PageManagerRecord otherPages;
    otherPages.pages = {Page("Alpha"), Page("Beta")};
    const docwriter::Bytes doc = docwriter::WriteDocument(other, otherPages);
    m_dir.WriteFile("other.zvd", std::string(doc.begin(), doc.end()));
    m_path = platform::UnixToWindows(m_dir / "other.zvd");
  }
  // The second parameter is a comma-separated list that may hold a page name and the word
  // new_window. The action sits on page Second, so the exit script of the page left can be told
  // from those of the new document.
  void OpenWith(const std::string& secondParameter) {
    PageManagerRecord pages;
    pages.pages = {Page("First"), Page("Second", {Action("Open", {10, 10, 60, 40}, ACTION_OPEN_DOCUMENT, m_path,
                                                         secondParameter)})};
    DocumentHeader h = Header();
    h.title = "Show";
    Open(h, pages);
    m_dlg.m_pageManager.GotoPageByName("Second", FALSE);
    m_dlg.m_ran.clear();
  }
  testsupport::TempDir m_dir;
  std::string m_path;
};

TEST_F(OpenDocument, AtOnceOnItsStartPage) {
  // Blanks around the items are dropped, so "  Beta " still names page Beta, and the unknown item
  // "x" has no effect.
  OpenWith(" x ,  Beta ");
  m_dlg.m_nPageTimerMode = 3;
  m_dlg.CWnd::SetTimer(0, 100000);
  // Timers 0 and 4 belong to the old document's page and script; with so long a period they cannot
  // fire here, and the checks below only ask whether the switch killed them.
  m_dlg.CWnd::SetTimer(4, 100000);
  Click({20, 20});
  EXPECT_EQ(m_dlg.m_strTitle, "Other");
  EXPECT_EQ(PageName(), "Beta");
  // The new document's first page is left for the start page.
  EXPECT_EQ(m_dlg.m_ran, (Strings{"Open press", "exit Second", "exit Alpha", "enter Beta"}));
  // The start page is used up by the switch; left in place it would still name a page for a later
  // document.
  EXPECT_EQ(m_dlg.m_strStartPage, "");
  EXPECT_EQ(m_dlg.m_nPageTimerMode, 0);
  EXPECT_FALSE(TimerSet(0));
  EXPECT_FALSE(TimerSet(4));
  // The pressed object was part of the document just replaced, so the pointer to it must not
  // survive the switch.
  EXPECT_EQ(m_dlg.m_pPressedObject, nullptr);
}

// The wipe mask of the page left is the transition's own: the document that held it is
// gone before the first tick.
TEST_F(OpenDocument, WipeOfThePageLeftOutlivesItsDocument) {
  // The transition belongs to the page being left, not to the new one, so its settings and mask
  // come from the document that goes away.
  PageRecord second = Page("Second", {Action("Open", {10, 10, 60, 40}, ACTION_OPEN_DOCUMENT, m_path, "Beta")});
  second.transitionType = 1;
  second.transitionDuration = 100;
  second.wipe.width = 2;
  second.wipe.height = 1;
  // Two columns with the extreme values: by the last tick the column under 255 has changed to the
  // new page, while the one under 0 has not. The checks at x = 0 and x = 1 read one of each.
  second.wipe.mask = {0, 255};
  second.stretch = 0;
  second.color = 0x0000FF;
  PageManagerRecord pages;
  pages.pages = {Page("First"), second};
  // The old picture is what the window shows.
  platform::WindowFrames::Install();
  Open(Header(), pages);
  m_dlg.m_pageManager.GotoPageByName("Second", FALSE);
  // UpdateWindow paints page Second at once, so the window's frame holds the old picture before
  // the click starts the wipe.
  m_dlg.Invalidate(FALSE);
  m_dlg.UpdateWindow();
  Click({20, 20});
  EXPECT_EQ(PageName(), "Beta");
  ASSERT_TRUE(m_dlg.m_pTransitionWnd);
  CTransitionWnd& wnd = *m_dlg.m_pTransitionWnd;
  ASSERT_TRUE(wnd.IsRunning());
  // The loop moves the clock in steps of 10 ms and gives up after 2000, twenty times the wipe's
  // duration of 100. A transition that never ends therefore fails the check below instead of
  // hanging the test.
  for (int ms = 0; ms < 2000 && wnd.IsRunning(); ms += 10) {
    hl::AdvanceClock(10);
    Pump();
  }
  EXPECT_FALSE(wnd.IsRunning());
  // At the last tick the columns under mask byte 255 show the new page, the others the old one.
  auto pixel = [](const CDIBSection& dib, int x) {
    // Four bytes a pixel, stored as blue, green, red and an unused one. Offset 0 gives blue in the
    // low byte and offset 2 gives red in bits 16 to 23; green is left out.
    return dib.GetBits()[static_cast<size_t>(x) * 4] | dib.GetBits()[static_cast<size_t>(x) * 4 + 2] << 16;
  };
  EXPECT_EQ(pixel(wnd.m_dibOutput, 1), pixel(wnd.m_dibAfter, 1));
  EXPECT_EQ(pixel(wnd.m_dibOutput, 0), pixel(wnd.m_dibBefore, 0));
  // Without a difference between the old and new pictures the two checks above would hold for any
  // output.
  EXPECT_NE(pixel(wnd.m_dibBefore, 0), pixel(wnd.m_dibAfter, 0));
}

TEST_F(OpenDocument, InsideARunningScriptThroughTheDocumentSwitch) {
  OpenWith("Beta");
  Press({20, 20});
  // The release arrives while a script waits in the pump.
  m_dlg.m_nActiveScriptRuns = 1;
  // Queued without pumping, so that PumpMessages itself takes the release, as it would during a
  // script's wait.
  hl::MouseInput(Wnd(), WM_LBUTTONUP, 20, 20);
  // FALSE tells the waiting script to stop. The document cannot be replaced under a script that is
  // still running, so the path and page are only stored, and the IDT_SWITCH_DOCUMENT timer is left
  // to do the change later.
  EXPECT_FALSE(m_dlg.PumpMessages());
  EXPECT_EQ(m_dlg.m_strTitle, "Show");
  EXPECT_EQ(PageName(), "Second");
  // The page is left straight away, with its exit script, although it stays the current page until
  // the switch.
  EXPECT_EQ(m_dlg.m_ran, (Strings{"Open press", "exit Second"}));
  EXPECT_EQ(m_dlg.m_strPendingDoc, m_path);
  EXPECT_EQ(m_dlg.m_strPendingPage, "Beta");
  EXPECT_TRUE(m_dlg.m_bStopAll);
  EXPECT_TRUE(TimerSet(IDT_SWITCH_DOCUMENT));
  // The running script was only pretended, so the count is taken back before the dialog is
  // destroyed.
  m_dlg.m_nActiveScriptRuns = 0;
}

TEST_F(OpenDocument, InANewPlayerThroughTheProgramStart) {
  OpenWith("new_window,Beta");
  Click({20, 20});
  // The second parameter is handed on whole, so the new player gets the page name with it. This
  // window keeps its document and its page, and no exit script runs.
  EXPECT_EQ(m_dlg.m_programs, Strings{m_path + "|new_window,Beta|5"});
  EXPECT_EQ(m_dlg.m_strTitle, "Show");
  EXPECT_EQ(m_dlg.m_ran, Strings{"Open press"});
}

// ---- double click, right button and plug-ins

TEST_F(PlayerInput, DoubleClickSelectsAnInputBoxsTextAndPressesAnythingElse) {
  PageManagerRecord pages;
  pages.pages = {Page("One", {Clickable("Box", {10, 10, 60, 40}, OBJ_INPUT_BOX), Clickable("A", {100, 10, 150, 40})})};
  Open(Header(), pages);
  Object("Box")->m_pTextField = std::make_unique<helperfakes::FakeField>(&m_log, "Box");

  // The fake field notes the call in m_log, and the empty m_ran shows that the box's press script
  // is left out.
  Mouse(WM_LBUTTONDBLCLK, {20, 20}, MK_LBUTTON);
  EXPECT_EQ(m_log, Strings{"select Box"});
  EXPECT_EQ(m_dlg.m_ran, Strings{});
  Mouse(WM_LBUTTONDBLCLK, {120, 20}, MK_LBUTTON);
  EXPECT_EQ(m_dlg.m_ran, Strings{"A press"});
  // On an ordinary object a double click counts as a press, so it takes the capture just as a
  // single press does.
  EXPECT_EQ(GetCapture(), Wnd());
}

// Stands in for a loaded plug-in and writes each mouse call down with its coordinates. m_nCapture
// is what it asks for: 0 for no mouse events, 1 for the buttons, 2 for the buttons and the moves.
struct FakePlugin : IPluginHost {
  BOOL IsLoaded() const override { return TRUE; }
  std::string GetDllPath() const override { return ""; }
  void Draw(HDC, int, int, int, int) override {}
  int GetCaptureMouse() const override { return m_nCapture; }
  void MouseDown(int x, int y) override { Log("down", x, y); }
  void MouseUp(int x, int y) override { Log("up", x, y); }
  void MouseMove(int x, int y) override { Log("move", x, y); }
  void RMouseDown(int x, int y) override { Log("rdown", x, y); }
  void RMouseUp(int x, int y) override { Log("rup", x, y); }
  void Log(const char* what, int x, int y) { m_events.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y)); }
  int m_nCapture = 0;
  Strings m_events;
};

// The coordinates arrive relative to the object, whose corner is at (20,30): the press at (25,37)
// is logged as 5,7, the move at (24,36) as 4,6 and the right button at (26,38) as 6,8.
TEST_F(PlayerInput, APlugInGetsTheMouseItAsksFor) {
  struct Case {
    int capture;
    Strings events;
  };
  const Case cases[] = {
      {0, {}},
      {1, {"down 5,7", "up 5,7", "rdown 6,8", "rup 6,8"}},
      {2, {"move 4,6", "down 5,7", "up 5,7", "rdown 6,8", "rup 6,8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capture);
    PageManagerRecord pages;
    pages.pages = {Page("One", {Clickable("Plug", {20, 30, 80, 70}, OBJ_PLUGIN)})};
    testsupport::RecordingPlayerDlg dlg;
    testsupport::LoadIntoPlayer(dlg, Header(), pages);
    ASSERT_TRUE(dlg.Create(CPlayerDlg::IDD));
    dlg.m_ran.clear();
    auto plugin = std::make_unique<FakePlugin>();
    plugin->m_nCapture = c.capture;
    // The object takes ownership below, so this plain pointer is kept for the checks. It is good
    // as long as dlg and its page live, which is to the end of the loop's body.
    FakePlugin* host = plugin.get();
    dlg.m_pageManager.GetCurrentPage()->FindObject("Plug", FALSE)->m_pPlugin = std::move(plugin);
    for (auto [message, x, y] : {std::tuple{WM_MOUSEMOVE, 24, 36}, {WM_LBUTTONDOWN, 25, 37}, {WM_LBUTTONUP, 25, 37},
                                 {WM_RBUTTONDOWN, 26, 38}, {WM_RBUTTONUP, 26, 38}}) {
      hl::MouseInput(dlg.m_hWnd, message, x, y);
      Pump();
    }
    EXPECT_EQ(host->m_events, c.events);
    // The object's own scripts run whatever the plug-in asked for, even when it gets no events at
    // all.
    EXPECT_EQ(dlg.m_ran, (Strings{"Plug press", "Plug main"}));
  }
}

// ---- the cursor

struct FakeScrollText : IScrollTextBox {
  void SetText(const std::string&) override {}
  void Layout(int, int, int, int, int) override {}
  void Draw(HDC, int) override {}
  int GetPosition() const override { return 0; }
  // Accepting the press is what makes the dialog treat it as the start of a text drag, with the
  // grab cursor.
  BOOL Press(int x, int y) override { return x >= 0 && y >= 0; }
  BOOL Drag(int) override { return FALSE; }
};

struct CursorCase {
  const char* name;
  int pageCursor;
  int objectCursor;
  int objectKind;
  bool dragText;  // a press in a scrolling text's text
  int expected;   // the table's number, 0: the default (nothing set), -1: the grab cursor
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

class Cursor : public PlayerInput, public testing::WithParamInterface<CursorCase> {};

// The first source that yields a cursor wins: a text drag, then the object under the pointer, then
// the page. A source with an empty slot, or an object kind that has no cursor, is passed over
// instead of ending the search.
TEST_P(Cursor, TextDragBeatsTheHoveredObjectWhichBeatsThePage) {
  const CursorCase& c = GetParam();
  ObjectRecord o = Clickable("Thing", {10, 10, 110, 60}, c.objectKind);
  o.options[5] = c.objectCursor;
  PageManagerRecord pages;
  pages.pages = {Page("One", {o})};
  // The record keeps the number plus one.
  pages.pages[0].cursor = c.pageCursor + 1;
  Open(Header(), pages);
  if (c.objectKind == OBJ_SCROLL_TEXT) Object("Thing")->m_pScrollText = std::make_unique<FakeScrollText>();

  // The move comes first because the window has to know which object is hovered before it is asked
  // for a cursor.
  Mouse(WM_MOUSEMOVE, {20, 20});
  if (c.dragText) Press({20, 20});
  // Clears the cursor so that what GetCursor returns afterwards was set by this WM_SETCURSOR.
  // Where nothing is expected to be set, it must still be null.
  SetCursor(nullptr);
  SendMessage(Wnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Wnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  if (c.expected == -1) {
    const platform::CursorImage* image = platform::FindCursorImage(GetCursor());
    ASSERT_NE(image, nullptr);
    // The grab cursor is not a table entry, so it is recognised by its image's hot spot at (7,7).
    EXPECT_EQ(image->xHotSpot, 7);
    EXPECT_EQ(image->yHotSpot, 7);
  } else {
    EXPECT_EQ(GetCursor(), c.expected == 0 ? nullptr : g_hCursorTable[c.expected]);
  }
  if (c.dragText) {
    // The release ends the text drag's cursor.
    Release({20, 20});
    SetCursor(nullptr);
    SendMessage(Wnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Wnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The pointer is still over the scrolling text, but that kind has no cursor of its own, so the
    // page's is used again.
    EXPECT_EQ(GetCursor(), g_hCursorTable[c.pageCursor]);
  }
}

// Numbers 12 and 13 are custom slots that this document leaves empty. On the object, 13 falls back
// to the page's 3; on the page, 12 has nothing behind it and sets no cursor. 17 is still a usable
// number, 18 is past the table.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cursor,
    testing::Values(CursorCase{"PageCursor", 3, 0, OBJ_PUSH_BUTTON, false, 3},
                    CursorCase{"ObjectBeatsPage", 3, 5, OBJ_PUSH_BUTTON, false, 5},
                    CursorCase{"ObjectOnAHotspot", 3, 17, OBJ_HOTSPOT, false, 17},
                    CursorCase{"EmptyCustomSlotFallsToThePage", 3, 13, OBJ_PUSH_BUTTON, false, 3},
                    CursorCase{"KindWithoutCursorFallsToThePage", 3, 5, OBJ_SCROLL_TEXT, false, 3},
                    CursorCase{"EmptyCustomSlotOnThePage", 12, 0, OBJ_PUSH_BUTTON, false, 0},
                    CursorCase{"NumberBeyondTheTable", 18, 0, OBJ_PUSH_BUTTON, false, 0},
                    CursorCase{"NoCursorAtAll", 0, 0, OBJ_PUSH_BUTTON, false, 0},
                    CursorCase{"TextDragGrabs", 3, 5, OBJ_SCROLL_TEXT, true, -1}),
    [](const testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.name); });

// ---- keys

struct KeyCase {
  const char* name;
  WPARAM key;
  std::vector<int> held;  // held down while the key is pressed
  Strings ran;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class HotKey : public PlayerInput, public testing::WithParamInterface<KeyCase> {};

TEST_P(HotKey, NamesTheKeyAndRunsTheCurrentPagesObjectFirst) {
  const KeyCase& c = GetParam();
  PageManagerRecord pages;
  // Q exists on the layer and on the page, so a key that wrongly ran both would show two marks. M
  // exists on the layer only and proves that the layer is asked when the page has no match.
  pages.masterLayer.objects = {Hotkey("Q", "layer Q"), Hotkey("M", "layer M")};
  pages.pages = {Page("One", {Hotkey("Q", "page Q"), Hotkey("A", "page A"),
                              // The Shift key itself, held as it is pressed, has the empty name.
                              Hotkey("", "page shift alone", {1, 1, 0}), Hotkey("LEFT", "page LEFT"),
                              Hotkey("UP", "page UP"), Hotkey("DELETE", "page DELETE"), Hotkey("F1", "page F1"),
                              Hotkey("SPACE", "page SPACE"), Hotkey("K", "page K"),
                              // Only with Ctrl held (and neither Shift nor Alt).
                              Hotkey("K", "page ctrl K", {1, 0, 1})})};
  Open(Header(), pages);
  // Held keys are set as key state and not queued, so they send no key messages of their own. The
  // state is shared by the whole process and has to be undone after the key, or it would change
  // the cases that follow.
  for (int vk : c.held) hl::SetKeyState(vk, true);
  Key(c.key);
  for (int vk : c.held) hl::SetKeyState(vk, false);
  EXPECT_EQ(m_dlg.m_ran, c.ran);
  EXPECT_TRUE(IsWindowVisible(Wnd()));
}

// VK_F2 is 0x71, also the character code of 'q', and 0x61 is both the numeric pad's 1 and 'a'; the
// hot key names are accordingly Q and A. F1 goes by its own name. A held arrow overrides the
// letter pressed: X with Down and Left held gives LEFT.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotKey,
    testing::Values(KeyCase{"F2IsQOfThePage", VK_F2, {}, {"page Q"}},
                    KeyCase{"OnlyOnTheMasterLayer", 'M', {}, {"layer M"}},
                    KeyCase{"NumericPadOneIsA", 0x61, {}, {"page A"}},
                    KeyCase{"ShiftAloneHasNoName", VK_SHIFT, {}, {"page shift alone"}},
                    KeyCase{"LastArrowHeldWins", 'X', {VK_DOWN, VK_LEFT}, {"page LEFT"}},
                    KeyCase{"ArrowPressed", VK_UP, {}, {"page UP"}},
                    KeyCase{"Delete", VK_DELETE, {}, {"page DELETE"}},
                    KeyCase{"F1", VK_F1, {}, {"page F1"}},
                    KeyCase{"Space", VK_SPACE, {}, {"page SPACE"}},
                    KeyCase{"AloneByName", 'K', {}, {"page K"}},
                    KeyCase{"ModifiersAsAsked", 'K', {VK_CONTROL}, {"page ctrl K"}},
                    KeyCase{"ModifiersBeyondThoseAsked", 'K', {VK_CONTROL, VK_SHIFT}, {}},
                    KeyCase{"APlainHotKeyWantsNoModifier", VK_F2, {VK_SHIFT}, {}},
                    KeyCase{"NoSuchKey", 'Z', {}, {}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerInput, HotKeyScriptsNestNoDeeperThanFifty) {
  PageManagerRecord pages;
  pages.pages = {Page("One", {Hotkey("Q", "page Q")})};
  Open(Header(), pages);
  // From 48 the script runs at level 49, which is allowed. From 49 it would be the fiftieth: a
  // message box appears instead, and m_ran stays as it was.
  m_dlg.m_nScriptDepth = 48;
  Key(VK_F2);
  EXPECT_EQ(m_dlg.m_ran, Strings{"page Q"});
  m_dlg.m_nScriptDepth = 49;
  hl::ExpectMessageBox(IDOK, "Recursion in Script reached 50 levels.");
  Key(VK_F2);
  EXPECT_EQ(m_dlg.m_ran, Strings{"page Q"});
  // The refused run must leave the depth as it found it, or later scripts would be counted too
  // deep.
  EXPECT_EQ(m_dlg.m_nScriptDepth, 49);
}

// ---- timers

TEST_F(PlayerInput, TheDeferredEnterScriptWaitsForTheWindowToShow) {
  PageManagerRecord pages;
  pages.pages = {Page("One")};
  Open(Header(), pages);
  ShowWindow(Wnd(), SW_HIDE);
  Tick(105);
  EXPECT_EQ(m_dlg.m_ran, Strings{});
  // While the window is hidden the tick does nothing but keep its timer, so the script is put off
  // and not lost. Once it has run, the timer is gone and cannot run it again.
  EXPECT_TRUE(TimerSet(105));
  ShowWindow(Wnd(), SW_SHOW);
  Tick(105);
  EXPECT_EQ(m_dlg.m_ran, Strings{"enter One"});
  EXPECT_FALSE(TimerSet(105));
}

struct ScriptTimerCase {
  UINT id;
  const char* name;  // the object name the timer was given
  Strings ran;
};

TEST_F(PlayerInput, ScriptTimersRunTheirObjectOnceAndAnEmptyNameNothing) {
  PageManagerRecord pages;
  pages.pages = {Page("One", {Clickable("Target", {0, 0, 5, 5})})};
  Open(Header(), pages);
  const ScriptTimerCase cases[] = {
      {4, "", {}},
      {4, "Target", {"Target main"}},
      {101, "Target", {"Target main"}},
      {102, "Target", {"Target main"}},
      {103, "Target", {"Target main"}},
      {103, "Missing", {}},
  };
  for (const ScriptTimerCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.name);
    m_dlg.m_ran.clear();
    // Four timers, each with a name of its own: id 4 uses index 0, and ids 101 to 103 use index id
    // - 100, so 102 reads m_strScriptTimerB.
    std::string* names[] = {&m_dlg.m_strScriptTimer, &m_dlg.m_strScriptTimerA, &m_dlg.m_strScriptTimerB,
                            &m_dlg.m_strScriptTimerC};
    *names[c.id == 4 ? 0 : c.id - 100] = c.name;
    Tick(c.id);
    EXPECT_EQ(m_dlg.m_ran, c.ran);
    // Each of these timers is good for one tick. It is killed even when its name is empty or no
    // object bears it.
    EXPECT_FALSE(TimerSet(c.id));
  }
}

TEST_F(PlayerInput, TheClockShowsTheDateInItsDisplayObjects) {
  ObjectRecord year;
  year.name = "CBK_Year";
  year.text = "year";
  year.rect = {0, 0, 60, 20};
  PageManagerRecord pages;
  pages.pages = {Page("One", {year})};
  Open(Header(), pages);
  // A known text that is no year, so the check below proves that the tick wrote it.
  Object("CBK_Year")->m_strText = "year";
  Tick(IDT_CLOCK, 500);
  EXPECT_EQ(Object("CBK_Year")->m_strText, std::to_string(platform::LocalTimeNow().tm_year + 1900));
  // Unlike the script timers, the clock goes on after its tick.
  EXPECT_TRUE(TimerSet(IDT_CLOCK));
}

TEST_F(PlayerInput, TimerEightIsKilled) {
  PageManagerRecord pages;
  pages.pages = {Page("One")};
  Open(Header(), pages);
  // Tick sets the timer itself, so its absence afterwards means that the window's handler killed
  // it.
  Tick(8);
  EXPECT_FALSE(TimerSet(8));
}

struct PageTimerCase {
  const char* name;
  int mode;
  const char* target;
  const char* pageAfter;
  Strings ran;
  bool closed;
};

void PrintTo(const PageTimerCase& c, std::ostream* os) { *os << c.name; }

class PageTimer : public PlayerInput, public testing::WithParamInterface<PageTimerCase> {};

TEST_P(PageTimer, ClosesOrGoesToItsTarget) {
  const PageTimerCase& c = GetParam();
  PageManagerRecord pages;
  pages.pages = {Page("First"), Page("Second"), Page("Third")};
  Open(Header(), pages);
  m_dlg.m_pageManager.GotoPageByName("Second", FALSE);
  m_dlg.m_ran.clear();
  m_dlg.m_nPageTimerMode = c.mode;
  m_dlg.m_strPageTimerTarget = c.target;
  // A script timer that cannot fire within the test; it is there to show whether the page timer
  // takes it along.
  m_dlg.CWnd::SetTimer(4, 100000);
  Tick(0);
  EXPECT_EQ(PageName(), c.pageAfter);
  EXPECT_EQ(m_dlg.m_ran, c.ran);
  EXPECT_EQ(IsWindowVisible(Wnd()), !c.closed);
  // The mode is cleared whether or not the target was found, so a missing page does not make the
  // timer try again.
  EXPECT_EQ(m_dlg.m_nPageTimerMode, c.mode == 2 || c.mode == 3 ? 0 : c.mode);
  // Modes 2 and 3 end the page timer and the script timer with it.
  EXPECT_EQ(TimerSet(4), c.mode != 2 && c.mode != 3);
}

// In mode 3 an empty target, like IF_IDLE, means the next page. THIS_SCRIPT and THIS_PAGE run the
// enter script again without an exit, since the page is not left. With mode 0 the tick ignores
// even a target that exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageTimer,
    testing::Values(PageTimerCase{"Close", 2, "", "Second", {}, true},
                    PageTimerCase{"NextPage", 3, "", "Third", {"exit Second", "enter Third"}, false},
                    PageTimerCase{"IfIdle", 3, "IF_IDLE", "Third", {"exit Second", "enter Third"}, false},
                    PageTimerCase{"ThisScript", 3, "THIS_SCRIPT", "Second", {"enter Second"}, false},
                    PageTimerCase{"ThisPage", 3, "THIS_PAGE", "Second", {"enter Second"}, false},
                    PageTimerCase{"NamedPage", 3, "first", "First", {"exit Second", "enter First"}, false},
                    PageTimerCase{"MissingPage", 3, "Nowhere", "Second", {}, false},
                    PageTimerCase{"NoMode", 0, "Third", "Second", {}, false}),
    [](const testing::TestParamInfo<PageTimerCase>& info) { return std::string(info.param.name); });

struct GifCase {
  const char* name;
  // Whether the animation starts over, whether the object hides after its last frame, and whether
  // its main script runs then; the last two count only when it does not loop.
  int loop, hideAtEnd, scriptAtEnd;
  int frameAfter;  // after three ticks of a three-frame GIF
  bool hidden;
  Strings ran;
  bool timerLeft;
};

void PrintTo(const GifCase& c, std::ostream* os) { *os << c.name; }

class GifTimer : public PlayerInput, public testing::WithParamInterface<GifCase> {};

TEST_P(GifTimer, StepsFramesAtItsSpeedAndStopsOnTheLastUnlessItLoops) {
  const GifCase& c = GetParam();
  ObjectRecord gif;
  gif.kind = OBJ_ANIMATED_GIF;
  gif.name = "Gif";
  gif.rect = {10, 10, 50, 50};
  gif.gifTimerId = 42;
  gif.withFirstScripts = true;
  gif.scripts[1] = docwriter::MarkedScript("Gif main");
  PageManagerRecord pages;
  pages.pages = {Page("One", {gif})};
  Open(Header(), pages);
  CPageObject* o = Object("Gif");
  // Three frames of 10, 20 and 10 hundredths at half speed: 50, 100 and 50 ms.
  o->m_pGif = std::make_unique<helperfakes::FakeGif>(std::vector<int>{10, 20, 10});
  // The object's general fields, as a GIF uses them: the number of frames, the current frame, the
  // speed in percent, then the three end settings. At 50 percent the 20 hundredths of frame 1,
  // which are 200 ms, last 100 ms.
  o->m_nParam1 = 3;
  o->m_nParam2 = 0;
  o->m_nOption4 = 50;
  o->m_nOption1 = c.loop;
  o->m_nFlag3 = c.hideAtEnd;
  o->m_bUseMask = c.scriptAtEnd;
  m_dlg.CWnd::SetTimer(42, 50);

  // Frame 0 lasts 50 ms, the period the timer was started with. Each step has to set the timer
  // anew for the next frame's own time, which the 99 + 1 ms below check to the millisecond.
  hl::AdvanceClock(50);
  Pump();
  EXPECT_EQ(o->m_nParam2, 1);
  // Frame 1 lasts 100 ms.
  hl::AdvanceClock(99);
  Pump();
  EXPECT_EQ(o->m_nParam2, 1);
  hl::AdvanceClock(1);
  Pump();
  EXPECT_EQ(o->m_nParam2, 2);
  hl::AdvanceClock(50);
  Pump();
  // This is the tick on the last frame: a looping GIF goes back to frame 0, any other stays on
  // frame 2 and ends its timer.
  EXPECT_EQ(o->m_nParam2, c.frameAfter);
  EXPECT_EQ(o->m_bHidden != 0, c.hidden);
  EXPECT_EQ(m_dlg.m_ran, c.ran);
  EXPECT_EQ(TimerSet(42), c.timerLeft);
}

// Loops has the hide and script settings on as well, to show that neither takes effect as long as
// the animation starts over.
INSTANTIATE_TEST_SUITE_P(Cases, GifTimer,
                         testing::Values(GifCase{"Loops", 1, 1, 1, 0, false, {}, true},
                                         GifCase{"StopsOnTheLastFrame", 0, 0, 0, 2, false, {}, false},
                                         GifCase{"HidesAtTheEnd", 0, 1, 0, 2, true, {}, false},
                                         GifCase{"RunsItsScriptAtTheEnd", 0, 0, 1, 2, false, {"Gif main"}, false}),
                         [](const testing::TestParamInfo<GifCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerInput, GifIdsThatNoGifOwnsAreKilledAndTimerObjectsTicksLeftAlone) {
  ObjectRecord timer;
  timer.kind = OBJ_TIMER;
  timer.name = "Clock";
  timer.params = {0, 1000, 0, 42, 0};
  PageManagerRecord pages;
  pages.pages = {Page("One", {timer})};
  Open(Header(), pages);
  // The timer object's document id is 42; it runs on an id of its own.
  Tick(42);
  EXPECT_FALSE(TimerSet(42));
  // The object picks its own timer id when the page runs, so the test has to ask for it. A tick on
  // that id must not be taken for one of an ownerless GIF and killed.
  const UINT own = Object("Clock")->GetTimerObjectId();
  Tick(own);
  EXPECT_TRUE(TimerSet(own));
  EXPECT_EQ(m_dlg.m_ran, Strings{});
}

TEST_F(PlayerInput, EffectTicksStepTheShownEffectsAndRepaintThem) {
  ObjectRecord shown;
  shown.kind = OBJ_EFFECT;
  shown.name = "Shown";
  shown.rect = {10, 10, 30, 30};
  ObjectRecord hidden = shown;
  hidden.name = "Hidden";
  hidden.rect = {100, 50, 120, 70};
  hidden.hidden = hidden.hiddenInitially = 1;
  PageManagerRecord pages;
  pages.pages = {Page("One", {shown, hidden})};
  Open(Header(), pages);
  Object("Shown")->m_pEffect = std::make_unique<helperfakes::FakeEffect>(&m_log, "shown");
  Object("Hidden")->m_pEffect = std::make_unique<helperfakes::FakeEffect>(&m_log, "hidden");
  // Empties the update region, so that whatever is in it later came from the tick.
  ValidateRect(Wnd(), nullptr);
  m_dlg.CWnd::SetTimer(100, 40);
  hl::AdvanceClock(40);
  MSG msg;
  // The timer message is fetched and dispatched by hand. Pump would hand out the paint as well,
  // and that would empty the update region before it can be read.
  ASSERT_TRUE(PeekMessage(&msg, Wnd(), WM_TIMER, WM_TIMER, PM_REMOVE));
  DispatchMessage(&msg);
  EXPECT_EQ(m_log, Strings{"step shown"});
  RECT update;
  ASSERT_TRUE(GetUpdateRect(Wnd(), &update, FALSE));
  // Exactly the shown effect's rectangle; the hidden one is neither stepped nor repainted.
  EXPECT_EQ(update.left, 10);
  EXPECT_EQ(update.top, 10);
  EXPECT_EQ(update.right, 30);
  EXPECT_EQ(update.bottom, 30);
  EXPECT_TRUE(TimerSet(100));
}

TEST_F(PlayerInput, FadeTicksReachEveryPage) {
  ObjectRecord o;
  o.name = "Fading";
  o.rect = {10, 10, 30, 30};
  PageManagerRecord pages;
  pages.masterLayer.objects = {o};
  pages.pages = {Page("One")};
  Open(Header(), pages);
  CPage& layer = *m_dlg.m_pageManager.m_pMasterLayer;
  CPageObject* fading = layer.FindObject("Fading", FALSE);
  // The fading object is on the master layer while page One is current, so the ticks have to reach
  // pages other than the current one.
  layer.StartFade(&m_dlg, fading, 1.0);
  // 1.0 falls by 1.4 a step: at the eighth step it is at 0.1 or below and the fade ends.
  for (int tick = 1; tick <= 7; ++tick) {
    hl::AdvanceClock(100);
    Pump();
  }
  // After seven ticks of 100 ms the object is still visible. The eighth hides it and takes it off
  // the count of running fades, but the timer lives on for one more tick.
  EXPECT_EQ(fading->m_bHidden, 0);
  hl::AdvanceClock(100);
  Pump();
  EXPECT_EQ(fading->m_bHidden, 1);
  EXPECT_EQ(layer.m_nRunningFades, 0);
  // The next tick finds no fade and ends the timer.
  hl::AdvanceClock(100);
  Pump();
  EXPECT_FALSE(TimerSet(layer.GetFadeTimerId()));
}

TEST_F(PlayerInput, ScrollBarMessagesScrollThePictureThatOwnsTheBar) {
  PageManagerRecord pages;
  pages.pages = {Page("One", {LargePicture()})};
  Open(Header(), pages);
  CPageObject* view = Object("View");
  // The bars exist because the 100-pixel picture is larger than its 40-pixel object in both
  // directions.
  ASSERT_NE(view->m_pHScroll, nullptr);
  ASSERT_NE(view->m_pVScroll, nullptr);
  SendMessage(Wnd(), WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(view->m_pHScroll));
  // A line to the right moves the picture one pixel left, hence the negative offset. The message
  // names its bar in lParam, and that is how the window finds the picture to scroll.
  EXPECT_EQ(view->m_ptView.x, -1);
  SendMessage(Wnd(), WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(view->m_pVScroll));
  SendMessage(Wnd(), WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(view->m_pVScroll));
  EXPECT_EQ(view->m_ptView.y, -2);
  // A bar that no picture owns moves nothing.
  SendMessage(Wnd(), WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(view->m_ptView.x, -1);
}

TEST_F(PlayerInput, ClosingStopsThePageAndItsTimers) {
  ObjectRecord gif;
  gif.kind = OBJ_ANIMATED_GIF;
  gif.name = "Gif";
  gif.gifTimerId = 42;
  PageManagerRecord pages;
  pages.pages = {Page("One", {gif})};
  Open(Header(), pages);
  m_dlg.CWnd::SetTimer(42, 50);
  // Closing has to kill the page's timers and set m_bStopAll, so that a script still waiting ends
  // too.
  m_dlg.OnOK();
  EXPECT_FALSE(TimerSet(42));
  EXPECT_TRUE(m_dlg.m_bStopAll);
}

// ---- input boxes, as the keyboard sink hands the keys over

TEST_F(PlayerInput, InputBoxKeysGoToTheFocusedBoxAndTabMovesOn) {
  PageManagerRecord pages;
  pages.pages = {Page("One", {Clickable("First", {0, 0, 50, 20}, OBJ_INPUT_BOX),
                              Clickable("Second", {0, 30, 50, 50}, OBJ_INPUT_BOX)})};
  Open(Header(), pages);
  Object("First")->m_pTextField = std::make_unique<helperfakes::FakeField>(&m_log, "First");
  // The last argument gives Second the focus from the start; the keys must go there and not to the
  // first box on the page.
  Object("Second")->m_pTextField = std::make_unique<helperfakes::FakeField>(&m_log, "Second", true);

  m_dlg.OnInputBoxKey('x', TRUE);
  m_dlg.OnInputBoxKey(VK_BACK, FALSE);
  // 120 is the code of 'x', passed as a character because of TRUE; 8 is VK_BACK, passed as a key
  // because of FALSE.
  EXPECT_EQ(m_log, (Strings{"char Second 120", "key Second 8"}));
  m_log.clear();
  // The keyboard focus is taken away first, so that finding it on the window afterwards shows that
  // FocusNextInputBox put it there.
  SetFocus(nullptr);
  EXPECT_TRUE(m_dlg.FocusNextInputBox());
  // Second is the last box, so the search goes round to First. The old box is left before the new
  // one is entered, and the new one's text is selected.
  EXPECT_EQ(m_log, (Strings{"blur Second", "focus First", "select First"}));
  EXPECT_EQ(GetFocus(), Wnd());
  m_log.clear();
  m_dlg.EndInputBoxEdit();
  EXPECT_EQ(m_log, Strings{"blur First"});
  m_log.clear();
  // Without a focused box the keys go nowhere.
  m_dlg.OnInputBoxKey('y', TRUE);
  EXPECT_EQ(m_log, Strings{});
}

// A held arrow of a scrolling text moves a line at the press, then once after 200 ms
// and every 50 ms while held; the release stops it. The thumb drags the text.
TEST_F(PlayerInput, AHeldScrollArrowRepeatsOnTheVirtualClock) {
  PageManagerRecord pages;
  pages.pages = {Page("One", {Clickable("Text", {0, 0, 100, 80}, OBJ_SCROLL_TEXT)})};
  Open(Header(), pages);
  CPageObject* o = Object("Text");
  auto box = std::make_unique<CScrollTextBox>();
  CScrollTextBox* b = box.get();
  std::string text;
  // 59 lines and "end" make 60, far more than a height of 80 pixels can show, so the scroll bar
  // appears.
  for (int i = 0; i < 59; ++i) text += "line\r\n";
  b->SetText(text + "end");
  o->m_pScrollText = std::move(box);
  // Drawn as the page draws it: the text area and the 15-pixel column.
  zvrtest::GdiCanvas canvas(100, 80);
  auto draw = [&] {
    // The text gets 100 - 15 = 85 pixels, and the scroll bar has the column to the right of x =
    // 85, where the presses at x = 92 land.
    b->Layout(0, 0, 0, 85, 80);
    b->Draw(canvas.dc(), 0);
  };
  draw();
  ASSERT_TRUE(b->HasScrollBar());

  // The object's corner is at (0,0), so client points and the box's own coordinates are the same.
  Press({92, 76});  // the down arrow
  EXPECT_EQ(b->FirstLine(), 1);
  // One millisecond short of the first repeat at 200 ms; the step of 1 after it makes it due. The
  // 49 + 1 ms below test the shorter repeat in the same way.
  hl::AdvanceClock(199);
  Pump();
  EXPECT_EQ(b->FirstLine(), 1);
  hl::AdvanceClock(1);
  Pump();
  EXPECT_EQ(b->FirstLine(), 2);
  hl::AdvanceClock(49);
  Pump();
  EXPECT_EQ(b->FirstLine(), 2);
  hl::AdvanceClock(1);
  Pump();
  EXPECT_EQ(b->FirstLine(), 3);
  Release({92, 76});
  // Half a second is time enough for several repeats, so an unchanged line shows that the release
  // ended them.
  hl::AdvanceClock(500);
  Pump();
  EXPECT_EQ(b->FirstLine(), 3);

  // The thumb, dragged to the track's middle, shows the middle lines.
  draw();
  // The thumb is read after drawing again, since the arrow has scrolled the text meanwhile. The
  // press takes it by its middle, and the drag of 25 pixels is measured from there.
  const RECT thumb = b->ThumbRect();
  Press({92, (thumb.top + thumb.bottom) / 2});
  Mouse(WM_MOUSEMOVE, {92, (thumb.top + thumb.bottom) / 2 + 25}, MK_LBUTTON);
  EXPECT_GT(b->FirstLine(), 3 + 20);
  Release({92, (thumb.top + thumb.bottom) / 2 + 25});
}

// Keys as the user types them, through the window's key handling into real fields:
// characters are inserted and the box's variables follow; Tab moves to the next box,
// Esc ends the edit, and keys without an edited box reach no field.
TEST_F(PlayerInput, TypedKeysEditTheFocusedFieldAndSetItsVariables) {
  PageManagerRecord pages;
  pages.pages = {Page("One", {Clickable("Name", {0, 0, 150, 20}, OBJ_INPUT_BOX),
                              Clickable("Count", {0, 30, 150, 50}, OBJ_INPUT_BOX)})};
  Open(Header(), pages);
  CPageObject* name = Object("Name");
  CPageObject* count = Object("Count");
  // An input box keeps the name of its string variable in the first action parameter and that of
  // its numeric variable in the second. Input kind 1, set through m_nOption3 for Count, takes
  // digits only.
  name->m_strActionParam[0] = "name$";
  count->m_strActionParam[0] = "count$";
  count->m_strActionParam[1] = "count";
  count->m_nOption3 = 1;
  for (CPageObject* o : {name, count}) {
    o->m_pTextField = std::make_unique<CTextField>("");
    o->m_pTextField->SetRect(o->m_rect);
    o->m_pTextField->SetInputKind(o->m_nOption3);
  }
  // Sends each character as the key that types it: the virtual key of a letter is its capital's
  // code, and the character itself goes along for the field. The cast to unsigned char is needed
  // because std::toupper is undefined for negative values.
  auto type = [&](const std::string& text) {
    for (char c : text) {
      hl::KeyInput(WM_KEYDOWN, static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(c))), c);
      Pump();
      hl::KeyInput(WM_KEYUP, static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(c))));
      Pump();
    }
  };
  auto str = [&](const char* var) {
    std::string v;
    m_dlg.m_evaluator.GetStringVar(var, v);
    return v;
  };
  // Nothing is edited yet: typing changes no field.
  type("zz");
  EXPECT_EQ(name->m_pTextField->GetText(), "");

  // The steps give "ab", then the caret between the two letters, "axb", the caret at the end, and
  // Backspace leaves "ax". A key that ignored the caret would end in another text.
  name->m_pTextField->SetFocus();
  type("ab");
  Key(VK_LEFT);
  type("x");
  Key(VK_END);
  Key(VK_BACK);
  EXPECT_EQ(name->m_pTextField->GetText(), "ax");
  EXPECT_EQ(str("name$"), "ax");

  Key(VK_TAB);
  EXPECT_FALSE(name->m_pTextField->HasFocus());
  ASSERT_TRUE(count->m_pTextField->HasFocus());
  // The letter is refused by the digits-only field and the typing goes on after it, so "4a2"
  // becomes "42" and the numeric variable 42.
  type("4a2");
  EXPECT_EQ(count->m_pTextField->GetText(), "42");
  double value = 0;
  EXPECT_TRUE(m_dlg.m_evaluator.GetNumericVar("count", value));
  EXPECT_EQ(value, 42);

  // A Tab goes round to the first box; Esc ends the edit.
  Key(VK_TAB);
  EXPECT_TRUE(name->m_pTextField->HasFocus());
  Key(VK_ESCAPE);
  EXPECT_FALSE(name->m_pTextField->HasFocus());
  // With no box edited the key is offered to no field, so the text from before stays.
  type("q");
  EXPECT_EQ(name->m_pTextField->GetText(), "ax");
}

TEST_F(PlayerInput, LosingTheFocusEndsEditingOnlyOnTheDesktop) {
  for (BOOL desktop : {FALSE, TRUE}) {
    SCOPED_TRACE(desktop);
    // Declared before the dialog so that it is destroyed after it: the fake field owned by the
    // dialog writes here and may do so as it goes.
    helperfakes::Log log;
    testsupport::RecordingPlayerDlg dlg;
    PageManagerRecord pages;
    pages.pages = {Page("One", {Clickable("Box", {0, 0, 50, 20}, OBJ_INPUT_BOX)})};
    testsupport::LoadIntoPlayer(dlg, Header(), pages);
    ASSERT_TRUE(dlg.Create(CPlayerDlg::IDD));
    dlg.m_bDesktopMode = desktop;
    dlg.m_pageManager.GetCurrentPage()->FindObject("Box", FALSE)->m_pTextField =
        std::make_unique<helperfakes::FakeField>(&log, "Box", true);
    SendMessage(dlg.m_hWnd, WM_KILLFOCUS, 0, 0);
    // Only in desktop mode is the box left when the window loses the focus; otherwise its edit
    // goes on.
    EXPECT_EQ(log, desktop ? Strings{"blur Box"} : Strings{});
  }
}

// ---- the pump of a waiting script

TEST_F(PlayerInput, PumpHandsOutWhatIsDueAndTellsOfAQuitOrAnInterrupt) {
  PageManagerRecord pages;
  pages.pages = {Page("One", {Clickable("Target", {0, 0, 5, 5}), Hotkey("Q", "page Q")}), Page("Two")};
  Open(Header(), pages);

  // A set interrupt is one of an earlier wait; a due timer, a paint and a key are handed out.
  g_bInterruptWait = TRUE;
  m_dlg.m_strScriptTimer = "Target";
  m_dlg.CWnd::SetTimer(4, 10);
  m_dlg.m_strScriptTimerA = "Target";
  // Due at 50 ms while the clock moves by 10, so it must still be waiting after the pump has
  // handed out the other timer.
  m_dlg.CWnd::SetTimer(101, 50);
  hl::AdvanceClock(10);
  m_dlg.Invalidate(FALSE);
  hl::KeyInput(WM_KEYDOWN, VK_F2);
  EXPECT_TRUE(m_dlg.PumpMessages());
  EXPECT_FALSE(g_bInterruptWait);
  // The key runs before the timer although the timer was set first: queued input is handed out
  // ahead of timer messages.
  EXPECT_EQ(m_dlg.m_ran, (Strings{"page Q", "Target main"}));
  // An empty update region shows that the pump let the window paint as well.
  EXPECT_FALSE(GetUpdateRect(Wnd(), nullptr, FALSE));
  EXPECT_TRUE(TimerSet(101));

  // A page change inside the pump interrupts the wait.
  m_dlg.m_ran.clear();
  // Mode 3 without a target goes to the next page, here Two; the change happens inside the pump,
  // under the waiting script.
  m_dlg.m_nPageTimerMode = 3;
  m_dlg.CWnd::SetTimer(0, 10);
  hl::AdvanceClock(10);
  EXPECT_FALSE(m_dlg.PumpMessages());
  EXPECT_EQ(PageName(), "Two");

  // A quit ends the wait and stays for the loops outside.
  PostQuitMessage(3);
  EXPECT_FALSE(m_dlg.PumpMessages());
  MSG msg;
  // The pump must put the quit back when it meets one, with its exit code, because the outer loops
  // need it to end too. Here it is still found in the queue with the code 3.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
