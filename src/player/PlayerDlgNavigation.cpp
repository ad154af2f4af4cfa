// Page changes as the player window performs them, in their plain form: the move, the
// start of the new page and its enter script.
#include "document/Page.h"
#include "player/PlayerDlg.h"

void CPlayerDlg::GotoPage(UINT, int, int, int nWhich, const std::string& strName) {
  g_bInterruptWait = TRUE;
  CWnd::KillTimer(0);
  m_nPageTimerMode = 0;
  const int changed =
      nWhich == -1 ? m_pageManager.GotoPageByName(strName, TRUE) : m_pageManager.GotoPage(nWhich);
  ActivatePage();
  Invalidate(FALSE);
  if (changed) StartPageScript(1);
}

void CPlayerDlg::ActivatePage() {
  m_bStopAll = 0;
  m_pageManager.ActivatePage(this);
}

int CPlayerDlg::StartPageScript(int) {
  CPage* page = m_pageManager.GetCurrentPage();
  if (page != nullptr && page->GetEnterScript().GetCount() > 0) ExecuteScript(&page->GetEnterScript());
  return 0;
}

void CPlayerDlg::UpdateInputBoxVariable(CPageObject*) {}
