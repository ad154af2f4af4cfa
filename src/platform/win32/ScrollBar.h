// The scroll bars that a window's WS_HSCROLL and WS_VSCROLL styles give it: a strip
// along the bottom, resp. the right, of the window outside its client area (the
// client area is smaller by the strip), with a range, a page size and a position kept
// for each bar. A backend draws the strips and, while the user drags a thumb, reports
// its place with SetScrollTrackPos; the window then gets WM_HSCROLL / WM_VSCROLL.
#pragma once

#include "platform/win32/Types.h"

struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

// Which bar
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2

// SCROLLINFO::fMask
#define SIF_RANGE 0x0001u
#define SIF_PAGE 0x0002u
#define SIF_POS 0x0004u
#define SIF_DISABLENOSCROLL 0x0008u
#define SIF_TRACKPOS 0x0010u
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

// Scroll codes of WM_HSCROLL and WM_VSCROLL
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

// Sets the parts the mask names; the page is kept within the range's size and the
// position within min .. max - page + 1 (min .. max with no page). Returns the new
// position; 0 for a window without that bar.
int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO lpsi, BOOL bRedraw);
// Fills the parts the mask names; FALSE for a window without that bar.
BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO lpsi);
// Returns the position before; 0 for a window without that bar.
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
int GetScrollPos(HWND hWnd, int nBar);

namespace platform {

// Where the thumb of a bar is while the user drags it (the backend sets it).
void SetScrollTrackPos(HWND hWnd, int nBar, int nPos);
// Drops the bars of a destroyed window.
void ReleaseScrollBars(HWND hWnd);
// The thickness of a bar strip: the classic scroll-bar metrics.
int ScrollBarThickness(int nBar);

}  // namespace platform
