#include "platform/win32/ScrollBar.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/win32/Gdi.h"
#include "platform/win32/Window.h"

namespace {

struct Bar {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int track = 0;
};

struct Bars {
  Bar bar[2];
};

std::mutex g_lock;
std::map<HWND, Bars>& Table() {
  static std::map<HWND, Bars> table;
  return table;
}

// The bar of a window whose style asks for it, made on first use.
Bar* Find(HWND hWnd, int nBar) {
  if (nBar != SB_HORZ && nBar != SB_VERT) return nullptr;
  if (!IsWindow(hWnd)) return nullptr;
  const LONG style = GetWindowLong(hWnd, GWL_STYLE);
  if (!(static_cast<DWORD>(style) & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) return nullptr;
  return &Table()[hWnd].bar[nBar];
}

void Clamp(Bar& b) {
  const int64_t span = int64_t(b.max) - b.min + 1;
  if (span <= 0) {
    b.page = 0;
  } else if (b.page > span) {
    b.page = static_cast<UINT>(span);
  }
  const int64_t top = b.page > 0 ? int64_t(b.max) - b.page + 1 : b.max;
  b.pos = static_cast<int>(std::clamp<int64_t>(b.pos, b.min, std::max<int64_t>(b.min, top)));
}

}  // namespace

int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO lpsi, BOOL) {
  std::lock_guard<std::mutex> lock(g_lock);
  Bar* b = Find(hWnd, nBar);
  if (!b || !lpsi) return 0;
  if (lpsi->fMask & SIF_RANGE) {
    b->min = lpsi->nMin;
    b->max = lpsi->nMax;
  }
  if (lpsi->fMask & SIF_PAGE) b->page = lpsi->nPage;
  if (lpsi->fMask & SIF_POS) b->pos = lpsi->nPos;
  Clamp(*b);
  b->track = b->pos;
  return b->pos;
}

BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO lpsi) {
  std::lock_guard<std::mutex> lock(g_lock);
  Bar* b = Find(hWnd, nBar);
  if (!b || !lpsi) return FALSE;
  if (lpsi->fMask & SIF_RANGE) {
    lpsi->nMin = b->min;
    lpsi->nMax = b->max;
  }
  if (lpsi->fMask & SIF_PAGE) lpsi->nPage = b->page;
  if (lpsi->fMask & SIF_POS) lpsi->nPos = b->pos;
  if (lpsi->fMask & SIF_TRACKPOS) lpsi->nTrackPos = b->track;
  return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL) {
  std::lock_guard<std::mutex> lock(g_lock);
  Bar* b = Find(hWnd, nBar);
  if (!b) return 0;
  const int old = b->pos;
  b->pos = nPos;
  Clamp(*b);
  b->track = b->pos;
  return old;
}

int GetScrollPos(HWND hWnd, int nBar) {
  std::lock_guard<std::mutex> lock(g_lock);
  Bar* b = Find(hWnd, nBar);
  return b ? b->pos : 0;
}

namespace platform {

void SetScrollTrackPos(HWND hWnd, int nBar, int nPos) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (Bar* b = Find(hWnd, nBar)) b->track = nPos;
}

void ReleaseScrollBars(HWND hWnd) {
  std::lock_guard<std::mutex> lock(g_lock);
  Table().erase(hWnd);
}

int ScrollBarThickness(int nBar) { return GetSystemMetrics(nBar == SB_HORZ ? SM_CYHSCROLL : SM_CXVSCROLL); }

}  // namespace platform
