// A window-position call kept for later: the player window stores one when its start
// position has to wait for a posted message, and applies it when the message arrives.
#pragma once

#include "platform/win32/Types.h"

class WindowPosRecord {
 public:
  WindowPosRecord(HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
      : m_pInsertAfter(insertAfter), m_x(x), m_y(y), m_cx(cx), m_cy(cy), m_nFlags(flags) {}

  // Makes the call on the window.
  BOOL Apply(HWND hWnd) const;

  HWND m_pInsertAfter;  // a z-order constant (HWND_TOP...), or null with SWP_NOZORDER
  int m_x;
  int m_y;
  int m_cx;
  int m_cy;
  UINT m_nFlags;
};
