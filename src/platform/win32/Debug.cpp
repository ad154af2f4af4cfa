/*
 * Writes debug text to standard error, if that is switched on, and then to one process-wide hook
 * guarded by a lock.
 */
#include "platform/win32/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::mutex& hookLock() {
  static std::mutex* m = new std::mutex;  // usable from static destructors
  return *m;
}

platform::DebugOutputHook& hookSlot() {
  static platform::DebugOutputHook* h = new platform::DebugOutputHook;
  return *h;
}

bool toStandardError() {
  // Read once, at the first text sent; later changes to the variable have no effect. Unset, empty
  // and "0" all mean off.
  static const bool on = [] {
    const char* v = std::getenv("ZVR_DEBUG_OUTPUT");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return on;
}

}  // namespace

void OutputDebugStringA(LPCSTR lpOutputString) {
  if (!lpOutputString) return;
  if (toStandardError()) {
    std::fputs(lpOutputString, stderr);
    std::fflush(stderr);
  }
  platform::DebugOutputHook hook;
  {
    // Copied under the lock but called after its release, so a hook may itself send text or
    // replace the hook without deadlock.
    std::lock_guard<std::mutex> g(hookLock());
    hook = hookSlot();
  }
  if (hook) hook(lpOutputString);
}

namespace platform {

DebugOutputHook SetDebugOutputHook(DebugOutputHook hook) {
  std::lock_guard<std::mutex> g(hookLock());
  DebugOutputHook old = std::move(hookSlot());
  hookSlot() = std::move(hook);
  return old;
}

}  // namespace platform
