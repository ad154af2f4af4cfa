// The scroll bars of a picture's view: two child windows of the player window whose
// client areas lie inside the object and whose bar strips show just below and right
// of it; their window regions keep only the strips, less what objects drawn above cover.
#include <algorithm>

#include "document/DocumentHost.h"
#include "document/GdiScope.h"
#include "document/PageObject.h"
#include "document/RectMath.h"
#include "platform/win32/ScrollBar.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowShape.h"

namespace {

constexpr char kBarClass[] = "ScrollBar32";
constexpr int kBarId = 16418;

// The scroll information a bar starts with: a picture wider than the object scrolls
// from W - pw to 0 and the bar counts from that negative minimum.
SCROLLINFO BarInfo(int64_t picture, int64_t box, int64_t view) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  // SIF_DISABLENOSCROLL greys the bar out instead of removing it when there is nothing to scroll,
  // so the strip keeps its place.
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMax = docrect::Sat(box - 1);
  if (picture > box) {
    // A 300 wide picture in a 100 wide box gives the range -200 to 99 and page 100, so the last
    // position is 0. The view runs from 0 down to -200: view 0 gives position -200, view -200
    // gives 0.
    si.nMin = docrect::Sat(box - picture);
    si.nPage = static_cast<UINT>(std::max<int64_t>(box, 0));
    si.nPos = docrect::Sat(box - picture - view);
  } else {
    // A smaller picture moves inside the box: 60 in 100 gives the range 0 to 99, page 60 and
    // positions 0 to 40, equal to the view.
    si.nMin = 0;
    si.nPage = static_cast<UINT>(std::max<int64_t>(picture, 0));
    si.nPos = docrect::Sat(view);
  }
  return si;
}

// A window's rectangle and its client rectangle in its parent's client coordinates.
bool PlaceInParent(HWND hWnd, RECT& window, RECT& client) {
  HWND parent = GetParent(hWnd);
  if (!GetWindowRect(hWnd, &window) || !GetClientRect(hWnd, &client)) return false;
  // GetWindowRect answers in screen coordinates and GetClientRect in the window's own, so the
  // client corners go to the screen first and then all four to the parent.
  POINT corners[4] = {{window.left, window.top}, {window.right, window.bottom}, {0, 0}, {client.right, client.bottom}};
  ClientToScreen(hWnd, &corners[2]);
  ClientToScreen(hWnd, &corners[3]);
  for (POINT& p : corners) ScreenToClient(parent, &p);
  window = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  client = RECT{corners[2].x, corners[2].y, corners[3].x, corners[3].y};
  return true;
}

int BarOf(HWND bar) { return (static_cast<DWORD>(GetWindowLong(bar, GWL_STYLE)) & WS_VSCROLL) ? SB_VERT : SB_HORZ; }

}  // namespace

// Windows sends no handle with the messages of a window's built-in bar; passing hWnd as lParam
// lets the parent tell which bar was moved.
LRESULT CPageObject::ScrollBar32WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HSCROLL || message == WM_VSCROLL)
    SendMessage(GetParent(hWnd), message, wParam, reinterpret_cast<LPARAM>(hWnd));
  return DefWindowProc(hWnd, message, wParam, lParam);
}

void CPageObject::CreateScrollBars(IPlayerWindow* pPlayer, HRGN hCover) {
  DestroyScrollBars();
  HWND parent = pPlayer ? pPlayer->GetWindowHandle() : nullptr;
  // Kept even when no bar is made, so that a later operation called without a window can still
  // find where the bars belong.
  if (parent) m_pBarOwner = pPlayer;
  if (!m_images[0].IsComplete() || !WantsScrollBars() || !parent) return;
  WNDCLASS wc{};
  wc.lpfnWndProc = ScrollBar32WndProc;
  wc.lpszClassName = kBarClass;
  RegisterClass(&wc);  // already there while bars of an earlier call exist

  const ImageSlot& picture = GetDisplayedImage();
  const RECT& r = m_rect;
  const int64_t W = int64_t(r.right) - r.left, H = int64_t(r.bottom) - r.top;
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  HMENU id = reinterpret_cast<HMENU>(static_cast<intptr_t>(kBarId));
  // Any difference in size calls for a bar, also a picture smaller than the object. The 100 pixel
  // window gets only a first position here, which PlaceScrollBars corrects.
  if (picture.m_nWidth != W) {
    m_pHScroll = CreateWindowEx(0, kBarClass, "", style | WS_HSCROLL, r.left, docrect::Sat(int64_t(r.bottom) - 100),
                                docrect::Sat(W), 100, parent, id, nullptr, nullptr);
    if (m_pHScroll) {
      const SCROLLINFO si = BarInfo(picture.m_nWidth, W, m_ptView.x);
      SetScrollInfo(m_pHScroll, SB_HORZ, &si, TRUE);
    }
  }
  if (picture.m_nHeight != H) {
    m_pVScroll = CreateWindowEx(0, kBarClass, "", style | WS_VSCROLL, docrect::Sat(int64_t(r.right) - 100), r.top, 100,
                                docrect::Sat(H), parent, id, nullptr, nullptr);
    if (m_pVScroll) {
      const SCROLLINFO si = BarInfo(picture.m_nHeight, H, m_ptView.y);
      SetScrollInfo(m_pVScroll, SB_VERT, &si, TRUE);
    }
  }
  UnregisterClass(kBarClass, nullptr);  // refused while bars of the class exist
  // Placed before clipping, as the clip region is worked out from the window's position. The bars
  // are shown last, having been created without WS_VISIBLE.
  PlaceScrollBars();
  ClipScrollBars(hCover);
  for (HWND bar : {m_pHScroll, m_pVScroll})
    if (bar) ShowWindow(bar, m_bHidden ? SW_HIDE : SW_SHOWNORMAL);
}

