// The transition window on the headless platform with the virtual clock: the step table
// and the timer, a click, the player window's calls around a page change, and the
// plug-in's search and calls (a plug-in built with the tests).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/Page.h"
#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "platform/gdi/WindowFrames.h"
#include "platform/headless/Headless.h"
#include "platform/services/SharedLibrary.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"
#include "player/Transition.h"
#include "support/PlayerTestSupport.h"
#include "support/TempDir.h"

namespace hl = platform::headless;

namespace {

// A plain parent window and a transition window over it, its buffers W x H: old all
// kOld, new all kNew.
constexpr uint32_t kOld = 0x00102030u;
constexpr uint32_t kNew = 0x00A0B0C0u;

struct Fixture {
  CWnd parent;
  CTransitionWnd wnd;
  Fixture(int w = 8, int h = 6) {
    EXPECT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, 0));
    RECT r{0, 0, w, h};
    EXPECT_TRUE(wnd.Create(r, &parent));
    for (CDIBSection* dib : {&wnd.m_dibBefore, &wnd.m_dibAfter, &wnd.m_dibOutput}) dib->Create(w, h);
    Fill(wnd.m_dibBefore, kOld);
    Fill(wnd.m_dibOutput, kOld);
    Fill(wnd.m_dibAfter, kNew);
  }
  static void Fill(CDIBSection& dib, uint32_t v) {
    for (DWORD i = 0; i < dib.GetByteSize(); i += 4) std::memcpy(dib.GetBits() + i, &v, 4);
  }
};

uint32_t PixelAt(const CDIBSection& dib, int x, int y) {
  uint32_t v;
  std::memcpy(&v, dib.GetBits() + (static_cast<size_t>(y) * dib.GetWidth() + x) * 4, 4);
  return v & 0x00FFFFFFu;
}

// The times of the transition's ticks after its start, until it ends (or the limit).
std::vector<DWORD> RunToEnd(CTransitionWnd& wnd, DWORD limit = 20000) {
  std::vector<DWORD> ticks;
  const DWORD start = GetTickCount();
  while (wnd.IsRunning() && GetTickCount() - start < limit) {
    hl::AdvanceClock(1);
    MSG msg;
    while (PeekMessage(&msg, wnd.m_hWnd, WM_TIMER, WM_TIMER, PM_REMOVE)) {
      if (msg.wParam == IDT_TRANSITION_STEP) ticks.push_back(GetTickCount() - start);
      DispatchMessage(&msg);
    }
  }
  return ticks;
}

// Ticks of the transition window still due after its end.
int TicksAfter(CTransitionWnd& wnd, DWORD ms) {
  hl::AdvanceClock(ms);
  int n = 0;
  MSG msg;
  while (PeekMessage(&msg, wnd.m_hWnd, WM_TIMER, WM_TIMER, PM_REMOVE))
    if (msg.wParam == IDT_TRANSITION_STEP) ++n;
  return n;
}

// ---- the step table and the timer

struct TimingCase {
  int type, duration;
  int steps, interval;
  size_t ticks;
  DWORD endsAt;  // the last tick, ms after the start (timers run at 10 ms at least)
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << "type " << c.type << " d " << c.duration; }

class Timing : public testing::TestWithParam<TimingCase> {};

TEST_P(Timing, StepsIntervalTicksAndEnd) {
  const TimingCase& c = GetParam();
  Fixture f;
  ASSERT_TRUE(f.wnd.Start(c.duration, c.type));
  EXPECT_TRUE(IsWindowVisible(f.wnd.m_hWnd));
  EXPECT_EQ(f.wnd.m_nSteps, c.steps);
  EXPECT_EQ(f.wnd.m_nInterval, c.interval);
  const std::vector<DWORD> ticks = RunToEnd(f.wnd);
  EXPECT_FALSE(f.wnd.IsRunning());
  EXPECT_FALSE(IsWindowVisible(f.wnd.m_hWnd));
  EXPECT_EQ(ticks.size(), c.ticks);
  if (!ticks.empty()) {
    EXPECT_EQ(ticks.back(), c.endsAt);
  }
  // Every end kills the timer.
  EXPECT_EQ(TicksAfter(f.wnd, 1000), 0);
}

