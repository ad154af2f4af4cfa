// Debugger output. Text sent here goes to standard error when the environment
// variable ZVR_DEBUG_OUTPUT is set (to anything but "0"), and to a hook that tests install.
#pragma once

#include <functional>
#include <string>

#include "platform/win32/Types.h"

void OutputDebugStringA(LPCSTR lpOutputString);
inline void OutputDebugString(LPCSTR lpOutputString) { OutputDebugStringA(lpOutputString); }

namespace platform {

// Receives every text sent to the debugger output, on the sending thread.
// An empty function removes the hook. Returns the hook it replaced.
using DebugOutputHook = std::function<void(const char*)>;
DebugOutputHook SetDebugOutputHook(DebugOutputHook hook);

}  // namespace platform
