// The transition window's life: creation, the pictures, the start with its step table,
// the timer, a click, the plug-in's loading; and the player window's two calls around a
// page switch.
#include "player/Transition.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "document/Page.h"
#include "platform/gdi/WindowFrames.h"
#include "platform/win32/Crt.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"

namespace {

// The step count S of a duration: the last rule that matches wins.
int StepsFor(int64_t duration) {
  // The limits must stay in falling order because later matches overwrite earlier ones: 700 passes
  // through 26 and 20 and ends at 18.
  int steps = 30;
  if (duration < 1400) steps = 26;
  if (duration < 1200) steps = 20;
  if (duration < 1000) steps = 18;
  if (duration < 600) steps = 16;
  if (duration < 500) steps = 12;
  if (duration < 300) steps = 8;
  if (duration < 200) steps = 4;
  return steps;
}

bool HasFolder(const std::string& file) { return file.find_first_of("\\/") != std::string::npos; }

}  // namespace

CTransitionWnd::CTransitionWnd() {
  // The scripts' generator moves on as it always did when the window was made.
  for (int i = 0; i < 4; ++i) platform::CrtRand();
}

CTransitionWnd::~CTransitionWnd() {
  // The timer is stopped while the window still exists, as it belongs to that window.
  if (m_hWnd != nullptr) KillTimer(IDT_TRANSITION_STEP);
  DestroyWindow();
}

BOOL CTransitionWnd::Create(const RECT& rect, CWnd* pParent) {
  if (!CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, pParent, IDC_TRANSITION_WND)) return FALSE;
  ShowWindow(SW_HIDE);
  m_nWidth = rect.right - rect.left;
  m_nHeight = rect.bottom - rect.top;
  return TRUE;
}

void CTransitionWnd::CaptureBefore(HWND hWndSource, int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
  // What the window shows: its frame with its visible children over it.
  if (platform::WindowFrames::IsInstalled()) {
    if (auto shown = platform::WindowFrames::Compose(hWndSource, RECT{0, 0, width, height})) {
      m_dibBefore.Create(width, height);
      m_dibOutput.Create(width, height);
      // The composed picture may differ in size from the request, so only the part common to both
      // is copied.
      const int w = std::min(width, shown->Width());
      const int h = std::min(height, shown->Height());
      for (int y = 0; y < h; ++y) {
        // Buffer row 0 is the bottom row.
        BYTE* row = m_dibBefore.GetBits() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
        std::memcpy(row, shown->Row(y), static_cast<size_t>(w) * 4);
      }
      // The output starts as a copy of the old picture, so a paint before the first step still
      // shows the old page.
      std::memcpy(m_dibOutput.GetBits(), m_dibBefore.GetBits(), m_dibBefore.GetByteSize());
      return;
    }
  }
  HDC hdc = GetDC(hWndSource);
  if (hdc == nullptr) {
    m_dibBefore.Create(width, height);
    m_dibOutput.Create(width, height);
    return;
  }
  m_dibBefore.CaptureFromDC(hdc, 0, 0, width, height);
  m_dibOutput.CaptureFromDC(hdc, 0, 0, width, height);
  ReleaseDC(hWndSource, hdc);
}

// Uses the size that CaptureBefore stored, so it must come after that call for both pictures to
// match.
void CTransitionWnd::CaptureAfter(HDC hdc) { m_dibAfter.CaptureFromDC(hdc, 0, 0, m_nWidth, m_nHeight); }

void CTransitionWnd::SetMask(const std::vector<BYTE>& mask, int width, int height, int stretch, int invert) {
  // The product is taken in 64 bits so that large sizes cannot overflow. A mask whose byte count
  // differs from width * height is dropped as a whole and its size set to 0 x 0.
  const bool whole = width > 0 && height > 0 && static_cast<int64_t>(width) * height == static_cast<int64_t>(mask.size());
  m_mask = whole ? mask : std::vector<BYTE>();
  m_nMaskWidth = whole ? width : 0;
  m_nMaskHeight = whole ? height : 0;
  m_nMaskStretch = stretch;
  m_bMaskInvert = invert;
}

void CTransitionWnd::SetPlugin(const std::string& file, const std::string& folder) {
  m_strPluginFile = file;
  m_strPluginFolder = folder;
}

