// The object's side of its video window and scrolling text box, as far as the page's
// drawing and mouse handling use them. The helpers themselves come from the media
// layer (ObjectHelpers.h); an object without its helper does nothing here.
#include "document/DocumentHost.h"
#include "document/PageObject.h"
#include "document/RectMath.h"

int CPageObject::VideoCommand(int nCode, IPlayerWindow*, void* pArg) {
  if (!m_pVideoWnd || !m_pVideoWnd->HasWindow() || nCode < 0 || nCode > 17) return 0;
  m_pVideoWnd->Command(nCode, pArg);
  return 1;
}

BOOL CPageObject::ScrollTextPress(int x, int y, IPlayerWindow* pPlayer) {
  if (!m_pScrollText) return FALSE;
  BOOL drag = FALSE;
  if (x < 0 && y < 0) {
    m_pScrollText->Press(-1, -1);
  } else {
    drag = m_pScrollText->Press(docrect::Sat(int64_t(x) + m_ptDrawOffset.x - m_rect.left),
                                docrect::Sat(int64_t(y) + m_ptDrawOffset.y - m_rect.top));
  }
  if (pPlayer) pPlayer->InvalidateRect(m_rect, TRUE);
  return drag;
}

BOOL CPageObject::ScrollTextDrag(int y, IPlayerWindow* pPlayer) {
  if (!m_pScrollText) return FALSE;
  if (!m_pScrollText->Drag(docrect::Sat(int64_t(y) - m_rect.top))) return FALSE;
  if (pPlayer) pPlayer->InvalidateRect(m_rect, TRUE);
  return TRUE;
}
