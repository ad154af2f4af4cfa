/*
 * Switches the resolution of one monitor through the X RandR extension and puts the old one back
 * later. Change picks a mode by size and hands it to Apply, which resizes the X screen, reprograms
 * the CRTC and updates the program's virtual screen. The first real change records the earlier
 * state in m_saved, and later changes leave that record alone. RestoreIfChanged uses it up,
 * through Apply again, when a null mode is asked for or the object is destroyed.
 */
#include "platform/gtk/RandrDisplayModes.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>

#include "platform/win32/Gdi.h"

namespace platform::gtk {

namespace {

// The output the display modes apply to: the primary one, else the first connected
// output that drives a CRTC.
RROutput PrimaryOutput(Display* display, Window root, XRRScreenResources* resources) {
  // A primary output is returned even if it drives no CRTC, so callers must check info->crtc
  // themselves.
  RROutput primary = XRRGetOutputPrimary(display, root);
  if (primary != None) return primary;
  for (int i = 0; i < resources->noutput; ++i) {
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
    bool usable = info != nullptr && info->connection == RR_Connected && info->crtc != None;
    if (info != nullptr) XRRFreeOutputInfo(info);
    if (usable) return resources->outputs[i];
  }
  return None;
}

// Frames per second are the pixel clock over the pixels of a whole frame, blanking included:
// 148500000 / (2200 * 1125) = 60. Zero totals give 0 rather than a division by zero.
double RefreshRate(const XRRModeInfo& mode) {
  if (mode.hTotal == 0 || mode.vTotal == 0) return 0;
  return static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * mode.vTotal);
}

}  // namespace

// With a change still in force this talks to the X server, so the display connection must outlive
// the object.
RandrDisplayModes::~RandrDisplayModes() { RestoreIfChanged(); }

LONG RandrDisplayModes::Change(const DEVMODE* mode, DWORD flags) {
  if (mode == nullptr) {
    RestoreIfChanged();
    return DISP_CHANGE_SUCCESSFUL;
  }
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(m_pDisplay, &eventBase, &errorBase)) return DISP_CHANGE_FAILED;
  Window root = DefaultRootWindow(m_pDisplay);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(m_pDisplay, root);
  if (resources == nullptr) return DISP_CHANGE_FAILED;
  // This answer stands unless a usable output, a mode of the exact size and a permitted screen
  // size are all found.
  LONG result = DISP_CHANGE_BADMODE;
  RROutput output = PrimaryOutput(m_pDisplay, root, resources);
  XRROutputInfo* info = output != None ? XRRGetOutputInfo(m_pDisplay, resources, output) : nullptr;
  if (info != nullptr && info->crtc != None) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(m_pDisplay, resources, info->crtc);
    // A dimension not flagged in dmFields keeps the CRTC's current value, so a caller may ask for
    // a new width alone. The requested colour depth is not looked at.
    int width = (mode->dmFields & DM_PELSWIDTH) ? static_cast<int>(mode->dmPelsWidth)
                                                 : (crtc != nullptr ? static_cast<int>(crtc->width) : 0);
    int height = (mode->dmFields & DM_PELSHEIGHT) ? static_cast<int>(mode->dmPelsHeight)
                                                   : (crtc != nullptr ? static_cast<int>(crtc->height) : 0);
    // The output's mode of that size with the highest refresh rate.
    RRMode best = None;
    // Starting below zero lets a mode with an unknown rate (0) be chosen when there is no better
    // one. On a tie the mode listed first stays.
    double bestRate = -1;
    for (int i = 0; i < info->nmode; ++i) {
      for (int j = 0; j < resources->nmode; ++j) {
        const XRRModeInfo& m = resources->modes[j];
        if (m.id != info->modes[i] || static_cast<int>(m.width) != width || static_cast<int>(m.height) != height) continue;
        if (RefreshRate(m) > bestRate) {
          bestRate = RefreshRate(m);
          best = m.id;
        }
      }
    }
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    bool sizeOk = XRRGetScreenSizeRange(m_pDisplay, root, &minW, &minH, &maxW, &maxH) && width >= minW &&
                  width <= maxW && height >= minH && height <= maxH;
    if (best != None && sizeOk && crtc != nullptr) {
      // A test runs through the same checks as a real change but leaves the display and m_saved
      // untouched.
      if (flags & CDS_TEST) {
        result = DISP_CHANGE_SUCCESSFUL;
      } else {
        result = Apply(best, width, height, true) ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
      }
    }
    if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
  }
  if (info != nullptr) XRRFreeOutputInfo(info);
  XRRFreeScreenResources(resources);
  return result;
}

