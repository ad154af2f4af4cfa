// The object's side of the helpers that live beside it: its video window and scrolling
// text box, the windows of embedded programs, web pages, Flash movies and list boxes,
// its MCI device, its plug-in, and the timers of fades and animated GIFs. The helpers
// themselves come from the media layer (ObjectHelpers.h); an object without its helper
// does nothing here.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "document/DocumentHost.h"
#include "document/PageObject.h"
#include "document/RectMath.h"
#include "document/TimerIds.h"
#include "platform/win32/Mci.h"
#include "script/PathMacros.h"

namespace {

constexpr int kVideoClose = 4;
// A fade step multiplies the level by 1 / 1.4; at 0.1 or below the fade ends.
constexpr double kFadeFactor = 0.7142857142857143;
constexpr double kFadeEnd = 0.1;

// The window of kinds 25, 27 and 29 (and the show half of kind 24): with bShow it
// follows the hidden flag, made by the factory on the first show of a shown object;
// without it, it is hidden and destroyed.
template <class Window, class Make>
void FollowHiddenFlag(std::unique_ptr<Window>& window, const CPageObject& o, BOOL bShow, Make make) {
  if (bShow) {
    if (window) {
      window->Show(o.m_bHidden ? FALSE : TRUE);
    } else if (!o.m_bHidden) {
      if (IObjectHelperFactory* factory = GetObjectHelperFactory()) window = make(*factory);
    }
    return;
  }
  if (!window) return;
  window->Show(FALSE);
  window.reset();
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// MCI strings go through the helper factory when one is installed, else straight to
// the system's MCI string interface; the answer and the error are not used.
void SendMci(const std::string& command) {
  if (IObjectHelperFactory* factory = GetObjectHelperFactory()) factory->SendMciString(command);
  else mciSendString(command.c_str(), nullptr, 0, nullptr);
}

}  // namespace

int CPageObject::VideoCommand(int nCode, IPlayerWindow*, void* pArg) {
  if (!m_pVideoWnd || !m_pVideoWnd->HasWindow() || nCode < 0 || nCode > 17) return 0;
  m_pVideoWnd->Command(nCode, pArg);
  if (nCode == kVideoClose) {
    m_bHidden = 1;
    m_pVideoWnd.reset();
  }
  return 1;
}

IHostedWindow* CPageObject::GetOwnWindow() const {
  switch (m_nKind) {
    case OBJ_VIDEO: return m_pVideoWnd.get();
    case OBJ_EMBEDDED_APP: return m_pAppWnd.get();
    case OBJ_BROWSER: return m_pBrowser.get();
    case OBJ_FLASH: return m_pFlash.get();
    case OBJ_LIST_BOX: return m_pListBox.get();
    default: return nullptr;
  }
}

void CPageObject::ShowAppWindow(IPlayerWindow* pPlayer, BOOL bShow) {
  if (bShow) {
    if (!m_pAppWnd && m_strText.empty()) return;  // no program to start
    FollowHiddenFlag(m_pAppWnd, *this, TRUE,
                     [&](IObjectHelperFactory& f) { return f.CreateEmbeddedApp(*this, pPlayer); });
    return;
  }
  if (!m_pAppWnd) return;
  m_pAppWnd->Show(FALSE);
  // The program goes with its window only when the object asks for that.
  if (m_nOption4 != 1) return;
  m_pAppWnd->EndProgram(m_nOption5 != 0 ? TRUE : FALSE);
  m_pAppWnd.reset();
}

void CPageObject::ShowBrowserWindow(IPlayerWindow* pPlayer, BOOL bShow) {
  FollowHiddenFlag(m_pBrowser, *this, bShow, [&](IObjectHelperFactory& f) { return f.CreateBrowser(*this, pPlayer); });
}

void CPageObject::ShowFlashWindow(IPlayerWindow* pPlayer, BOOL bShow) {
  FollowHiddenFlag(m_pFlash, *this, bShow, [&](IObjectHelperFactory& f) { return f.CreateFlash(*this, pPlayer); });
}

void CPageObject::ShowListBoxWindow(IPlayerWindow* pPlayer, BOOL bShow) {
  FollowHiddenFlag(m_pListBox, *this, bShow, [&](IObjectHelperFactory& f) { return f.CreateListBox(*this, pPlayer); });
}

void CPageObject::ShowObjectWindow(IPlayerWindow* pPlayer, BOOL bShow) {
  switch (m_nKind) {
    case OBJ_EMBEDDED_APP: ShowAppWindow(pPlayer, bShow); break;
    case OBJ_BROWSER: ShowBrowserWindow(pPlayer, bShow); break;
    case OBJ_FLASH: ShowFlashWindow(pPlayer, bShow); break;
    case OBJ_LIST_BOX: ShowListBoxWindow(pPlayer, bShow); break;
    default: break;
  }
}

int CPageObject::GetVideoInfo(VideoInfo& info, BOOL bTotals) {
  if (!m_pVideoWnd || !m_pVideoWnd->HasWindow()) return 0;
  return bTotals ? m_pVideoWnd->GetMediaInfo(info) : m_pVideoWnd->GetPosition(info);
}

void CPageObject::MciCommand(IPlayerWindow* pPlayer, const std::string& command) {
  const std::string verb = Lower(command);
  if (m_strText.empty()) return;
  // m_nParam2 records whether the device named by the object is open.
  const std::string& alias = m_strName;
  if (verb == "close") {
    if (!m_nParam2) return;
    SendMci("stop " + alias);
    SendMci("close " + alias);
    m_nParam2 = 0;
    return;
  }
  if (!m_nParam2) {
    const std::string path = pPlayer ? pPlayer->ExpandPathMacros(m_strText) : ExpandPathMacros(m_strText);
    const size_t wav = Lower(path).find(".wav");
    if (wav != std::string::npos && wav >= 2) {
      SendMci("open " + path + " alias " + alias);
    } else {
      // Anything but a sound plays in a hidden child window of the player window.
      HWND parent = pPlayer ? pPlayer->GetWindowHandle() : nullptr;
      const std::string handle = std::to_string(reinterpret_cast<uintptr_t>(parent));
      SendMci("open " + path + " alias " + alias + " style child parent " + handle);
      SendMci("put " + alias + " window at " + std::to_string(m_rect.left) + " " +
                             std::to_string(m_rect.top) + " " + std::to_string(int64_t(m_rect.right) - m_rect.left) +
                             " " + std::to_string(int64_t(m_rect.bottom) - m_rect.top));
      SendMci("window " + alias + " state hide");
    }
    m_nParam2 = 1;
  }
  if (verb == "play" || verb == "pause" || verb == "stop") SendMci(verb + " " + alias);
}

BOOL CPageObject::SetupPlugin(IPlayerWindow* pPlayer) {
  IObjectHelperFactory* factory = GetObjectHelperFactory();
  if (m_nKind != OBJ_PLUGIN || !factory) return FALSE;
  m_pPlugin = factory->CreatePluginHost(*this, pPlayer);
  return m_pPlugin && m_pPlugin->IsLoaded() ? TRUE : FALSE;
}

int CPageObject::OnTimer(IPlayerWindow* pPlayer, UINT nId) {
  if (nId == doctimers::kScrollText) {
    if (m_pScrollText) {
      m_pScrollText->StepHeldArrow();
      if (pPlayer) pPlayer->InvalidateRect(m_rect, TRUE);
    } else if (pPlayer) {
      pPlayer->KillTimer(doctimers::kScrollText);
    }
    return 0;
  }
  if (!m_bFading) return 0;
  int result = 1;
  if (m_dFadeLevel > kFadeEnd) {
    m_dFadeLevel *= kFadeFactor;
    m_dOpacity = m_dFadeLevel;
  } else {
    m_dOpacity = m_dSavedOpacity;
    m_bFading = 0;
    m_bHidden = 1;
    result = 2;
  }
  if (pPlayer) pPlayer->InvalidateRect(m_rect, TRUE);
  return result;
}

int CPageObject::GetGifFrameDelay(int nFrame) const { return m_pGif ? std::max(0, m_pGif->GetFrameDelay(nFrame)) : 0; }

UINT CPageObject::GetGifFramePeriod(int nFrame) const {
  return doctimers::TimerPeriod(m_nOption4 * 0.01 * GetGifFrameDelay(nFrame) * 10);
}

void CPageObject::StartGifTimer(IPlayerWindow* pPlayer) const {
  if (!pPlayer || !doctimers::IsGifTimerId(m_nTimerId) || GetGifFrameDelay(0) < 1) return;
  pPlayer->SetTimer(static_cast<UINT>(m_nTimerId), GetGifFramePeriod(0));
}

void CPageObject::KillGifTimer(IPlayerWindow* pPlayer) const {
  if (pPlayer && doctimers::IsGifTimerId(m_nTimerId)) pPlayer->KillTimer(static_cast<UINT>(m_nTimerId));
}

UINT CPageObject::GetTimerObjectId() const { return doctimers::TimerObjectId(m_nParam4); }

BOOL CPageObject::ScrollTextPress(int x, int y, IPlayerWindow* pPlayer) {
  if (!m_pScrollText) return FALSE;
  BOOL drag = FALSE;
  if (x < 0 && y < 0) {
    m_pScrollText->Press(-1, -1);
    m_bTextDragging = 0;
  } else {
    const int rx = docrect::Sat(int64_t(x) + m_ptDrawOffset.x - m_rect.left);
    drag = m_pScrollText->Press(rx, docrect::Sat(int64_t(y) + m_ptDrawOffset.y - m_rect.top));
    // Left of the 15-pixel arrow column the press drags the text itself.
    m_bTextDragging = int64_t(rx) <= int64_t(m_rect.right) - m_rect.left - 15 ? 1 : 0;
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
