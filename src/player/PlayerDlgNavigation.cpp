// The player window's page changes: going to another page, starting the page that has
// become current (with its input boxes copied into their variables), its enter script,
// and the links that hosted web pages hand over.
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "document/DocumentHost.h"
#include "document/ObjectKind.h"
#include "document/Page.h"
#include "document/PageObject.h"
#include "platform/win32/Crt.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "script/CmdTable.h"

namespace {

constexpr std::string_view kPageLink = "page:";
constexpr std::string_view kScriptLink = "script:";
constexpr const char* kLastPage = "LASTPAGE";

// Script timers of the master layer and master page keep running across page changes.
bool OwnedByMasters(const std::string& objectName) {
  return objectName.starts_with("Master Layer::") || objectName.starts_with("Master Page::");
}

// The page moves a "page:" link names by keyword (exactly these, in lower case).
struct LinkKeyword {
  std::string_view name;
  int which;
};
constexpr std::array<LinkKeyword, 4> kLinkKeywords{{
    {"next", PAGE_NEXT},
    {"prev", PAGE_PREVIOUS},
    {"last", PAGE_LAST},
    {"first", PAGE_FIRST},
}};

// Commands that need the window on screen: an enter script holding one runs from timer 105.
bool NeedsVisibleWindow(int type) { return type == CMD_VIDEOPLAY || type == CMD_MOVETO || type == CMD_REFRESH; }

}  // namespace

void CPlayerDlg::GotoPage(UINT nFlags, int x, int y, int which, const std::string& name) {
  g_bInterruptWait = TRUE;
  TakeFocus();
  const bool hasWindow = m_hWnd != nullptr;
  if (hasWindow) KillTimer(IDT_PAGE_TIMER);
  const std::array<std::pair<UINT_PTR, const std::string*>, 4> scriptTimers{{
      {IDT_SCRIPT_TIMER, &m_strScriptTimer},
      {IDT_SCRIPT_TIMER_A, &m_strScriptTimerA},
      {IDT_SCRIPT_TIMER_B, &m_strScriptTimerB},
      {IDT_SCRIPT_TIMER_C, &m_strScriptTimerC},
  }};
  for (const auto& [id, objectName] : scriptTimers)
    if (hasWindow && !OwnedByMasters(*objectName)) KillTimer(id);
  m_nPageTimerMode = PAGE_TIMER_NONE;

  PrepareTransition();
  // The page manager stops the page it leaves, runs its exit script and reports a change.
  const int changed = which == -1 ? m_pageManager.GotoPageByName(name, TRUE) : m_pageManager.GotoPage(which);

  TakeFocus();
  ActivatePage();
  if (StartTransition() == nullptr) {
    if (x >= 0) m_pageManager.OnMouseMove(this, static_cast<int>(nFlags), x, y, FALSE);
    if (m_hWnd != nullptr) Invalidate(FALSE);
  }
  if (changed) StartPageScript(1);
}

void CPlayerDlg::ActivatePage() {
  m_bStopAll = FALSE;
  m_pageManager.ActivatePage(this);
  CPage* pPage = m_pageManager.GetCurrentPage();
  if (pPage == nullptr) return;
  for (const auto& object : pPage->m_objects) {
    if (object->m_nKind != OBJ_INPUT_BOX) continue;
    CopyInputBoxText(*object, object->m_pTextField ? object->m_pTextField->GetText() : object->m_strText);
  }
}

void CPlayerDlg::CopyInputBoxText(const CPageObject& box, const std::string& text) {
  m_evaluator.SetStringVar(box.m_strActionParam[0], text);
  if (box.m_nOption3 == 1) {
    m_evaluator.SetNumericVar(box.m_strActionParam[1], platform::CrtAtoi(text.c_str()));
  } else if (box.m_nOption3 == 2) {
    m_evaluator.SetNumericVar(box.m_strActionParam[1], platform::CrtAtof(text.c_str()));
  }
}

int CPlayerDlg::StartPageScript(int nDelay) {
  CPage* pPage = m_pageManager.GetCurrentPage();
  if (pPage == nullptr) return 0;
  CScript& script = pPage->GetEnterScript();
  if (script.GetCount() == 0) return 0;
  // Lines inside If and For blocks are lines of the same list, so all are looked at.
  for (const auto& line : script.m_pLines) {
    if (NeedsVisibleWindow(line->m_nType)) {
      if (m_hWnd != nullptr) SetTimer(IDT_PAGE_SCRIPT, static_cast<UINT>(std::max(nDelay, 0)));
      return 1;
    }
  }
  ExecuteScript(&script);
  return 0;
}

void CPlayerDlg::RunScriptByName(const std::string& name) {
  if (name.empty()) return;
  CPage* pPage = m_pageManager.GetCurrentPage();
  if (pPage == nullptr) return;
  if (CPageObject* pObject = pPage->FindObject(name, FALSE)) ExecuteScript(&pObject->m_scripts[SCRIPT_MAIN]);
}

LRESULT CPlayerDlg::OnLinkNavigate(WPARAM, LPARAM) {
  const std::string link = theApp.m_strLink;
  if (link.starts_with(kPageLink)) {
    const std::string name = DecodeLinkName(link.substr(kPageLink.size()));
    int which = -1;
    for (const LinkKeyword& keyword : kLinkKeywords)
      if (name == keyword.name) which = keyword.which;
    GotoPage(0, -1, -1, which, name == "back" ? std::string(kLastPage) : name);
  } else if (link.starts_with(kScriptLink)) {
    const std::string name = DecodeLinkName(link.substr(kScriptLink.size()));
    CPageObject* pObject = nullptr;
    if (name.find("::", 1) != std::string::npos) {
      pObject = m_pageManager.FindObject(name);
    } else if (CPage* pPage = m_pageManager.GetCurrentPage()) {
      pObject = pPage->FindObject(name, TRUE);
    }
    if (pObject != nullptr) RunEventScript(&pObject->m_scripts[SCRIPT_MAIN]);
  }
  return 1;
}

std::string CPlayerDlg::DecodeLinkName(const std::string& text) {
  std::string name;
  name.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 3, "%20") == 0) {
      name += ' ';
      i += 3;
    } else {
      name += text[i++];
    }
  }
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

void CPlayerDlg::UpdateInputBoxVariable(CPageObject* pObject) {
  if (pObject == nullptr || pObject->m_nKind != OBJ_INPUT_BOX || !pObject->m_pTextField) return;
  CopyInputBoxText(*pObject, pObject->m_pTextField->GetText());
  const std::string& changeObject = pObject->m_strActionParam[2];
  if (changeObject.empty()) return;
  CPage* pPage = m_pageManager.GetCurrentPage();
  if (pPage == nullptr) return;
  if (CPageObject* pTarget = pPage->FindObject(changeObject, FALSE)) ExecuteScript(&pTarget->m_scripts[SCRIPT_MAIN]);
}
