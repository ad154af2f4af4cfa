/*
 * Checks the scroll bars that a picture object gets when it is shown unstretched and its size
 * differs from its rectangle. The fixture makes a real parent window and hands it to the objects
 * as the player window; the tests then read the bars back through the Win32 API and compare them
 * with the object's view offset. CreateScrollBars has to run before scroll codes, clipping or
 * drawing are tried, since the bars take their range and position from the view at that moment.
 * Scroll messages are followed both ways, from a bar up to its parent window and from the page
 * manager down to the object owning the bar.
 */
#include <gtest/gtest.h>

#include "document/GdiScope.h"
#include "document/RenderTestUtil.h"
#include "platform/win32/ScrollBar.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowShape.h"
#include "support/TestDocumentHost.h"

using namespace rendertest;
using docwriter::ObjectRecord;

namespace {

// Filled by ParentProc and shared by the whole file, so SetUp empties it before each test. Each
// entry holds the message and its lParam, which for a forwarded scroll is the handle of the bar.
std::vector<std::pair<UINT, LPARAM>> g_parentScrolls;

LRESULT ParentProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HSCROLL || message == WM_VSCROLL) g_parentScrolls.push_back({message, lParam});
  return DefWindowProc(hWnd, message, wParam, lParam);
}

class ScrollBars : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "ScrollBarsTestParent";
    RegisterClass(&wc);
    // The parent must be visible because IsWindowVisible also looks at the ancestors of a bar.
    // Being placed at (100, 100), its client coordinates differ from screen coordinates.
    player.m_hWnd = CreateWindowEx(0, "ScrollBarsTestParent", "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(player.m_hWnd, nullptr);
    g_parentScrolls.clear();
  }
  void TearDown() override {
    // The window goes first, as a class cannot be unregistered while a window of it exists.
    // Objects local to a test body are destroyed before this runs, and their bars with them.
    DestroyWindow(player.m_hWnd);
    UnregisterClass("ScrollBarsTestParent", nullptr);
  }

  // A 60 x 40 object at (10, 10) showing an unstretched picture of the given size.
  std::unique_ptr<CPageObject> Picture(int w, int h, POINT view = {0, 0}) {
    ObjectRecord spec = Object(OBJ_PICTURE, {10, 10, 70, 50});
    spec.slots[0] = Solid(w, h, kRed);
    spec.stretched = 0;
    spec.view = {view.x, view.y};
    return ReadObject(spec);
  }

  // Reads the standard bar of a window (SB_HORZ or SB_VERT), not a scroll bar control, so the
  // handle passed is that of the window carrying the bar. The check is an EXPECT because a fatal
  // assertion cannot be used in a function that returns a value.
  static SCROLLINFO Info(HWND bar, int nBar) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    EXPECT_TRUE(GetScrollInfo(bar, nBar, &si));
    return si;
  }

  testsupport::TestPlayerWindow player;
};

// For a picture larger than the object the range starts at object minus picture, 60 - 100 = -40,
// and the position is that minimum minus the view: -40 - (-10) = -30. For a smaller one the range
// starts at 0 and the position is the view itself, 5. The page is the smaller of the two sizes. A
// side that fits exactly, like the height of 40 here, gets no bar.
TEST_F(ScrollBars, OneBarForEachSideThePictureDoesNotFit) {
  auto wide = Picture(100, 40, {-10, 0});
  wide->CreateScrollBars(&player, nullptr);
  ASSERT_NE(wide->m_pHScroll, nullptr);
  EXPECT_EQ(wide->m_pVScroll, nullptr);
  const SCROLLINFO h = Info(wide->m_pHScroll, SB_HORZ);
  EXPECT_EQ(h.nMin, -40);
  EXPECT_EQ(h.nMax, 59);
  EXPECT_EQ(h.nPage, 60u);
  EXPECT_EQ(h.nPos, -30);
  EXPECT_EQ(GetDlgCtrlID(wide->m_pHScroll), 16418);
  EXPECT_TRUE(IsWindowVisible(wide->m_pHScroll));

  auto narrow = Picture(40, 70, {5, 0});
  narrow->CreateScrollBars(&player, nullptr);
  ASSERT_NE(narrow->m_pHScroll, nullptr);
  ASSERT_NE(narrow->m_pVScroll, nullptr);
  const SCROLLINFO hn = Info(narrow->m_pHScroll, SB_HORZ);
  EXPECT_EQ(hn.nMin, 0);
  EXPECT_EQ(hn.nMax, 59);
  EXPECT_EQ(hn.nPage, 40u);
  EXPECT_EQ(hn.nPos, 5);
  const SCROLLINFO v = Info(narrow->m_pVScroll, SB_VERT);
  EXPECT_EQ(v.nMin, -30);
  EXPECT_EQ(v.nMax, 39);
  EXPECT_EQ(v.nPage, 40u);

  // Bars go with their object.
  HWND bar = narrow->m_pVScroll;
  narrow.reset();
  EXPECT_FALSE(IsWindow(bar));
}

