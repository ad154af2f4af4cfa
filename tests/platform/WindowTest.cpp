/*
 * Checks the windowing layer's painting, window life cycle and input by driving it without a
 * display. A test creates windows whose handlers record the messages or paint rectangles they
 * receive, triggers something through the window calls or the headless input functions, and
 * compares the record with the expected sequence. Posted input and pending paints take effect when
 * Drain() runs the queue, whereas creation, sizing, focus changes and UpdateWindow deliver their
 * messages at once, so the place of Drain() in a test matters. Logs are cleared between steps so
 * that each comparison covers one action.
 */
#include <gtest/gtest.h>

#include "TestWindows.h"
#include "platform/headless/Headless.h"
#include "platform/win32/Keys.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"

namespace hl = platform::headless;
using testwindows::Drain;
using testwindows::Make;
using testwindows::Messages;
using testwindows::Seen;

namespace {

// The rectangles the window's WM_PAINT handler got from BeginPaint, one per paint.
testwindows::Handler PaintRecorder(std::vector<RECT>* painted) {
  // Captures the pointer by value, so the vector must outlive every paint the window may still
  // get.
  return [painted](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_PAINT) {
      PAINTSTRUCT ps;
      // BeginPaint reports the update area and also validates it. Without this pair the area would
      // stay invalid and the window would be asked to paint again and again.
      BeginPaint(h, &ps);
      painted->push_back(ps.rcPaint);
      EndPaint(h, &ps);
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  };
}

}  // namespace

TEST(Paint, InvalidAreasMergeIntoOnePaintOfTheirUnion) {
  std::vector<RECT> painted;
  HWND hWnd = Make(PaintRecorder(&painted), {.rect = {0, 0, 200, 100}});
  Drain();
  ASSERT_EQ(painted.size(), 1u);  // shown at creation: wholly invalid
  EXPECT_EQ(painted[0], (RECT{0, 0, 200, 100}));
  painted.clear();

  RECT a{10, 10, 20, 20};
  RECT b{50, 5, 60, 15};
  RECT outside{190, 90, 400, 400};
  RECT empty{30, 30, 30, 40};
  // Clipped to the client area, the third rectangle becomes {190, 90, 200, 100}, and the empty one
  // adds nothing. The union of the rest is {10, 5, 200, 100}: left from the first, top from the
  // second, right and bottom from the third.
  InvalidateRect(hWnd, &a, TRUE);
  InvalidateRect(hWnd, &b, FALSE);
  InvalidateRect(hWnd, &outside, FALSE);  // kept within the client area
  InvalidateRect(hWnd, &empty, FALSE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(hWnd, &update, FALSE));
  EXPECT_EQ(update, (RECT{10, 5, 200, 100}));
  Drain();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], (RECT{10, 5, 200, 100}));
  EXPECT_FALSE(GetUpdateRect(hWnd, &update, FALSE));
  // With nothing invalid the call also zeroes the rectangle, so the previous result does not
  // linger in it.
  EXPECT_EQ(update, (RECT{0, 0, 0, 0}));
  Drain();
  EXPECT_EQ(painted.size(), 1u);  // no invalid area, no paint
}