bool RandrDisplayModes::Apply(unsigned long mode, int width, int height, bool remember) {
  Window root = DefaultRootWindow(m_pDisplay);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(m_pDisplay, root);
  if (resources == nullptr) return false;
  bool ok = false;
  RROutput output = PrimaryOutput(m_pDisplay, root, resources);
  XRROutputInfo* info = output != None ? XRRGetOutputInfo(m_pDisplay, resources, output) : nullptr;
  XRRCrtcInfo* crtc = info != nullptr && info->crtc != None ? XRRGetCrtcInfo(m_pDisplay, resources, info->crtc) : nullptr;
  if (crtc != nullptr) {
    int screen = DefaultScreen(m_pDisplay);
    int oldWidth = DisplayWidth(m_pDisplay, screen);
    int oldHeight = DisplayHeight(m_pDisplay, screen);
    int oldWidthMm = DisplayWidthMM(m_pDisplay, screen);
    int oldHeightMm = DisplayHeightMM(m_pDisplay, screen);
    // Only the first change is remembered, so that after going from A to B to C the restore leads
    // back to A and not to B.
    if (remember && !m_saved) m_saved = Saved{info->crtc, crtc->mode, oldWidth, oldHeight, oldWidthMm, oldHeightMm};
    // The screen holds the output at its place; it grows before and shrinks after.
    int newWidth = std::max(width + crtc->x, 1);
    // The height must cover the output's offset as well: an output at y = 200 with a 600-line mode
    // needs 800 lines.
    int newHeight = std::max(height + crtc->y, 1);
    // Keeping the dots per inch constant makes the physical size follow the pixels. For example,
    // 1920 pixels over 508 mm are 96 dpi, so 1024 pixels are reported as 271 mm. An unknown
    // physical size counts as 96 dpi.
    double dpiX = oldWidthMm > 0 ? oldWidth / (oldWidthMm / 25.4) : 96;
    double dpiY = oldHeightMm > 0 ? oldHeight / (oldHeightMm / 25.4) : 96;
    auto mmOf = [](int pixels, double dpi) { return static_cast<int>(std::lround(pixels * 25.4 / dpi)); };
    // The grab keeps other clients' requests from being handled between the resize steps, so it
    // must be released on every path.
    XGrabServer(m_pDisplay);
    if (newWidth > oldWidth || newHeight > oldHeight) {
      XRRSetScreenSize(m_pDisplay, root, std::max(newWidth, oldWidth), std::max(newHeight, oldHeight),
                       mmOf(std::max(newWidth, oldWidth), dpiX), mmOf(std::max(newHeight, oldHeight), dpiY));
    }
    // Place, rotation and the set of outputs are passed back as they were; only the mode changes.
    Status status = XRRSetCrtcConfig(m_pDisplay, resources, info->crtc, CurrentTime, crtc->x, crtc->y, mode,
                                     crtc->rotation, crtc->outputs, crtc->noutput);
    ok = status == RRSetConfigSuccess;
    // If the CRTC refused the mode, this undoes the growth above by returning to the old size.
    int finalWidth = ok ? newWidth : oldWidth;
    int finalHeight = ok ? newHeight : oldHeight;
    XRRSetScreenSize(m_pDisplay, root, finalWidth, finalHeight, mmOf(finalWidth, dpiX), mmOf(finalHeight, dpiY));
    XUngrabServer(m_pDisplay);
    XSync(m_pDisplay, False);
    if (ok) {
      // The program sees the size of the mode, not that of the whole X screen, which may include
      // the output's offset.
      SetVirtualScreen(width, height, 32, kDefaultRasterCaps);
    } else if (remember && m_saved && m_saved->mode == crtc->mode) {
      // The saved mode is still the active one, so nothing has changed and there is nothing to
      // restore. After an earlier successful switch to another mode the two differ, and the record
      // is kept.
      m_saved.reset();
    }
  }
  if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
  if (info != nullptr) XRRFreeOutputInfo(info);
  XRRFreeScreenResources(resources);
  return ok;
}

void RandrDisplayModes::RestoreIfChanged() {
  if (!m_saved) return;
  Saved saved = *m_saved;
  // The record is cleared before the work starts, so a second call, such as the destructor's, does
  // nothing.
  m_saved.reset();
  Window root = DefaultRootWindow(m_pDisplay);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(m_pDisplay, root);
  if (resources == nullptr) return;
  int width = 0, height = 0;
  // The record holds the size of the X screen, not of the mode, so the mode's own size is looked
  // up by its id. If the id is no longer listed, the width stays 0 and no switch is tried.
  for (int j = 0; j < resources->nmode; ++j) {
    if (resources->modes[j].id == saved.mode) {
      width = static_cast<int>(resources->modes[j].width);
      height = static_cast<int>(resources->modes[j].height);
    }
  }
  XRRFreeScreenResources(resources);
  // Passing false for remember keeps Apply from recording the mode that is being left as a new one
  // to restore.
  if (width > 0 && Apply(saved.mode, width, height, false)) {
    // Apply sizes the screen to fit this one output. The saved values bring back the exact earlier
    // size, which may have been larger, and its millimetres without rounding.
    XRRSetScreenSize(m_pDisplay, root, saved.screenWidth, saved.screenHeight, saved.screenWidthMm, saved.screenHeightMm);
    XSync(m_pDisplay, False);
  }
}

}  // namespace platform::gtk
