// The web-browser object's window on the recording web view in a headless player
// window: where the view is placed, what the status bar paints, which addresses the
// view loads, the Browser command's verbs and the "page:" and "script:" links that the
// window catches and hands to the player instead of loading them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/ObjectKind.h"
#include "document/PageObject.h"
#include "media/BrowserOb.h"
#include "media/MediaFactory.h"
#include "platform/headless/HeadlessWebView.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/PathView.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "script/CmdTable.h"
#include "script/Script.h"
#include "support/PlayerTestSupport.h"

using docwriter::ObjectRecord;

namespace {

// Gives each test a player with two pages, Intro and Next, whose object Web holds a browser window
// on a recording view. Tests push from both ends: a command or a call goes in through the player
// or the window and is read back from the view's log, while view events and followed links go the
// other way and are read from the window, the player and theApp. A page change closes the browser,
// so m_pBrowser and m_pView are good only until then, and Attach must run before they are used
// again.
class Browser : public testing::Test {
 protected:
  void SetUp() override {
    // The service has to be in place before any browser window is created, because Attach takes
    // its view from the service's list.
    platform::InstallWebViewService(&m_service);
    ObjectRecord web;
    web.name = "Web";
    web.kind = OBJ_BROWSER;
    web.rect = {10, 10, 110, 90};
    ObjectRecord url;
    url.name = "CBK_URLpath";
    url.rect = {0, 0, 10, 10};
    docwriter::PageManagerRecord m;
    docwriter::PageRecord intro;
    intro.name = "Intro";
    // The second object carries the name under which the window publishes addresses, so the link
    // test can read its text as well as the variable.
    intro.objects = {web, url};
    docwriter::PageRecord next;
    next.name = "Next";
    m.pages = {intro, next};
    docwriter::DocumentHeader h;
    h.pageWidth = 200;
    h.pageHeight = 100;
    ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, m));
    ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
    // FindObject and the page checks need a current page; when creating the window has not opened
    // one, the first page is set directly.
    if (m_dlg.m_pageManager.m_pCurrentPage == nullptr)
      m_dlg.m_pageManager.m_pCurrentPage = m_dlg.m_pageManager.m_pPages[0].get();
    m_pWeb = m_dlg.FindObject("Web", TRUE);
    ASSERT_NE(m_pWeb, nullptr);
    Attach();
    // Exactly one view shows that loading the document and creating the player made none of their
    // own, so the view held here is the one behind m_pBrowser.
    ASSERT_EQ(m_service.views.size(), 1u);
  }
  // Gives the object a browser window and its view (again after a page change closed it).
  void Attach() {
    auto browser = std::make_unique<CBrowserOb>();
    // The raw pointer is taken before the page object becomes the owner, since the unique_ptr is
    // empty after the move.
    m_pBrowser = browser.get();
    ASSERT_TRUE(m_pBrowser->Create(10, 10, 110, 90, &m_dlg));
    m_pWeb->m_pBrowser = std::move(browser);
    m_pView = m_service.views.back();
    // Creating the window already writes to the log; clearing it lets tests compare the whole log
    // with only what they caused.
    m_pView->log.clear();
  }
  void TearDown() override {
    // The browser goes while the service is still installed. The link text is cleared below
    // because theApp is global and would carry it into the next test.
    if (m_pWeb != nullptr) m_pWeb->m_pBrowser.reset();
    platform::InstallWebViewService(nullptr);
    theApp.m_strLink.clear();
  }

  // Builds the single command line by hand, so an argument such as an empty string or a path with
  // a backslash reaches the player without passing through the script compiler.
  void Run(const std::string& argument, const std::string& target = "Web") {
    CScript script;
    auto* line = new CScriptLine;
    line->m_nType = CMD_BROWSER;
    line->m_strTarget = target;
    line->m_strArgument = argument;
    line->m_nArgCount = 2;
    script.AddLine(line);
    m_dlg.ExecuteScript(&script);
  }

  std::string Current() const {
    const CPage* page = m_dlg.m_pageManager.GetCurrentPage();
    return page != nullptr ? page->m_strName : std::string("(none)");
  }

  testsupport::ScopedPlayerProfile m_profile;
  // Declared before m_dlg and so destroyed after it: the player and the windows it owns never
  // outlive the service.
  platform::HeadlessWebViewService m_service;
  CPlayerDlg m_dlg;
  CPageObject* m_pWeb = nullptr;
  CBrowserOb* m_pBrowser = nullptr;
  platform::HeadlessWebView* m_pView = nullptr;
};

