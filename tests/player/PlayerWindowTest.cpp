// The player window on the headless platform: the display-mode switch, the start
// position, style and system menu, rendering into a clip box, the frame, closing with
// and without a CBK_EXIT object, process priority and the task-switch lock.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/framework/Archive.h"
#include "platform/framework/Profile.h"
#include "platform/gdi/WindowFrames.h"
#include "platform/headless/Headless.h"
#include "platform/services/DisplayModes.h"
#include "platform/services/ProcessPriority.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Keys.h"
#include "platform/win32/Menu.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"
#include "platform/win32/WindowShape.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "document/ObjectKind.h"
#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/PlayerTestSupport.h"
#include "support/TempDir.h"
#include "support/PlayerDlgTest.h"

namespace hl = platform::headless;
using docwriter::DocumentHeader;
using docwriter::PageManagerRecord;
using docwriter::PageRecord;

namespace {

// Drives the player dialog on the headless platform: a test builds a document from records, hands
// it to Load, makes the window with Open or DoModal, then reads back rectangles, styles, regions,
// pixels or recorded service requests. Load comes before Open, because the header's settings take
// effect while the window is being created; the rendering tests skip Open and draw the loaded
// document straight into a memory bitmap. Screen, profile and services are process-wide, so the
// PlayerWindow fixture sets them for each test and resets them afterwards. Behaviour that varies
// with the input is laid out in case tables, whose rows become separately named tests.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// The depth is fixed at 32 bits, so the display is not a palette one. PaletteFallback calls
// SetVirtualScreen itself because it needs 8 bits and RC_PALETTE.
void SetScreen(int width, int height) { platform::SetVirtualScreen(width, height, 32, platform::kDefaultRasterCaps); }

// A dialog that lets tests reach its protected parts.
class TestPlayerDlg : public CPlayerDlg {
 public:
  using CPlayerDlg::ApplyShapeRegion;
};

PageRecord Page(const std::string& name, COLORREF color) {
  PageRecord p;
  p.name = name;
  p.color = color;
  return p;
}

// Reads the document into the dialog as the embedded image would be read.
void Load(CPlayerDlg& dlg, const DocumentHeader& header, const PageManagerRecord& pages = {}) {
  // ASSERT_TRUE needs a function that returns void, which is why loading is wrapped here. A failed
  // load is recorded and ends this helper, not the test that called it.
  ASSERT_TRUE(testsupport::LoadIntoPlayer(dlg, header, pages));
}

DocumentHeader Header(int width = 200, int height = 100) {
  DocumentHeader h;
  h.pageWidth = width;
  h.pageHeight = height;
  return h;
}

// The page name "First" matters to PaletteFallback, which recognises the other document by it.
PageManagerRecord OnePage(COLORREF color = RGB(20, 40, 200)) {
  PageManagerRecord m;
  m.pages = {Page("First", color)};
  return m;
}

// Creates the window (OnInitDialog runs) as a modeless dialog.
void Open(CPlayerDlg& dlg) { ASSERT_TRUE(dlg.Create(CPlayerDlg::IDD)); }

// GetWindowRect answers in screen coordinates, so the result compares directly with the centred
// and remembered positions.
POINT TopLeft(HWND hWnd) {
  RECT r;
  GetWindowRect(hWnd, &r);
  return {r.left, r.top};
}

// PM_NOREMOVE leaves the message in the queue. Taking it out here would keep the later PumpPending
// from delivering it, and the deferred move would not happen.
bool DeferredPositionQueued(HWND hWnd) {
  MSG msg;
  return PeekMessage(&msg, hWnd, WM_APPLY_WINDOW_POS, WM_APPLY_WINDOW_POS, PM_NOREMOVE) != FALSE;
}

// The process's profile in a folder of the test's own, the screen at its default size,
// and the display-mode and priority services of the test.
class PlayerWindow : public testing::Test {
 protected:
  // The profile lives in the temporary folder, so entries written by one test cannot reach
  // another. The services are handed over as pointers to the fixture's members, which therefore
  // have to outlive every dialog made in a test body.
  void SetUp() override {
    auto& p = platform::AppProfile();
    p.SetRegistryKey("Velmorandix");
    p.SetApplicationName("ZVR Player");
    p.SetConfigFolder(m_dir.path());
    SetScreen(kScreenWidth, kScreenHeight);
    platform::SetDisplayModes(&m_modes);
    platform::SetProcessPriority(&m_priority);
  }
  // Runs while the members still exist, so the platform lets go of its pointers to m_modes and
  // m_priority before those are destroyed. Dialogs local to a test body are gone by then, and
  // their restore requests have reached m_modes.
  void TearDown() override {
    platform::SetDisplayModes(nullptr);
    platform::SetProcessPriority(nullptr);
    SetScreen(kScreenWidth, kScreenHeight);
    platform::AppProfile().SetApplicationName("");
    platform::AppProfile().SetConfigFolder("");
  }