// The update area is a single rectangle, so validating can only shrink it where a whole side is
// covered. Validating {0, 0, 100, 30} moves the top of {10, 10, 90, 90} down to 30, but a hole in
// the middle could not be expressed as one rectangle and leaves the area as it was.
TEST(Paint, ValidatingTakesOffWholeSidesOnly) {
  struct Case {
    const char* name;
    RECT validated;
    bool stillInvalid;
    RECT remaining;
  };
  const Case cases[] = {
      {"all of it", {0, 0, 100, 100}, false, {}},
      {"top strip", {0, 0, 100, 30}, true, {10, 30, 90, 90}},
      {"bottom strip", {0, 50, 100, 100}, true, {10, 10, 90, 50}},
      {"left strip", {0, 0, 40, 100}, true, {40, 10, 90, 90}},
      {"right strip", {70, 0, 100, 100}, true, {10, 10, 70, 90}},
      {"a hole in the middle", {40, 40, 50, 50}, true, {10, 10, 90, 90}},
  };
  HWND hWnd = Make(nullptr, {.rect = {0, 0, 100, 100}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what creation or the previous case left invalid; otherwise it would be merged into
    // this case's rectangle.
    ValidateRect(hWnd, nullptr);
    RECT invalid{10, 10, 90, 90};
    InvalidateRect(hWnd, &invalid, FALSE);
    ValidateRect(hWnd, &c.validated);
    RECT update;
    EXPECT_EQ(GetUpdateRect(hWnd, &update, FALSE) != FALSE, c.stillInvalid);
    EXPECT_EQ(update, c.remaining);
  }
}

TEST(Paint, HiddenWindowsGetNoPaintAndAreWhollyInvalidWhenShown) {
  std::vector<RECT> painted;
  // Created without WS_VISIBLE, so the window starts hidden. The child below has the style itself
  // and is still not visible, because visibility depends on its parents too.
  HWND parent = Make(PaintRecorder(&painted), {.style = WS_POPUP, .rect = {0, 0, 50, 40}});
  std::vector<RECT> childPainted;
  HWND child = Make(PaintRecorder(&childPainted), {.style = WS_CHILD | WS_VISIBLE, .rect = {5, 5, 15, 15}, .parent = parent});
  InvalidateRect(parent, nullptr, FALSE);
  InvalidateRect(child, nullptr, FALSE);
  Drain();
  EXPECT_TRUE(painted.empty());
  EXPECT_TRUE(childPainted.empty());
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden

  ShowWindow(parent, SW_SHOW);
  Drain();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], (RECT{0, 0, 50, 40}));
  ASSERT_EQ(childPainted.size(), 1u);
  // The child paints in its own client coordinates: placed at 5 to 15 in its parent, it reports 0
  // to 10.
  EXPECT_EQ(childPainted[0], (RECT{0, 0, 10, 10}));

  ShowWindow(parent, SW_MINIMIZE);
  // A minimized window gets no paint even with an area invalidated explicitly; the paint comes
  // once after it is restored.
  InvalidateRect(parent, nullptr, FALSE);
  Drain();
  EXPECT_EQ(painted.size(), 1u);
  ShowWindow(parent, SW_RESTORE);
  Drain();
  EXPECT_EQ(painted.size(), 2u);
}

TEST(Paint, UpdateWindowPaintsAtOnceOnlyWhenInvalid) {
  std::vector<RECT> painted;
  HWND hWnd = Make(PaintRecorder(&painted));
  // Sends WM_PAINT directly, which is why there is no Drain() before the check.
  UpdateWindow(hWnd);
  ASSERT_EQ(painted.size(), 1u);  // the creation's invalid area, painted without the loop
  UpdateWindow(hWnd);
  EXPECT_EQ(painted.size(), 1u);
  RECT r{1, 2, 3, 4};
  InvalidateRect(hWnd, &r, FALSE);
  UpdateWindow(hWnd);
  ASSERT_EQ(painted.size(), 2u);
  EXPECT_EQ(painted[1], r);
  // Everything was painted already, so the queue must have nothing left to deliver.
  EXPECT_TRUE(Drain().empty());
}

TEST(Paint, APaintContextProviderSuppliesTheContextClippedToTheUpdate) {
  // A made-up handle that is only passed around and compared. It shows that EndPaint gives back
  // the very context that the provider supplied.
  static HDC fake = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x1234));
  std::vector<std::pair<HWND, RECT>> acquired;
  int released = 0;
  auto previous = platform::SetPaintContextProvider({[&](HWND h, const RECT& clip) {
                                       acquired.push_back({h, clip});
                                       return fake;
                                     },
                                     [&](HWND, HDC dc) { released += dc == fake; }});
  HWND hWnd = Make(nullptr, {.rect = {0, 0, 30, 20}});
  Drain();  // DefWindowProc paints with BeginPaint and EndPaint
  // Put back before the assertions: a failing ASSERT leaves the test at once, and the provider
  // would then stay installed with references to local variables that no longer exist.
  platform::SetPaintContextProvider(std::move(previous));
  ASSERT_EQ(acquired.size(), 1u);
  EXPECT_EQ(acquired[0].first, hWnd);
  EXPECT_EQ(acquired[0].second, (RECT{0, 0, 30, 20}));
  EXPECT_EQ(released, 1);
}

