/*
 * Answers a few Win32 calls about the process and the system from small local state and platform
 * services. Priority calls go on to the priority service, the work area comes from the current
 * backend, and the version is a fixed answer. The two task-switch settings live in one shared
 * record, which SystemParametersInfo writes and TaskSwitchLocked reads.
 */
#include "platform/win32/Process.h"

#include <unistd.h>

#include "platform/services/ProcessPriority.h"
#include "platform/win32/Backend.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/PathView.h"

namespace {

// The value -1 as a handle; both priority calls refuse any other value.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

struct TaskSwitchParameters {
  bool fastTaskSwitch = false;
  bool screenSaverRunning = false;
};

TaskSwitchParameters& Parameters() {
  static TaskSwitchParameters parameters;
  return parameters;
}

}  // namespace

HANDLE GetCurrentProcess() { return kCurrentProcess; }

BOOL SetPriorityClass(HANDLE hProcess, DWORD dwPriorityClass) {
  if (hProcess != kCurrentProcess) return FALSE;
  switch (dwPriorityClass) {
    case NORMAL_PRIORITY_CLASS:
    case IDLE_PRIORITY_CLASS:
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS: break;
    default: return FALSE;
  }
  return platform::CurrentProcessPriority().Set(dwPriorityClass) ? TRUE : FALSE;
}

DWORD GetPriorityClass(HANDLE hProcess) {
  if (hProcess != kCurrentProcess) return 0;
  return platform::CurrentProcessPriority().Get();
}

BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT) {
  switch (uiAction) {
    case SPI_GETWORKAREA: {
      if (pvParam == nullptr) return FALSE;
      RECT& area = *static_cast<RECT*>(pvParam);
      // When the backend has no area to give, the whole screen from 0,0 is used, so the call
      // succeeds either way.
      if (!platform::CurrentBackend().GetWorkArea(area))
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      return TRUE;
    }
    case SPI_SETFASTTASKSWITCH: Parameters().fastTaskSwitch = uiParam != 0; return TRUE;
    case SPI_SETSCREENSAVERRUNNING: Parameters().screenSaverRunning = uiParam != 0; return TRUE;
    default: return FALSE;
  }
}

BOOL GetVersionEx(OSVERSIONINFO* lpVersionInfo) {
  if (lpVersionInfo == nullptr) return FALSE;
  *lpVersionInfo = OSVERSIONINFO{sizeof(OSVERSIONINFO), 5, 1, 2600, VER_PLATFORM_WIN32_NT, {}};
  return TRUE;
}

namespace platform {

bool TaskSwitchLocked() { return Parameters().fastTaskSwitch && Parameters().screenSaverRunning; }

const std::string& ModuleFileName() {
  static const std::string path = [] {
    char buf[4096];
    // readlink writes no terminating null, so the string is built from the returned length; zero
    // or an error gives an empty path.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? UnixToWindows(std::string(buf, static_cast<size_t>(n))) : std::string();
  }();
  return path;
}

}  // namespace platform
