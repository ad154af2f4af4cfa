// The player window and the GTK backend on a real X display (run under Xvfb): window
// decorations, the X shape, the position kept in the profile, the window's pixels
// against the headless render, and X input turned into window messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/Archive.h"
#include "platform/framework/Profile.h"
#include "platform/gdi/WindowFrames.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/gtk/TopLevelWindow.h"
#include "platform/win32/Display.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Keys.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/ScrollBar.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowShape.h"
#include "player/PlayerDlg.h"
#include "document/RenderTestUtil.h"
#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/PlayerTestSupport.h"
#include "support/TempDir.h"
#include "support/TestDocumentHost.h"

// X last: its macros (None, Bool, Status...) would break the headers above.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/extensions/shape.h>

#include "support/XTestInput.h"

using platform::gtk::GtkBackend;
using testsupport::xinput::Click;
using testsupport::xinput::Key;
using testsupport::xinput::PointerTo;
using docwriter::DocumentHeader;
using docwriter::PageManagerRecord;

namespace {

// GDK's own connection, shared with the backend, so requests made here and requests GTK makes
// reach the X server in one order.
Display* XDisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

::Window XWindowOf(HWND hWnd) {
  // Without a mirror the result is 0, which is X's None. Viewable tests for it before it asks X
  // for attributes.
  platform::gtk::TopLevelWindow* mirror = GtkBackend::Instance()->Mirror(hWnd);
  return mirror != nullptr ? mirror->XWindow() : 0;
}

// Runs the message loop and GTK until `done` holds, or for at most `ms`.
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 5000) {
  DWORD end = GetTickCount() + ms;
  for (;;) {
    // XSync sends the queued requests and waits until the server has handled them, so the events
    // they caused are here before the next line pumps. False keeps those events in the queue.
    XSync(XDisplay(), False);
    platform::PumpPending();
    // Tested after pumping and before the deadline, so even with ms = 0 the condition gets one
    // look, and one that comes true in the last round still counts.
    if (done()) return true;
    // The signed difference survives the wrap of the tick counter: with end = 10 and a tick count
    // of 0xFFFFFFF0 it is -26, so time is left, where a plain comparison would call the wait over.
    if (static_cast<int32_t>(GetTickCount() - end) > 0) return false;
    // Sleeps until a time 20 ms ahead rather than to the end, since some conditions, such as the
    // pixels X holds, change without a message for this loop.
    platform::CurrentBackend().WaitForEvents(GetTickCount() + 20);
  }
}

// The condition never holds, so this runs for the full time and its false result means nothing.
void Pump(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}

// IsViewable means that the window and its ancestors are mapped. The test for 0 has to come first,
// because asking X about a window that does not exist raises an X error.
bool Viewable(HWND hWnd) {
  ::Window x = XWindowOf(hWnd);
  XWindowAttributes attributes;
  return x != 0 && XGetWindowAttributes(XDisplay(), x, &attributes) && attributes.map_state == IsViewable;
}

// Translating (0, 0) to the root window gives the true place even when a window manager has put
// the window inside a frame, where its own x and y would count from that frame. Taking off the
// screen origin gives the coordinates the program's windows use.
POINT XOrigin(HWND hWnd) {
  int x = 0, y = 0;
  ::Window child;
  XTranslateCoordinates(XDisplay(), XWindowOf(hWnd), DefaultRootWindow(XDisplay()), 0, 0, &x, &y, &child);
  return {x - GtkBackend::Instance()->ScreenOriginX(), y - GtkBackend::Instance()->ScreenOriginY()};
}