void CPageObject::DestroyScrollBars() {
  for (HWND* bar : {&m_pHScroll, &m_pVScroll}) {
    if (*bar) DestroyWindow(*bar);
    *bar = nullptr;
  }
}

// Only the position changes. With the object's bottom at 300 and a 100 high window whose bar takes
// 17, the client height is 83 and the top goes to 217, which puts the strip at 300 to 317.
void CPageObject::PlaceScrollBars() {
  RECT client;
  if (m_pHScroll && GetClientRect(m_pHScroll, &client))
    SetWindowPos(m_pHScroll, nullptr, m_rect.left, docrect::Sat(int64_t(m_rect.bottom) - client.bottom), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
  if (m_pVScroll && GetClientRect(m_pVScroll, &client))
    SetWindowPos(m_pVScroll, nullptr, docrect::Sat(int64_t(m_rect.right) - client.right), m_rect.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
}

void CPageObject::ClipScrollBars(HRGN hCover) {
  for (HWND bar : {m_pHScroll, m_pVScroll}) {
    if (!bar) continue;
    RECT window, client;
    if (!PlaceInParent(bar, window, client)) continue;
    HRGN strip = CreateRectRgnIndirect(&window);
    docgdi::Region inner(client);
    CombineRgn(strip, strip, inner, RGN_DIFF);
    // hCover must be in the parent's client coordinates, since it is cut out before the shift
    // below. A window region counts from the window's own corner, hence that shift.
    if (hCover) CombineRgn(strip, strip, hCover, RGN_DIFF);
    OffsetRgn(strip, -window.left, -window.top);
    docgdi::Region current;
    // An unchanged region is not set again, which spares a repaint; strip then still belongs to
    // this method and is deleted here.
    if (GetWindowRgn(bar, current) != ERROR && EqualRgn(current, strip)) {
      DeleteObject(strip);
      continue;
    }
    // The window owns the region it is given.
    if (!SetWindowRgn(bar, strip, TRUE)) DeleteObject(strip);
  }
}

void CPageObject::SetBarPosition(HWND bar, int view) {
  const int nBar = BarOf(bar);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE;
  if (!GetScrollInfo(bar, nBar, &si)) return;
  // Same counting as in BarInfo: minimum -200 and view -50 give position -150.
  SetScrollPos(bar, nBar, si.nMin < 0 ? docrect::Sat(int64_t(si.nMin) - view) : view, TRUE);
}

void CPageObject::OnHScroll(IPlayerWindow* pPlayer, int nCode) { OnScroll(pPlayer, nCode, true); }
void CPageObject::OnVScroll(IPlayerWindow* pPlayer, int nCode) { OnScroll(pPlayer, nCode, false); }

void CPageObject::OnScroll(IPlayerWindow* pPlayer, int nCode, bool bHorizontal) {
  HWND bar = bHorizontal ? m_pHScroll : m_pVScroll;
  if (m_nKind != OBJ_PICTURE || m_bStretched || !bar) return;
  const int nBar = bHorizontal ? SB_HORZ : SB_VERT;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(bar, nBar, &si)) return;
  const int view = bHorizontal ? m_ptView.x : m_ptView.y;
  // Starts from m_ptView, not from the bar's nPos. The horizontal scroll codes below equal the
  // vertical ones in value, so one switch serves both bars.
  int64_t pos = si.nMin < 0 ? int64_t(si.nMin) - view : view;
  switch (nCode) {
    case SB_LINELEFT: --pos; break;
    case SB_LINERIGHT: ++pos; break;
    case SB_PAGELEFT: pos -= si.nPage; break;
    case SB_PAGERIGHT: pos += si.nPage; break;
    case SB_THUMBTRACK: pos = si.nTrackPos; break;
    case SB_LEFT: pos = si.nMin; break;
    case SB_RIGHT: pos = int64_t(si.nMax) - si.nPage + 1; break;
    default: break;
  }
  // The same subtraction converts back: with minimum -200, SB_LINERIGHT takes position -150 to
  // -149, and the view goes from -50 to -51.
  const int newView = docrect::Sat(si.nMin < 0 ? int64_t(si.nMin) - pos : pos);
  if (bHorizontal)
    SetScrollOffset(newView, m_ptView.y);
  else
    SetScrollOffset(m_ptView.x, newView);
  if (pPlayer) pPlayer->InvalidateRect(m_rect, TRUE);
}