  testsupport::TempDir m_dir;
  platform::HeadlessDisplayModes m_modes;
  platform::RecordedProcessPriority m_priority;
};

// ---- display mode

struct DisplayModeCase {
  const char* name;
  SIZE screen;
  int changeDisplayMode;  // the header's value: 0 off, 1 on, 2 on and forced
  // In the cases below 1 asks for 800x600, 2 for 960x720 and 3 for 1024x768; 9 stands for the
  // other numbers, which ask for 640x480.
  int displayMode;
  std::vector<SIZE> supported;
  // The answer to the real set request. The preceding CDS_TEST request is answered from the
  // supported list instead, so a mode can pass the test and still be refused.
  LONG setResult;
  // What is asked of the display: the mode tested and set, nothing, or a test only.
  std::optional<SIZE> requested;
  // True when the real set follows the test request; false with a requested size means that the
  // test failed and nothing more was asked.
  bool set;
  // Expected m_bDisplayModeChanged, which also decides whether the destructor restores the mode.
  // It is true for DISP_CHANGE_RESTART as well as for success.
  bool changed;
  int screenWidthAfter;
};

void PrintTo(const DisplayModeCase& c, std::ostream* os) { *os << c.name; }

class DisplayModeSwitch : public PlayerWindow, public testing::WithParamInterface<DisplayModeCase> {};

// Checks the requests made while the window opens, then the one made when the dialog object is
// destroyed. The inner scope ends the dialog's life early enough for the restore request to be
// examined.
TEST_P(DisplayModeSwitch, TestsSetsAndRestoresAsTheScreenAndDocumentDecide) {
  const DisplayModeCase& c = GetParam();
  SetScreen(c.screen.cx, c.screen.cy);
  m_modes.m_supported = c.supported;
  m_modes.m_setResult = c.setResult;
  {
    CPlayerDlg dlg;
    DocumentHeader h = Header();
    h.changeDisplayMode = c.changeDisplayMode;
    h.displayMode = c.displayMode;
    Load(dlg, h, OnePage());
    Open(dlg);

    EXPECT_EQ(dlg.m_bDisplayModeChanged, c.changed ? TRUE : FALSE);
    EXPECT_EQ(dlg.m_nScreenWidth, c.screenWidthAfter);
    // No requested size gives 0 requests, a size that is tested and then set gives 2, and a size
    // the display lacks gives 1, the test alone.
    size_t expectedRequests = !c.requested ? 0 : c.set ? 2 : 1;
    ASSERT_EQ(m_modes.m_requests.size(), expectedRequests);
    for (size_t i = 0; i < m_modes.m_requests.size(); ++i) {
      const auto& r = m_modes.m_requests[i];
      EXPECT_FALSE(r.restore);
      EXPECT_EQ(r.fields, DM_PELSWIDTH | DM_PELSHEIGHT);
      EXPECT_EQ(r.width, c.requested->cx);
      EXPECT_EQ(r.height, c.requested->cy);
      // The order is fixed: first the request that only asks whether the mode would work, then the
      // one that switches.
      EXPECT_EQ(r.flags, i == 0 ? CDS_TEST : CDS_FULLSCREEN);
    }
    // Emptied so that whatever is recorded after the scope closes can come only from the dialog's
    // destruction.
    m_modes.m_requests.clear();
  }
  // Only a switched mode is put back, when the window object goes.
  ASSERT_EQ(m_modes.m_requests.size(), c.changed ? 1u : 0u);
  if (c.changed) {
    EXPECT_TRUE(m_modes.m_requests[0].restore);
  }
}

const SIZE k640{640, 480};
const SIZE k800{800, 600};
const SIZE k960{960, 720};
const SIZE k1024{1024, 768};

// Mode 1 is 800 wide: a 1024 screen switches down to it, an 800 screen asks for nothing, and a 640
// screen is switched only when forced with 2. RestartRequiredKeepsTheSize counts as changed and is
// restored, yet the dialog's screen width stays 1024, because the new size is not in effect.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayModeSwitch,
    testing::Values(
        DisplayModeCase{"ScreenAlreadyAsWide", k800, 1, 1, {k800}, DISP_CHANGE_SUCCESSFUL, std::nullopt, false, false, 800},
        DisplayModeCase{"WiderScreenSwitches", k1024, 1, 1, {k800}, DISP_CHANGE_SUCCESSFUL, k800, true, true, 800},
        DisplayModeCase{"NarrowerScreenStays", k640, 1, 1, {k800}, DISP_CHANGE_SUCCESSFUL, std::nullopt, false, false, 640},
        DisplayModeCase{"NarrowerScreenForced", k640, 2, 1, {k800}, DISP_CHANGE_SUCCESSFUL, k800, true, true, 800},
        DisplayModeCase{"ModeTheDisplayLacks", k1024, 1, 2, {k800}, DISP_CHANGE_SUCCESSFUL, k960, false, false, 1024},
        DisplayModeCase{"RestartRequiredKeepsTheSize", k1024, 1, 1, {k800}, DISP_CHANGE_RESTART, k800, true, true, 1024},
        DisplayModeCase{"SetRefused", k1024, 1, 1, {k800}, DISP_CHANGE_FAILED, k800, true, false, 1024},
        DisplayModeCase{"OtherNumbersAre640", k1024, 1, 9, {k640}, DISP_CHANGE_SUCCESSFUL, k640, true, true, 640},
        DisplayModeCase{"Mode1024", {1280, 1024}, 1, 3, {k1024}, DISP_CHANGE_SUCCESSFUL, k1024, true, true, 1024},
        DisplayModeCase{"SwitchOff", k1024, 0, 1, {k800}, DISP_CHANGE_SUCCESSFUL, std::nullopt, false, false, 1024}),
    [](const testing::TestParamInfo<DisplayModeCase>& info) { return std::string(info.param.name); });

// The 400x300 page is centred on the switched 800x600 screen: (800 - 400) / 2 = 200 and (600 -
// 300) / 2 = 150. Centring on the former 1024x768 would give 312 and 234, so this shows that the
// mode is switched before the window is placed.
TEST_F(PlayerWindow, ASwitchedModeSizesTheScreenTheWindowIsCentredOn) {
  m_modes.m_supported = {k800};
  CPlayerDlg dlg;
  DocumentHeader h = Header(400, 300);
  h.changeDisplayMode = 1;
  h.displayMode = 1;
  Load(dlg, h, OnePage());
  Open(dlg);
  POINT p = TopLeft(dlg.m_hWnd);
  EXPECT_EQ(p.x, 200);
  EXPECT_EQ(p.y, 150);
}

