// The player window's timers: the clock, the deferred page-enter script, the video
// position, the effects, the GIF frames, the script timers and the page timer; what the
// window does not consume goes on to the pages.
#include "document/Page.h"
#include "document/PageObject.h"
#include "document/TimerIds.h"
#include "platform/win32/Gdi.h"
#include "player/PlayerDlg.h"

namespace {

constexpr UINT kUnusedTimer = 8;
constexpr UINT kVideoTimeTimer = 502;

}  // namespace

void CPlayerDlg::OnTimer(UINT_PTR nIDEvent) {
  const UINT id = static_cast<UINT>(nIDEvent);
  if (id == IDT_CLOCK) {
    UpdateDateTime();
    TimerTail(id);
    return;
  }
  if (id == IDT_PAGE_SCRIPT && IsWindowVisible()) {
    // The enter script that waited for the window to show.
    CWnd::KillTimer(IDT_PAGE_SCRIPT);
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
  if (id == doctimers::kEffectFrame) {
    OnEffectTimer();
    return;
  }
  if (doctimers::IsGifTimerId(static_cast<int>(id))) {
    OnGifTimer(id);
    return;
  }
  if (id == IDT_SCRIPT_TIMER || (id >= IDT_SCRIPT_TIMER_A && id <= IDT_SCRIPT_TIMER_C)) {
    OnScriptTimer(id);
    return;
  }
  if (id == IDT_PAGE_TIMER) {
    OnPageTimer();
    return;
  }
  if (id == IDT_SWITCH_DOCUMENT) {
    OnSwitchDocumentTimer();
    return;
  }
  TimerTail(id);
}

void CPlayerDlg::OnSwitchDocumentTimer() {
  // The pages must not go while any run is under way, also one held in a message box or
  // a wait whose own run mark a nested run has cleared.
  if (m_nActiveScriptRuns > 0) {
    TimerTail(IDT_SWITCH_DOCUMENT);
    return;
  }
  m_bStopAll = 0;
  if (m_strPendingDoc.empty()) {
    TimerTail(IDT_SWITCH_DOCUMENT);
    return;
  }
  PrepareTransition();
  CWnd::KillTimer(IDT_SWITCH_DOCUMENT);
  // A document that cannot be opened leaves the one showing; the names stay.
  if (!OpenDocumentFile(PendingDocumentPath())) {
    TimerTail(IDT_SWITCH_DOCUMENT);
    return;
  }
  CWnd::KillTimer(IDT_PAGE_TIMER);
  CWnd::KillTimer(IDT_SCRIPT_TIMER);
  m_nPageTimerMode = PAGE_TIMER_NONE;
  if (!m_strPendingPage.empty()) m_pageManager.GotoPageByName(m_strPendingPage, TRUE);
  m_pageManager.SetupPlugins();
  ActivatePage();
  if (StartTransition() == nullptr) Invalidate(FALSE);
  StartPageScript(1);
  // A script of the new page that asked for another switch keeps its names.
  if (!m_bStopAll) {
    m_strPendingDoc.clear();
    m_strPendingPage.clear();
    m_strPendingDocFolder.clear();
  }
  m_bScriptRunning = 0;
  ContinueHandOff();
  TimerTail(IDT_SWITCH_DOCUMENT);
}

void CPlayerDlg::OnEffectTimer() {
  CPage* page = m_pageManager.GetCurrentPage();
  if (page == nullptr) {
    CWnd::KillTimer(doctimers::kEffectFrame);
  } else {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (region != nullptr) {
      RECT box;
      if (page->StepEffects(region) && GetRgnBox(region, &box) != NULLREGION) InvalidateRect(box, FALSE);
      DeleteObject(region);
    }
  }
  Default();
}

void CPlayerDlg::OnGifTimer(UINT id) {
  if (m_pageManager.GetCurrentPage() == nullptr) {
    CWnd::KillTimer(id);
    Default();
    return;
  }
  // The owner is looked for on the master page, the master layer, then the current page.
  CPage* owner = nullptr;
  CPageObject* gif = nullptr;
  for (CPage* page : {m_pageManager.m_pMasterPage.get(), m_pageManager.m_pMasterLayer.get(),
                      m_pageManager.GetCurrentPage()}) {
    if (page != nullptr && (gif = page->FindTimerObject(id)) != nullptr) {
      owner = page;
      break;
    }
  }
  if (gif == nullptr || gif->m_nKind != OBJ_ANIMATED_GIF || gif->m_nParam1 <= 0) {
    // Timer objects' ids and ids that no GIF owns animate nothing.
    CWnd::KillTimer(id);
    TimerTail(id);
    return;
  }
  ++gif->m_nParam2;
  if (gif->m_nParam2 >= gif->m_nParam1 && !gif->m_nOption1) {
    // A GIF that does not loop stays on its last frame.
    CWnd::KillTimer(id);
    gif->m_nParam2 = gif->m_nParam1 - 1;
    if (gif->m_nFlag3) owner->ShowObject(this, gif, TRUE, FALSE, &m_pageManager);
    const RECT rect = gif->m_rect;
    // The run-script-at-end option.
    if (gif->m_bUseMask) ExecuteScript(&gif->m_scripts[SCRIPT_MAIN]);
    InvalidateRect(rect, FALSE);
    Default();
    return;
  }
  if (gif->m_nParam2 >= gif->m_nParam1) gif->m_nParam2 = 0;
  InvalidateRect(gif->m_rect, FALSE);
  SetTimer(id, gif->GetGifFramePeriod(gif->m_nParam2));
  TimerTail(id);
}

void CPlayerDlg::OnScriptTimer(UINT id) {
  // One shot: the timer goes before its script runs, which may set it again.
  CWnd::KillTimer(id);
  const std::string name = id == IDT_SCRIPT_TIMER ? m_strScriptTimer
                           : id == IDT_SCRIPT_TIMER_A ? m_strScriptTimerA
                           : id == IDT_SCRIPT_TIMER_B ? m_strScriptTimerB
                                                      : m_strScriptTimerC;
  if (name.empty()) {
    Default();
    return;
  }
  if (CPageObject* object = FindObject(name, TRUE)) RunEventScript(&object->m_scripts[SCRIPT_MAIN]);
  TimerTail(id);
}

void CPlayerDlg::OnPageTimer() {
  if (m_nPageTimerMode == PAGE_TIMER_EXIT) {
    CWnd::KillTimer(IDT_PAGE_TIMER);
    CWnd::KillTimer(IDT_SCRIPT_TIMER);
    m_nPageTimerMode = 0;
    OnOK();
    return;
  }
  if (m_nPageTimerMode != PAGE_TIMER_GOTO) {
    TimerTail(IDT_PAGE_TIMER);
    return;
  }
  CWnd::KillTimer(IDT_PAGE_TIMER);
  CWnd::KillTimer(IDT_SCRIPT_TIMER);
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
    PrepareTransition();
    const int changed = m_pageManager.GotoPageByName(target, TRUE);
    if (m_pageManager.GetCurrentPage() != before) {
      ActivatePage();
      if (StartTransition() == nullptr) Invalidate(FALSE);
      if (changed) StartPageScript(1);
    }
  }
  Default();
}

void CPlayerDlg::TimerTail(UINT id) {
  // What the window does not take the pages may: fades and a held scrolling text's arrow.
  BOOL handled = FALSE;
  for (CPage* page : {m_pageManager.m_pMasterLayer.get(), m_pageManager.GetCurrentPage(),
                      m_pageManager.m_pMasterPage.get()}) {
    if (page != nullptr) page->OnTimer(&handled, this, id);
  }
  Default();
}

BOOL CPlayerDlg::StopScripts() {
  g_bInterruptWait = TRUE;
  m_bStopAll = TRUE;
  m_pCurrentScript = nullptr;
  return TRUE;
}
