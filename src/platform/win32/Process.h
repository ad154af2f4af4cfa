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
#define SPI_SETSCREENSAVERRUNNING 97

// SPI_SETFASTTASKSWITCH and SPI_SETSCREENSAVERRUNNING (uiParam TRUE or FALSE): on
// Windows they keep the user from switching tasks. This desktop has no such lock: the
// values are only kept (platform::TaskSwitchLocked) and never outlast the process.
// Other actions fail.
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT fWinIni);

namespace platform {

// Whether both task-switch parameters are set now.
bool TaskSwitchLocked();

// The running executable's path in the Windows view ("Z:\home\ana\show\zvrplayer"), as
// the module file name of the process. The system is asked once, at the first call, and
// the answer kept: it cannot change while the process runs. Empty when the system does
// not tell it.
const std::string& ModuleFileName();

}  // namespace platform
