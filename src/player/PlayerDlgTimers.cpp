// The player window's timers: the clock, the deferred page-enter script, the video
// position, the effects, the GIF frames, the script timers and the page timer; what the
// window does not consume goes on to the pages.
#include "document/Page.h"
#include "document/PageObject.h"
#include "player/PlayerDlg.h"

namespace {

constexpr UINT kPageTimer = 0;
constexpr UINT kScriptTimer = 4;
constexpr UINT kUnusedTimer = 8;
constexpr UINT kScriptTimerA = 101;
constexpr UINT kScriptTimerC = 103;
constexpr UINT kPageScriptTimer = 105;
constexpr UINT kVideoTimeTimer = 502;

constexpr int kPageTimerClose = 2;
constexpr int kPageTimerGoTo = 3;

}  // namespace

void CPlayerDlg::OnTimer(UINT_PTR nIDEvent) {
  const UINT id = static_cast<UINT>(nIDEvent);
  if (id == IDT_CLOCK) {
    UpdateDateTime();
    TimerTail(id);
    return;
  }
  if (id == kPageScriptTimer && IsWindowVisible()) {
    // The enter script that waited for the window to show.
    CWnd::KillTimer(kPageScriptTimer);
    if (CPage* page = m_pageManager.GetCurrentPage()) ExecuteScript(&page->GetEnterScript());
    return;
  }
  if (id == kVideoTimeTimer) {
    UpdateVideoPosition(m_pVideoTimeObject, FALSE);
    TimerTail(id);
    return;
  }
  if (id == kUnusedTimer) {
    CWnd::KillTimer(kUnusedTimer);
    TimerTail(id);
    return;
  }
  if (id == kScriptTimer || (id >= kScriptTimerA && id <= kScriptTimerC)) {
    OnScriptTimer(id);
    return;
  }
  if (id == kPageTimer) {
    OnPageTimer();
    return;
  }
  TimerTail(id);
}

void CPlayerDlg::OnScriptTimer(UINT id) {
  // One shot: the timer goes before its script runs, which may set it again.
  CWnd::KillTimer(id);
  const std::string name = id == kScriptTimer ? m_strScriptTimer
                           : id == kScriptTimerA ? m_strScriptTimerA
                           : id == kScriptTimerA + 1 ? m_strScriptTimerB
                                                     : m_strScriptTimerC;
  if (name.empty()) {
    Default();
    return;
  }
  if (CPageObject* object = FindObject(name, TRUE)) RunEventScript(*object);
  TimerTail(id);
}

void CPlayerDlg::OnPageTimer() {
  if (m_nPageTimerMode == kPageTimerClose) {
    CWnd::KillTimer(kPageTimer);
    CWnd::KillTimer(kScriptTimer);
    m_nPageTimerMode = 0;
    OnOK();
    return;
  }
  if (m_nPageTimerMode != kPageTimerGoTo) {
    TimerTail(kPageTimer);
    return;
  }
  CWnd::KillTimer(kPageTimer);
  CWnd::KillTimer(kScriptTimer);
  m_nPageTimerMode = 0;
  const std::string target = m_strPageTimerTarget;
  if (target.empty() || target == "IF_IDLE") {
    GotoPage(0, -1, -1, PAGE_NEXT, std::string());
  } else if (target == "THIS_SCRIPT") {
    StartPageScript(1);
  } else if (target == "THIS_PAGE") {
    ActivatePage();
    StartPageScript(1);
    Invalidate(FALSE);
  } else {
    CPage* before = m_pageManager.GetCurrentPage();
    const int changed = m_pageManager.GotoPageByName(target, TRUE);
    if (m_pageManager.GetCurrentPage() != before) {
      ActivatePage();
      // No transition runs: the window repaints.
      Invalidate(FALSE);
      if (changed) StartPageScript(1);
    }
  }
  Default();
}

void CPlayerDlg::TimerTail(UINT) { Default(); }

// ---- what scripts see of the clock and the video

void CPlayerDlg::UpdateDateTime() {}

void CPlayerDlg::UpdateVideoPosition(CPageObject*, BOOL) {}

BOOL CPlayerDlg::StopScripts() {
  g_bInterruptWait = TRUE;
  m_bStopAll = TRUE;
  return TRUE;
}
