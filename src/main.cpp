// The process entry: builds the application object and runs it. Until the player window
// exists, it starts the platform core headless and shows that it works: a window, a
// posted message and a timer, run on the real clock until a quit.
#include <cstdio>

#include "platform/headless/Headless.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"

namespace {

constexpr UINT WM_STARTED = WM_APP + 1;
constexpr UINT_PTR kTimer = 1;
constexpr int kTicks = 3;
int g_nTicks = 0;
bool g_bPosted = false;

LRESULT StartProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_STARTED: g_bPosted = true; return 0;
    case WM_TIMER:
      if (++g_nTicks == kTicks) DestroyWindow(hWnd);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hWnd, message, wParam, lParam);
  }
}

}  // namespace

int main() {
  platform::headless::UseRealClock(true);
  WNDCLASS wc{};
  wc.lpfnWndProc = StartProc;
  wc.lpszClassName = "PlatformCoreStart";
  RegisterClass(&wc);
  HWND hWnd = CreateWindowEx(0, wc.lpszClassName, "start", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, nullptr, nullptr,
                             nullptr, nullptr);
  if (hWnd == nullptr) return 1;
  PostMessage(hWnd, WM_STARTED, 0, 0);
  SetTimer(hWnd, kTimer, 20, nullptr);
  DWORD start = GetTickCount();
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  std::fprintf(stderr, "platform core started: posted message %s, %d timer ticks in %u ms, quit code %d\n",
               g_bPosted ? "handled" : "lost", g_nTicks, static_cast<unsigned>(GetTickCount() - start),
               static_cast<int>(msg.wParam));
  return g_bPosted && g_nTicks == kTicks ? 0 : 1;
}