// The decorations a window asks of the window manager (the Motif hints); -1 without.
long MotifDecorations(HWND hWnd) {
  Atom hints = XInternAtom(XDisplay(), "_MOTIF_WM_HINTS", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  // Five items cover the whole hint: flags, functions, decorations, input mode and status. Fewer
  // than three would leave out the decorations read below.
  if (XGetWindowProperty(XDisplay(), XWindowOf(hWnd), hints, 0, 5, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) != Success ||
      data == nullptr || count < 3) {
    if (data != nullptr) XFree(data);
    return -1;
  }
  // Xlib hands out 32-bit property items as C longs, also where a long has 64 bits, so an int32_t
  // pointer would read the wrong fields there.
  auto* fields = reinterpret_cast<long*>(data);
  long flags = fields[0];
  long decorations = fields[2];
  XFree(data);
  // The decorations field counts when this flag is set. Otherwise the result is -1, so that 0
  // stands for a window that explicitly asks for none.
  constexpr long kDecorationsGiven = 1 << 1;
  return (flags & kDecorationsGiven) ? decorations : -1;
}

// ASSERT_TRUE needs a function that returns void, and a failure ends this helper, not the test
// that called it.
void Load(CPlayerDlg& dlg, const DocumentHeader& header, const PageManagerRecord& pages) {
  ASSERT_TRUE(testsupport::LoadIntoPlayer(dlg, header, pages));
}

PageManagerRecord OnePage(COLORREF color) {
  PageManagerRecord m;
  docwriter::PageRecord page;
  page.name = "First";
  page.color = color;
  m.pages = {page};
  return m;
}

DocumentHeader Header(int width, int height) {
  DocumentHeader h;
  h.pageWidth = width;
  h.pageHeight = height;
  return h;
}

// The public using-declaration lets a test call ApplyShapeRegion directly; the dialog's behaviour
// is unchanged.
class TestPlayerDlg : public CPlayerDlg {
 public:
  using CPlayerDlg::ApplyShapeRegion;
};

// Opens the dialog modeless and waits until X shows it.
void Open(CPlayerDlg& dlg) {
  ASSERT_TRUE(dlg.Create(CPlayerDlg::IDD));
  // Create returning does not mean that X has mapped the window. Reading its properties, shape or
  // pixels has to wait for that.
  ASSERT_TRUE(PumpUntil([&] { return Viewable(dlg.m_hWnd); }));
}

// Starts the backend once for the program; without a display every test fails.
class DisplayEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    m_bStarted = GtkBackend::Start();
  }
  void TearDown() override {
    if (m_bStarted) GtkBackend::Stop();
  }
  // Static, because the fixtures read it without holding the environment object, which belongs to
  // googletest.
  static bool m_bStarted;
};
bool DisplayEnvironment::m_bStarted = false;


// Gives each test a configuration folder of its own, so a position saved by one test cannot turn
// up in another.
class OnDisplay : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps googletest from running the test's body.
    if (!DisplayEnvironment::m_bStarted) GTEST_FAIL() << "no X display to test on (these tests run under xvfb-run)";
    auto& p = platform::AppProfile();
    p.SetRegistryKey("Velmorandix");
    p.SetApplicationName("ZVR Player");
    p.SetConfigFolder(m_dir.path());
  }
  void TearDown() override {
    platform::AppProfile().SetApplicationName("");
    platform::AppProfile().SetConfigFolder("");
    // Time for the messages and X events that the test's closed windows left behind, so they do
    // not run into the next test.
    Pump(50);
  }
  // As a member it lives past TearDown, so the folder is still there when the profile stops
  // pointing at it.
  testsupport::TempDir m_dir;
};

TEST_F(OnDisplay, AWindowWithoutCaptionAsksForNoDecorations) {
  for (int caption : {0, 1}) {
    CPlayerDlg dlg;
    DocumentHeader h = Header(300, 200);
    h.caption = caption;
    Load(dlg, h, OnePage(RGB(0, 0, 255)));
    Open(dlg);
    // -1 would fail both branches below: a window without a caption must state the hint with a
    // value of 0, not just leave it out.
    long decorations = MotifDecorations(dlg.m_hWnd);
    if (caption) {
      EXPECT_GT(decorations, 0);
    } else {
      EXPECT_EQ(decorations, 0);
    }
    // The X window is the client area: the page's size, where the client area is.
    XWindowAttributes attributes;
    XGetWindowAttributes(XDisplay(), XWindowOf(dlg.m_hWnd), &attributes);
    EXPECT_EQ(attributes.width, 300);
    EXPECT_EQ(attributes.height, 200);
    POINT client{0, 0};
    ClientToScreen(dlg.m_hWnd, &client);
    // Both points are in the program's screen coordinates, one as the program computes it and one
    // as X reports it, so they can be compared directly.
    POINT x = XOrigin(dlg.m_hWnd);
    EXPECT_EQ(x.x, client.x);
    EXPECT_EQ(x.y, client.y);
  }
}

