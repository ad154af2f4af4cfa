// The player on a real display, as main runs it, with the stand-alone file named by
// ZVR_TEST_STANDALONE standing for its executable, and one thing added: the document
// switch that a hand-off starts. The player window does not serve its switch timer yet;
// this probe does what that timer is to do, at once: when a later start has handed over
// a command line that names a document, the running player window opens that document.
// So whatever the reading of a damaged document shows, it shows while the player
// window and its modal loop run. After each such open it writes "opened <result>" to
// stdout. It ends by itself after ZVR_TEST_LIFETIME_MS (default 30000), so that no
// test leaves it behind.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/framework/WinApp.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"

namespace {

constexpr UINT WM_OPEN_PENDING = WM_APP + 8;
constexpr UINT_PTR kLifetimeTimer = 1;

void OpenPending() {
  CPlayerDlg* dlg = theApp.m_pPlayerDlg;
  if (dlg == nullptr || dlg->m_strPendingDoc.empty()) return;
  dlg->KillTimer(IDT_SWITCH_DOCUMENT);
  const std::string doc = dlg->m_strPendingDoc;
  dlg->m_strPendingDoc.clear();
  const BOOL opened = dlg->OpenDocumentFile(doc);
  // The window may have closed on a failed document.
  if (theApp.m_pPlayerDlg != nullptr && ::IsWindow(theApp.m_pPlayerDlg->m_hWnd)) theApp.m_pPlayerDlg->Invalidate(FALSE);
  std::printf("opened %d\n", opened ? 1 : 0);
  std::fflush(stdout);
}

LRESULT WatcherProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_uActivateMessage) {
    // Acted on once every window has had the hand-off.
    PostMessage(hWnd, WM_OPEN_PENDING, 0, 0);
    return 0;
  }
  switch (message) {
    case WM_OPEN_PENDING: OpenPending(); return 0;
    case WM_TIMER: std::_Exit(3);
    default: return DefWindowProc(hWnd, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetCommandLineArgs(argc, argv);
  if (const char* standalone = std::getenv("ZVR_TEST_STANDALONE")) theApp.SetModuleFileName(standalone);
  if (!platform::gtk::GtkBackend::Start()) {
    std::fprintf(stderr, "switch_probe: no X display\n");
    return 1;
  }
  const char* lifetime = std::getenv("ZVR_TEST_LIFETIME_MS");
  WNDCLASS wc{};
  wc.lpfnWndProc = WatcherProc;
  wc.lpszClassName = "SwitchProbeWatcher";
  RegisterClass(&wc);
  HWND hWatcher = CreateWindowEx(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  SetTimer(hWatcher, kLifetimeTimer, lifetime != nullptr ? static_cast<UINT>(std::atoi(lifetime)) : 30000, nullptr);
  const int code = platform::RunApplication(theApp);
  platform::gtk::GtkBackend::Stop();
  return code;
}
