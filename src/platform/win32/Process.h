// The process's scheduling class, the system parameters this program sets, and the
// path of its own executable.
#pragma once

#include <string>

#include "platform/win32/Types.h"

#define NORMAL_PRIORITY_CLASS 0x00000020u
#define IDLE_PRIORITY_CLASS 0x00000040u
#define HIGH_PRIORITY_CLASS 0x00000080u
#define REALTIME_PRIORITY_CLASS 0x00000100u

// A pseudo handle that stands for the calling process.
HANDLE GetCurrentProcess();
// Only the calling process can be changed. The work is done by the process-priority
// service (platform/services/ProcessPriority.h); FALSE when it refuses.
BOOL SetPriorityClass(HANDLE hProcess, DWORD dwPriorityClass);
DWORD GetPriorityClass(HANDLE hProcess);

#define SPI_SETFASTTASKSWITCH 36
#define SPI_GETWORKAREA 48
#define SPI_SETSCREENSAVERRUNNING 97

// SPI_SETFASTTASKSWITCH and SPI_SETSCREENSAVERRUNNING (uiParam TRUE or FALSE): on
// Windows they keep the user from switching tasks. This desktop has no such lock: the
// values are only kept (platform::TaskSwitchLocked) and never outlast the process.
// SPI_GETWORKAREA (pvParam a RECT) gives the part of the screen that panels leave free:
// the primary monitor's work area on a display, the whole virtual screen without one.
// Other actions fail.
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT fWinIni);

// The operating-system version that this program reports to what it runs: Windows NT
// 5.1 build 2600, the version that goes with the DirectX 8.1 the start-up reports.
#define VER_PLATFORM_WIN32_NT 2
struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];
};
BOOL GetVersionEx(OSVERSIONINFO* lpVersionInfo);

namespace platform {

// Whether both task-switch parameters are set now.
bool TaskSwitchLocked();

// The running executable's path in the Windows view ("Z:\home\ana\show\zvrplayer"), as
// the module file name of the process. The system is asked once, at the first call, and
// the answer kept: it cannot change while the process runs. Empty when the system does
// not tell it.
const std::string& ModuleFileName();

}  // namespace platform