// For a window without a shape X reports one rectangle of the whole window, which is how the test
// below recognises the unshaped state.
std::vector<XRectangle> ShapeRectangles(HWND hWnd) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(XDisplay(), XWindowOf(hWnd), ShapeBounding, &count, &ordering);
  // count starts at 0, so a null result makes an empty range and an empty vector.
  std::vector<XRectangle> out(rects, rects + count);
  if (rects != nullptr) XFree(rects);
  return out;
}

TEST_F(OnDisplay, TheWindowShapeIsTheRegionsRectangles) {
  TestPlayerDlg dlg;
  Load(dlg, Header(200, 120), OnePage(RGB(200, 0, 0)));
  Open(dlg);
  auto full = ShapeRectangles(dlg.m_hWnd);
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0].width, 200);
  EXPECT_EQ(full[0].height, 120);

  // An L of two bands: rows 0-29 all across, rows 30-119 the left 50 columns.
  HRGN shape = CreateRectRgn(0, 0, 200, 30);
  HRGN foot = CreateRectRgn(0, 30, 50, 120);
  CombineRgn(shape, shape, foot, RGN_OR);
  DeleteObject(foot);
  dlg.ApplyShapeRegion(shape);
  XSync(XDisplay(), False);
  auto rects = ShapeRectangles(dlg.m_hWnd);
  // X keeps a region as bands from top to bottom, so the wide band comes first. The foot's rows 30
  // up to 120, the end not included, give the height 90.
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].x, 0);
  EXPECT_EQ(rects[0].y, 0);
  EXPECT_EQ(rects[0].width, 200);
  EXPECT_EQ(rects[0].height, 30);
  EXPECT_EQ(rects[1].x, 0);
  EXPECT_EQ(rects[1].y, 30);
  EXPECT_EQ(rects[1].width, 50);
  EXPECT_EQ(rects[1].height, 90);

  // An empty region leaves the shape alone; no region gives the rectangle back.
  dlg.ApplyShapeRegion(CreateRectRgn(0, 0, 0, 0));
  XSync(XDisplay(), False);
  EXPECT_EQ(ShapeRectangles(dlg.m_hWnd).size(), 2u);
  SetWindowRgn(dlg.m_hWnd, nullptr, TRUE);
  XSync(XDisplay(), False);
  auto back = ShapeRectangles(dlg.m_hWnd);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].width, 200);
}

TEST_F(OnDisplay, PositionMovedOnTheDisplayIsSavedAndRestored) {
  // The starting position differs from the one the window is moved to later, so reading the
  // profile and writing it are each shown by numbers of their own.
  platform::WriteProfileInt("Kept", "X", 100);
  platform::WriteProfileInt("Kept", "Y", 60);
  DocumentHeader h = Header(240, 160);
  h.rememberPosition = 1;
  h.profileSection = "Kept";
  {
    CPlayerDlg dlg;
    Load(dlg, h, OnePage(RGB(0, 128, 0)));
    Open(dlg);
    // The first placement has to be finished before the move, or it could arrive afterwards and
    // undo it.
    ASSERT_TRUE(PumpUntil([&] { return XOrigin(dlg.m_hWnd).x == 100 && XOrigin(dlg.m_hWnd).y == 60; }));
    // Moved as a window manager (or the user dragging it) would.
    XMoveWindow(XDisplay(), XWindowOf(dlg.m_hWnd), 310 + GtkBackend::Instance()->ScreenOriginX(),
                205 + GtkBackend::Instance()->ScreenOriginY());
    // Waits for the program's own idea of the position, not X's: the move went past the program,
    // which learns of it from an event, and closing earlier could save the old place.
    ASSERT_TRUE(PumpUntil([&] {
      RECT r;
      GetWindowRect(dlg.m_hWnd, &r);
      return r.left == 310 && r.top == 205;
    }));
    dlg.OnOK();
  }
  // The default -1 tells a missing entry from a saved position.
  EXPECT_EQ(platform::GetProfileInt("Kept", "X", -1), 310);
  EXPECT_EQ(platform::GetProfileInt("Kept", "Y", -1), 205);
  // A second dialog with the same header; the profile is where it can learn of 310, 205.
  CPlayerDlg again;
  Load(again, h, OnePage(RGB(0, 128, 0)));
  Open(again);
  EXPECT_TRUE(PumpUntil([&] { return XOrigin(again.m_hWnd).x == 310 && XOrigin(again.m_hWnd).y == 205; }));
}

