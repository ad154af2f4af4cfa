#include "platform/services/ProcessPriority.h"

#include <sys/resource.h>

#include <cerrno>

namespace platform {

namespace {

ProcessPriority*& Installed() {
  static ProcessPriority* installed = nullptr;
  return installed;
}

}  // namespace

ProcessPriority& CurrentProcessPriority() {
  static RecordedProcessPriority fallback;
  ProcessPriority* installed = Installed();
  return installed != nullptr ? *installed : fallback;
}

void SetProcessPriority(ProcessPriority* priority) { Installed() = priority; }

bool NiceProcessPriority::Set(DWORD priorityClass) {
  int nice = 0;
  switch (priorityClass) {
    case HIGH_PRIORITY_CLASS: nice = -10; break;
    case IDLE_PRIORITY_CLASS: nice = 19; break;
    case REALTIME_PRIORITY_CLASS: nice = -20; break;
    default: nice = 0; break;
  }
  return setpriority(PRIO_PROCESS, 0, nice) == 0;
}

DWORD NiceProcessPriority::Get() {
  errno = 0;
  int nice = getpriority(PRIO_PROCESS, 0);
  if (nice == -1 && errno != 0) return 0;
  if (nice <= -15) return REALTIME_PRIORITY_CLASS;
  if (nice < 0) return HIGH_PRIORITY_CLASS;
  if (nice >= 10) return IDLE_PRIORITY_CLASS;
  return NORMAL_PRIORITY_CLASS;
}

}  // namespace platform