TEST_F(ScrollBars, OnlyForViewsThatScrollAndWithAPlayerWindow) {
  struct Case {
    const char* name;
    void (*setup)(CPageObject&);
  };
  const Case cases[] = {
      {"stretched", [](CPageObject& o) { o.m_bStretched = 1; }},
      {"centred", [](CPageObject& o) { o.m_bCentered = 1; }},
      {"a copy", [](CPageObject& o) { o.m_bCopy = 1; }},
      {"bars not allowed", [](CPageObject& o) { o.m_bScrollBars = 0; }},
      {"no picture", [](CPageObject& o) { o.FreeImages(); }},
  };
  // A 100 x 100 picture exceeds the object on both sides, so without the change made by setup it
  // would get bars. Setup has to come before CreateScrollBars, which looks at these fields.
  for (const Case& c : cases) {
    auto o = Picture(100, 100);
    c.setup(*o);
    o->CreateScrollBars(&player, nullptr);
    EXPECT_FALSE(o->HasScrollBars()) << c.name;
  }
  auto o = Picture(100, 100);
  o->CreateScrollBars(nullptr, nullptr);
  EXPECT_FALSE(o->HasScrollBars());
  testsupport::TestPlayerWindow windowless;
  o->CreateScrollBars(&windowless, nullptr);
  EXPECT_FALSE(o->HasScrollBars());
  // A hidden object's bars are made hidden.
  o->m_bHidden = 1;
  // The same object now does get bars, which shows that the two refusals above came from the
  // player argument and not from the object.
  o->CreateScrollBars(&player, nullptr);
  ASSERT_TRUE(o->HasScrollBars());
  EXPECT_FALSE(IsWindowVisible(o->m_pHScroll));
}

TEST_F(ScrollBars, OnlyTheStripsShowBelowAndRightOfTheObject) {
  auto o = Picture(100, 100);
  o->CreateScrollBars(&player, nullptr);
  ASSERT_NE(o->m_pHScroll, nullptr);
  const int t = GetSystemMetrics(SM_CYHSCROLL), s = GetSystemMetrics(SM_CXVSCROLL);
  const RECT bounds = o->GetBounds();
  EXPECT_EQ(bounds.right, 70 + s);
  EXPECT_EQ(bounds.bottom, 50 + t);
  // The bar window's client area ends at the object's edge.
  RECT window;
  GetWindowRect(o->m_pHScroll, &window);
  POINT corner{window.left, window.bottom};
  ScreenToClient(player.m_hWnd, &corner);
  EXPECT_EQ(corner.x, 10);
  EXPECT_EQ(corner.y, 50 + t);
  // Window regions are relative to the window's top left corner. The strip is its lowest t rows,
  // so h - 2 lies inside it and h - t - 1 is the last row above it.
  docgdi::Region shape;
  ASSERT_NE(GetWindowRgn(o->m_pHScroll, shape), ERROR);
  const int h = window.bottom - window.top;
  EXPECT_TRUE(PtInRegion(shape, 5, h - 2));
  EXPECT_FALSE(PtInRegion(shape, 5, h - t - 1));

  // Covered parts of a strip are cut away (the cover is in the player window's coordinates).
  docgdi::Region cover(RECT{0, 0, 30, 300});
  o->ClipScrollBars(cover);
  ASSERT_NE(GetWindowRgn(o->m_pHScroll, shape), ERROR);
  EXPECT_FALSE(PtInRegion(shape, 5, h - 2));
  EXPECT_TRUE(PtInRegion(shape, 40, h - 2));
}