// The window's pixels as X has them.
std::vector<COLORREF> Screenshot(HWND hWnd, int width, int height) {
  std::vector<COLORREF> pixels;
  // X requires the window to be viewable and the rectangle to lie on the screen, so call this
  // after Open or a wait for Viewable.
  XImage* image = XGetImage(XDisplay(), XWindowOf(hWnd), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  // An empty result differs from any full picture, so callers that poll simply try again.
  if (image == nullptr) return pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      // Reads red from bits 16-23, as a 24-bit TrueColor visual has it, while a COLORREF keeps red
      // in the low byte: 0xE67814 becomes RGB(230, 120, 20), which is 0x1478E6.
      pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
  }
  XDestroyImage(image);
  return pixels;
}

TEST_F(OnDisplay, TheWindowShowsWhatTheHeadlessRenderDraws) {
  constexpr int kW = 160, kH = 100;
  CPlayerDlg dlg;
  DocumentHeader h = Header(kW, kH);
  h.frame = 1;
  Load(dlg, h, OnePage(RGB(230, 120, 20)));

  // The same page rendered off screen, into a bitmap of the page's size.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kW, kH);
  HBITMAP old = SelectObject(memory, bitmap);
  dlg.RenderPresentation(memory);
  std::vector<COLORREF> expected;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) expected.push_back(GetPixel(memory, x, y));
  // GDI does not delete a bitmap while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  Open(dlg);
  // Painting follows mapping by some messages, so the first screenshots may still show an
  // unpainted window.
  EXPECT_TRUE(PumpUntil([&] { return Screenshot(dlg.m_hWnd, kW, kH) == expected; }));
  // Fixed colours keep two equally blank pictures from passing: the corner is the black frame, and
  // index kW + 1 is pixel (1, 1), just inside it, in the page's colour.
  EXPECT_EQ(expected[0], RGB(0, 0, 0));
  EXPECT_EQ(expected[kW + 1], RGB(230, 120, 20));
}

