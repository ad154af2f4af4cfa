// The object's side of the helpers that live beside it: its video window and scrolling
// text box, the windows of embedded programs, web pages, Flash movies and list boxes,
// its MCI device, its plug-in, and the timers of fades and animated GIFs. The helpers
// themselves come from the media layer (ObjectHelpers.h); an object without its helper
// does nothing here.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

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

int CPageObject::VideoCommand(int nCode, IPlayerWindow* pPlayer, void* pArg) {
  if (!m_pVideoWnd && pPlayer && m_nKind == OBJ_VIDEO) {
    if (IObjectHelperFactory* factory = GetObjectHelperFactory()) m_pVideoWnd = factory->CreateVideoWindow(*this, pPlayer);
    // The page's drawing gives the new window the part of it that shows, now, while the
    // window is hidden and the page draws under it.
    if (m_pVideoWnd) {
      pPlayer->InvalidateRect(m_rect, FALSE);
      pPlayer->UpdateNow();
    }
  }
  if (!m_pVideoWnd || !m_pVideoWnd->HasWindow() || nCode < 0 || nCode > 17) return 0;
  IVideoWindow& video = *m_pVideoWnd;
  const int state = video.GetPlaybackState();
  const bool playing = video.HasGraph() && state == IVideoWindow::kPlaying;
  const bool closing = video.HasGraph() && state == IVideoWindow::kClosing;
  switch (nCode) {
    case 0: {
      const RECT old = m_rect;
      // The window takes the video's own size from its corner.
      const RECT r = video.GetRect();
      video.SetRect(RECT{r.left, r.top, r.left, r.top});
      if (pArg && video.Load(*static_cast<const std::string*>(pArg), TRUE) == 0) {
        if (!m_pVideoWnd) return 1;  // the load script closed it
        if (pPlayer) pPlayer->PublishVideoTotals(this, FALSE);
        if (playing) {
          video.Play();
          video.Show(TRUE);
        }
      }
      m_rect = video.GetRect();
      if (pPlayer) pPlayer->InvalidateRect(docrect::Union(old, m_rect), TRUE);
      break;
    }
    case 1:
      if (playing || closing) break;
      if (state == IVideoWindow::kNoFile) {
        video.Load(pPlayer ? pPlayer->ExpandPathMacros(m_strText) : ExpandPathMacros(m_strText), FALSE);
        if (!m_pVideoWnd) return 1;
        if (pPlayer && video.HasPicture()) pPlayer->PublishVideoTotals(this, FALSE);
      }
      if (video.GetPlaybackState() == IVideoWindow::kEnded) video.Stop();
      if (pPlayer) {
        pPlayer->SetCurrentVideo(this);
        pPlayer->PublishVideoPosition(this, FALSE);
      }
      video.Play();
      if (!m_pVideoWnd) return 1;  // the start script closed it
      if (video.HasPicture()) {
        if (m_nOption2 == 1) video.SetFullScreen(TRUE);
        else if (pPlayer) pPlayer->TakeFocus();
        video.Show(TRUE);
        m_bHidden = 0;
      }
      break;
    case 2:
      if (!closing) video.TogglePause();
      break;
    case 3:
      if (state == IVideoWindow::kStopped || closing) break;
      video.Stop();
      if (video.GetEndMode() == 4 && pPlayer) pPlayer->PerformVideoAction(7, this);
      break;
    case kVideoClose: {
      // A full-screen video leaves full screen before it goes, so that the player no
      // longer counts it and its picture leaves the screen.
      video.SetFullScreen(FALSE);
      video.BeginClose();
      video.Show(FALSE);
      m_bHidden = 1;
      if (pPlayer) {
        pPlayer->UpdateNow();
        pPlayer->PublishVideoTotals(this, TRUE);
        pPlayer->PublishVideoPosition(this, TRUE);
        pPlayer->SetCurrentVideo(nullptr);
        pPlayer->KillTimer(doctimers::kVideoTime);
      }
      // The window may be the one whose end is running now: it is released, not
      // destroyed under its own feet, when it says so.
      m_pVideoWnd.reset();
      break;
    }
    case 5:
    case 6:
      if (!closing && pArg) video.Seek(*static_cast<const int*>(pArg), nCode == 6 ? TRUE : FALSE, FALSE);
      break;
    case 7:
      if (pArg) video.SetRate(*static_cast<const double*>(pArg));
      break;
    case 8:
      if (pArg) video.ChangeRate(*static_cast<const double*>(pArg));
      break;
    case 9:
      if (pArg) *static_cast<double*>(pArg) = video.GetRate();
      break;
    case 10:
      if (pArg) SetVideoSize(*static_cast<const std::string*>(pArg), pPlayer);
      break;
    case 11:
      if (pArg) {
        SIZE size = state == IVideoWindow::kNoFile || closing
                        ? SIZE{docrect::Sat(int64_t(m_rect.right) - m_rect.left),
                               docrect::Sat(int64_t(m_rect.bottom) - m_rect.top)}
                        : video.GetWindowSize();
        static_cast<int*>(pArg)[0] = size.cx;
        static_cast<int*>(pArg)[1] = size.cy;
      }
      break;
    case 12:
      if (pArg) video.SetFullScreen(*static_cast<const BYTE*>(pArg) ? TRUE : FALSE);
      break;
    case 13:
      if (pArg) video.SetLoop(*static_cast<const BYTE*>(pArg) ? TRUE : FALSE);
      break;
    case 14:
      if (pArg) video.SetMute(*static_cast<const BYTE*>(pArg) ? TRUE : FALSE);
      break;
    case 15:
      if (pArg) video.SetTimeFormat(*static_cast<const BYTE*>(pArg) ? TRUE : FALSE);
      break;
    case 16:
      if (!closing && pArg) video.Seek(*static_cast<const BOOL*>(pArg) ? 1 : -1, TRUE, TRUE);
      break;
    case 17:
      video.SetRect(m_rect);
      break;
    default:
      break;
  }
  return 1;
}

void CPageObject::SetVideoSize(const std::string& text, IPlayerWindow* pPlayer) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t comma = text.find(',', from);
    std::string part = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (!part.empty()) parts.push_back(part);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (parts.size() < 2) return;
  auto value = [&](const std::string& part) -> int64_t {
    if (pPlayer) {
      const double v = pPlayer->EvaluateExpression(part);
      return std::isfinite(v) ? static_cast<int64_t>(std::clamp(v, -1e12, 1e12)) : 0;
    }
    return std::strtoll(part.c_str(), nullptr, 10);
  };
  const int64_t width = value(parts[0]);
  const int64_t height = value(parts[1]);
  if (width <= 0 || height <= 0) return;
  if (pPlayer) pPlayer->InvalidateRect(m_rect, TRUE);
  m_rect.right = docrect::Sat(int64_t(m_rect.left) + width);
  m_rect.bottom = docrect::Sat(int64_t(m_rect.top) + height);
  IVideoWindow& video = *m_pVideoWnd;
  video.SetRect(m_rect);
  if (video.GetPlaybackState() == IVideoWindow::kNoFile) {
    MoveResizeImage(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
  } else {
    video.SetSize(static_cast<int>(int64_t(m_rect.right) - m_rect.left),
                  static_cast<int>(int64_t(m_rect.bottom) - m_rect.top));
  }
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
  // A set-up again lets the old plug-in object go before the new one is made.
  m_pPlugin.reset();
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
    // A held arrow repeats: first after 200 ms, then at the page's pace.
    if (pPlayer && m_pScrollText->IsArrowHeld()) pPlayer->SetTimer(doctimers::kScrollText, doctimers::kScrollTextDelay);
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
