// Starting a page when it becomes current and stopping it when it is left: the start
// state of its objects, the scroll bars of pictures, pictures loaded from the player's
// image folder, the timers of GIFs and effects, MCI devices, the windows of the
// window kinds and the document's one panorama window.
#include "document/DocumentHost.h"
#include "document/GdiScope.h"
#include "document/Page.h"
#include "document/PageManager.h"
#include "document/TimerIds.h"

namespace {

bool IsWindowKind(int kind) {
  return kind == OBJ_EMBEDDED_APP || kind == OBJ_BROWSER || kind == OBJ_FLASH || kind == OBJ_LIST_BOX;
}

// The panorama window is made for the first panorama object a started page has, and
// kept by the page manager until the next page starts.
void StartPanorama(CPageObject& o, IPlayerWindow& player, CPageManager& manager) {
  IObjectHelperFactory* factory = GetObjectHelperFactory();
  if (manager.m_pPanorama || !factory) return;
  manager.m_pPanorama = factory->CreatePanorama();
  IPanoramaWindow* panorama = manager.m_pPanorama.get();
  if (!panorama) return;
  panorama->SetHotspot(o.m_strHoverTarget, o.m_nOption3, o.m_nOption4);
  if (!panorama->Create(player.GetWindowHandle(), o.GetDrawRect())) return;
  player.TakeFocus();
  panorama->Load(player.ExpandPathMacros(o.m_strText), o.m_nParam1, o.m_nParam2, o.m_nParam4);
  if (o.m_bHidden) panorama->Show(FALSE);
}

}  // namespace

void CPage::KillObjectTimers(IPlayerWindow* pPlayer) {
  if (!pPlayer) return;
  for (const auto& p : m_objects) {
    if (p->m_nKind == OBJ_ANIMATED_GIF) p->KillGifTimer(pPlayer);
    if (p->m_nKind == OBJ_TIMER) pPlayer->KillTimer(p->GetTimerObjectId());
  }
  pPlayer->KillTimer(doctimers::kEffectFrame);
}

void CPage::Start(IPlayerWindow* pPlayer, CPageManager* pManager) {
  KillObjectTimers(pPlayer);
  if (pPlayer) {
    pPlayer->KillTimer(doctimers::kScrollText);
    pPlayer->KillTimer(doctimers::kVideoTime);
  }
  m_pHovered = m_pClickShown = m_pHoverShown = m_pPressed = m_pScrollTextPressed = nullptr;
  m_nGrabX = m_nGrabY = 0;
  m_bButtonDown = 0;
  const std::string imageFolder =
      m_strPlayerDir + "\\" + (pManager ? pManager->m_strImageFolder : std::string(CPageManager::kImageFolder));
  for (size_t i = 0; i < m_objects.size(); ++i) {
    CPageObject& o = *m_objects[i];
    o.SetMouseState(0);
    o.m_bHidden = o.m_bHiddenInitially;
    if (o.m_nKind == OBJ_PICTURE) {
      // What covers the picture matters only to one that gets scroll bars.
      docgdi::Region cover;
      if (o.m_images[0].IsComplete() && o.WantsScrollBars()) GetCoveringRegion(i, pManager, cover);
      o.CreateScrollBars(pPlayer, cover);
    }
    if (pPlayer && !o.m_bHidden) {
      // A GIF that plays from the page's start goes on from the frame it shows.
      if (o.m_nKind == OBJ_ANIMATED_GIF && o.m_nFlag2) o.StartGifTimer(pPlayer);
      if (o.m_nKind == OBJ_EFFECT) pPlayer->SetTimer(doctimers::kEffectFrame, doctimers::TimerPeriod(o.m_nParam2));
    }
    if (o.m_nKind == OBJ_MCI && o.m_nParam1 == 0) o.MciCommand(pPlayer, "play");
    if (IsWindowKind(o.m_nKind)) {
      o.ShowObjectWindow(pPlayer, TRUE);
      if (IHostedWindow* window = o.GetOwnWindow(); window && window->HasWindow())
        GiveVisibleRegion(i, pManager, *window);
    }
    if (o.m_nKind == OBJ_PANORAMA && pPlayer && pManager) StartPanorama(o, *pPlayer, *pManager);
    // A file that cannot be read leaves the picture empty; nothing is reported.
    if (o.IsExternalPicture() && !o.m_images[0].HasBuffer()) o.LoadExternalPicture(imageFolder);
  }
}

void CPage::Stop() {
  for (const auto& p : m_objects) {
    CPageObject& o = *p;
    o.DestroyScrollBars();
    if (o.m_nKind == OBJ_EFFECT) o.m_pEffect.reset();
    if (o.m_nKind == OBJ_MCI) o.MciCommand(nullptr, "close");
    if (IsWindowKind(o.m_nKind)) o.ShowObjectWindow(nullptr, FALSE);
    if (o.IsExternalPicture()) o.m_images[0].Free();
  }
}

void CPage::CreateObjectWindows(IPlayerWindow* pPlayer, CPageManager* pManager) {
  for (size_t i = 0; i < m_objects.size(); ++i) {
    CPageObject& o = *m_objects[i];
    if (o.m_nKind == OBJ_PICTURE) {
      docgdi::Region cover;
      if (o.m_images[0].IsComplete() && o.WantsScrollBars()) GetCoveringRegion(i, pManager, cover);
      o.CreateScrollBars(pPlayer, cover);
    }
    if (IsWindowKind(o.m_nKind)) o.ShowObjectWindow(pPlayer, TRUE);
  }
}

void CPage::CloseVideos() {
  for (const auto& p : m_objects)
    if (p->m_nKind == OBJ_VIDEO) p->VideoCommand(4, nullptr, nullptr);
}