// The atoms of a window property holding a list of atoms.
std::vector<std::string> AtomList(HWND hWnd, const char* property) {
  std::vector<std::string> names;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  // A property that is missing or is not of type ATOM yields no items, so the list is then empty.
  // At most 64 atoms are read.
  if (XGetWindowProperty(XDisplay(), XWindowOf(hWnd), XInternAtom(XDisplay(), property, False), 0, 64, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    auto* atoms = reinterpret_cast<Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(XDisplay(), atoms[i]);
      names.emplace_back(name);
      XFree(name);
    }
  }
  if (data != nullptr) XFree(data);
  return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(OnDisplay, ZOrderModesAskTheWindowManagerToKeepTheWindowAboveOrOnTheDesktop) {
  struct Case {
    int zOrder;  // the header's first z-order field: 0 normal, 1 topmost, 2 desktop mode
    bool above, below, desktop;
  };
  for (Case c : {Case{0, false, false, false}, Case{1, true, false, false}, Case{2, false, true, true}}) {
    CPlayerDlg dlg;
    DocumentHeader h = Header(120, 80);
    h.zOrder = c.zOrder;
    // The second z-order field is 1 just for topmost; desktop mode has 2 in the first field and 0
    // here.
    h.zOrderAgain = c.zOrder == 1 ? 1 : 0;
    Load(dlg, h, OnePage(RGB(0, 0, 0)));
    Open(dlg);
    auto state = AtomList(dlg.m_hWnd, "_NET_WM_STATE");
    EXPECT_EQ(Has(state, "_NET_WM_STATE_ABOVE"), c.above) << c.zOrder;
    EXPECT_EQ(Has(state, "_NET_WM_STATE_BELOW"), c.below) << c.zOrder;
    EXPECT_EQ(Has(AtomList(dlg.m_hWnd, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DESKTOP"), c.desktop) << c.zOrder;
  }
}

TEST_F(OnDisplay, AModeTheDisplayLacksChangesNothing) {
  int width = GetSystemMetrics(SM_CXSCREEN);
  int height = GetSystemMetrics(SM_CYSCREEN);
  DEVMODE odd{};
  odd.dmSize = sizeof odd;
  odd.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  // The test rests on the display offering no mode of 123 x 45.
  odd.dmPelsWidth = 123;
  odd.dmPelsHeight = 45;
  // CDS_TEST asks whether the mode would work and the next call tries to set it; both have to
  // refuse.
  EXPECT_NE(ChangeDisplaySettings(&odd, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
  EXPECT_NE(ChangeDisplaySettings(&odd, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), height);
  // Asks X as well, since GetSystemMetrics alone could repeat a stored size.
  EXPECT_EQ(DisplayWidth(XDisplay(), DefaultScreen(XDisplay())), width);
  EXPECT_EQ(ChangeDisplaySettings(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

// The GTK message dialog of a box, once it shows.
GtkWidget* ShownDialog() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    // A dialog exists before it is on the screen, so the mapped state decides. With several shown,
    // the last in the list wins.
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) found = GTK_WIDGET(w->data);
  }
  // Frees the list cells; the windows in it still belong to GTK.
  g_list_free(windows);
  return found;
}

std::string DialogText(GtkWidget* dialog) {
  gchar* text = nullptr;
  // g_object_get returns a copy of a string property, which the caller has to free.
  g_object_get(dialog, "text", &text, nullptr);
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

TEST_F(OnDisplay, MessageBoxesKeepTheLoopRunningAndAnswerWithTheButtonChosen) {
  CPlayerDlg dlg;
  Load(dlg, Header(120, 80), OnePage(RGB(0, 0, 0)));
  Open(dlg);
  // Static, because the timer's callback has to be a lambda without captures to convert to a plain
  // function pointer. They are reset below, as they keep their values if the test is repeated.
  static int ticks;
  static bool ownerDisabled;
  static std::string shownText;
  ticks = 0;
  ownerDisabled = false;
  shownText.clear();
  // A timer of the window ticks while the box waits, and answers it with No.
  SetTimer(dlg.m_hWnd, 77, 30, [](HWND hWnd, UINT, UINT_PTR, DWORD) {
    ++ticks;
    GtkWidget* box = ShownDialog();
    // Three ticks show that timers go on while MessageBox has not returned. The box may not be up
    // at the first ticks, hence the null test.
    if (ticks >= 3 && box != nullptr) {
      // The owner's state and the text are read before the response, which ends the box and
      // enables the owner again.
      ownerDisabled = !IsWindowEnabled(hWnd);
      shownText = DialogText(box);
      gtk_dialog_response(GTK_DIALOG(box), IDNO);
    }
  });
  int answer = MessageBox(dlg.m_hWnd, "Caf\xE9 closed?", "Question", MB_YESNO | MB_ICONQUESTION);
  KillTimer(dlg.m_hWnd, 77);
  EXPECT_EQ(answer, IDNO);
  EXPECT_GE(ticks, 3);
  EXPECT_TRUE(ownerDisabled);
  // The text went in as Windows-1252, with E9 for the accented letter, and GTK holds it as UTF-8.
  EXPECT_EQ(shownText, "Caf\u00e9 closed?");
  EXPECT_TRUE(IsWindowEnabled(dlg.m_hWnd));
  EXPECT_EQ(ShownDialog(), nullptr);
}

// ---- input

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A window procedure gets no test object, so the messages go to one log that SetUp and the key
// test clear.
std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

LRESULT RecordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    // Closing is recorded and goes no further; DefWindowProc would destroy the window.
    case WM_CLOSE: Log().push_back({message, wParam, lParam}); return 0;
    default: return DefWindowProc(hWnd, message, wParam, lParam);
  }
}

HWND MakeRecordingWindow() {
  // The class stays registered between tests, and registering the same name twice fails.
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    // Without this style a second quick press would arrive as another WM_LBUTTONDOWN.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "RecordingWindow";
    RegisterClass(&wc);
    registered = true;
  }
  return CreateWindowEx(0, "RecordingWindow", "input", WS_POPUP | WS_VISIBLE, 50, 40, 200, 150, nullptr, nullptr,
                        nullptr, nullptr);
}

class Input : public OnDisplay {
 protected:
  void SetUp() override {
    OnDisplay::SetUp();
    Log().clear();
    m_hWnd = MakeRecordingWindow();
    ASSERT_NE(m_hWnd, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Viewable(m_hWnd); }));
    m_x = XWindowOf(m_hWnd);
  }
  void TearDown() override {
    // Before the base class's TearDown, so that its pumping also deals with what the destruction
    // leaves.
    DestroyWindow(m_hWnd);
    OnDisplay::TearDown();
  }
  // Returns copies in order of arrival and leaves the log as it is.
  std::vector<Received> Take(UINT message) {
    std::vector<Received> out;
    for (const Received& r : Log())
      if (r.message == message) out.push_back(r);
    return out;
  }
  HWND m_hWnd = nullptr;
  ::Window m_x = 0;
};

TEST_F(Input, PressesAndReleasesArriveInClientCoordinatesWithDoubleClicks) {
  // A second press soon after the first at the same place is a double click; one too
  // late is not, and neither is a third press after a double click.
  PointerTo(XDisplay(), m_x, 30, 20);
  Click(XDisplay(), 1);
  ASSERT_TRUE(PumpUntil([&] { return Take(WM_LBUTTONUP).size() == 1; }));
  // Long enough to outlast the double-click time, so the press at (31, 21), one pixel away, starts
  // a new click.
  Pump(700);
  PointerTo(XDisplay(), m_x, 31, 21);
  Click(XDisplay(), 1);
  Click(XDisplay(), 1);
  Click(XDisplay(), 1);
  ASSERT_TRUE(PumpUntil([&] { return Take(WM_LBUTTONUP).size() == 4; }));
  std::vector<UINT> presses;
  for (const Received& r : Log())
    if (r.message != WM_MOUSEMOVE) presses.push_back(r.message);
  std::vector<UINT> expected = {WM_LBUTTONDOWN,   WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
  EXPECT_EQ(presses, expected);
  Received first = Take(WM_LBUTTONDOWN)[0];
  EXPECT_EQ(GET_X_LPARAM(first.lParam), 30);
  EXPECT_EQ(GET_Y_LPARAM(first.lParam), 20);
  EXPECT_TRUE(first.wParam & MK_LBUTTON);
  // wParam holds the buttons after the event, so on the release the left button is no longer in
  // it.
  EXPECT_FALSE(Take(WM_LBUTTONUP)[0].wParam & MK_LBUTTON);
  auto moves = Take(WM_MOUSEMOVE);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 31);
  EXPECT_EQ(GET_Y_LPARAM(moves.back().lParam), 21);
}

TEST_F(Input, KeysArriveAsVirtualKeysWithTheirCharacters) {
  XSetInputFocus(XDisplay(), m_x, RevertToParent, CurrentTime);
  // The program learns of the focus from an X event, and keys sent before that might not reach the
  // window as messages.
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == m_hWnd; }));
  struct KeyCase {
    KeySym sym;
    bool shift;
    WPARAM vk;
    int character;  // of the WM_CHAR that follows, or -1
  };
  // The virtual key names the key, not the character: Shift changes 'a' to 'A' and '1' to '!',
  // while vk stays the same. The '!' assumes a US keyboard layout.
  const KeyCase keys[] = {
      {XK_a, false, 'A', 'a'},       {XK_a, true, 'A', 'A'},         {XK_F2, false, VK_F2, -1},
      {XK_Return, false, VK_RETURN, '\r'}, {XK_Left, false, VK_LEFT, -1}, {XK_1, true, '1', '!'},
  };
  for (const KeyCase& k : keys) {
    Log().clear();
    Key(XDisplay(), k.sym, k.shift);
    // The release comes last, so once it is logged the press and its character are in the log too.
    ASSERT_TRUE(PumpUntil([&] {
      for (const Received& r : Take(WM_KEYUP))
        if (r.wParam == k.vk) return true;
      return false;
    })) << k.sym;
    std::vector<Received> downs;
    // A shifted case also presses Shift, whose own WM_KEYDOWN is left out of the count.
    for (const Received& r : Take(WM_KEYDOWN))
      if (r.wParam != VK_SHIFT) downs.push_back(r);
    ASSERT_EQ(downs.size(), 1u) << k.sym;
    EXPECT_EQ(downs[0].wParam, k.vk) << k.sym;
    // Bits 30 and 31 are the previous state and the transition; both are 0 for a fresh press that
    // is not a repeat.
    EXPECT_EQ(downs[0].lParam & 0xC0000000, 0) << k.sym;
    auto chars = Take(WM_CHAR);
    if (k.character < 0) {
      EXPECT_TRUE(chars.empty()) << k.sym;
    } else {
      ASSERT_EQ(chars.size(), 1u) << k.sym;
      EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(k.character)) << k.sym;
    }
  }
}

