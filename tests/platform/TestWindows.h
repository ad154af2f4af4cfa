// Windows for the platform tests: each has a handler of its own (a lambda) and every
// message a window receives can be logged.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"

// Rectangles compare and print in the tests' expectations.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace testwindows {

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

inline std::map<HWND, Handler>& Handlers() {
  static std::map<HWND, Handler> handlers;
  return handlers;
}

// The handler given to Make, bound at the window's first message.
inline Handler& Pending() {
  static Handler pending;
  return pending;
}

inline LRESULT Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = Handlers().find(hWnd);
  if (it == Handlers().end()) {
    it = Handlers().emplace(hWnd, std::move(Pending())).first;
    Pending() = nullptr;
  }
  Handler handler = it->second;  // a copy: the handler may replace itself
  if (!handler) return DefWindowProc(hWnd, message, wParam, lParam);
  return handler(hWnd, message, wParam, lParam);
}

inline const char* ClassName(bool doubleClicks) {
  const char* name = doubleClicks ? "TestWindowDbl" : "TestWindow";
  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, name, &wc)) {
    wc.style = doubleClicks ? CS_DBLCLKS : 0;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = name;
    RegisterClass(&wc);
  }
  return name;
}

struct Options {
  DWORD style = WS_POPUP | WS_VISIBLE;
  DWORD exStyle = 0;
  RECT rect{0, 0, 100, 80};
  HWND parent = nullptr;
  bool doubleClicks = true;
  int id = 0;
};

inline HWND Make(Handler handler = nullptr, Options o = {}) {
  Pending() = std::move(handler);
  HWND hWnd = CreateWindowEx(o.exStyle, ClassName(o.doubleClicks), "test", o.style, o.rect.left, o.rect.top,
                             o.rect.right - o.rect.left, o.rect.bottom - o.rect.top, o.parent,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(o.id)), nullptr, nullptr);
  Pending() = nullptr;
  return hWnd;
}

// One message as a window got it.
struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Seen&) const = default;
};

// A handler that logs the messages in `only` (all when empty) and does the default.
inline Handler Logging(std::vector<Seen>* log, std::vector<UINT> only = {}) {
  return [log, only](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (only.empty() || std::find(only.begin(), only.end(), m) != only.end()) log->push_back({h, m, w, l});
    return DefWindowProc(h, m, w, l);
  };
}

inline std::vector<UINT> Messages(const std::vector<Seen>& log) {
  std::vector<UINT> out;
  for (const Seen& s : log) out.push_back(s.message);
  return out;
}

// Takes and dispatches until nothing can be taken; returns the messages in order.
inline std::vector<MSG> Drain() {
  std::vector<MSG> taken;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    taken.push_back(msg);
    if (msg.message == WM_QUIT) break;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return taken;
}

}  // namespace testwindows