// Stepped (type 2): S + 1 ticks. Progress (type 14): d below 100 runs as 100; 1 / step
// frames at the stepped interval, and the tick after the last frame ends it.
INSTANTIATE_TEST_SUITE_P(
    Table, Timing,
    testing::Values(TimingCase{2, -5, 5, 1, 6, 60}, TimingCase{2, 0, 4, 1, 5, 50},
                    TimingCase{2, 199, 4, 49, 5, 245}, TimingCase{2, 200, 8, 25, 9, 225},
                    TimingCase{2, 299, 8, 37, 9, 333}, TimingCase{2, 300, 12, 25, 13, 325},
                    TimingCase{2, 499, 12, 41, 13, 533}, TimingCase{2, 500, 16, 31, 17, 527},
                    TimingCase{2, 599, 16, 37, 17, 629}, TimingCase{2, 600, 18, 33, 19, 627},
                    TimingCase{2, 999, 18, 55, 19, 1045}, TimingCase{2, 1000, 20, 50, 21, 1050},
                    TimingCase{2, 1199, 20, 59, 21, 1239}, TimingCase{2, 1200, 26, 46, 27, 1242},
                    TimingCase{2, 1399, 26, 53, 27, 1431}, TimingCase{2, 1400, 30, 46, 31, 1426},
                    TimingCase{14, -5, 4, 25, 11, 275}, TimingCase{14, 0, 4, 25, 11, 275},
                    TimingCase{14, 199, 4, 49, 20, 980}, TimingCase{14, 200, 8, 25, 21, 525},
                    TimingCase{14, 299, 8, 37, 30, 1110}, TimingCase{14, 300, 12, 25, 31, 775},
                    TimingCase{14, 499, 12, 41, 50, 2050}, TimingCase{14, 500, 16, 31, 51, 1581},
                    TimingCase{14, 599, 16, 37, 60, 2220}, TimingCase{14, 600, 18, 33, 61, 2013},
                    TimingCase{14, 999, 18, 55, 100, 5500}, TimingCase{14, 1000, 20, 50, 101, 5050},
                    TimingCase{14, 1199, 20, 59, 120, 7080}, TimingCase{14, 1200, 26, 46, 121, 5566},
                    TimingCase{14, 1399, 26, 53, 140, 7420}, TimingCase{14, 1400, 30, 46, 141, 6486}));

// The most negative duration saturates: S = 2^31 - 1 steps at 1 ms.
TEST(TimingLimits, MostNegativeDurationSaturates) {
  Fixture f;
  ASSERT_TRUE(f.wnd.Start(INT32_MIN, 3));
  EXPECT_EQ(f.wnd.m_nSteps, INT32_MAX);
  EXPECT_EQ(f.wnd.m_nInterval, 1);
  f.wnd.Stop();
}

// A type above 18 shows the old picture for its duration.
TEST(TimingLimits, UnknownTypeShowsTheOldPicture) {
  Fixture f;
  ASSERT_TRUE(f.wnd.Start(100, 40));
  EXPECT_EQ(RunToEnd(f.wnd).size(), 11u);
  EXPECT_EQ(PixelAt(f.wnd.m_dibOutput, 3, 3), kOld);
}

TEST(Click, EndsAnyTransitionAtOnce) {
  for (int type : {2, 13}) {
    SCOPED_TRACE(type);
    Fixture f;
    ASSERT_TRUE(f.wnd.Start(1000, type));
    hl::AdvanceClock(120);
    ValidateRect(f.parent.m_hWnd, nullptr);
    hl::MouseInput(f.parent.m_hWnd, WM_LBUTTONDOWN, 3, 3, MK_LBUTTON);
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_FALSE(f.wnd.IsRunning());
    EXPECT_FALSE(IsWindowVisible(f.wnd.m_hWnd));
    // The parent shows again where the window lay.
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(f.parent.m_hWnd, &update, FALSE));
    EXPECT_EQ(TicksAfter(f.wnd, 2000), 0);
  }
}

// ---- the player window around a page change

class TransitionDlg : public CPlayerDlg {
 public:
  explicit TransitionDlg(const docwriter::PageManagerRecord& pages) {
    docwriter::DocumentHeader header;
    header.pageWidth = 40;
    header.pageHeight = 30;
    EXPECT_TRUE(testsupport::LoadIntoPlayer(*this, header, pages));
    EXPECT_TRUE(Create(IDD));
    UpdateWindow();
  }
  using CPlayerDlg::OnPaint;
};