BOOL CTransitionWnd::Start(int duration, int type) {
  int64_t d = duration;
  m_nType = type;
  m_nProgressTicks = 0;
  // Types above the cross-fade run on a progress from 0 to 1, the others on a countdown of steps.
  // Durations below 100 count as 100 here; 1000 gives a step of 0.01, so the progress reaches 1 at
  // tick 100.
  if (type > TRANSITION_CROSS_FADE) {
    m_dProgress = 0;
    if (d < 100) d = 100;
    m_dStep = 10.0 / static_cast<double>(d);
    // A failure leaves before the timer is set; StartTransition then calls Stop to clean up.
    if (!PrepareEffect()) return FALSE;
  }
  int64_t steps = StepsFor(d);
  if (d == 0) {
    d = 1;
  } else if (d < 0) {
    // A negative duration is itself the step count: -25 means 25 steps at the shortest interval.
    // Negating in 64 bits keeps the smallest int from overflowing.
    steps = std::min<int64_t>(-d, INT_MAX);
    d = 1;
  }
  m_nSteps = static_cast<int>(steps);
  m_nStepsLeft = m_nSteps;
  // A duration of 500 has 16 steps and so an interval of 500 / 16 = 31 ms. The lower bound of 1
  // matters when the division gives 0, as it does for zero and negative durations with more than
  // one step.
  m_nInterval = static_cast<int>(std::max<int64_t>(1, d / steps));
  m_bRunning = 1;
  if (m_hWnd != nullptr) {
    ShowWindow(SW_SHOWNA);
    Invalidate(FALSE);
    SetTimer(IDT_TRANSITION_STEP, static_cast<UINT>(m_nInterval));
  }
  return TRUE;
}

void CTransitionWnd::End() {
  // The timer goes first, so that no new tick is produced for pictures that are about to be freed.
  if (m_hWnd != nullptr) KillTimer(IDT_TRANSITION_STEP);
  FreeBuffers();
  m_bRunning = 0;
  if (m_hWnd != nullptr) ShowWindow(SW_HIDE);
}

void CTransitionWnd::Stop() { End(); }

void CTransitionWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != IDT_TRANSITION_STEP) return CWnd::OnTimer(nIDEvent);
  if (!m_bRunning) {
    // A tick already queued when the transition ended.
    KillTimer(IDT_TRANSITION_STEP);
    return;
  }
  if (m_nType <= TRANSITION_CROSS_FADE) {
    StepEffect();
    Invalidate(FALSE);
    // The count is tested after it drops, so with 4 steps the fifth tick ends the transition.
    if (--m_nStepsLeft < 0) End();
    return;
  }
  // The progress is counted in ticks, so that it reaches 1 when the ticks say so.
  ++m_nProgressTicks;
  m_dProgress = m_nProgressTicks * m_dStep;
  // The small tolerance keeps the final frame when rounding puts the product just above 1, and the
  // clamp hands RenderFrame exactly 1. The tick after that ends the transition.
  if (m_dProgress <= 1.0 + 1e-9) {
    RenderFrame(std::min(m_dProgress, 1.0));
  } else {
    End();
  }
}

void CTransitionWnd::OnLButtonDown(UINT, POINT) { End(); }

// Painting only copies the output picture; the steps change that picture beforehand and then ask
// for a repaint.
void CTransitionWnd::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(m_hWnd, &ps);
  if (hdc != nullptr) m_dibOutput.Draw(hdc, 0, 0);
  EndPaint(m_hWnd, &ps);
}

BOOL CTransitionWnd::LoadPlugin(const std::string& file, const std::string& folder) {
  m_plugin.Free();
  // The old function address pointed into the library just freed, so it must not survive a failed
  // load.
  m_pfnNext = nullptr;
  std::vector<std::string> tries;
  if (!HasFolder(file)) {
    tries.push_back(folder + "\\" + file);
  } else {
    tries.push_back(file);
  }
  // The bare name is tried in the player's folder and its Plugins folder even when a path was
  // given: "D:\fx\wipe.dll" is tried as it is, then as "wipe.dll" in those two places.
  const size_t sep = file.find_last_of("\\/");
  const std::string name = sep == std::string::npos ? file : file.substr(sep + 1);
  tries.push_back(folder + "\\" + name);
  tries.push_back(folder + "\\Plugins\\" + name);
  bool loaded = false;
  for (const std::string& path : tries) {
    if (m_plugin.Load(path, folder)) {
      loaded = true;
      break;
    }
  }
  if (!loaded) return FALSE;

  using BufferFn = void (*)(void*);
  using DimFn = void (*)(int, int);
  using TypeFn = void (*)(int);
  auto setBuffer = reinterpret_cast<BufferFn>(m_plugin.Find("SetBuffer"));
  auto setBufferIn = reinterpret_cast<BufferFn>(m_plugin.Find("SetBufferIn"));
  auto setBufferOut = reinterpret_cast<BufferFn>(m_plugin.Find("SetBufferOut"));
  m_pfnNext = reinterpret_cast<NextFn>(m_plugin.Find("Next"));
  auto setDim = reinterpret_cast<DimFn>(m_plugin.Find("SetDim"));
  auto setType = reinterpret_cast<TypeFn>(m_plugin.Find("SetType"));
  // The plug-in receives the raw pixel addresses, so the three pictures must already exist at
  // their final size. A setter the library does not export is skipped.
  if (setBuffer) setBuffer(m_dibOutput.GetBits());
  if (setBufferIn) setBufferIn(m_dibBefore.GetBits());
  if (setBufferOut) setBufferOut(m_dibAfter.GetBits());
  if (setDim) setDim(m_nWidth, m_nHeight);
  if (setType) setType(m_nMaskStretch);
  return TRUE;
}