TEST_F(Input, TheWindowManagersCloseIsTheCloseCommand) {
  testsupport::xinput::SendCloseRequest(XDisplay(), m_x);
  EXPECT_TRUE(PumpUntil([&] { return !Take(WM_CLOSE).empty(); }));
  // The close arrives as a request. The recording procedure swallowed it, so the window must still
  // exist.
  EXPECT_TRUE(IsWindow(m_hWnd));
}

// ---- a picture's scroll bar

CPageObject* g_pScrolled = nullptr;
// Read together with g_pScrolled, whose null test guards both, so set both before scrolling
// starts.
testsupport::TestPlayerWindow* g_pScrollPlayer = nullptr;

// Paints a grey page with the object on it and hands the bar's messages to the object,
// as the player window does.
LRESULT ScrolledPageProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hWnd, &ps);
    RECT all{0, 0, 300, 200};
    HBRUSH page = CreateSolidBrush(RGB(90, 90, 90));
    FillRect(hdc, &all, page);
    DeleteObject(page);
    // The window is visible from its creation, so a paint can come before the object exists or
    // after it is gone.
    if (g_pScrolled != nullptr) g_pScrolled->Draw(hdc, nullptr, 0, 0);
    EndPaint(hWnd, &ps);
    return 0;
  }
  // lParam carries the handle of the bar that sent the message; those from any other bar go to the
  // default procedure.
  if (message == WM_HSCROLL && g_pScrolled != nullptr && reinterpret_cast<HWND>(lParam) == g_pScrolled->m_pHScroll) {
    g_pScrolled->OnHScroll(g_pScrollPlayer, LOWORD(wParam));
    InvalidateRect(hWnd, nullptr, FALSE);
    return 0;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

// A picture 400 pixels wide in an object 200 wide at (20, 20) of a window 300 x 200:
// its bar's strip at x 20..220, y 120..136, with a thumb of 84 pixels that starts at
// x 36 for the view 0 and moves 84 pixels for the 200 positions.
TEST_F(OnDisplay, APicturesScrollBarShowsAndItsThumbIsDraggedWithTheMouse) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ScrolledPageProc;
  wc.lpszClassName = "ScrolledPage";
  RegisterClass(&wc);
  // WS_CLIPCHILDREN keeps the page's painting out of the bar's child window, which it would
  // otherwise cover.
  HWND page = CreateWindowEx(0, "ScrolledPage", "scrolled", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 60, 50, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(page, nullptr);
  testsupport::TestPlayerWindow player;
  player.m_hWnd = page;
  docwriter::ObjectRecord spec = rendertest::Object(OBJ_PICTURE, {20, 20, 220, 120});
  spec.slots[0] = rendertest::Solid(400, 100, RGB(200, 30, 30));
  // Unstretched, 200 of the picture's 400 columns stay hidden, which gives the bar its 200
  // positions.
  spec.stretched = 0;
  auto object = rendertest::ReadObject(spec);
  g_pScrolled = object.get();
  g_pScrollPlayer = &player;
  object->CreateScrollBars(&player, nullptr);
  ASSERT_NE(object->m_pHScroll, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Viewable(page); }));

  // The window shows the composition: the page, the picture and the bar's strip.
  auto shows = [&] {
    auto expected = platform::WindowFrames::Compose(page, RECT{0, 0, 300, 200});
    std::vector<COLORREF> pixels = Screenshot(page, 300, 200);
    // An empty or short screenshot has to be caught here, before the loop indexes 60000 pixels.
    if (!expected || pixels.size() != 300u * 200u) return false;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x)
        if (pixels[static_cast<size_t>(y) * 300 + x] != platform::RgbFromPixel(expected->Pixel(x, y))) return false;
    return true;
  };
  EXPECT_TRUE(PumpUntil(shows));
  EXPECT_EQ(Screenshot(page, 300, 200)[128 * 300 + 36], RGB(255, 255, 255));  // the thumb's top-left edge

  // Taken 24 pixels into the thumb and dragged 42 to the right: position -100.
  ::Window x = XWindowOf(page);
  PointerTo(XDisplay(), x, 60, 128);
  XTestFakeButtonEvent(XDisplay(), 1, True, CurrentTime);
  // Six steps of 7 make 42 pixels, half of the thumb's 84 pixels of travel, so half of the 200
  // positions: the view stands at -100. Pumping between steps lets the bar see a drag rather than
  // one jump.
  for (int step = 1; step <= 6; ++step) {
    XSync(XDisplay(), False);
    Pump(20);
    PointerTo(XDisplay(), x, 60 + 7 * step, 128);
  }
  ASSERT_TRUE(PumpUntil([&] { return object->m_ptView.x == -100; }));
  // The bar holds the mouse while the button is down, and letting go of it, awaited below, marks
  // the end of the drag.
  EXPECT_EQ(GetCapture(), object->m_pHScroll);
  XTestFakeButtonEvent(XDisplay(), 1, False, CurrentTime);
  XFlush(XDisplay());
  ASSERT_TRUE(PumpUntil([&] { return GetCapture() == nullptr; }));
  EXPECT_EQ(object->m_ptView.x, -100);
  EXPECT_EQ(GetScrollPos(object->m_pHScroll, SB_HORZ), -100);
  EXPECT_TRUE(PumpUntil(shows));
  // The thumb began at x 36 and moved 42, so its edge is now at 78.
  EXPECT_EQ(Screenshot(page, 300, 200)[128 * 300 + 78], RGB(255, 255, 255));  // the thumb where it was let go

  // Cleared before the object goes, so a late paint or scroll message finds null instead of a
  // destroyed object.
  g_pScrolled = nullptr;
  object.reset();
  DestroyWindow(page);
  // A class can be unregistered once its windows are gone, and a repeated run can then register
  // the name again.
  UnregisterClass("ScrolledPage", nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // googletest takes ownership of the environment and deletes it. It has to be added before
  // RUN_ALL_TESTS, which starts the backend through it ahead of the first test.
  testing::AddGlobalTestEnvironment(new DisplayEnvironment);
  return RUN_ALL_TESTS();
}