TEST_F(Browser, TheCommandsVerbsInAnyCaseAndAddressesReachTheView) {
  const std::string srcDir = m_dlg.ExpandPathMacros("<SrcDir>");
  std::optional<std::string> unixDir = platform::WindowsToUnix(srcDir);
  ASSERT_TRUE(unixDir.has_value());
  // The expected addresses add "/page.htm" themselves, so a trailing slash here would double it.
  if (unixDir->ends_with('/')) unixDir->pop_back();
  m_dlg.m_evaluator.SetStringVar("where$", "http://example.org/a");
  struct Case {
    const char* argument;
    std::vector<std::string> log;
  };
  // Back and forward do nothing until the view reported them possible.
  for (const Case& c : std::vector<Case>{{"BACK", {}},
                                         {"forward", {}},
                                         {"Refresh", {"refresh"}},
                                         {"STOP", {"stop"}},
                                         {"print", {"print"}},
                                         {"", {}},
                                         {"http://Example.org/Page.htm", {"navigate http://Example.org/Page.htm"}},
                                         {"www.example.org", {"navigate http://www.example.org"}},
                                         {"about:blank", {"navigate about:blank"}},
                                         {"<SrcDir>\\page.htm", {"navigate file://" + *unixDir + "/page.htm"}},
                                         {"where$", {"navigate http://example.org/a"}}}) {
    // Each case must see its own command only; an empty expected log then proves that the command
    // did nothing.
    m_pView->log.clear();
    Run(c.argument);
    EXPECT_EQ(m_pView->log, c.log) << c.argument;
  }
  // The view reports through events which directions are possible, and the window remembers it.
  // The same verbs that were ignored above now reach the view, and Back stops again once it is
  // reported impossible.
  m_pView->events.commandState(platform::kWebCommandBack, true);
  m_pView->events.commandState(platform::kWebCommandForward, true);
  m_pView->log.clear();
  Run("Back");
  Run("FORWARD");
  EXPECT_EQ(m_pView->log, (std::vector<std::string>{"back", "forward"}));
  m_pView->events.commandState(platform::kWebCommandBack, false);
  m_pView->log.clear();
  Run("back");
  EXPECT_TRUE(m_pView->log.empty());
  // Only a browser object takes the command.
  Run("refresh", "CBK_URLpath");
  EXPECT_TRUE(m_pView->log.empty());
}

TEST_F(Browser, LinksToPagesAndScriptsAreCaughtAndHandedToThePlayer) {
  struct Case {
    const char* address;
    bool bCaught;
    const char* link;     // the window's and the application's link text
    const char* current;  // the page once the player took the link message
  };
  for (const Case& c : std::vector<Case>{
           {"PAGE:Next", true, "page:next", "Next"},
           {"page:%20Next%20 ", true, "page:%20next%20", "Next"},
           {"script:Intro::Web ", true, "script:intro::web", "Intro"},
           // The test is made before the trim: a leading blank is an ordinary address.
           {" script:Intro::Web", false, "", "Intro"},
           {"http://example.org/page:next", false, "", "Intro"},
           {"pages:next", false, "", "Intro"},
       }) {
    // A caught page link left the player on Next, so each case starts from Intro again; otherwise
    // the cases expecting Intro would fail.
    m_dlg.m_pageManager.m_pCurrentPage = m_dlg.m_pageManager.m_pPages[0].get();
    // Leaving the page closed the last case's browser.
    if (!m_pWeb->m_pBrowser) Attach();
    // A marker tells "not written" from "written empty": an ordinary address empties the window's
    // own link text but leaves the application's alone.
    theApp.m_strLink = "unchanged";
    EXPECT_EQ(m_pView->FollowLink(c.address), c.bCaught) << c.address;
    // The kept link is lower-cased and trimmed at the end, but its escapes stay: "page:%20Next%20
    // " becomes "page:%20next%20". The player still finds the page Next from it.
    EXPECT_EQ(m_pBrowser->m_strLink, c.link) << c.address;
    EXPECT_EQ(theApp.m_strLink, c.bCaught ? c.link : "unchanged") << c.address;
    // The address as the view reported it, caught or not, in the variable and the
    // display object of that name.
    std::string published;
    m_dlg.m_evaluator.GetStringVar("CBK_URLpath", published);
    EXPECT_EQ(published, c.address);
    EXPECT_EQ(m_dlg.FindObject("CBK_URLpath", TRUE)->m_strText, c.address);
    // The link is handed over as a message, so the page changes only here. The checks on
    // m_pBrowser come before it because the change destroys that window.
    platform::PumpPending();
    EXPECT_EQ(Current(), c.current) << c.address;
  }
}

