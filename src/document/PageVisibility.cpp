// Showing and hiding objects and starting their fade-out, as the page's mouse handling
// uses them: groups act on their members, a fade that is running stops when its
// object is shown again, scroll bars and the timers of timed kinds follow the object.
#include "document/DocumentHost.h"
#include "document/Limits.h"
#include "document/Page.h"
#include "document/PageManager.h"
#include "platform/win32/Window.h"

namespace {

// Timer 100 steps the page's animated effects.
constexpr UINT kEffectTimer = 100;

// How deep groups are being followed now (at most doclimits::kMaxGroupDepth).
int g_nGroupDepth = 0;

struct GroupDepth {
  GroupDepth() { ++g_nGroupDepth; }
  ~GroupDepth() { --g_nGroupDepth; }
  bool TooDeep() const { return g_nGroupDepth > doclimits::kMaxGroupDepth; }
};

}  // namespace

UINT CPage::GetFadeTimerId() const {
  if (m_strName == "Master Page 000") return 5;
  if (m_strName == "Master Layer 000") return 6;
  return 1;
}

void CPage::ShowObject(IPlayerWindow* pPlayer, CPageObject* pObject, BOOL bHide, BOOL bSetStart,
                       CPageManager* pManager) {
  if (!pObject) return;
  CPageObject& o = *pObject;
  if (o.m_nKind == OBJ_GROUP) {
    if (o.m_members.empty()) return;
    GroupDepth depth;
    if (depth.TooDeep()) return;
    for (const std::string& name : o.m_members) {
      CPageObject* member = FindObject(name, FALSE);
      if (member && member != pObject) ShowObject(pPlayer, member, bHide, bSetStart, pManager);
    }
    o.m_bHidden = bHide ? 1 : 0;
    if (bSetStart) o.m_bHiddenInitially = o.m_bHidden;
    return;
  }
  if (!bHide && o.m_bFading) {
    o.m_dOpacity = o.m_dSavedOpacity;
    o.m_bFading = 0;
    if (m_nRunningFades > 0) --m_nRunningFades;
  }
  o.m_bHidden = bHide ? 1 : 0;
  if (bSetStart) o.m_bHiddenInitially = o.m_bHidden;
  if (o.m_pHScroll) ShowWindow(o.m_pHScroll, bHide ? SW_HIDE : SW_SHOWNORMAL);
  if (o.m_pVScroll) ShowWindow(o.m_pVScroll, bHide ? SW_HIDE : SW_SHOWNORMAL);
  if (!pPlayer) return;
  if (bHide) {
    if (o.m_nKind == OBJ_EFFECT) pPlayer->KillTimer(kEffectTimer);
    if (o.m_nKind == OBJ_TIMER) pPlayer->KillTimer(static_cast<UINT>(o.m_nParam4));
    if (o.m_nKind == OBJ_ANIMATED_GIF) pPlayer->KillTimer(static_cast<UINT>(o.m_nTimerId));
  } else {
    if (o.m_nKind == OBJ_EFFECT) pPlayer->SetTimer(kEffectTimer, static_cast<UINT>(o.m_nParam2));
    if (o.m_nKind == OBJ_TIMER) pPlayer->SetTimer(static_cast<UINT>(o.m_nParam4), static_cast<UINT>(o.m_nParam2));
    if (o.m_nKind == OBJ_ANIMATED_GIF) o.m_nParam2 = 0;
  }
}

void CPage::StartFade(IPlayerWindow* pPlayer, CPageObject* pObject, double dLevel) {
  if (!pObject || pObject->m_bFading) return;
  if (pObject->m_nKind == OBJ_GROUP) {
    GroupDepth depth;
    if (depth.TooDeep()) return;
    for (const std::string& name : pObject->m_members) {
      CPageObject* member = FindObject(name, FALSE);
      if (member && member != pObject) StartFade(pPlayer, member, member->m_dOpacity);
    }
    return;
  }
  pObject->m_dSavedOpacity = pObject->m_dOpacity;
  pObject->m_dFadeLevel = dLevel;
  pObject->m_bFading = 1;
  ++m_nRunningFades;
  if (pPlayer) pPlayer->SetTimer(GetFadeTimerId(), 100);
}