docwriter::PageRecord Page(const std::string& name, uint32_t color, int type = 0, int duration = 500) {
  docwriter::PageRecord p;
  p.name = name;
  p.color = color;
  p.transitionType = type;
  p.transitionDuration = duration;
  return p;
}

// COLORREF red, green, blue as the buffers' blue, green, red bytes.
uint32_t AsPixel(uint32_t colorref) {
  return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

class PlayerTransition : public testing::Test {
 protected:
  void SetUp() override { platform::WindowFrames::Install(); }
  testsupport::ScopedPlayerProfile m_profile;
};

TEST_F(PlayerTransition, PageChangeAnimatesFromTheOldPageToTheNewOne) {
  docwriter::PageManagerRecord m;
  m.pages = {Page("A", 0x0000FF, 3, 200), Page("B", 0x00FF00)};
  TransitionDlg dlg(m);

  dlg.GotoPage(0, -1, -1, PAGE_NEXT, "");

  ASSERT_NE(dlg.m_pTransitionWnd, nullptr);
  CTransitionWnd& wnd = *dlg.m_pTransitionWnd;
  EXPECT_TRUE(wnd.IsRunning());
  EXPECT_EQ(GetDlgCtrlID(wnd.m_hWnd), static_cast<int>(IDC_TRANSITION_WND));
  EXPECT_EQ(PixelAt(wnd.m_dibBefore, 5, 5), AsPixel(0x0000FF));
  EXPECT_EQ(PixelAt(wnd.m_dibAfter, 5, 5), AsPixel(0x00FF00));
  EXPECT_EQ(dlg.m_nTransitionDuration, 200);

  // While it runs the player window draws nothing, and a second change runs without one.
  HDC hdcScreen = GetDC(nullptr);
  HDC hdcMem = CreateCompatibleDC(hdcScreen);
  HBITMAP hBitmap = CreateCompatibleBitmap(hdcScreen, 40, 30);
  SelectObject(hdcMem, hBitmap);
  RECT all{0, 0, 40, 30};
  platform::FillSolidRect(hdcMem, &all, 0x123456);
  dlg.RenderPresentation(hdcMem);
  EXPECT_EQ(GetPixel(hdcMem, 5, 5), static_cast<COLORREF>(0x123456));
  DeleteDC(hdcMem);
  DeleteObject(hBitmap);
  ReleaseDC(nullptr, hdcScreen);
  dlg.m_pageManager.GetCurrentPage()->m_nTransitionType = 0;
  dlg.PrepareTransition();
  EXPECT_EQ(dlg.m_nTransitionType, 3);

  const std::vector<DWORD> ticks = RunToEnd(wnd);
  EXPECT_EQ(ticks.size(), 9u);  // 200 ms: S = 8
  EXPECT_EQ(PixelAt(wnd.m_dibOutput, 5, 29), AsPixel(0x00FF00));
  EXPECT_FALSE(IsWindowVisible(wnd.m_hWnd));
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(dlg.m_hWnd, &update, FALSE));
}

TEST_F(PlayerTransition, TypeBelowOneRunsNone) {
  for (int type : {0, -3}) {
    docwriter::PageManagerRecord m;
    m.pages = {Page("A", 0x0000FF, type), Page("B", 0x00FF00)};
    TransitionDlg dlg(m);
    dlg.GotoPage(0, -1, -1, PAGE_NEXT, "");
    EXPECT_EQ(dlg.m_pTransitionWnd, nullptr) << type;
    EXPECT_EQ(dlg.StartTransition(), nullptr);
  }
}

// The mask is the window's own copy: the pages may all be gone (a document opened by a
// release, the document switch) before the first tick.
TEST_F(PlayerTransition, WipeMaskOutlivesThePagesItCameFrom) {
  docwriter::PageManagerRecord m;
  docwriter::PageRecord a = Page("A", 0x0000FF, 1, 500);
  a.wipe.width = 2;
  a.wipe.height = 1;
  a.wipe.mask = {0, 255};
  a.stretch = 0;
  m.pages = {a, Page("B", 0x00FF00)};
  TransitionDlg dlg(m);
  dlg.PrepareTransition();
  docwriter::PageManagerRecord other;
  other.pages = {Page("C", 0xFF0000)};
  docwriter::DocumentHeader header;
  header.pageWidth = 40;
  header.pageHeight = 30;
  ASSERT_TRUE(testsupport::LoadIntoPlayer(dlg, header, other));
  ASSERT_NE(dlg.StartTransition(), nullptr);
  RunToEnd(*dlg.m_pTransitionWnd);
  // The last tick (threshold 0): odd columns (mask 255) new, even ones (mask 0) old.
  EXPECT_EQ(PixelAt(dlg.m_pTransitionWnd->m_dibOutput, 1, 3), AsPixel(0xFF0000));
  EXPECT_EQ(PixelAt(dlg.m_pTransitionWnd->m_dibOutput, 0, 3), AsPixel(0x0000FF));
}

