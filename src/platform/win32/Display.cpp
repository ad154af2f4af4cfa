/*
 * Passes display mode changes to the current display-mode service and returns its result
 * unchanged.
 */
#include "platform/win32/Display.h"

#include "platform/services/DisplayModes.h"

LONG ChangeDisplaySettings(LPDEVMODE lpDevMode, DWORD dwFlags) {
  return platform::CurrentDisplayModes().Change(lpDevMode, dwFlags);
}
