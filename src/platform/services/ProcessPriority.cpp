/*
 * Translates priority classes to nice values and back, and gives access to the installed service.
 */
#include "platform/services/ProcessPriority.h"

#include <sys/resource.h>

#include <cerrno>

#include "platform/services/ServiceSlot.h"

namespace platform {

namespace {

using Slot = ServiceSlot<ProcessPriority, RecordedProcessPriority>;

}  // namespace

ProcessPriority& CurrentProcessPriority() { return Slot::Current(); }

void SetProcessPriority(ProcessPriority* priority) { Slot::Install(priority); }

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
  // A nice value of -1 is valid and also the error return, so only a cleared errno tells them
  // apart.
  errno = 0;
  int nice = getpriority(PRIO_PROCESS, 0);
  if (nice == -1 && errno != 0) return 0;
  // Ranges, since the value may not come from Set: -5 reads as high, 5 as normal.
  if (nice <= -15) return REALTIME_PRIORITY_CLASS;
  if (nice < 0) return HIGH_PRIORITY_CLASS;
  if (nice >= 10) return IDLE_PRIORITY_CLASS;
  return NORMAL_PRIORITY_CLASS;
}

}  // namespace platform