// The window lies over the client area of the change, not of the first one.
TEST_F(PlayerTransition, FollowsTheClientAreaAfterAResize) {
  docwriter::PageManagerRecord m;
  m.pages = {Page("A", 0x0000FF, 2, 0), Page("B", 0x00FF00, 2, 0)};
  TransitionDlg dlg(m);
  dlg.GotoPage(0, -1, -1, PAGE_NEXT, "");
  RunToEnd(*dlg.m_pTransitionWnd);
  RECT window{}, client{};
  ::GetWindowRect(dlg.m_hWnd, &window);
  ::SetWindowPos(dlg.m_hWnd, nullptr, 0, 0, window.right - window.left + 30, window.bottom - window.top + 20,
                 SWP_NOMOVE | SWP_NOZORDER);
  ::GetClientRect(dlg.m_hWnd, &client);
  dlg.GotoPage(0, -1, -1, PAGE_PREVIOUS, "");
  CTransitionWnd& wnd = *dlg.m_pTransitionWnd;
  RECT r{};
  ::GetClientRect(wnd.m_hWnd, &r);
  EXPECT_EQ(r.right, client.right);
  EXPECT_EQ(r.bottom, client.bottom);
  EXPECT_EQ(wnd.m_dibAfter.GetWidth(), client.right);
  RunToEnd(wnd);
}

// ---- plug-ins

using LogFn = const char* (*)();
using ClearFn = void (*)();

// A presentation folder (mode 0700, as the test's own folder is) and the built plug-in
// copied into it where each case wants it.
class Plugin : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_dir / std::string("show"));
    chmod((m_dir / std::string("show")).c_str(), 0700);
    Win("show");
  }
  void Place(const std::string& rel) {
    const std::string to = m_dir / rel;
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(ZVR_TRANSITION_PLUGIN, to, std::filesystem::copy_options::overwrite_existing);
    chmod(to.c_str(), 0700);
  }
  std::string Win(const std::string& rel) { return platform::UnixToWindows(m_dir / rel); }
  testsupport::TempDir m_dir;
};

