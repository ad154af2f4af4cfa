// What the player window asks a page for while it dispatches keys, timers and scroll
// bars: the object that owns a timer, the hot key of a key, the keyboard of input
// boxes with Tab moving the focus, the animated effects' next frames and the pictures'
// scroll bars.
#include "document/DocumentHost.h"
#include "document/GdiScope.h"
#include "document/Page.h"
#include "document/TimerIds.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Window.h"

namespace {

int State(BOOL b) { return b ? 1 : 0; }

bool HasFocusedField(const CPageObject& o) {
  return o.m_nKind == OBJ_INPUT_BOX && o.m_pTextField && o.m_pTextField->HasFocus();
}

}  // namespace

CPageObject* CPage::FindTimerObject(UINT nId) const {
  for (const auto& p : m_objects) {
    if (p->m_nKind == OBJ_ANIMATED_GIF && doctimers::IsGifTimerId(p->m_nTimerId) &&
        static_cast<UINT>(p->m_nTimerId) == nId)
      return p.get();
    if (p->m_nKind == OBJ_TIMER && p->GetTimerObjectId() == nId) return p.get();
  }
  return nullptr;
}

CPageObject* CPage::FindHotkeyObject(const std::string& key, BOOL bShift, BOOL bCtrl, BOOL bAlt, BOOL bByName) const {
  // A hot key keeps its key name in m_strHoverTarget, whether it asks for modifiers in
  // m_nFlag1, and its shift, ctrl and alt settings in m_nFlag2, m_nFlag3 and m_nOption1.
  for (const auto& p : m_objects) {
    const CPageObject& o = *p;
    if (o.m_nKind != OBJ_HOT_KEY || o.m_strHoverTarget != key) continue;
    if (bByName) return p.get();
    if (o.m_nFlag1 && o.m_nFlag2 == State(bShift) && o.m_nFlag3 == State(bCtrl) && o.m_nOption1 == State(bAlt))
      return p.get();
  }
  return nullptr;
}

BOOL CPage::StepEffects(HRGN region) {
  SetRectRgn(region, 0, 0, 0, 0);
  BOOL any = FALSE;
  for (const auto& p : m_objects) {
    CPageObject& o = *p;
    if (o.m_nKind != OBJ_EFFECT || !o.m_pEffect || o.m_bHidden || o.m_nParam3 != 0) continue;
    o.m_pEffect->Step();
    docgdi::Region rect(o.m_rect);
    CombineRgn(region, region, rect, RGN_OR);
    any = TRUE;
  }
  return any;
}

CPageObject* CPage::InputBoxKey(IPlayerWindow* pPlayer, UINT nKey, BOOL bKeyDown) {
  for (const auto& p : m_objects) {
    CPageObject& o = *p;
    if (o.m_bHidden || !HasFocusedField(o)) continue;
    RECT client{0, 0, 0, 0};
    if (pPlayer && GetClientRect(pPlayer->GetWindowHandle(), &client)) o.m_pTextField->SetClientWidth(client.right);
    if (bKeyDown)
      o.m_pTextField->OnKeyDown(nKey);
    else
      o.m_pTextField->OnChar(nKey);
    if (pPlayer) pPlayer->InvalidateRect(o.m_rect, TRUE);
    return p.get();
  }
  return nullptr;
}

void CPage::DeactivateInputBoxes(IPlayerWindow* pPlayer) {
  for (const auto& p : m_objects) {
    if (!HasFocusedField(*p)) continue;
    p->m_pTextField->KillFocus();
    if (pPlayer) pPlayer->InvalidateRect(p->m_rect, TRUE);
  }
}

CPageObject* CPage::FocusNextInputBox(IPlayerWindow* pPlayer) {
  auto focus = [this, pPlayer](CPageObject& box) {
    box.m_pTextField->SetFocus();
    box.m_pTextField->SelectAll();
    if (pPlayer) pPlayer->InvalidateRect(box.m_rect, TRUE);
    m_pFocusInput = &box;
    return &box;
  };
  // Boxes are taken hidden or not; the one after the focused box that has a field gets
  // the focus, and after the last the first box does.
  bool passedFocus = false;
  CPageObject* first = nullptr;
  for (const auto& p : m_objects) {
    CPageObject& o = *p;
    if (o.m_nKind != OBJ_INPUT_BOX) continue;
    if (!first) first = &o;
    if (passedFocus && o.m_pTextField) return focus(o);
    if (HasFocusedField(o)) {
      o.m_pTextField->KillFocus();
      if (pPlayer) pPlayer->InvalidateRect(o.m_rect, TRUE);
      m_pFocusInput = nullptr;
      passedFocus = true;
    }
  }
  return first && first->m_pTextField ? focus(*first) : nullptr;
}

void CPage::OnHScroll(IPlayerWindow* pPlayer, HWND hBar, int nCode) {
  for (const auto& p : m_objects)
    if (hBar && p->m_pHScroll == hBar) p->OnHScroll(pPlayer, nCode);
}

void CPage::OnVScroll(IPlayerWindow* pPlayer, HWND hBar, int nCode) {
  for (const auto& p : m_objects)
    if (hBar && p->m_pVScroll == hBar) p->OnVScroll(pPlayer, nCode);
}
