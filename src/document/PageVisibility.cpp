// Showing, hiding, fading and moving objects: groups act on their members, a fade that
// is running stops when its object is shown again, and scroll bars, the panorama, the
// video window, the windows of window kinds and the timers of timed kinds follow the
// object.
#include "document/DocumentHost.h"
#include "document/Limits.h"
#include "document/Page.h"
#include "document/PageManager.h"
#include "document/RectMath.h"
#include "document/TimerIds.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Window.h"

namespace {

// How deep groups are being followed now (at most doclimits::kMaxGroupDepth).
int g_nGroupDepth = 0;

struct GroupDepth {
  GroupDepth() { ++g_nGroupDepth; }
  ~GroupDepth() { --g_nGroupDepth; }
  bool TooDeep() const { return g_nGroupDepth > doclimits::kMaxGroupDepth; }
};

bool IsFadeTimer(UINT id) {
  return id == doctimers::kFadePage || id == doctimers::kFadeMasterPage || id == doctimers::kFadeMasterLayer;
}

// The video window follows the object; a video that plays is paused while hidden, and
// m_bCentered notes whether it had been paused already, so that showing it again
// resumes only a video that the hiding paused. A video that has ended stays paused.
void ShowVideo(CPageObject& o, IVideoWindow& video, BOOL bHide) {
  video.Show(bHide ? FALSE : TRUE);
  const int state = video.GetState();
  if (state == IVideoWindow::kVideoIdle) return;
  if (bHide) {
    o.m_bCentered = video.IsPaused() ? 1 : 0;
    video.Pause(TRUE);
  } else {
    video.Pause(state == IVideoWindow::kVideoEnded || o.m_bCentered ? TRUE : FALSE);
  }
}

// The timers of the timed kinds: set when the object shows, killed when it hides.
void FollowTimers(CPageObject& o, IPlayerWindow& player, BOOL bHide) {
  switch (o.m_nKind) {
    case OBJ_ANIMATED_GIF:
      if (bHide) {
        o.KillGifTimer(&player);
      } else {
        o.m_nParam2 = 0;
        o.StartGifTimer(&player);
      }
      break;
    case OBJ_EFFECT:
      if (bHide)
        player.KillTimer(doctimers::kEffectFrame);
      else
        player.SetTimer(doctimers::kEffectFrame, doctimers::TimerPeriod(o.m_nParam2));
      break;
    case OBJ_TIMER:
      if (bHide)
        player.KillTimer(o.GetTimerObjectId());
      else
        player.SetTimer(o.GetTimerObjectId(), doctimers::TimerPeriod(o.m_nParam2));
      break;
    default: break;
  }
}

}  // namespace

UINT CPage::GetFadeTimerId() const {
  if (m_strName == "Master Page 000") return doctimers::kFadeMasterPage;
  if (m_strName == "Master Layer 000") return doctimers::kFadeMasterLayer;
  return doctimers::kFadePage;
}

void CPage::ShowObject(IPlayerWindow* pPlayer, CPageObject* pObject, BOOL bHide, BOOL bSetStart,
                       CPageManager* pManager) {
  if (!pObject) return;
  CPageObject& o = *pObject;
  if (o.m_nKind == OBJ_GROUP) {
    // An empty group changes nothing, not even its own flag.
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
  if (o.m_nKind == OBJ_PANORAMA && pManager && pManager->m_pPanorama) pManager->m_pPanorama->Show(bHide ? FALSE : TRUE);
  if (!pPlayer) return;
  if (o.m_nKind == OBJ_VIDEO && o.m_pVideoWnd) ShowVideo(o, *o.m_pVideoWnd, bHide);
  o.ShowObjectWindow(pPlayer, TRUE);
  FollowTimers(o, *pPlayer, bHide);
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
  if (pPlayer) pPlayer->SetTimer(GetFadeTimerId(), doctimers::kFadePeriod);
}

void CPage::OnTimer(BOOL* pHandled, IPlayerWindow* pPlayer, UINT nId) {
  if (IsFadeTimer(nId)) {
    // Whichever page set it, a fade id steps the fades of every page it reaches; a page
    // whose fades have all ended stops its own fade timer.
    if (m_nRunningFades == 0 && pPlayer) pPlayer->KillTimer(GetFadeTimerId());
    for (size_t i = 0; i < m_objects.size(); ++i) {
      CPageObject* o = m_objects[i].get();
      if (o->OnTimer(pPlayer, nId) != 2) continue;
      if (m_nRunningFades > 0) --m_nRunningFades;
      ShowObject(pPlayer, o, TRUE, FALSE, nullptr);
    }
    return;
  }
  if (nId != doctimers::kScrollText) return;
  if (m_pScrollTextPressed) {
    if (pHandled) *pHandled = TRUE;
    if (pPlayer) pPlayer->SetTimer(doctimers::kScrollText, doctimers::kScrollTextRepeat);
    m_pScrollTextPressed->OnTimer(pPlayer, nId);
  } else if (pPlayer && !(pHandled && *pHandled)) {
    pPlayer->KillTimer(doctimers::kScrollText);
  }
}

void CPage::MoveObject(CPageObject* pObject, int x, int y, BOOL bRefit) {
  if (!pObject) return;
  CPageObject& o = *pObject;
  if (o.m_nKind == OBJ_GROUP) {
    GroupDepth depth;
    if (depth.TooDeep()) return;
    const int64_t dx = int64_t(x) - o.m_rect.left, dy = int64_t(y) - o.m_rect.top;
    for (const std::string& name : o.m_members) {
      CPageObject* member = FindObject(name, FALSE);
      if (member && member != pObject)
        MoveObject(member, docrect::Sat(member->m_rect.left + dx), docrect::Sat(member->m_rect.top + dy), FALSE);
    }
  }
  o.m_rect = docrect::Offset(o.m_rect, int64_t(x) - o.m_rect.left, int64_t(y) - o.m_rect.top);
  switch (o.m_nKind) {
    case OBJ_PICTURE:
    case OBJ_POLYGON:
    case OBJ_POLYGON_HOTSPOT:
      if (bRefit)
        o.MoveResizeImage(o.m_rect.left, o.m_rect.top, o.m_rect.right, o.m_rect.bottom);
      else
        o.PlaceScrollBars();
      break;
    case OBJ_VIDEO:
    case OBJ_EMBEDDED_APP:
    case OBJ_BROWSER:
    case OBJ_FLASH:
      if (IHostedWindow* window = o.GetOwnWindow()) window->Move(o.m_rect);
      break;
    case OBJ_LIST_BOX:
      if (o.m_pListBox) {
        RECT r = o.m_rect;
        // A list box that hides its bar by widening keeps the bar outside the object.
        if (o.m_pListBox->IsScrollBarHidden())
          r.right = docrect::Sat(int64_t(r.right) + GetSystemMetrics(SM_CXVSCROLL) + 2);
        o.m_pListBox->Move(r);
        o.m_pListBox->LayoutColumns();
        o.m_pListBox->ScrollBy(0, 0);
        o.m_pListBox->Repaint();
      }
      break;
    default: break;
  }
}
