// The process-priority service behind SetPriorityClass. The default one only keeps the
// class it was given (tests, and any run that must not change the process); the player
// installs the real one, which sets the process's nice value.
#pragma once

#include "platform/win32/Process.h"

namespace platform {

class ProcessPriority {
 public:
  virtual ~ProcessPriority() = default;
  // One of the *_PRIORITY_CLASS values; false when the system refuses.
  virtual bool Set(DWORD priorityClass) = 0;
  virtual DWORD Get() = 0;
};

ProcessPriority& CurrentProcessPriority();
// Installs `priority` (not owned). Null restores the default.
void SetProcessPriority(ProcessPriority* priority);

// Keeps the class; changes nothing.
class RecordedProcessPriority : public ProcessPriority {
 public:
  bool Set(DWORD priorityClass) override {
    m_dwClass = priorityClass;
    return true;
  }
  DWORD Get() override { return m_dwClass; }

  DWORD m_dwClass = NORMAL_PRIORITY_CLASS;
};

// The nice value of the process: high -10, normal 0, idle 19, real-time -20. Raising
// the priority needs the privilege to; without it the call fails and nothing changes.
class NiceProcessPriority : public ProcessPriority {
 public:
  bool Set(DWORD priorityClass) override;
  DWORD Get() override;
};

}  // namespace platform