// ---- start position

struct PositionCase {
  const char* name;
  bool remember;
  // Without a value no entry is written, which differs from writing -1, although both end in
  // centring.
  std::optional<int> profileX, profileY;  // entries written before the start
  SIZE page;
  POINT atStart;  // right after OnInitDialog
  // True when the position is held in m_pDeferredPos with a WM_APPLY_WINDOW_POS message queued,
  // rather than applied during OnInitDialog.
  bool deferred;
  POINT atEnd;  // once the queued messages ran
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class StartPosition : public PlayerWindow, public testing::WithParamInterface<PositionCase> {};

// A target of exactly (0, 0) is not applied in OnInitDialog; it is stored and carried out by a
// queued message. The test therefore looks at the window twice, before and after the queue is
// pumped.
TEST_P(StartPosition, FollowsTheProfileOrCentresWithZeroZeroDeferred) {
  const PositionCase& c = GetParam();
  // The entries go into the section that the header names as profileSection, and have to be there
  // before Open, when the start position is chosen. The not-remembered case writes them too, to
  // show that they are then ignored.
  if (c.profileX) platform::WriteProfileInt("Show", "X", *c.profileX);
  if (c.profileY) platform::WriteProfileInt("Show", "Y", *c.profileY);
  CPlayerDlg dlg;
  DocumentHeader h = Header(c.page.cx, c.page.cy);
  h.rememberPosition = c.remember ? 1 : 0;
  h.profileSection = "Show";
  Load(dlg, h, OnePage());
  // The window is made elsewhere, so that a position left for later shows.
  dlg.m_template.x = 33;
  dlg.m_template.y = 44;
  Open(dlg);

  POINT start = TopLeft(dlg.m_hWnd);
  EXPECT_EQ(start.x, c.atStart.x);
  EXPECT_EQ(start.y, c.atStart.y);
  EXPECT_EQ(dlg.m_pDeferredPos != nullptr, c.deferred);
  // Checked before PumpPending, which would consume the message. The stored position and the
  // queued message have to appear together.
  EXPECT_EQ(DeferredPositionQueued(dlg.m_hWnd), c.deferred);

  platform::PumpPending();
  POINT end = TopLeft(dlg.m_hWnd);
  EXPECT_EQ(end.x, c.atEnd.x);
  EXPECT_EQ(end.y, c.atEnd.y);
  // The stored position is gone once its message has been handled, so it cannot be applied a
  // second time.
  EXPECT_EQ(dlg.m_pDeferredPos, nullptr);
  RECT client;
  GetClientRect(dlg.m_hWnd, &client);
  // The client area has the page's size on both the immediate and the deferred path.
  EXPECT_EQ(client.right, c.page.cx);
  EXPECT_EQ(client.bottom, c.page.cy);
}

// A 200x100 page centres at ((1024 - 200) / 2, (768 - 100) / 2) = (412, 334). Deferral depends on
// both coordinates being zero: (0, 80) is applied at once, while a 1024x768 page centres at (0, 0)
// and is deferred. An X of -1 discards the valid Y of 80 as well. The 1100x800 page centres at
// (-38, -16), or lands at (0, 0) without deferral on the remembered path.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartPosition,
    testing::Values(
        PositionCase{"RememberedPlace", true, 120, 80, {200, 100}, {120, 80}, false, {120, 80}},
        PositionCase{"RememberedMissingCentres", true, std::nullopt, std::nullopt, {200, 100}, {412, 334}, false, {412, 334}},
        PositionCase{"RememberedMinusOneCentres", true, -1, 80, {200, 100}, {412, 334}, false, {412, 334}},
        PositionCase{"RememberedZeroZeroDeferred", true, 0, 0, {200, 100}, {33, 44}, true, {0, 0}},
        PositionCase{"RememberedZeroXOnlyAtOnce", true, 0, 80, {200, 100}, {0, 80}, false, {0, 80}},
        PositionCase{"NotRememberedCentres", false, 120, 80, {200, 100}, {412, 334}, false, {412, 334}},
        PositionCase{"CentredAtZeroZeroDeferred", false, std::nullopt, std::nullopt, {1024, 768}, {33, 44}, true, {0, 0}},
        // The plain centring can leave the screen; the framework's keeps the window on it.
        PositionCase{"LargerPageCentredOffScreen", false, std::nullopt, std::nullopt, {1100, 800}, {-38, -16}, false, {-38, -16}},
        PositionCase{"LargerPageRememberedStaysOnScreen", true, -1, -1, {1100, 800}, {0, 0}, false, {0, 0}}),
    [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

// The reading default of -7 tells a missing entry from a written one. Each round uses its own
// section, so the remembered round cannot supply what the other one finds.
TEST_F(PlayerWindow, ClosingWritesThePositionOnlyWhenRemembered) {
  for (bool remember : {false, true}) {
    CPlayerDlg dlg;
    DocumentHeader h = Header();
    h.rememberPosition = remember ? 1 : 0;
    h.profileSection = remember ? "Kept" : "NotKept";
    Load(dlg, h, OnePage());
    Open(dlg);
    // Moved away from the centred start, so that the values read back must be the position at
    // closing. The zero size is ignored because of SWP_NOSIZE.
    SetWindowPos(dlg.m_hWnd, nullptr, 300, 210, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.OnOK();
    EXPECT_EQ(platform::GetProfileInt(h.profileSection, "X", -7), remember ? 300 : -7);
    EXPECT_EQ(platform::GetProfileInt(h.profileSection, "Y", -7), remember ? 210 : -7);
  }
}

// ---- style, size and system menu

struct StyleCase {
  const char* name;
  int caption;
  int minimizeBox;
  std::vector<UINT> menu;  // what the system menu offers (separators left out)
  // The difference from the menu list's length is the number of separators: 5 items for 4
  // commands, 4 for 3, and none where there is no minimise box.
  int menuItems;           // with separators
};

void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class WindowStyle : public PlayerWindow, public testing::WithParamInterface<StyleCase> {};

TEST_P(WindowStyle, CaptionAndMinimiseBoxShapeTheFrameAndTheSystemMenu) {
  const StyleCase& c = GetParam();
  CPlayerDlg dlg;
  DocumentHeader h = Header(320, 240);
  h.caption = c.caption;
  h.minimizeBox = c.minimizeBox;
  Load(dlg, h, OnePage());
  Open(dlg);

  DWORD style = static_cast<DWORD>(GetWindowLongPtr(dlg.m_hWnd, GWL_STYLE));
  // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole mask
  // keeps a window that has just one of them from counting as captioned.
  EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, c.caption != 0);
  EXPECT_EQ((style & WS_MINIMIZEBOX) != 0, c.minimizeBox != 0);
  EXPECT_TRUE(style & WS_CLIPCHILDREN);
  RECT client, window;
  GetClientRect(dlg.m_hWnd, &client);
  GetWindowRect(dlg.m_hWnd, &window);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240);
  // Without a caption the window is the page and nothing else.
  EXPECT_EQ(window.right - window.left == 320, !c.caption);
  EXPECT_EQ(platform::SystemMenuCommands(dlg.m_hWnd), c.menu);
  // FALSE asks for the window's current menu; TRUE would reset it to the default and discard the
  // dialog's changes.
  EXPECT_EQ(GetMenuItemCount(GetSystemMenu(dlg.m_hWnd, FALSE)), c.menuItems);
}

// Restore and Minimise come with the minimise box, Move comes with the caption, and Close is
// offered in all four combinations.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowStyle,
    testing::Values(StyleCase{"CaptionAndMinimiseBox", 1, 1, {SC_RESTORE, SC_MOVE, SC_MINIMIZE, SC_CLOSE}, 5},
                    StyleCase{"MinimiseBoxOnly", 0, 1, {SC_RESTORE, SC_MINIMIZE, SC_CLOSE}, 4},
                    StyleCase{"CaptionOnly", 1, 0, {SC_MOVE, SC_CLOSE}, 2},
                    StyleCase{"Neither", 0, 0, {SC_CLOSE}, 1}),
    [](const testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

// Mode 1 sets the topmost style while the window is created, and mode 0 leaves it off.
TEST_F(PlayerWindow, ZOrderModeKeepsTheWindowAboveOthers) {
  for (int mode : {0, 1}) {
    CPlayerDlg dlg;
    DocumentHeader h = Header();
    h.zOrderAgain = mode;
    Load(dlg, h, OnePage());
    Open(dlg);
    EXPECT_EQ((GetWindowLongPtr(dlg.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, mode == 1) << mode;
  }
}

TEST_F(PlayerWindow, ShapeRegionGoesToTheWindowUnlessEmpty) {
  TestPlayerDlg dlg;
  Load(dlg, Header(), OnePage());
  Open(dlg);
  // Left and right are both 5, so the region covers nothing. Setting it would make the whole
  // window vanish; the dialog leaves the window without a region, which GetWindowRgn reports as
  // ERROR.
  dlg.ApplyShapeRegion(CreateRectRgn(5, 5, 5, 9));
  EXPECT_EQ(GetWindowRgn(dlg.m_hWnd, CreateRectRgn(0, 0, 0, 0)), ERROR);

  HRGN shape = CreateRectRgn(0, 0, 50, 20);
  HRGN part = CreateRectRgn(10, 20, 30, 60);
  // The union of 50x20 at the top and a 20x40 piece below it is not a single rectangle, so reading
  // it back must give COMPLEXREGION.
  CombineRgn(shape, shape, part, RGN_OR);
  DeleteObject(part);
  // CombineRgn writes into an existing region, hence the empty one made first. The copy is needed
  // because the handle in shape is no longer valid after ApplyShapeRegion.
  HRGN expected = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(expected, shape, nullptr, RGN_COPY);
  dlg.ApplyShapeRegion(shape);  // the dialog deletes what it was given
  // GetObjectType gives 0 for a handle that is no longer an object. It is asked before the next
  // region is created, since a new object may receive the same handle value.
  EXPECT_EQ(GetObjectType(shape), 0u);
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(dlg.m_hWnd, got), COMPLEXREGION);
  EXPECT_TRUE(EqualRgn(got, expected));
  DeleteObject(got);
  DeleteObject(expected);
}

// The document's mask (bytes 250..255 transparent) or, without one, its polygon
// shapes a window without caption; a captioned window keeps its rectangle.
TEST_F(PlayerWindow, TheDocumentsMaskOrPolygonShapesTheWindow) {
  struct Case {
    const char* name;
    bool mask;
    bool polygon;
    int caption;
    int expected;  // region complexity read back, ERROR for none
  };
  // The captioned case supplies both mask and polygon and still expects no region. The case with
  // neither has shapedWindow set, so the flag alone does not shape the window.
  const Case cases[] = {
      {"mask", true, false, 0, COMPLEXREGION},
      {"mask wins over the polygon", true, true, 0, COMPLEXREGION},
      {"polygon", false, true, 0, COMPLEXREGION},
      {"neither", false, false, 0, ERROR},
      {"captioned", true, true, 1, ERROR},
  };
  for (const Case& c : cases) {
    PageManagerRecord pages = OnePage();
    docwriter::ShapeMaskRecord mask;
    mask.width = 4;
    mask.height = 2;
    // Row 0: opaque, 250 (transparent), opaque, opaque; row 1: all transparent but the first.
    mask.bytes = {0, 250, 10, 249, 0, 255, 251, 253};
    if (c.mask) pages.shapeMask = mask;
    // A right triangle with its long side running from (20, 0) to (0, 20).
    if (c.polygon) pages.polygon = {{{0, 0}}, {{20, 0}}, {{0, 20}}};
    DocumentHeader h = Header();
    h.caption = c.caption;
    h.shapedWindow = 1;
    CPlayerDlg dlg;
    Load(dlg, h, pages);
    Open(dlg);
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(dlg.m_hWnd, got), c.expected) << c.name;
    if (c.expected != ERROR && c.mask) {
      // The opaque bytes are those below 250, so 249 still counts. Row 0 keeps columns 0, 2 and 3,
      // giving the rectangles (0,0)-(1,1) and (2,0)-(4,1); row 1 keeps column 0, giving
      // (0,1)-(1,2). Exact equality also proves that the polygon added nothing when both were
      // supplied.
      HRGN expected = CreateRectRgn(0, 0, 1, 1);
      HRGN part = CreateRectRgn(2, 0, 4, 1);
      CombineRgn(expected, expected, part, RGN_OR);
      DeleteObject(part);
      part = CreateRectRgn(0, 1, 1, 2);
      CombineRgn(expected, expected, part, RGN_OR);
      DeleteObject(part);
      EXPECT_TRUE(EqualRgn(got, expected)) << c.name;
      DeleteObject(expected);
    }
    if (c.expected != ERROR && !c.mask) {
      // Points well away from the edges are probed, so the result does not hang on how the slanted
      // side is rounded: 2 + 2 lies below the line x + y = 20, and 18 + 18 lies beyond it.
      EXPECT_TRUE(PtInRegion(got, 2, 2)) << c.name;
      EXPECT_FALSE(PtInRegion(got, 18, 18)) << c.name;
    }
    DeleteObject(got);
  }
}

// ---- rendering

// A 32-bit memory context of the given size, filled with a colour.
struct MemoryTarget {
  // The fill colour marks pixels that a render has not touched, so tests pick one that the
  // document does not draw.
  MemoryTarget(int width, int height, COLORREF fill) : w(width), h(height) {
    hdc = CreateCompatibleDC(nullptr);
    // The bitmap is made to match the screen DC, not hdc: a new memory DC holds a 1x1 monochrome
    // bitmap, and a bitmap compatible with that would have no colours.
    bitmap = CreateCompatibleBitmap(screenDc(), width, height);
    old = SelectObject(hdc, bitmap);
    RECT all{0, 0, width, height};
    platform::FillSolidRect(hdc, &all, fill);
  }
  ~MemoryTarget() {
    // The original bitmap goes back first, because a bitmap cannot be deleted while it is selected
    // into a DC.
    SelectObject(hdc, old);
    DeleteObject(bitmap);
    DeleteDC(hdc);
  }
  static HDC screenDc() {
    // Fetched once and shared by all targets, so creating many of them does not take a new screen
    // DC each time.
    static HDC screen = GetDC(nullptr);
    return screen;
  }
  COLORREF At(int x, int y) const { return GetPixel(hdc, x, y); }
  int w, h;
  HDC hdc;
  HBITMAP bitmap;
  HBITMAP old;
};

// Renders the page once in full and then through several clip boxes. Inside the box each pixel
// must equal the full render, and outside it the fill must survive. No window is created; the
// loaded document is enough for RenderPresentation.
TEST_F(PlayerWindow, RenderingAClipBoxGivesThatPartOfTheFullRender) {
  const COLORREF page = RGB(30, 120, 210);
  const COLORREF untouched = RGB(255, 0, 255);
  CPlayerDlg dlg;
  DocumentHeader h = Header(64, 48);
  h.frame = 1;
  Load(dlg, h, OnePage(page));

  MemoryTarget full(64, 48, untouched);
  dlg.RenderPresentation(full.hdc);
  // The boxes cover the whole page, an interior part without frame pixels, the bottom right corner
  // with two frame edges, and the single pixel (0, 20) on the left edge. A frame drawn around the
  // clip box instead of the page would fail the interior one.
  for (const RECT& clip : {RECT{0, 0, 64, 48}, RECT{10, 5, 40, 30}, RECT{50, 40, 64, 48}, RECT{0, 20, 1, 21}}) {
    MemoryTarget part(64, 48, untouched);
    IntersectClipRect(part.hdc, clip.left, clip.top, clip.right, clip.bottom);
    dlg.RenderPresentation(part.hdc);
    SelectClipRgn(part.hdc, nullptr);  // pixels outside a clip region do not read
    int wrong = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        // Right and bottom are exclusive, as in the clip rectangle itself.
        bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
        if (part.At(x, y) != (inside ? full.At(x, y) : untouched)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << clip.left << "," << clip.top << " " << clip.right << "," << clip.bottom;
  }
}

TEST_F(PlayerWindow, FrameRunsAlongTheClientEdgesLastColumnAndRowIncluded) {
  const COLORREF page = RGB(250, 240, 10);
  for (int frame : {0, 1}) {
    CPlayerDlg dlg;
    DocumentHeader h = Header(64, 48);
    h.frame = frame;
    Load(dlg, h, OnePage(page));
    MemoryTarget target(64, 48, RGB(1, 2, 3));
    dlg.RenderPresentation(target.hdc);
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        // For a 64x48 page the last column is 63 and the last row 47. A frame drawn to 64 and 48
        // would fall outside the bitmap, and those two sides would be missing.
        bool edge = x == 0 || y == 0 || x == 63 || y == 47;
        ASSERT_EQ(target.At(x, y), frame && edge ? RGB(0, 0, 0) : page) << frame << " at " << x << "," << y;
      }
    }
  }
}

// The window's render draws the page manager's three layers over the page colour:
// the master page's object under the page's, the master layer's over both.
TEST_F(PlayerWindow, RenderingDrawsMasterPagePageAndMasterLayerInOrder) {
  auto box = [](std::array<int32_t, 4> rect, COLORREF fill, const char* name) {
    docwriter::ObjectRecord o;
    o.kind = OBJ_RECTANGLE;
    o.rect = rect;
    o.name = name;
    o.params[0] = 3;  // filled, no frame
    o.colors[0] = fill;
    return o;
  };
  const COLORREF page = RGB(200, 200, 200), under = RGB(255, 0, 0), mid = RGB(0, 255, 0), over = RGB(0, 0, 255);
  PageManagerRecord pages = OnePage(page);
  // The three boxes overlap in steps: under covers x from 0 to 30, mid from 10 to 40, over from 20
  // to 50. Each pair of neighbouring layers thus has a stretch where the later one must hide the
  // earlier.
  pages.masterPage.objects = {box({0, 0, 30, 10}, under, "under")};
  pages.pages[0].objects = {box({10, 0, 40, 10}, mid, "mid")};
  pages.masterLayer.objects = {box({20, 0, 50, 10}, over, "over")};
  CPlayerDlg dlg;
  Load(dlg, Header(64, 48), pages);
  MemoryTarget target(64, 48, RGB(1, 2, 3));
  dlg.RenderPresentation(target.hdc);
  // At x = 5 only the master page's box is present, at 15 the page's lies above it, at 25 all
  // three meet and the master layer's wins, at 45 it stands alone, and at 55 the page colour
  // shows.
  EXPECT_EQ(target.At(5, 5), under);
  EXPECT_EQ(target.At(15, 5), mid);
  EXPECT_EQ(target.At(25, 5), over);
  EXPECT_EQ(target.At(45, 5), over);
  EXPECT_EQ(target.At(55, 5), page);
  EXPECT_EQ(target.At(5, 30), page);
}

// An empty page manager has no page colour to fill with either, so both the first and the last
// pixel keep the target's fill.
TEST_F(PlayerWindow, WithoutACurrentPageNothingIsDrawn) {
  CPlayerDlg dlg;
  Load(dlg, Header(64, 48), PageManagerRecord{});
  MemoryTarget target(64, 48, RGB(9, 9, 9));
  dlg.RenderPresentation(target.hdc);
  EXPECT_EQ(target.At(0, 0), RGB(9, 9, 9));
  EXPECT_EQ(target.At(63, 47), RGB(9, 9, 9));
}

TEST_F(PlayerWindow, PaintingPutsTheRenderIntoTheWindowAndRepaintsOnlyWhatWasInvalid) {
  platform::WindowFrames::Install();
  const COLORREF page = RGB(10, 200, 90);
  CPlayerDlg dlg;
  DocumentHeader h = Header(80, 60);
  h.frame = 1;
  Load(dlg, h, OnePage(page));
  Open(dlg);
  // Delivers the first paint, so the frame holds the complete render before it is compared.
  platform::PumpPending();
  auto frame = platform::WindowFrames::Get(dlg.m_hWnd);
  ASSERT_TRUE(frame);
  MemoryTarget full(80, 60, RGB(0, 0, 0));
  dlg.RenderPresentation(full.hdc);
  // The frame stores its own pixel format, so values are converted to COLORREF to compare with
  // GetPixel. The marker 0x123456 further down is written and read raw, without conversion.
  auto pixel = [&](int x, int y) { return platform::RgbFromPixel(frame->Pixel(x, y)); };
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 80; ++x) {
      ASSERT_EQ(pixel(x, y), full.At(x, y)) << x << "," << y;
    }
  }

  // The frame keeps what it shows; a repaint of a part touches that part only.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) frame->SetPixel(x, y, 0x123456);
  // Right and bottom are exclusive: x = 19 and 30, and y = 9 and 25, are the nearest pixels
  // outside on each side, and all four must keep the marker.
  RECT part{20, 10, 30, 25};
  InvalidateRect(dlg.m_hWnd, &part, FALSE);
  platform::PumpPending();
  EXPECT_EQ(pixel(25, 15), page);
  EXPECT_EQ(frame->Pixel(19, 15), 0x123456u);
  EXPECT_EQ(frame->Pixel(30, 15), 0x123456u);
  EXPECT_EQ(frame->Pixel(25, 9), 0x123456u);
  EXPECT_EQ(frame->Pixel(25, 25), 0x123456u);
}