TEST_F(Browser, TheViewIsPlacedForTheBarTheBorderAndTheScrollBar) {
  // A 100 x 80 client area, the classic dialog frame of 3 pixels and the scroll bar's width.
  const int dx = GetSystemMetrics(SM_CXDLGFRAME), dy = GetSystemMetrics(SM_CYDLGFRAME);
  const int sw = GetSystemMetrics(SM_CXVSCROLL);
  // The table below has 3 written into its numbers, so another frame width stops the test here
  // instead of failing every bordered case.
  ASSERT_EQ(dx, 3);
  ASSERT_EQ(dy, 3);
  struct Case {
    BOOL bBar, bBorder, bScroll;
    RECT expected;
  };
  for (const Case& c : std::vector<Case>{
           {FALSE, FALSE, FALSE, {0, 0, 100, 80}},
           {TRUE, FALSE, FALSE, {0, 0, 100, 65}},
           // The scroll bar is hidden only with the border.
           {TRUE, FALSE, TRUE, {0, 0, 100, 65}},
           {FALSE, TRUE, FALSE, {-3, -3, 103, 83}},
           // With the bar the bottom border stays visible above it.
           {TRUE, TRUE, FALSE, {-3, -3, 103, 65}},
           {TRUE, TRUE, TRUE, {-3, -3, 103 + sw, 65}},
           {FALSE, TRUE, TRUE, {-3, -3, 103 + sw, 83}},
       }) {
    // No window is created: the placement follows from the three switches and the size passed in.
    // The bar takes 15 rows, 80 - 15 = 65; a hidden border pushes the view 3 pixels outside, to -3
    // and 103; a hidden scroll bar adds its width on the right.
    CBrowserOb b;
    b.m_bStatusBar = c.bBar;
    b.m_bHideBorder = c.bBorder;
    b.m_bHideScrollBar = c.bScroll;
    const RECT r = b.PlaceControl(100, 80);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
        << c.bBar << c.bBorder << c.bScroll;
  }
}

TEST_F(Browser, TheBarShowsTheProgressColourOnlyBelowTheMaximum) {
  const COLORREF bar = RGB(0, 0, 255), progress = RGB(255, 0, 0);
  m_pBrowser->m_crStatusBar = bar;
  m_pBrowser->m_crProgress = progress;
  struct Case {
    int progress, maximum;
    COLORREF at25, at75;  // the colours a quarter and three quarters along the bar
  };
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 80);
  HBITMAP old = SelectObject(dc, bitmap);
  // The filled part is the bar's width times progress / maximum, here 100 pixels wide. 1 of 4
  // fills pixels 0 to 24, so pixel 25 still has the bar's colour; 2 of 3 ends near 66, short of
  // 75. A full or zero maximum shows no progress at all.
  for (const Case& c : std::vector<Case>{{50, 100, progress, bar}, {100, 100, bar, bar}, {80, 0, bar, bar},
                                         {1, 4, bar, bar}, {2, 3, progress, bar},
                                         {99, 100, progress, progress}}) {
    m_pView->events.progress(c.progress, c.maximum);
    m_pBrowser->OnPaint(dc);
    // Row 72 lies inside the bar, which covers rows 65 to 79.
    EXPECT_EQ(GetPixel(dc, 25, 72), c.at25) << c.progress << "/" << c.maximum;
    EXPECT_EQ(GetPixel(dc, 75, 72), c.at75) << c.progress << "/" << c.maximum;
  }
  // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
  // first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