struct SearchCase {
  const char* name;
  std::vector<std::string> placed;  // under the test folder
  std::string file;                 // as the page names it; "<dir>" the test folder
  const char* loadedFrom;           // under the test folder; empty: none
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class PluginSearch : public Plugin, public testing::WithParamInterface<SearchCase> {};

TEST_P(PluginSearch, LooksInThePlacesInOrder) {
  const SearchCase& c = GetParam();
  for (const std::string& p : c.placed) Place(p);
  std::string file = c.file;
  if (const size_t at = file.find("<dir>"); at != std::string::npos) file.replace(at, 5, Win(""));
  CTransitionWnd wnd;
  const BOOL loaded = wnd.LoadPlugin(file, Win("show"));
  EXPECT_EQ(loaded != FALSE, *c.loadedFrom != '\0');
  if (*c.loadedFrom) {
    EXPECT_EQ(wnd.PluginPath(), std::filesystem::canonical(m_dir / c.loadedFrom).string());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PluginSearch,
    testing::Values(
        SearchCase{"BareNameInTheFolder", {"show/fade.so"}, "fade.dll", "show/fade.so"},
        SearchCase{"AnyCaseOfDll", {"show/fade.so"}, "FADE.DLL", "show/fade.so"},
        SearchCase{"NameWithoutExtension", {"show/fade.so"}, "fade", "show/fade.so"},
        SearchCase{"OwnPathInsideTheFolder", {"show/sub/fade.so", "show/fade.so"}, "<dir>\\show\\sub\\fade.dll",
                   "show/sub/fade.so"},
        SearchCase{"FolderThatLacksItThenTheFolder", {"show/fade.so"}, "<dir>\\show\\none\\fade.dll",
                   "show/fade.so"},
        SearchCase{"ThenPlugins", {"show/Plugins/fade.so"}, "elsewhere\\fade.dll", "show/Plugins/fade.so"},
        SearchCase{"OutsideTheFolderRefusedThenTheFolder", {"other/fade.so", "show/fade.so"},
                   "<dir>\\other\\fade.dll", "show/fade.so"},
        SearchCase{"OutsideTheFolderOnly", {"other/fade.so"}, "<dir>\\other\\fade.dll", ""},
        SearchCase{"Missing", {}, "fade.dll", ""}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(Plugin, RefusesWhatIsNoSharedObjectOfThisMachine) {
  const std::string mz = m_dir / std::string("show/mz.so");
  std::ofstream(mz, std::ios::binary) << "MZ\x90\x00 not a library";
  chmod(mz.c_str(), 0700);
  CTransitionWnd wnd;
  EXPECT_FALSE(wnd.LoadPlugin("mz.dll", Win("show")));
  EXPECT_FALSE(platform::SharedLibrary::IsNativeSharedObject(mz));
  // A link out of the folder, and a file others may write, are refused too.
  Place("other/fade.so");
  std::filesystem::create_symlink(m_dir / std::string("other/fade.so"), m_dir / std::string("show/link.so"));
  EXPECT_FALSE(wnd.LoadPlugin("link.dll", Win("show")));
  Place("show/open.so");
  chmod((m_dir / std::string("show/open.so")).c_str(), 0722);
  EXPECT_FALSE(wnd.LoadPlugin("open.dll", Win("show")));
  EXPECT_FALSE(wnd.LoadPlugin(std::string(5000, 'x') + ".dll", Win("show")));
}

// The exports are looked up and called in their order; Next gets the progress each tick
// and writes the frame.
TEST_F(Plugin, GetsTheBuffersTheSizeTheSubTypeAndEveryTick) {
  Place("show/wipe.so");
  Fixture f(8, 6);
  f.wnd.m_nMaskStretch = 5;
  f.wnd.SetPlugin("wipe.dll", Win("show"));
  ASSERT_TRUE(f.wnd.Start(100, CTransitionWnd::TRANSITION_PLUGIN));
  ASSERT_FALSE(f.wnd.PluginPath().empty());
  platform::SharedLibrary lib;
  ASSERT_TRUE(lib.Load(Win("show\\wipe.so"), Win("show")));
  auto log = reinterpret_cast<LogFn>(lib.Find("TransitionLog"));
  ASSERT_NE(log, nullptr);
  // What the plug-in reaches through its own dependencies is no export of it.
  EXPECT_EQ(lib.Find("snprintf"), nullptr);
  EXPECT_STREQ(log(), "SetBuffer;SetBufferIn;SetBufferOut;SetDim 8 6;SetType 5;");
  reinterpret_cast<ClearFn>(lib.Find("ClearTransitionLog"))();
  // Halfway: the left half shows the new picture.
  for (int i = 0; i < 5; ++i) {
    hl::AdvanceClock(25);
    MSG msg;
    while (PeekMessage(&msg, f.wnd.m_hWnd, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessage(&msg);
  }
  EXPECT_EQ(PixelAt(f.wnd.m_dibOutput, 3, 2), kNew & 0xFFFFFF);
  EXPECT_EQ(PixelAt(f.wnd.m_dibOutput, 4, 2), kOld & 0xFFFFFF);
  RunToEnd(f.wnd);
  EXPECT_STREQ(log(),
               "Next 0.10;Next 0.20;Next 0.30;Next 0.40;Next 0.50;Next 0.60;Next 0.70;Next 0.80;Next 0.90;Next 1.00;");
}

// A plug-in that cannot be had: the old picture for the duration, then the new page.
TEST_F(Plugin, FailedPluginShowsTheOldPictureForTheDuration) {
  const std::string mz = m_dir / std::string("show/bad.so");
  std::ofstream(mz, std::ios::binary) << "MZ";
  for (const char* file : {"bad.dll", "missing.dll"}) {
    Fixture f(8, 6);
    f.wnd.SetPlugin(file, Win("show"));
    ASSERT_TRUE(f.wnd.Start(200, CTransitionWnd::TRANSITION_PLUGIN));
    EXPECT_EQ(RunToEnd(f.wnd).size(), 21u) << file;
    EXPECT_EQ(PixelAt(f.wnd.m_dibOutput, 3, 3), kOld & 0xFFFFFF);
    EXPECT_FALSE(IsWindowVisible(f.wnd.m_hWnd));
  }
}

}  // namespace