// ---- closing

// An idle handler's last step: the loop goes on with its timers; a dialog that is
// still open long after is a failure, ended with a quit.
bool GiveUp(int step) {
  // The callers pass the counter after incrementing it, so 20 is reached on the twentieth idle
  // call. The quit ends DoModal, which lets the test report a failure instead of hanging.
  if (step == 20) {
    ADD_FAILURE() << "the dialog did not end";
    PostQuitMessage(0);
    return true;
  }
  return false;
}

struct CloseCase {
  const char* name;
  bool exitOnMasterLayer;
  bool exitOnPage;
  // IDCANCEL means that Escape itself closed the dialog; IDOK means that it stayed open and the
  // Exit command posted afterwards closed it.
  INT_PTR result;  // what the modal loop ends with
  bool scriptRan;
  bool group = false;  // the exit object is a group of a hidden prompt
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class EscapeKey : public PlayerWindow, public testing::WithParamInterface<CloseCase> {};

// The object starts hidden so that its appearance after Escape can be observed. A group refers to
// its members by name, so an object called "Prompt" has to be added to the same layer.
docwriter::ObjectRecord ExitObject(bool group) {
  docwriter::ObjectRecord o;
  o.name = "CBK_EXIT";
  o.hidden = 1;
  o.rect = {10, 10, 40, 30};
  o.withFirstScripts = true;
  o.scripts[1] = docwriter::MarkedScript("exit script");
  if (group) {
    o.kind = OBJ_GROUP;
    o.members = {"Prompt"};
  }
  return o;
}

docwriter::ObjectRecord Prompt() {
  docwriter::ObjectRecord o;
  o.name = "Prompt";
  o.hidden = 1;
  o.rect = {20, 20, 60, 40};
  return o;
}

// Escape closes the dialog unless the master layer holds an object named CBK_EXIT; in that case
// the object is shown and its script runs, and closing is left to the document. An exit object on
// an ordinary page does not count.
TEST_P(EscapeKey, ClosesUnlessTheMasterLayerHasAnExitObject) {
  const CloseCase& c = GetParam();
  PageManagerRecord pages = OnePage();
  if (c.exitOnMasterLayer) pages.masterLayer.objects.push_back(ExitObject(c.group));
  if (c.group) pages.masterLayer.objects.push_back(Prompt());
  if (c.exitOnPage) pages.pages[0].objects.push_back(ExitObject(false));
  testsupport::RecordingPlayerDlg dlg;
  Load(dlg, Header(), pages);

  // Escape once the window runs; then, should it still run, the Exit command.
  int step = 0;
  bool openAfterEscape = false;
  // The handler runs whenever the modal loop has nothing to do, so each step sees the effects of
  // the one before. It captures locals by reference and is therefore removed right after DoModal
  // returns.
  hl::SetIdleHandler([&] {
    switch (step++) {
      case 0: hl::KeyInput(WM_KEYDOWN, VK_ESCAPE); return true;
      case 1:
        // Reached only if the loop survived Escape; otherwise the flag keeps its initial false.
        // This is why it must agree with an IDOK result.
        openAfterEscape = IsWindowVisible(dlg.m_hWnd) && theApp.m_pPlayerDlg == &dlg;
        PostMessage(dlg.m_hWnd, WM_COMMAND, IDOK, 0);
        return true;
      default: return GiveUp(step);
    }
  });
  EXPECT_EQ(dlg.DoModal(), c.result);
  hl::SetIdleHandler(nullptr);
  EXPECT_EQ(openAfterEscape, c.result == IDOK);
  EXPECT_EQ(dlg.m_ran, c.scriptRan ? std::vector<std::string>{"exit script"} : std::vector<std::string>{});
  if (c.exitOnMasterLayer) {
    CPageObject* exit = dlg.m_pageManager.m_pMasterLayer->FindObject("CBK_EXIT", FALSE);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->m_bHidden, 0);
    // A group shows its members.
    if (c.group) {
      EXPECT_EQ(dlg.m_pageManager.m_pMasterLayer->FindObject("Prompt", FALSE)->m_bHidden, 0);
    }
  }
  // OnCancel forgets the window; OnOK leaves it until the object goes.
  EXPECT_EQ(theApp.m_pPlayerDlg, c.result == IDOK ? &dlg : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapeKey,
                         testing::Values(CloseCase{"NoExitObject", false, false, IDCANCEL, false},
                                         CloseCase{"ExitObjectOnMasterLayer", true, false, IDOK, true},
                                         CloseCase{"ExitGroupOnMasterLayer", true, false, IDOK, true, true},
                                         CloseCase{"ExitObjectOnOrdinaryPage", false, true, IDCANCEL, false}),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// Enter in a dialog normally triggers IDOK. Here the window must still be visible at the next idle
// step, and the IDCANCEL result shows that the posted WM_CLOSE ended the loop.
TEST_F(PlayerWindow, EnterNeverEndsTheDialog) {
  CPlayerDlg dlg;
  Load(dlg, Header(), OnePage());
  int step = 0;
  bool openAfterEnter = false;
  hl::SetIdleHandler([&] {
    switch (step++) {
      case 0: hl::KeyInput(WM_KEYDOWN, VK_RETURN); return true;
      case 1:
        openAfterEnter = IsWindowVisible(dlg.m_hWnd);
        PostMessage(dlg.m_hWnd, WM_CLOSE, 0, 0);
        return true;
      default: return GiveUp(step);
    }
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  hl::SetIdleHandler(nullptr);
  EXPECT_TRUE(openAfterEnter);
}

// ---- the 256-colour fallback

struct FallbackCase {
  const char* name;
  bool paletteScreen;
  // Mode 1 replaces the whole document, 2 changes to a named page of the same document, and 0 does
  // nothing.
  int mode;
  const char* title;  // once the window is open
  const char* page;
};

void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class PaletteFallback : public PlayerWindow, public testing::WithParamInterface<FallbackCase> {};

// The title tells which document is loaded and the page name tells which page is current, so the
// two kinds of fallback cannot be confused.
TEST_P(PaletteFallback, TakesTheOtherDocumentOrPageOnlyOnAPaletteScreen) {
  const FallbackCase& c = GetParam();
  DocumentHeader other = Header();
  other.title = "Fallback";
  const docwriter::Bytes doc = docwriter::WriteDocument(other, OnePage());
  // The string is built from the iterator range and not from a C string, because a document
  // contains zero bytes that would cut it short.
  m_dir.WriteFile("few-colours.zvd", std::string(doc.begin(), doc.end()));
  SetScreen(kScreenWidth, kScreenHeight);
  // The palette screen has to be in place before the document is loaded and opened. The fixture's
  // TearDown puts the 32-bit screen back.
  if (c.paletteScreen) platform::SetVirtualScreen(kScreenWidth, kScreenHeight, 8, platform::kDefaultRasterCaps | RC_PALETTE);

  CPlayerDlg dlg;
  DocumentHeader h = Header();
  h.title = "Main";
  h.paletteFallbackMode = c.mode;
  h.paletteFallbackDoc = platform::UnixToWindows(m_dir / "few-colours.zvd");
  // Written in lower case while the page is called "Low": the Page case passes only if the name is
  // matched without regard to case.
  h.paletteFallbackPage = "low";
  PageManagerRecord pages;
  pages.pages = {Page("Full", RGB(1, 2, 3)), Page("Low", RGB(4, 5, 6))};
  Load(dlg, h, pages);
  Open(dlg);
  EXPECT_EQ(dlg.m_strTitle, c.title);
  EXPECT_EQ(dlg.m_pageManager.GetCurrentPage()->m_strName, c.page);
}

// In the Document case both values come from the other file, whose single page is "First". On a
// true-colour screen modes 1 and 2 leave the main document on its opening page.
INSTANTIATE_TEST_SUITE_P(Cases, PaletteFallback,
                         testing::Values(FallbackCase{"Document", true, 1, "Fallback", "First"},
                                         FallbackCase{"Page", true, 2, "Main", "Low"},
                                         FallbackCase{"NoneAsked", true, 0, "Main", "Full"},
                                         FallbackCase{"TrueColourScreen", false, 1, "Main", "Full"},
                                         FallbackCase{"TrueColourScreenPage", false, 2, "Main", "Full"}),
                         [](const testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

// ---- process priority and task switching

TEST_F(PlayerWindow, PriorityClassFollowsTheDocument) {
  struct Case {
    int priority;
    DWORD expected;
  };
  // Priority 1 makes no request at all, so the recorder keeps the 0 set before each round; 0 asks
  // for the high class and 2 for the idle class.
  for (Case c : {Case{0, HIGH_PRIORITY_CLASS}, Case{1, 0}, Case{2, IDLE_PRIORITY_CLASS}}) {
    m_priority.m_dwClass = 0;  // untouched unless the document asks
    CPlayerDlg dlg;
    DocumentHeader h = Header();
    h.priority = c.priority;
    Load(dlg, h, OnePage());
    Open(dlg);
    EXPECT_EQ(m_priority.m_dwClass, c.expected) << c.priority;
  }
}

TEST_F(PlayerWindow, TaskSwitchLockLastsUntilTheClose) {
  for (int lock : {0, 1}) {
    CPlayerDlg dlg;
    DocumentHeader h = Header();
    h.lockTaskSwitch = lock;
    Load(dlg, h, OnePage());
    Open(dlg);
    EXPECT_EQ(platform::TaskSwitchLocked(), lock == 1);
    // OnOK is called while the dialog object still exists, so the check after it proves that
    // closing releases the lock, without waiting for the destructor.
    dlg.OnOK();
    EXPECT_FALSE(platform::TaskSwitchLocked());
  }
}

// The dialog is neither loaded nor opened: the cursor table is filled without a document. Slot 0
// and slots 12 to 16 stay null.
TEST_F(PlayerWindow, CursorTableHoldsTheProgramsCursorsWithTheirHotSpots) {
  CPlayerDlg dlg;
  struct Hot {
    int index;
    int x, y;
  };
  for (Hot h : {Hot{1, 0, 0}, Hot{2, 0, 0}, Hot{3, 15, 6}, Hot{4, 16, 6}, Hot{5, 7, 31}, Hot{6, 0, 0}, Hot{7, 0, 0},
                Hot{8, 16, 15}, Hot{9, 6, 3}, Hot{10, 15, 16}, Hot{11, 15, 15}, Hot{17, 15, 16}}) {
    const platform::CursorImage* image = platform::FindCursorImage(g_hCursorTable[h.index]);
    ASSERT_NE(image, nullptr) << h.index;
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 32);
    EXPECT_EQ(image->xHotSpot, h.x) << h.index;
    EXPECT_EQ(image->yHotSpot, h.y) << h.index;
  }
  for (int empty : {0, 12, 13, 14, 15, 16}) EXPECT_EQ(g_hCursorTable[empty], nullptr) << empty;
  // The nearly invisible cursor is one black pixel at its hot spot.
  const platform::CursorImage* dot = platform::FindCursorImage(g_hCursorTable[11]);
  int opaque = 0;
  // The top byte of an ARGB value is its alpha, so each pixel that is not fully transparent adds
  // one.
  for (uint32_t p : dot->argb) opaque += (p >> 24) != 0;
  EXPECT_EQ(opaque, 1);
  // Pixels are stored row by row, 32 to a row, so the hot spot (15, 15) is element 15 * 32 + 15 =
  // 495. The value is black with full alpha.
  EXPECT_EQ(dot->argb[15 * 32 + 15], 0xFF000000u);
}

}  // namespace
