// The scroll bars that a window's WS_HSCROLL and WS_VSCROLL styles give it: a strip
// along the bottom, resp. the right, of the window outside its client area (the
// client area is smaller by the strip), with a range, a page size and a position kept
// for each bar. The default window procedure works the bars with the mouse and sends
// the window WM_HSCROLL / WM_VSCROLL; the window frames draw the strips in the classic
// look (platform/gdi/ScrollBarLook.h) and the backend shows them.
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

// Where the thumb of a bar is while the user drags it (the tracking below sets it).
void SetScrollTrackPos(HWND hWnd, int nBar, int nPos);
// Drops the bars of a destroyed window.
void ReleaseScrollBars(HWND hWnd);
// The thickness of a bar strip: the classic scroll-bar metrics.
int ScrollBarThickness(int nBar);

// The parts of a bar strip, from its start (left, top) to its end.
enum class ScrollPart { None, LineBack, PageBack, Thumb, PageForward, LineForward };

// A bar as it shows now, in the window's coordinates (the window rectangle's top-left
// corner is 0, 0). The strip lies just outside the client area: below it for the
// horizontal bar, right of it for the vertical one.
struct ScrollBarLayout {
  bool vertical = false;
  // A range to scroll in a window that is enabled: else the arrows show inactive,
  // there is no thumb and presses do nothing.
  bool enabled = false;
  RECT strip{};
  RECT lineBack{}, lineForward{};  // the arrow buttons at the two ends
  RECT track{};                    // between them
  RECT thumb{};                    // empty when there is none; at the track position while dragged
  // The part held down with the pointer over it while the user works the bar.
  ScrollPart pressed = ScrollPart::None;
};
// False for a window without that bar.
bool GetScrollBarLayout(HWND hWnd, int nBar, ScrollBarLayout* layout);
ScrollPart ScrollPartAt(const ScrollBarLayout& layout, POINT windowPoint);
// The square where the two strips of a window meet; false unless it has both bars.
bool GetScrollBarCorner(HWND hWnd, RECT* windowRect);

// The bars' side of the default window procedure, as the system's own bars behave: a
// press on a strip (WM_NCLBUTTONDOWN or its double click, with HTHSCROLL or HTVSCROLL)
// captures the mouse and works the part under it until the release. An arrow sends
// SB_LINEUP / SB_LINEDOWN (left / right) and a press on the track beside the thumb
// SB_PAGEUP / SB_PAGEDOWN at once and again while it is held: first after
// kScrollRepeatDelay, then every kScrollRepeatPeriod, while the pointer stays on the
// part (for the track, until the thumb reaches the pointer). Dragging the thumb sets
// the track position and sends SB_THUMBTRACK with it whenever it changes; the release
// sends SB_THUMBPOSITION with it. Every release sends SB_ENDSCROLL. The messages are
// WM_HSCROLL / WM_VSCROLL to the window itself, with the position in the high word
// of wParam for the two thumb codes, lParam 0. Returns true when the message was the
// bars' (a press on a strip, the captured mouse while a bar is worked).
bool DefaultScrollBarInput(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
inline constexpr DWORD kScrollRepeatDelay = 300;
inline constexpr DWORD kScrollRepeatPeriod = 50;

}  // namespace platform
