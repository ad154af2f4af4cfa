// The page manager's drawing of the three pages in their fixed order, and the routing
// of presses, moves and scroll-bar messages from the topmost page down.
#include "document/PageManager.h"

// Without a current page nothing is drawn, not even the background. Otherwise the order sets what
// covers what: background, master page objects, current page objects, then the master layer on
// top.
void CPageManager::Draw(HDC hdc, HDC hdcClip, int nOutline, BOOL bDrawMasters, BOOL bNoBackground) {
  CPage* page = m_pCurrentPage;
  if (!page) return;
  CPage* first = m_pPages.empty() ? nullptr : m_pPages.front().get();
  // The sizes are set before any painting, and the first page is included because PaintBackground
  // is handed it. One page may appear twice in this list, which just repeats the same assignment.
  for (CPage* p : {page, m_pMasterPage.get(), m_pMasterLayer.get(), first}) {
    if (!p) continue;
    p->m_nPageWidth = m_nPageWidth;
    p->m_nPageHeight = m_nPageHeight;
  }
  // When a master is itself the current page, the master passes are skipped, so its objects are
  // not drawn twice.
  const bool isMaster = page == m_pMasterPage.get() || page == m_pMasterLayer.get();
  if (!bNoBackground) {
    // The master page always paints its own background; only the current page may
    // borrow the first page's.
    if (page->m_bMasterBackground)
      m_pMasterPage->DrawBackground(hdc);
    else
      page->PaintBackground(hdc, first);
  }
  if (bDrawMasters && !isMaster) m_pMasterPage->DrawObjects(hdc, hdcClip, nOutline, this);
  page->DrawObjects(hdc, hdcClip, nOutline, this);
  if (bDrawMasters && !isMaster) m_pMasterLayer->DrawObjects(hdc, hdcClip, nOutline, this);
}

// Pages are asked in the reverse of the drawing order, and the first one that returns an object
// ends the search. The pages below it then do not run their press handling.
CPageObject* CPageManager::OnLButtonDown(IPlayerWindow* pPlayer, int x, int y) {
  if (CPageObject* o = m_pMasterLayer->OnLButtonDown(pPlayer, x, y, this)) return o;
  if (m_pCurrentPage)
    if (CPageObject* o = m_pCurrentPage->OnLButtonDown(pPlayer, x, y, this)) return o;
  return m_pMasterPage->OnLButtonDown(pPlayer, x, y, this);
}

// A page that finds nothing under the pointer ends its own hover and returns null, which passes
// the move on to the next page.
CPageObject* CPageManager::OnMouseMove(IPlayerWindow* pPlayer, int, int x, int y, BOOL bAllowScripts) {
  if (CPageObject* o = m_pMasterLayer->OnMouseMove(pPlayer, x, y, this, bAllowScripts)) return o;
  if (m_pCurrentPage)
    if (CPageObject* o = m_pCurrentPage->OnMouseMove(pPlayer, x, y, this, bAllowScripts)) return o;
  return m_pMasterPage->OnMouseMove(pPlayer, x, y, this, bAllowScripts);
}

void CPageManager::ResetHoverState() {
  if (m_pCurrentPage) m_pCurrentPage->ResetHoverState();
  m_pMasterPage->ResetHoverState();
  m_pMasterLayer->ResetHoverState();
}

// The page handlers give no answer that could end the search, so every page gets the message along
// with the bar's handle.
void CPageManager::OnHScroll(IPlayerWindow* pPlayer, HWND hBar, int nCode) {
  m_pMasterLayer->OnHScroll(pPlayer, hBar, nCode);
  if (m_pCurrentPage) m_pCurrentPage->OnHScroll(pPlayer, hBar, nCode);
  m_pMasterPage->OnHScroll(pPlayer, hBar, nCode);
}

void CPageManager::OnVScroll(IPlayerWindow* pPlayer, HWND hBar, int nCode) {
  m_pMasterLayer->OnVScroll(pPlayer, hBar, nCode);
  if (m_pCurrentPage) m_pCurrentPage->OnVScroll(pPlayer, hBar, nCode);
  m_pMasterPage->OnVScroll(pPlayer, hBar, nCode);
}
