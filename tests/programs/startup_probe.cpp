// The player as the start-up tests run it in a process of its own. It starts like the
// player, headless, with the stand-alone file named by ZVR_TEST_STANDALONE standing for
// its executable, and a watcher window writes one line to stdout when the player window
// has come up and one after every hand-off it heard:
//   start|handoff <TAB> CmdLineParam$[0] <TAB> CmdLineParam$[1] ...
// followed, when the hand-off named a document to switch to, by
//   switch <TAB> the name as received <TAB> the Unix path of the file it opens
// It ends by itself after ZVR_TEST_LIFETIME_MS (default 20000), so that no test hangs.
// ZVR_TEST_HANDOFF_MS shortens how long a second start tries to hand over.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/framework/WinApp.h"
#include "platform/headless/Headless.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"

namespace {

constexpr UINT WM_REPORT = WM_APP + 7;
constexpr UINT_PTR kLifetimeTimer = 1;

void Report(const char* what) {
  std::string line = what;
  if (CPlayerDlg* dlg = theApp.m_pPlayerDlg) {
    std::string text;
    dlg->m_evaluator.GetStringVar("CmdLineParam$[0]", text);
    line += "\t" + text;
    const int count = std::atoi(text.c_str());
    for (int i = 1; i <= count; ++i) {
      dlg->m_evaluator.GetStringVar("CmdLineParam$[" + std::to_string(i) + "]", text);
      line += "\t" + text;
    }
  }
  std::printf("%s\n", line.c_str());
  if (CPlayerDlg* dlg = theApp.m_pPlayerDlg; dlg != nullptr && !dlg->m_strPendingDoc.empty()) {
    const std::optional<std::string> file = platform::ResolveWindowsPath(dlg->PendingDocumentPath());
    std::printf("switch\t%s\t%s\n", dlg->m_strPendingDoc.c_str(), file ? file->c_str() : "<none>");
    // Reported once.
    dlg->m_strPendingDoc.clear();
  }
  std::fflush(stdout);
}

LRESULT WatcherProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_uActivateMessage) {
    // Reported once every window has had the hand-off.
    PostMessage(hWnd, WM_REPORT, 1, 0);
    return 0;
  }
  switch (message) {
    case WM_REPORT: Report(wParam == 0 ? "start" : "handoff"); return 0;
    case WM_TIMER: std::_Exit(3);
    default: return DefWindowProc(hWnd, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetCommandLineArgs(argc, argv);
  platform::headless::UseRealClock(true);
  if (const char* standalone = std::getenv("ZVR_TEST_STANDALONE")) theApp.SetModuleFileName(standalone);
  const char* lifetime = std::getenv("ZVR_TEST_LIFETIME_MS");
  if (const char* handOff = std::getenv("ZVR_TEST_HANDOFF_MS")) theApp.m_dwHandOffTimeoutMs = std::atoi(handOff);

  WNDCLASS wc{};
  wc.lpfnWndProc = WatcherProc;
  wc.lpszClassName = "StartupProbeWatcher";
  RegisterClass(&wc);
  HWND hWatcher = CreateWindowEx(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // Taken by the player window's loop, after the window has initialised.
  PostMessage(hWatcher, WM_REPORT, 0, 0);
  SetTimer(hWatcher, kLifetimeTimer, lifetime != nullptr ? static_cast<UINT>(std::atoi(lifetime)) : 20000, nullptr);
  return platform::RunApplication(theApp);
}