// ---- the player window's side

void CPlayerDlg::PrepareTransition() {
  // Called before the page switch, while the window still shows the old page. A transition already
  // running keeps its pictures and settings.
  if (m_pTransitionWnd && m_pTransitionWnd->IsRunning()) return;
  CPage* pPage = m_pageManager.GetCurrentPage();
  if (pPage == nullptr || m_hWnd == nullptr) {
    // Type 0 makes the later StartTransition return at once, so each failure here leads to a plain
    // page switch.
    m_nTransitionType = 0;
    return;
  }
  m_nTransitionType = pPage->m_nTransitionType;
  if (m_nTransitionType < 1) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (!m_pTransitionWnd) {
    auto wnd = std::make_unique<CTransitionWnd>();
    if (!wnd->Create(client, this)) {
      m_nTransitionType = 0;
      return;
    }
    // The member is set only after creation succeeded, so a later call never meets a half-made
    // window.
    m_pTransitionWnd = std::move(wnd);
  } else {
    // Over the client area of now: the window may have been resized since.
    m_pTransitionWnd->MoveWindow(client, FALSE);
  }
  m_nTransitionDuration = pPage->m_nTransitionDuration;
  try {
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    m_pTransitionWnd->CaptureBefore(m_hWnd, client.right, client.bottom);
  } catch (const std::bad_alloc&) {
    m_nTransitionType = 0;
    return;
  }
  m_pTransitionWnd->SetMask(pPage->m_pWipeMask, pPage->m_nWipeMaskWidth, pPage->m_nWipeMaskHeight,
                            pPage->m_nWipeMaskStretch, pPage->m_bWipeMaskInvert);
  m_pTransitionWnd->SetPlugin(ExpandPathMacros(pPage->m_strTransitionPlugin), pPage->m_strPlayerDir);
}

// Called after the page switch: draws the new page off screen as the second picture and starts the
// steps. Returns the transition window, or null when no transition runs and the new page can be
// shown directly.
CWnd* CPlayerDlg::StartTransition() {
  if (!m_pTransitionWnd || m_pTransitionWnd->IsRunning() || m_nTransitionType < 1 || m_hWnd == nullptr)
    return nullptr;
  CTransitionWnd& wnd = *m_pTransitionWnd;
  if (wnd.m_nWidth <= 0 || wnd.m_nHeight <= 0) return nullptr;
  HDC hdcWindow = ::GetDC(m_hWnd);
  if (hdcWindow == nullptr) return nullptr;
  HDC hdcMem = CreateCompatibleDC(hdcWindow);
  HBITMAP hBitmap = hdcMem != nullptr ? CreateCompatibleBitmap(hdcWindow, wnd.m_nWidth, wnd.m_nHeight) : nullptr;
  bool started = false;
  if (hBitmap != nullptr) {
    HBITMAP hOld = SelectObject(hdcMem, hBitmap);
    // Twice: the first drawing makes the pictures the second one shows at once.
    RenderPresentation(hdcMem);
    RenderPresentation(hdcMem);
    try {
      wnd.CaptureAfter(hdcMem);
      started = true;
    } catch (const std::bad_alloc&) {
    }
    // The bitmap has to be deselected before it is deleted, because GDI does not delete a bitmap
    // that is selected into a device context.
    SelectObject(hdcMem, hOld);
    DeleteObject(hBitmap);
  }
  if (hdcMem != nullptr) DeleteDC(hdcMem);
  ::ReleaseDC(m_hWnd, hdcWindow);
  if (!started) return nullptr;
  bool ok = false;
  try {
    ok = wnd.Start(m_nTransitionDuration, m_nTransitionType) != FALSE;
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    // Start may have failed with the pictures already taken; Stop frees them and leaves the window
    // hidden.
    wnd.Stop();
    return nullptr;
  }
  return &wnd;
}

BOOL CPlayerDlg::IsTransitionRunning() const { return m_pTransitionWnd && m_pTransitionWnd->IsRunning(); }
