// The display-mode service behind ChangeDisplaySettings. The default one is headless:
// a display of the virtual screen's size that takes the modes a test gives it and
// records every request; a windowing backend installs the real one (XRandR).
#pragma once

#include <optional>
#include <vector>

#include "platform/win32/Display.h"

namespace platform {

class DisplayModes {
 public:
  virtual ~DisplayModes() = default;
  // ChangeDisplaySettings: a mode with CDS_TEST or CDS_FULLSCREEN, or null to restore.
  virtual LONG Change(const DEVMODE* mode, DWORD flags) = 0;
};

// The service in use: the default headless one until another is installed.
DisplayModes& CurrentDisplayModes();
// Installs `modes` (not owned; it must outlive its use). Null restores the default.
void SetDisplayModes(DisplayModes* modes);

// The headless display: a mode is supported when its width and height are in the
// list. Setting a mode resizes the virtual screen; restoring brings back the size it
// had before the first change.
class HeadlessDisplayModes : public DisplayModes {
 public:
  struct Request {
    bool restore;  // a null mode
    DWORD fields;
    int width;
    int height;
    DWORD flags;
  };

  LONG Change(const DEVMODE* mode, DWORD flags) override;

  // The sizes the display takes; none by default.
  std::vector<SIZE> m_supported;
  // The answer to a set request that the display supports (DISP_CHANGE_SUCCESSFUL, or
  // DISP_CHANGE_RESTART for a display that takes it only after a restart).
  LONG m_setResult = DISP_CHANGE_SUCCESSFUL;
  std::vector<Request> m_requests;

 private:
  std::optional<SIZE> m_original;
};

}  // namespace platform
