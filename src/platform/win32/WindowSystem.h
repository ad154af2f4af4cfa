// The state behind the window and message calls: the window table, the queues, timers,
// activation, focus and capture. Internal to platform/win32 (and the headless backend's
// reset); everything else uses the Windows-shaped calls.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/Messages.h"
#include "platform/win32/Window.h"

namespace platform {

struct WindowData {
  HWND hwnd = nullptr;
  std::string className;
  UINT classStyle = 0;
  HCURSOR classCursor = nullptr;
  WNDPROC proc = nullptr;
  HWND parent = nullptr;  // parent of a child, owner of a top-level window
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  RECT rect{};    // window rectangle: in the parent's client coordinates for a child, else on the screen
  RECT insets{};  // frame and caption thickness on each side, fixed at creation and SWP_FRAMECHANGED
  LONG_PTR userData = 0;
  LONG_PTR ctrlId = 0;
  HINSTANCE instance = nullptr;
  bool iconic = false;
  bool destroying = false;
  bool hasUpdate = false;
  RECT update{};  // in client coordinates
};

struct TimerData {
  HWND hwnd;
  UINT_PTR id;
  DWORD period;
  DWORD due;
  TIMERPROC proc;
};

struct InputEvent {
  MSG msg;
  char character;
};

class WindowSystem {
 public:
  static WindowSystem& Instance();

  // Null for a handle that names no window (never was, or destroyed).
  std::shared_ptr<WindowData> Find(HWND hwnd);
  HWND Add(std::shared_ptr<WindowData> window);
  void Remove(HWND hwnd);
  // Every window in creation order.
  std::vector<std::shared_ptr<WindowData>> All();

  // Drops every window, message, timer and state without sending anything.
  void Reset();

  std::mutex m_lock;  // guards the table and the queues: posting may come from any thread
  std::map<uintptr_t, std::shared_ptr<WindowData>> m_windows;
  uintptr_t m_nextSerial = 1;
  std::deque<MSG> m_posted;
  std::deque<InputEvent> m_input;
  bool m_bQuit = false;
  int m_nQuitCode = 0;

  // The rest belongs to the user-interface thread.
  std::vector<TimerData> m_timers;  // in the order they were set
  UINT_PTR m_nextThreadTimer = 1;
  std::vector<HWND> m_zOrder;  // top-level windows, top first
  HWND m_hActive = nullptr;
  HWND m_hFocus = nullptr;
  HWND m_hCapture = nullptr;
  POINT m_ptCursor{};  // under m_lock
  HCURSOR m_hCursor = nullptr;
  BYTE m_keyState[256]{};       // as of the last input taken: 0x80 down, 0x01 toggled
  BYTE m_asyncKeyState[256]{};  // as of the last input queued
  HWND m_hLastKeyWindow = nullptr;  // the last WM_KEYDOWN taken, for TranslateMessage
  WPARAM m_lastKey = 0;
  char m_lastKeyChar = 0;
  PaintContextProvider m_paint;
};

// Rectangle helpers of the window code.
bool RectEmpty(const RECT& r);
RECT RectIntersect(const RECT& a, const RECT& b);
RECT RectUnion(const RECT& a, const RECT& b);

}  // namespace platform
