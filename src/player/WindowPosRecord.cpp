/*
 * Hands the kept values to SetWindowPos and returns its result.
 */
#include "player/WindowPosRecord.h"

#include "platform/win32/Window.h"

BOOL WindowPosRecord::Apply(HWND hWnd) const {
  return SetWindowPos(hWnd, m_pInsertAfter, m_x, m_y, m_cx, m_cy, m_nFlags);
}