TEST(Window, CreationAndDestructionSendTheirMessagesInOrder) {
  std::vector<Seen> log;
  const std::vector<UINT> watched{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_DESTROY, WM_NCDESTROY};
  HWND parent = Make(testwindows::Logging(&log, watched), {.rect = {10, 20, 110, 70}});
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(Messages(log), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  // The window spans 10 to 110 and 20 to 70, so WM_SIZE carries 100 by 50 and WM_MOVE carries (10,
  // 20).
  EXPECT_EQ(log[2].lParam, MAKELPARAM(100, 50));
  EXPECT_EQ(log[3].lParam, MAKELPARAM(10, 20));
  HWND child = Make(testwindows::Logging(&log, watched), {.style = WS_CHILD, .parent = parent, .id = 77});
  EXPECT_EQ(GetDlgItem(parent, 77), child);
  EXPECT_EQ(GetDlgCtrlID(child), 77);
  SetTimer(child, 1, 10, nullptr);
  log.clear();

  EXPECT_TRUE(DestroyWindow(parent));
  // Destruction goes down the tree with WM_DESTROY and back up with WM_NCDESTROY: the parent hears
  // first that it is going and is the last to be gone, so its handler can still reach the child
  // during WM_DESTROY.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], (Seen{parent, WM_DESTROY, 0, 0}));
  EXPECT_EQ(log[1], (Seen{child, WM_DESTROY, 0, 0}));
  EXPECT_EQ(log[2], (Seen{child, WM_NCDESTROY, 0, 0}));
  EXPECT_EQ(log[3], (Seen{parent, WM_NCDESTROY, 0, 0}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(KillTimer(child, 1));  // went with its window
  EXPECT_FALSE(DestroyWindow(parent));

  HWND next = Make();
  EXPECT_NE(next, parent);  // handles are never reused
  EXPECT_NE(next, child);
}

TEST(Window, CreationFailsWhenCreateRefusesOrTheClassOrParentIsMissing) {
  std::vector<Seen> log;
  auto refuse = [&log](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    log.push_back({h, m, w, l});
    if (m == WM_CREATE) return -1;
    return DefWindowProc(h, m, w, l);
  };
  EXPECT_EQ(Make(refuse), nullptr);
  ASSERT_FALSE(log.empty());
  // Make() returned null, so the handle of the refused window is known only from its logged
  // messages. It has to be dead by now, with WM_NCDESTROY as its last message.
  EXPECT_FALSE(IsWindow(log[0].hwnd));
  EXPECT_EQ(log.back().message, static_cast<UINT>(WM_NCDESTROY));

  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(Make(nullptr, {.style = WS_CHILD}), nullptr);  // a child needs a parent
  // A handle that was once valid, to show that a destroyed parent is refused just like a missing
  // one.
  HWND gone = Make();
  DestroyWindow(gone);
  EXPECT_EQ(Make(nullptr, {.parent = gone}), nullptr);
}

TEST(Window, TheClientAreaIsTheWindowLessItsFrameAndCaption) {
  struct Case {
    const char* name;
    DWORD style;
    DWORD exStyle;
  };
  const Case cases[] = {
      {"plain popup", WS_POPUP, 0},
      {"bordered", WS_POPUP | WS_BORDER, 0},
      {"dialog frame with caption", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME},
      {"sizable", WS_OVERLAPPEDWINDOW, 0},
      {"client edge", WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND hWnd = Make(nullptr, {.style = c.style, .exStyle = c.exStyle, .rect = {100, 50, 400, 250}});
    RECT window;
    RECT client;
    GetWindowRect(hWnd, &window);
    GetClientRect(hWnd, &client);
    EXPECT_EQ(window, (RECT{100, 50, 400, 250}));
    // AdjustWindowRectEx turns the client area back into the window.
    POINT origin{0, 0};
    ClientToScreen(hWnd, &origin);
    // The client rectangle always starts at 0, 0, so its right and bottom are the width and height
    // to add to the screen origin.
    RECT adjusted{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    AdjustWindowRectEx(&adjusted, c.style, FALSE, c.exStyle);
    // Both calculations have to agree on the frame for every style; a program that sizes its
    // window from a wanted client area relies on this.
    EXPECT_EQ(adjusted, window);
    POINT back = origin;
    ScreenToClient(hWnd, &back);
    EXPECT_EQ(back.x, 0);
    EXPECT_EQ(back.y, 0);
  }
  // A caption takes height beyond the frame; a plain popup has no frame at all.
  HWND captioned = Make(nullptr, {.style = WS_POPUP | WS_CAPTION, .rect = {0, 0, 100, 100}});
  RECT client;
  GetClientRect(captioned, &client);
  // Compares the height lost with the width lost. The frame takes from both, so the excess in
  // height is the caption.
  EXPECT_GT(100 - client.bottom, 100 - client.right);
  HWND plain = Make(nullptr, {.style = WS_POPUP, .rect = {0, 0, 100, 100}});
  GetClientRect(plain, &client);
  EXPECT_EQ(client, (RECT{0, 0, 100, 100}));
}

TEST(Window, MovingAndSizingReportTheNewPlaceAndTheFrameFollowsTheStyleOnFrameChanged) {
  std::vector<Seen> log;
  HWND hWnd = Make(testwindows::Logging(&log, {WM_SIZE, WM_MOVE}), {.style = WS_POPUP | WS_VISIBLE | WS_CAPTION});
  Drain();
  log.clear();
  MoveWindow(hWnd, 30, 40, 200, 150, TRUE);
  ASSERT_EQ(Messages(log), (std::vector<UINT>{WM_SIZE, WM_MOVE}));
  RECT client;
  GetClientRect(hWnd, &client);
  // WM_SIZE reports the client size, which is smaller than the 200 by 150 asked for because this
  // window has a caption.
  EXPECT_EQ(log[0].lParam, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  RECT update;
  EXPECT_TRUE(GetUpdateRect(hWnd, &update, FALSE));  // resized: painted again
  EXPECT_EQ(update, client);
  Drain();

  log.clear();
  // SWP_NOSIZE makes the zero width and height meaningless, so the window just moves and no
  // WM_SIZE follows.
  SetWindowPos(hWnd, nullptr, 35, 45, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(Messages(log), std::vector<UINT>{WM_MOVE});
  EXPECT_FALSE(GetUpdateRect(hWnd, nullptr, FALSE));  // a move alone repaints nothing

  // Removing the caption changes the client area only once the frame is recomputed.
  SetWindowLongPtr(hWnd, GWL_STYLE, GetWindowLongPtr(hWnd, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CAPTION));
  RECT before;
  GetClientRect(hWnd, &before);
  EXPECT_EQ(before, client);
  // Moves, sizes and reorders nothing: SWP_FRAMECHANGED alone makes the new style count. Without a
  // caption the client area then fills the whole 200 by 150 window.
  SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  RECT after;
  GetClientRect(hWnd, &after);
  EXPECT_EQ(after, (RECT{0, 0, 200, 150}));
  EXPECT_TRUE(IsWindowVisible(hWnd));  // style changes leave visibility alone
}

TEST(Window, ZOrderKeepsTheTopmostBandAbove) {
  HWND a = Make();
  HWND b = Make();
  HWND c = Make();
  // The newest window is on top. The list is compared as a whole, so no top-level window of
  // another test may still exist here.
  EXPECT_EQ(platform::GetTopLevelZOrder(), (std::vector<HWND>{c, b, a}));
  SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(platform::GetTopLevelZOrder(), (std::vector<HWND>{a, b, c}));
  // HWND_TOP raises a window only within its own band: c passes b but stays below the topmost a.
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(platform::GetTopLevelZOrder(), (std::vector<HWND>{a, c, b}));
  EXPECT_TRUE(GetWindowLongPtr(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST(Window, TextUserDataAndProcedureAreKept) {
  HWND hWnd = Make();
  SetWindowText(hWnd, "Untitled");
  // Room for four characters and the terminator, so "Untitled" is cut to "Unti", while the length
  // query still reports all 8.
  char text[5];
  EXPECT_EQ(GetWindowText(hWnd, text, sizeof text), 4);  // cut to the buffer, terminated
  EXPECT_STREQ(text, "Unti");
  EXPECT_EQ(GetWindowTextLength(hWnd), 8);
  SetWindowLongPtr(hWnd, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtr(hWnd, GWLP_USERDATA), 1234);

  // Static so that the lambda can use it without a capture; a lambda that captures does not
  // convert to a WNDPROC.
  static int subclassed = 0;
  WNDPROC sub = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_APP) return ++subclassed;
    return DefWindowProc(h, m, w, l);
  };
  auto old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sub)));
  EXPECT_EQ(old, testwindows::Proc);
  EXPECT_EQ(SendMessage(hWnd, WM_APP, 0, 0), 1);
}

TEST(Input, ActivationAndFocusMoveWithTheirMessages) {
  std::vector<Seen> log;
  const std::vector<UINT> watched{WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS};
  HWND a = Make(testwindows::Logging(&log, watched));
  EXPECT_EQ(GetActiveWindow(), a);  // shown: activated, and the default WM_ACTIVATE gave it the focus
  EXPECT_EQ(GetFocus(), a);
  HWND child = Make(testwindows::Logging(&log, watched), {.style = WS_CHILD | WS_VISIBLE, .parent = a});
  log.clear();
  // SetFocus returns the window that had the focus. The loser is told first, and each message
  // names the other window in its wParam.
  EXPECT_EQ(SetFocus(child), a);
  EXPECT_EQ(log, (std::vector<Seen>{{a, WM_KILLFOCUS, reinterpret_cast<WPARAM>(child), 0},
                                    {child, WM_SETFOCUS, reinterpret_cast<WPARAM>(a), 0}}));
  log.clear();
  HWND b = Make(testwindows::Logging(&log, watched));
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], (Seen{a, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(b)}));
  // The focus is taken from the child that held it, not from its top-level parent, although the
  // parent is the window being deactivated.
  EXPECT_EQ(log[1].hwnd, child);
  EXPECT_EQ(log[1].message, static_cast<UINT>(WM_KILLFOCUS));
  EXPECT_EQ(log[2], (Seen{b, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(a)}));

  ShowWindow(b, SW_HIDE);
  // Window a still exists, but hiding the active window does not hand activation or focus on to
  // it.
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST(Input, MouseGoesToTheCaptureInItsCoordinatesAndMovesMerge) {
  std::vector<Seen> aLog;
  std::vector<Seen> bLog;
  const std::vector<UINT> mouse{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_SETCURSOR};
  HWND a = Make(testwindows::Logging(&aLog, mouse), {.rect = {100, 100, 200, 200}});
  HWND b = Make(testwindows::Logging(&bLog, mouse), {.rect = {300, 100, 400, 200}});
  Drain();
  // Both moves are queued before Drain() runs, so they merge and only the last position, (2, 2),
  // arrives. The button press stays a message of its own.
  hl::MouseInput(a, WM_MOUSEMOVE, 1, 1);
  hl::MouseInput(a, WM_MOUSEMOVE, 2, 2);
  hl::MouseInput(a, WM_LBUTTONDOWN, 3, 4, MK_LBUTTON);
  Drain();
  EXPECT_EQ(aLog, (std::vector<Seen>{{a, WM_SETCURSOR, reinterpret_cast<WPARAM>(a), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
                                     {a, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2)},
                                     {a, WM_SETCURSOR, reinterpret_cast<WPARAM>(a), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)},
                                     {a, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4)}}));
  EXPECT_TRUE(GetKeyState(VK_LBUTTON) & 0x8000);
  POINT cursor;
  GetCursorPos(&cursor);
  // The input position is relative to the client area, which starts at (100, 100) for this window,
  // so (3, 4) puts the cursor at (103, 104) on the screen.
  EXPECT_EQ(cursor.x, 103);
  EXPECT_EQ(cursor.y, 104);

  SetCapture(a);
  aLog.clear();
  // The point is (310, 110) on the screen; less the origin (100, 100) of a this gives (210, 10).
  hl::MouseInput(b, WM_LBUTTONUP, 10, 10);  // over b, 210 px to the right of a's client origin
  Drain();
  EXPECT_TRUE(bLog.empty());
  EXPECT_EQ(aLog, (std::vector<Seen>{{a, WM_LBUTTONUP, 0, MAKELPARAM(210, 10)}}));  // no WM_SETCURSOR while captured
  EXPECT_FALSE(GetKeyState(VK_LBUTTON) & 0x8000);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST(Input, DoubleClicksNeedTheClassStyle) {
  std::vector<Seen> withLog;
  std::vector<Seen> withoutLog;
  HWND with = Make(testwindows::Logging(&withLog, {WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
  HWND without = Make(testwindows::Logging(&withoutLog, {WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}), {.doubleClicks = false});
  hl::MouseInput(with, WM_LBUTTONDBLCLK, 1, 1);
  // Both windows get the same input. The one whose class lacks the double-click style sees an
  // ordinary button press instead, so the second click is not lost.
  hl::MouseInput(without, WM_LBUTTONDBLCLK, 1, 1);
  Drain();
  EXPECT_EQ(Messages(withLog), std::vector<UINT>{WM_LBUTTONDBLCLK});
  EXPECT_EQ(Messages(withoutLog), std::vector<UINT>{WM_LBUTTONDOWN});
}

TEST(Input, KeysGoToTheFocusAndTranslateIntoCharacters) {
  std::vector<Seen> log;
  HWND parent = Make();
  HWND sink = Make(testwindows::Logging(&log, {WM_KEYDOWN, WM_KEYUP, WM_CHAR}), {.style = WS_CHILD | WS_VISIBLE, .parent = parent});
  SetFocus(sink);
  hl::KeyInput(WM_KEYDOWN, VK_SHIFT);
  // GetKeyState follows the messages already taken from the queue, while GetAsyncKeyState follows
  // the input itself. Translation uses the first, so a key gets the shift state it was typed with,
  // however late it is processed.
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);  // not taken yet
  EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
  hl::KeyInput(WM_KEYDOWN, 'A');
  hl::KeyInput(WM_KEYUP, VK_SHIFT);
  hl::KeyInput(WM_KEYDOWN, 'B');
  hl::KeyInput(WM_KEYDOWN, '3', '#');  // the backend knows the layout's character
  hl::KeyInput(WM_KEYDOWN, VK_F2);     // no character
  Drain();
  std::vector<WPARAM> chars;
  for (const Seen& s : log) {
    EXPECT_EQ(s.hwnd, sink);
    if (s.message == WM_CHAR) chars.push_back(s.wParam);
  }
  // Shift was down when A was queued and up again before B, hence 'A' and 'b'. The third key uses
  // the character supplied with it, and F2 adds nothing.
  EXPECT_EQ(chars, (std::vector<WPARAM>{'A', 'b', '#'}));

  // Sets the state directly, without a key message, so it is visible at once and needs no Drain().
  hl::SetKeyState(VK_CONTROL, true);
  EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
  hl::SetKeyState(VK_CONTROL, false);
  EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
}
