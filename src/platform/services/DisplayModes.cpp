/*
 * Answers display-mode requests by resizing the virtual screen, and gives access to the service in
 * use. Each request is recorded before it is judged, so refused ones show up in m_requests too.
 */
#include "platform/services/DisplayModes.h"

#include "platform/gdi/VirtualScreen.h"
#include "platform/services/ServiceSlot.h"

namespace platform {

namespace {

using Slot = ServiceSlot<DisplayModes, HeadlessDisplayModes>;

}  // namespace

DisplayModes& CurrentDisplayModes() { return Slot::Current(); }

void SetDisplayModes(DisplayModes* modes) { Slot::Install(modes); }

LONG HeadlessDisplayModes::Change(const DEVMODE* mode, DWORD flags) {
  using gdi::VirtualScreen;
  if (mode == nullptr) {
    m_requests.push_back({true, 0, 0, 0, flags});
    if (m_original) {
      gdi::DeviceInfo device = VirtualScreen::Device();
      VirtualScreen::Set(m_original->cx, m_original->cy, device.bitsPixel, device.rasterCaps);
      // Forgotten once restored, so a second restore resizes nothing and the next change saves the
      // size anew.
      m_original.reset();
    }
    return DISP_CHANGE_SUCCESSFUL;
  }
  // A field not marked valid keeps the screen's value: a width of 800 alone on a 1024x768 screen
  // asks for 800x768.
  int width = (mode->dmFields & DM_PELSWIDTH) ? static_cast<int>(mode->dmPelsWidth) : VirtualScreen::Width();
  int height = (mode->dmFields & DM_PELSHEIGHT) ? static_cast<int>(mode->dmPelsHeight) : VirtualScreen::Height();
  m_requests.push_back({false, mode->dmFields, width, height, flags});
  bool supported = false;
  for (const SIZE& s : m_supported) supported = supported || (s.cx == width && s.cy == height);
  if (!supported) return DISP_CHANGE_BADMODE;
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  if (m_setResult == DISP_CHANGE_SUCCESSFUL) {
    // Only the first change saves the size: after 1024x768, 800x600 and 640x480 a restore goes to
    // 1024x768.
    if (!m_original) m_original = SIZE{VirtualScreen::Width(), VirtualScreen::Height()};
    gdi::DeviceInfo device = VirtualScreen::Device();
    VirtualScreen::Set(width, height, device.bitsPixel, device.rasterCaps);
  }
  return m_setResult;
}

}  // namespace platform
