/*
 * Drives the window, dialog and application classes through the headless platform. Subclasses of
 * CWnd, CDialog and CWinApp override handlers, the tests feed them mouse, key, timer and posted
 * messages, and Drain or a modal loop delivers what is queued. Several handlers append to a log
 * that is compared as a whole, so order and arguments both count. Dialog tests act from a timer
 * because DoModal does not return until something inside its loop ends it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWindows.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/Profile.h"
#include "platform/framework/WinApp.h"
#include "platform/framework/Wnd.h"
#include "platform/headless/Headless.h"
#include "platform/win32/Keys.h"
#include "platform/win32/MessageBox.h"

namespace hl = platform::headless;
using testwindows::Drain;

namespace {

// Values from WM_APP up are left to applications, so this cannot clash with a system message.
constexpr UINT WM_PRIVATE = WM_APP + 5;

// Turns the messages it handles into text lines in m_log, which a test compares with the sequence
// it expects.
class CRecordingWnd : public CWnd {
 public:
  std::vector<std::string> m_log;
  // The default style has no border or caption, so the client area is the full 120 x 90 that the
  // first paint reports.
  BOOL Make(DWORD style = WS_POPUP | WS_VISIBLE) {
    return CreateEx(0, nullptr, "recording", style, RECT{0, 0, 120, 90}, nullptr, 0);
  }

 protected:
  void OnPaint() override {
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region. Without it the window would keep receiving
    // WM_PAINT.
    BeginPaint(m_hWnd, &ps);
    m_log.push_back("paint " + std::to_string(ps.rcPaint.right) + "x" + std::to_string(ps.rcPaint.bottom));
    EndPaint(m_hWnd, &ps);
  }
  void OnTimer(UINT_PTR nIDEvent) override { m_log.push_back("timer " + std::to_string(nIDEvent)); }
  void OnLButtonDown(UINT nFlags, POINT point) override {
    m_log.push_back("down " + std::to_string(nFlags) + " " + std::to_string(point.x) + "," + std::to_string(point.y));
  }
  void OnRButtonUp(UINT, POINT point) override {
    m_log.push_back("rup " + std::to_string(point.x) + "," + std::to_string(point.y));
  }
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT) override {
    m_log.push_back("key " + std::to_string(nChar) + " x" + std::to_string(nRepCnt));
    Default();  // the default processing of a key does nothing, and must not fail
  }
  void OnChar(UINT nChar, UINT, UINT) override { m_log.push_back(std::string("char ") + static_cast<char>(nChar)); }
  BOOL OnSetCursor(HWND, UINT nHitTest, UINT message) override {
    m_log.push_back("cursor " + std::to_string(nHitTest) + " " + std::to_string(message));
    // TRUE says the cursor has been dealt with and ends the processing of the message.
    return TRUE;
  }
  void OnDestroy() override {
    m_log.push_back("destroy");
    CWnd::OnDestroy();
  }
  // Sees messages before the handlers do. The private one is answered here with 99, which
  // SendMessage hands back to the caller, and the rest must go on to the base class or no handler
  // would run.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PRIVATE) {
      m_log.push_back("private " + std::to_string(wParam));
      return 99;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

}  // namespace

TEST(FrameworkWindow, MessagesReachTheHandlersWithTheirArguments) {
  CRecordingWnd wnd;
  ASSERT_TRUE(wnd.Make());
  EXPECT_EQ(CWnd::FromHandle(wnd.m_hWnd), &wnd);
  // Delivers the first paint now, which puts it at the head of the log.
  Drain();
  wnd.SetTimer(12, 40);
  // The timer comes due by moving the headless clock, so the test does not wait in real time.
  hl::AdvanceClock(40);
  hl::MouseInput(wnd, WM_LBUTTONDOWN, 7, 9, MK_LBUTTON | MK_SHIFT);
  hl::MouseInput(wnd, WM_RBUTTONUP, 1, 2);
  wnd.SetFocus();
  hl::KeyInput(WM_KEYDOWN, 'K');
  // A sent message runs its handler at once, ahead of the input still in the queue, so it is
  // logged before the mouse and key lines.
  EXPECT_EQ(wnd.SendMessage(WM_PRIVATE, 3), 99);
  Drain();
  // A cursor query precedes each mouse message: 1 is the client-area hit code, and 513 and 517 are
  // the button messages themselves. Flags 5 are MK_LBUTTON 1 plus MK_SHIFT 4. 'K' is key 75 and
  // gives a lower-case character without shift. The timer was due first but comes last, since
  // queued input is served before timers.
  EXPECT_EQ(wnd.m_log, (std::vector<std::string>{"paint 120x90", "private 3", "cursor 1 513", "down 5 7,9",
                                                 "cursor 1 517", "rup 1,2", "key 75 x1", "char k", "timer 12"}));
}

TEST(FrameworkWindow, HandlersNotOverriddenDoTheDefaultProcessing) {
  CWnd wnd;  // no handler overridden
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "plain", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10}, nullptr, 0));
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  ASSERT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
  DispatchMessage(&msg);
  EXPECT_FALSE(GetUpdateRect(wnd, nullptr, FALSE));  // the default paint validated it
  wnd.SetWindowText("Title");
  EXPECT_EQ(wnd.GetWindowText(), "Title");

  // Saved because destroying the window clears m_hWnd, and the checks below still need the old
  // handle.
  HWND hWnd = wnd.m_hWnd;
  wnd.SendMessage(WM_CLOSE);  // the default close destroys the window
  EXPECT_FALSE(IsWindow(hWnd));
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandle(hWnd), nullptr);
}

TEST(FrameworkWindow, ARefusedCreateLeavesTheObjectUnbound) {
  class CRefusing : public CWnd {
   protected:
    // Returning -1 from OnCreate makes the creation fail, so CreateEx must return false and leave
    // no handle behind.
    int OnCreate(LPCREATESTRUCT) override { return -1; }
  };
  CRefusing wnd;
  EXPECT_FALSE(wnd.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 1, 1}, nullptr, 0));
  EXPECT_EQ(wnd.m_hWnd, nullptr);
}

TEST(FrameworkWindow, AWindowObjectMayDeleteItselfWhenItsWindowGoesFromItsOwnHandler) {
  static bool deleted = false;
  // A static keeps its value when the test is repeated in one process, so it is reset on each run.
  deleted = false;
  class CSelfDeleting : public CWnd {
   public:
    ~CSelfDeleting() override { deleted = true; }

   protected:
    void OnLButtonDown(UINT, POINT) override { DestroyWindow(); }
    // Runs after the window is gone, while OnLButtonDown is still on the call stack. Neither the
    // handler nor the framework code that called it may touch the object afterwards. The object
    // must come from new.
    void PostNcDestroy() override { delete this; }
  };
  auto* pWnd = new CSelfDeleting;
  ASSERT_TRUE(pWnd->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10}, nullptr, 0));
  HWND hWnd = pWnd->m_hWnd;
  hl::MouseInput(hWnd, WM_LBUTTONDOWN, 1, 1);
  Drain();
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(IsWindow(hWnd));
}

TEST(FrameworkWindow, TheDestructorDestroysTheWindow) {
  // Declared outside the block so that the handle can be checked after the object is destroyed.
  HWND hWnd;
  {
    CRecordingWnd wnd;
    ASSERT_TRUE(wnd.Make());
    hWnd = wnd.m_hWnd;
  }
  EXPECT_FALSE(IsWindow(hWnd));
  EXPECT_EQ(CWnd::FromHandle(hWnd), nullptr);
}

TEST(FrameworkWindow, ASubclassedWindowKeepsItsOwnProcedureAsTheDefault) {
  std::vector<UINT> raw;
  HWND hWnd = testwindows::Make([&raw](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_PRIVATE) raw.push_back(m);
    return DefWindowProc(h, m, w, l);
  });
  class CSub : public CWnd {
   public:
    int m_nTimers = 0;

   protected:
    void OnTimer(UINT_PTR) override { ++m_nTimers; }
  };
  CSub sub;
  ASSERT_TRUE(sub.SubclassWindow(hWnd));
  // The temporary object is refused and then destroyed at once. That must not disturb the binding
  // of sub, which goes on receiving messages below.
  EXPECT_FALSE(CSub().SubclassWindow(hWnd));  // one object per window
  sub.SendMessage(WM_TIMER, 1);
  sub.SendMessage(WM_PRIVATE);  // not handled by CSub: the window's own procedure gets it
  EXPECT_EQ(sub.m_nTimers, 1);
  EXPECT_EQ(raw, std::vector<UINT>{WM_PRIVATE});
  EXPECT_EQ(sub.UnsubclassWindow(), hWnd);
  // After unsubclassing, the timer message no longer passes through sub, so its count stays at 1.
  SendMessage(hWnd, WM_TIMER, 1, 0);
  EXPECT_EQ(sub.m_nTimers, 1);
}

TEST(FrameworkWindow, ModifyStyleRecomputesTheFrameWhenAsked) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_CAPTION, RECT{0, 0, 100, 100}, nullptr, 0));
  // Taking away the caption alone would leave the old client area in place. SWP_FRAMECHANGED has
  // the frame worked out again, and the client area then fills all 100 x 100.
  EXPECT_TRUE(wnd.ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED));
  EXPECT_FALSE(wnd.ModifyStyle(WS_CAPTION, 0));  // nothing left to change
  RECT client;
  wnd.GetClientRect(&client);
  EXPECT_EQ(client, (RECT{0, 0, 100, 100}));
}

namespace {

// A dialog that acts from a timer it sets in OnInitDialog.
class CTimedDialog : public CDialog {
 public:
  std::vector<std::string> m_log;
  std::function<void(CTimedDialog&)> m_onTick;
  std::function<void(CTimedDialog&)> m_onInit;

  CTimedDialog() : CDialog(20012) {}

  BOOL OnInitDialog() override {
    // The base class goes first, so m_onInit acts on a dialog that has had its default set-up.
    CDialog::OnInitDialog();
    m_log.push_back(std::string("init, visible ") + (IsWindowVisible() ? "yes" : "no"));
    if (m_onInit) m_onInit(*this);
    SetTimer(1, 100);
    return TRUE;
  }
  void OnOK() override {
    m_log.push_back("ok");
    CDialog::OnOK();
  }
  void OnCancel() override {
    m_log.push_back("cancel");
    CDialog::OnCancel();
  }

 protected:
  void OnTimer(UINT_PTR) override {
    // The timer is stopped before the callback because the callback may run another modal loop,
    // which could deliver further ticks and enter it again.
    KillTimer(1);
    if (m_onTick) m_onTick(*this);
  }
};

}  // namespace

TEST(Dialog, DoModalShowsAfterOnInitDialogAndReturnsTheEndResult) {
  CTimedDialog dlg;
  HWND seen = nullptr;
  dlg.m_onTick = [&seen](CTimedDialog& d) {
    seen = d.m_hWnd;
    EXPECT_TRUE(d.IsWindowVisible());
    EXPECT_EQ(platform::ModalLoopDepth(), 1);
    d.EndDialog(4242);
  };
  EXPECT_EQ(dlg.DoModal(), 4242);
  // The dialog is still hidden during OnInitDialog and visible by the time the timer ticks in the
  // loop.
  EXPECT_EQ(dlg.m_log, std::vector<std::string>{"init, visible no"});
  EXPECT_NE(seen, nullptr);
  EXPECT_FALSE(IsWindow(seen));  // destroyed when the loop ends
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(Dialog, EscapeEnterAndClosingAreTheCancelAndOkCommands) {
  struct Case {
    const char* name;
    std::function<void(CTimedDialog&)> act;
    INT_PTR result;
    const char* handler;
  };
  const Case cases[] = {
      {"Escape", [](CTimedDialog&) { hl::KeyInput(WM_KEYDOWN, VK_ESCAPE); }, IDCANCEL, "cancel"},
      {"Enter", [](CTimedDialog&) { hl::KeyInput(WM_KEYDOWN, VK_RETURN); }, IDOK, "ok"},
      {"WM_CLOSE", [](CTimedDialog& d) { d.PostMessage(WM_CLOSE); }, IDCANCEL, "cancel"},
      {"system close", [](CTimedDialog& d) { d.PostMessage(WM_SYSCOMMAND, SC_CLOSE); }, IDCANCEL, "cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTimedDialog dlg;
    dlg.m_onTick = c.act;
    EXPECT_EQ(dlg.DoModal(), c.result);
    // The second entry shows that each way out went through OnOK or OnCancel, so a dialog that
    // overrides them can step in.
    EXPECT_EQ(dlg.m_log, (std::vector<std::string>{"init, visible no", c.handler}));
  }
}

TEST(Dialog, EndDialogFromOnInitDialogSkipsTheLoop) {
  CTimedDialog dlg;
  dlg.m_onInit = [](CTimedDialog& d) { d.EndDialog(IDCANCEL); };
  // OnInitDialog still sets its timer after m_onInit has ended the dialog, so a loop that ran
  // anyway would reach this failure.
  dlg.m_onTick = [](CTimedDialog&) { ADD_FAILURE() << "the loop ran"; };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(platform::ModalLoopDepth(), 0);
}

TEST(Dialog, TheOwnerIsDisabledWhileTheDialogRunsAndActiveAfter) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50}, nullptr, 0));
  CTimedDialog dlg;
  dlg.m_pParentWnd = &owner;
  dlg.m_onTick = [&owner](CTimedDialog& d) {
    EXPECT_FALSE(owner.IsWindowEnabled());
    EXPECT_EQ(GetActiveWindow(), d.m_hWnd);
    d.EndDialog(IDOK);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // The owner must be enabled and active again once DoModal returns, or the user could not go on
  // working in it.
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(GetActiveWindow(), owner.m_hWnd);
}

TEST(Dialog, ADialogMayRunAnotherModallyFromItsHandler) {
  std::vector<std::string> trace;
  CTimedDialog outer;
  outer.m_onTick = [&trace](CTimedDialog& d) {
    CTimedDialog inner;
    inner.m_pParentWnd = &d;
    inner.m_onTick = [&trace](CTimedDialog& i) {
      trace.push_back("inner at depth " + std::to_string(platform::ModalLoopDepth()));
      i.EndDialog(2);
    };
    // The outer tick handler waits here while the inner loop runs, hence depth 2. The different
    // results, 2 and 1, show that each EndDialog ended its own dialog.
    trace.push_back("inner returned " + std::to_string(inner.DoModal()));
    d.EndDialog(1);
  };
  EXPECT_EQ(outer.DoModal(), 1);
  EXPECT_EQ(trace, (std::vector<std::string>{"inner at depth 2", "inner returned 2"}));
}

TEST(Dialog, AQuitEndsDoModalAndReachesTheLoopOutside) {
  CTimedDialog dlg;
  dlg.m_onTick = [](CTimedDialog&) { PostQuitMessage(8); };
  // The modal loop takes the quit message, returns -1 and must pass the quit on. Otherwise the
  // loop outside would never learn of it and code 8 would be lost.
  EXPECT_EQ(dlg.DoModal(), -1);
  MSG msg;
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 8u);
}

namespace {

// Covers both ways through RunApplication. Without the loop, InitInstance returns FALSE and
// ExitInstance supplies 5. With it, a window timer posts a quit with code 3, and the base
// ExitInstance returns that code.
class CTestApp : public CWinApp {
 public:
  explicit CTestApp(bool runLoop) : CWinApp("Show Player"), m_bRunLoop(runLoop) {}
  BOOL InitInstance() override {
    SetRegistryKey("Maker Co");
    if (!m_bRunLoop) return FALSE;
    m_wnd.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, RECT{0, 0, 10, 10}, nullptr, 0);
    m_pMainWnd = &m_wnd;
    m_wnd.SetTimer(1, 50);
    return TRUE;
  }
  int ExitInstance() override {
    m_bExited = true;
    return m_bRunLoop ? CWinApp::ExitInstance() : 5;
  }
  bool m_bRunLoop;
  bool m_bExited = false;

 private:
  class CMain : public CWnd {
   protected:
    void OnTimer(UINT_PTR) override { PostQuitMessage(3); }
  };
  CMain m_wnd;
};

}  // namespace

TEST(Application, RunsTheLoopOnlyWhenInitInstanceSaysSo) {
  {
    CTestApp app(false);
    EXPECT_EQ(AfxGetApp(), &app);
    // ExitInstance runs even though the loop was skipped, and its return value becomes the result.
    EXPECT_EQ(platform::RunApplication(app), 5);
    EXPECT_TRUE(app.m_bExited);
    EXPECT_STREQ(app.m_pszRegistryKey, "Maker Co");
    EXPECT_STREQ(app.m_pszAppName, "Show Player");
  }
  // The block has destroyed the first application, which must clear the global pointer before the
  // next one is made.
  EXPECT_EQ(AfxGetApp(), nullptr);
  CTestApp app(true);
  EXPECT_EQ(platform::RunApplication(app), 3);  // the quit's code
  EXPECT_TRUE(app.m_bExited);
  EXPECT_EQ(AfxGetMainWnd(), app.m_pMainWnd);
}

TEST(Application, TheFrameworksMessageBoxesCarryTheApplicationsName) {
  CTestApp app(false);
  // One answer is queued for each box before it is shown, as no user is there to press a button.
  hl::ExpectMessageBox(IDOK);
  hl::ExpectMessageBox(IDOK);
  platform::AfxMessageBox("first");
  app.SetAppName("Renamed");
  platform::AfxMessageBox("second");
  ASSERT_EQ(hl::ShownMessageBoxes().size(), 2u);
  EXPECT_EQ(hl::ShownMessageBoxes()[0].caption, "Show Player");
  EXPECT_EQ(hl::ShownMessageBoxes()[1].caption, "Renamed");
  // The caption is not kept in app, so it is reset here to keep "Renamed" out of later tests.
  platform::SetMessageBoxCaption("");
}

TEST(Application, TheRegistryKeyAndNameChooseTheProfileFile) {
  CWinApp app("First Name");
  // The name is changed after construction, so the path and the caption must follow the current
  // name, not the one first given.
  app.SetAppName("ZVR Player");
  app.SetRegistryKey("Velmorandix");
  const std::string path = platform::AppProfile().GetFilePath();
  // Only parts of the path are checked, because the directory it sits in depends on the system.
  EXPECT_NE(path.find("Velmorandix"), std::string::npos) << path;
  EXPECT_NE(path.find("ZVR Player"), std::string::npos) << path;
  EXPECT_EQ(platform::GetMessageBoxCaption(), "ZVR Player");
}