TEST_F(ScrollBars, ScrollCodesMoveTheViewWithinItsRange) {
  struct Case {
    int code;
    int expected;
  };
  // From view -10 of a 100-pixel picture in 60 pixels (bar position -30).
  const Case cases[] = {{SB_LINELEFT, -9}, {SB_LINERIGHT, -11}, {SB_PAGELEFT, 0},  {SB_PAGERIGHT, -40},
                        {SB_THUMBTRACK, -5}, {SB_LEFT, 0},      {SB_RIGHT, -40},   {SB_ENDSCROLL, -10}};
  for (const Case& c : cases) {
    auto o = Picture(100, 40, {-10, 0});
    o->CreateScrollBars(&player, nullptr);
    // Tracking takes its position from the bar and not from the scroll code, so it is set here;
    // the other codes must ignore it.
    platform::SetScrollTrackPos(o->m_pHScroll, SB_HORZ, -35);
    player.m_invalidated.clear();
    o->OnHScroll(&player, c.code);
    EXPECT_EQ(o->m_ptView.x, c.expected) << "code " << c.code;
    EXPECT_EQ(GetScrollPos(o->m_pHScroll, SB_HORZ), -40 - c.expected) << "code " << c.code;
    // Exactly one repaint is expected for each code, even for SB_ENDSCROLL, which leaves the view
    // where it was.
    ASSERT_EQ(player.m_invalidated.size(), 1u);
    EXPECT_EQ(player.m_invalidated[0].rect.left, 10);
    EXPECT_TRUE(player.m_invalidated[0].erase);
  }
  // A narrower picture counts from 0: a line back at 0 stays there.
  auto narrow = Picture(100, 30, {0, 0});
  narrow->CreateScrollBars(&player, nullptr);
  ASSERT_NE(narrow->m_pVScroll, nullptr);
  narrow->OnVScroll(&player, SB_LINEUP);
  EXPECT_EQ(narrow->m_ptView.y, 0);
  // The picture is 30 high in 40, so the range is 0 to 39 with a page of 30 and the last position
  // is 39 - 30 + 1 = 10.
  narrow->OnVScroll(&player, SB_PAGEDOWN);
  EXPECT_EQ(narrow->m_ptView.y, 10);
  // A stretched picture does not scroll.
  narrow->m_bStretched = 1;
  // SB_TOP would bring the view back to 0 if it were obeyed, so a view still at 10 proves it was
  // ignored.
  narrow->OnVScroll(&player, SB_TOP);
  EXPECT_EQ(narrow->m_ptView.y, 10);
}

TEST_F(ScrollBars, MadeWhenPagesStartAndScrollMessagesReachThePictureOwningTheBar) {
  auto picture = [](const std::string& name) {
    ObjectRecord spec = Object(OBJ_PICTURE, {10, 10, 70, 50}, name);
    spec.slots[0] = Solid(100, 100, kRed);
    spec.stretched = 0;
    return spec;
  };
  docwriter::PageManagerRecord spec = OnePage({picture("P")});
  spec.masterLayer.objects = {picture("L")};
  auto pm = Load(spec);
  CPageObject& p = *pm->FindObject("P");
  CPageObject& l = *pm->FindObject("Master Layer::L");
  pm->ActivatePage(&player);
  ASSERT_TRUE(p.HasScrollBars());
  ASSERT_TRUE(l.HasScrollBars());
  pm->OnHScroll(&player, p.m_pHScroll, SB_LINERIGHT);
  pm->OnVScroll(&player, l.m_pVScroll, SB_LINEDOWN);
  // A scroll message without a bar handle must move neither picture.
  pm->OnVScroll(&player, nullptr, SB_LINEDOWN);
  EXPECT_EQ(p.m_ptView.x, -1);
  EXPECT_EQ(p.m_ptView.y, 0);
  EXPECT_EQ(l.m_ptView.x, 0);
  EXPECT_EQ(l.m_ptView.y, -1);
  // Leaving the page takes its bars; the master layer's stay.
  pm->GotoPage(PAGE_FIRST);
  EXPECT_FALSE(p.HasScrollBars());
  EXPECT_TRUE(l.HasScrollBars());
}

TEST_F(ScrollBars, BarsHandTheirScrollMessagesToThePlayerWindow) {
  auto o = Picture(100, 100);
  o->CreateScrollBars(&player, nullptr);
  // SendMessage returns only after the bar has handled the message, so the parent's record can be
  // checked at once without a message loop.
  SendMessage(o->m_pVScroll, WM_VSCROLL, SB_LINEDOWN, 0);
  ASSERT_EQ(g_parentScrolls.size(), 1u);
  EXPECT_EQ(g_parentScrolls[0].first, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(g_parentScrolls[0].second, reinterpret_cast<LPARAM>(o->m_pVScroll));
}

TEST_F(ScrollBars, OpaqueBackgroundReachesUnderTheStrips) {
  // The picture is smaller than the object on both sides, which also calls for bars. Column 30
  // lies outside its 10 pixels, so the samples below see the background alone.
  auto o = Picture(10, 10);
  o->m_bOpaque = 1;
  o->m_clrBackground = kGreen;
  o->CreateScrollBars(&player, nullptr);
  zvrtest::GdiCanvas canvas(120, 100, kBlack);
  o->Draw(canvas.dc(), nullptr, 0, 0);
  const int t = GetSystemMetrics(SM_CYHSCROLL);
  EXPECT_EQ(canvas.At(30, 50 + t - 1), kGreen);
  EXPECT_EQ(canvas.At(30, 50 + t), kBlack);
}

}  // namespace