TEST_F(Browser, WithoutAViewTheWindowStaysAndPaintsTheMissingViewText) {
  // Only windows created from here on lack a view; the fixture's browser already has its own.
  m_service.bAvailable = false;
  CBrowserOb b;
  EXPECT_TRUE(b.Create(0, 0, 100, 80, &m_dlg));
  EXPECT_TRUE(b.HasWindow());
  EXPECT_EQ(b.GetControl(), nullptr);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 80);
  HBITMAP old = SelectObject(dc, bitmap);
  b.OnPaint(dc);
  // White all round, the black text in the middle.
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 98, 78), RGB(255, 255, 255));
  // Counting black pixels in the middle rows proves that text was drawn without depending on the
  // font or the exact wording.
  int black = 0;
  for (int y = 20; y < 60; ++y)
    for (int x = 0; x < 100; ++x) black += GetPixel(dc, x, y) == RGB(0, 0, 0) ? 1 : 0;
  EXPECT_GT(black, 0);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  // A second creation of the same window is refused.
  EXPECT_FALSE(b.Create(0, 0, 100, 80, &m_dlg));
  b.Destroy();
  EXPECT_FALSE(b.HasWindow());
  EXPECT_TRUE(b.Create(0, 0, 100, 80, &m_dlg));
}

TEST_F(Browser, TheContextMenuIsRefusedAgainAfterEveryNavigation) {
  m_pBrowser->m_bNoContextMenu = TRUE;
  m_pView->events.navigateComplete("http://example.org/");
  m_pView->events.navigateComplete("http://example.org/b");
  // One entry for each completed navigation, and none for setting the switch itself.
  EXPECT_EQ(m_pView->log, (std::vector<std::string>{"menu off", "menu off"}));
}

TEST_F(Browser, TheMakerTakesTheObjectsSwitchesAndLoadsItsAddress) {
  std::optional<std::string> unixDir = platform::WindowsToUnix(m_dlg.ExpandPathMacros("<SrcDir>"));
  ASSERT_TRUE(unixDir.has_value());
  if (unixDir->ends_with('/')) unixDir->pop_back();
  struct Case {
    int flag1, flag2, flag3, param1;
    const char* text;
    std::vector<std::string> log;
  };
  const int sw = GetSystemMetrics(SM_CXVSCROLL);
  // The first case turns everything on and fixes the order: placed, menu set, shown, then loaded.
  // The second sets flag3 alone, which leaves the view at the plain 100 x 80, and its empty text
  // loads nothing.
  for (const Case& c : std::vector<Case>{
           {1, 1, 1, 2, "<SrcDir>\\index.htm",
            {"place -3 -3 " + std::to_string(103 + sw) + " 65", "menu off", "show",
             "navigate file://" + *unixDir + "/index.htm"}},
           {0, 0, 1, 0, "", {"place 0 0 100 80", "menu on", "show"}},
       }) {
    m_pWeb->m_nFlag1 = c.flag1;
    m_pWeb->m_nFlag2 = c.flag2;
    m_pWeb->m_nFlag3 = c.flag3;
    m_pWeb->m_nParam1 = c.param1;
    m_pWeb->m_clr2 = RGB(1, 2, 3);
    m_pWeb->m_clr3 = RGB(4, 5, 6);
    m_pWeb->m_strText = c.text;
    m_pWeb->m_rect = {10, 10, 110, 90};
    CMediaFactory factory;
    std::unique_ptr<IHostedWindow> window = factory.CreateBrowser(*m_pWeb, &m_dlg);
    ASSERT_NE(window, nullptr);
    auto* b = dynamic_cast<CBrowserOb*>(window.get());
    ASSERT_NE(b, nullptr);
    // The log is not cleared after creation here, so it holds all that the maker caused; the
    // newest view belongs to this case's window, not to the fixture's.
    EXPECT_EQ(m_service.views.back()->log, c.log) << c.text;
    EXPECT_EQ(b->m_crStatusBar, RGB(1, 2, 3));
    EXPECT_EQ(b->m_crProgress, RGB(4, 5, 6));
    EXPECT_TRUE(IsWindowVisible(b->GetSafeHwnd()));
  }
}

}  // namespace
