// Display modes through XRandR: the primary output's CRTC is switched to a mode of the
// size asked for, and put back at the end. When RandR cannot (no extension, no such
// mode, a refused configuration), nothing changes and the call reports the failure.
#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "platform/services/DisplayModes.h"

namespace platform::gtk {

class RandrDisplayModes : public DisplayModes {
 public:
  explicit RandrDisplayModes(Display* display) : m_pDisplay(display) {}
  ~RandrDisplayModes() override;

  LONG Change(const DEVMODE* mode, DWORD flags) override;
  // Puts back the mode the display had before the first change, if any was made.
  void RestoreIfChanged();

 private:
  struct Saved {
    unsigned long crtc;
    unsigned long mode;
    int screenWidth, screenHeight, screenWidthMm, screenHeightMm;
  };
  // Sets the CRTC of the primary output to the mode, resizing the screen around it.
  bool Apply(unsigned long mode, int width, int height, bool remember);

  Display* m_pDisplay;
  std::optional<Saved> m_saved;
};

}  // namespace platform::gtk
