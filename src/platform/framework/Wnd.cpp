/*
 * Ties CWnd objects to window handles and turns window messages into virtual calls. CreateEx
 * leaves the object in t_pWndInit, FrameworkWndProc binds it at the first message, and later
 * messages find it through the handle map. Route records the message and calls WindowProc, which
 * unpacks the parameters for the On... handlers. Their base versions call Default, which passes
 * the recorded message on to the replaced window procedure or the system's. WM_NCDESTROY ends the
 * binding.
 */
#include "platform/framework/Wnd.h"

#include <unordered_map>
#include <vector>

#include "platform/win32/Gdi.h"

namespace {

// A local static is built at first use, so it is ready even for objects constructed during static
// initialization.
std::unordered_map<HWND, CWnd*>& HandleMap() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}

// The object whose window CreateEx is making: it is bound at the window's first message.
thread_local CWnd* t_pWndInit = nullptr;

// The coordinates are signed: with the mouse captured, a point left of the window has a negative
// x. LOWORD would turn -5 into 65531.
POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

LRESULT FrameworkWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* pWnd = CWnd::FromHandle(hWnd);
  if (pWnd == nullptr) {
    // No object is bound and none is being created, so the message gets the system's default
    // handling.
    if (t_pWndInit == nullptr) return ::DefWindowProc(hWnd, message, wParam, lParam);
    pWnd = t_pWndInit;
    // Cleared before the message is handled, so that a window created from inside the handler
    // cannot bind to the same object.
    t_pWndInit = nullptr;
    pWnd->Bind(hWnd);
  }
  return pWnd->Route(message, wParam, lParam);
}

namespace platform {

void RegisterFrameworkClasses() {
  for (const char* name : {kFrameworkWindowClass, kFrameworkDialogClass}) {
    WNDCLASS wc{};
    // Classes already registered are skipped, which lets each creation call this function again.
    if (GetClassInfo(nullptr, name, &wc)) continue;
    // Without CS_DBLCLKS the system sends a second button-down instead of the double-click
    // messages.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = FrameworkWndProc;
    wc.lpszClassName = name;
    RegisterClass(&wc);
  }
}

}  // namespace platform

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
    // The derived parts are gone: what the window still receives goes to CWnd's handlers.
    ::DestroyWindow(m_hWnd);
  }
  // Normally WM_NCDESTROY has unbound the object by now; this removes a handle that is still
  // recorded, so the map keeps no pointer to a dead object.
  if (m_hWnd != nullptr) Unbind();
  *m_pAlive = false;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  auto it = HandleMap().find(hWnd);
  return it == HandleMap().end() ? nullptr : it->second;
}

void CWnd::Bind(HWND hWnd) {
  m_hWnd = hWnd;
  HandleMap()[hWnd] = this;
}

void CWnd::Unbind() {
  auto it = HandleMap().find(m_hWnd);
  // The entry is erased only if it is still this object's, since the handle may have been bound to
  // another one.
  if (it != HandleMap().end() && it->second == this) HandleMap().erase(it);
  m_hWnd = nullptr;
}

// Takes the rectangle's edges and passes on a size: left 10, top 20, right 110, bottom 70 gives
// 100 by 50 at (10, 20).
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, UINT nID, LPVOID lpParam) {
  if (m_hWnd != nullptr) return FALSE;
  platform::RegisterFrameworkClasses();
  if (lpszClassName == nullptr) lpszClassName = platform::kFrameworkWindowClass;
  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, lpszClassName, &wc)) return FALSE;
  // A class with FrameworkWndProc can bind during creation, so OnCreate sees WM_CREATE. A window
  // of any other class is subclassed only after creation, and its creation messages do not reach
  // the object.
  bool ownClass = wc.lpfnWndProc == FrameworkWndProc;
  CWnd* previous = t_pWndInit;
  if (ownClass) t_pWndInit = this;
  // For a child window the menu parameter carries the control ID; for other windows null is passed
  // instead.
  HMENU menu = reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID));
  HWND hWnd = ::CreateWindowEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent,
                               (dwStyle & WS_CHILD) ? menu : nullptr, nullptr, lpParam);
  // Puts back an outer creation's pending object, and drops this one if creation failed before any
  // message arrived.
  if (ownClass) t_pWndInit = previous;
  if (hWnd == nullptr) {
    // Creation can fail after the first message has bound the object; it must be free again for
    // another attempt.
    if (m_hWnd != nullptr) Unbind();
    return FALSE;
  }
  // A window of another class is taken over after its creation.
  if (!ownClass) SubclassWindow(hWnd);
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // One object holds one window and one window has one object, so a second binding on either side
  // is refused.
  if (m_hWnd != nullptr || !::IsWindow(hWnd) || FromHandle(hWnd) != nullptr) return FALSE;
  // Bound before the procedure is swapped: a message that arrived in between would otherwise find
  // no object and bypass the window's old procedure.
  Bind(hWnd);
  auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FrameworkWndProc)));
  // FrameworkWndProc is not kept as the old procedure, because Default would then call back into
  // this object without end.
  m_pfnSuper = old == FrameworkWndProc ? nullptr : old;
  return TRUE;
}

HWND CWnd::UnsubclassWindow() {
  HWND hWnd = m_hWnd;
  if (hWnd == nullptr) return nullptr;
  // The old procedure returns before the binding goes, so the window, which lives on, does not
  // send messages to FrameworkWndProc without an object.
  if (m_pfnSuper != nullptr) ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  Unbind();
  return hWnd;
}

LRESULT CWnd::Route(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handlers can cause further messages to the same window, which re-enter Route. The outer
  // message is put back afterwards, so that a later Default call in the outer handler forwards its
  // own message and not the inner one.
  MSG saved = m_currentMsg;
  m_currentMsg = {m_hWnd, message, wParam, lParam, 0, {}};
  HWND hWnd = m_hWnd;
  // A handler may delete the object. This copy keeps the flag itself alive, and once it reads
  // false no member may be touched.
  std::shared_ptr<bool> alive = m_pAlive;
  LRESULT result = WindowProc(message, wParam, lParam);
  if (!*alive) return result;
  if (message == WM_NCDESTROY) {
    // The handle is gone: unbind, then let the object go (it may delete itself).
    if (m_hWnd == hWnd) {
      if (m_pfnSuper != nullptr) ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
      m_pfnSuper = nullptr;
      Unbind();
    }
    // PostNcDestroy may delete the object, so nothing of it is used after this call, and the saved
    // message is not put back.
    PostNcDestroy();
    return result;
  }
  m_currentMsg = saved;
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A subclassed window falls back to the procedure it had before, which keeps a control's own
  // behaviour.
  if (m_pfnSuper != nullptr) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Forwards the message as it was received. A handler that wants to pass on changed parameters must
// call DefWindowProc itself.
LRESULT CWnd::Default() {
  return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  if (pMsg == nullptr) return FALSE;
  for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
    if (CWnd* pWnd = FromHandle(hWnd); pWnd != nullptr && pWnd->PreTranslateMessage(pMsg)) return TRUE;
    // Tested after the offer, so the stop window still sees the message; with a null stop the walk
    // goes up to the top-level window.
    if (hWnd == hWndStop) break;
    // A top-level window's "parent" is its owner: the walk ends there.
    if (!(::GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD)) break;
  }
  return FALSE;
}

// Where a handler returns void the result is 0, whatever Default returned inside it. Handlers get
// unpacked values, while Default uses the raw ones Route recorded.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  UINT flags = static_cast<UINT>(wParam);
  switch (message) {
    case WM_CREATE: return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_NCDESTROY: OnNcDestroy(); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, PointOf(lParam)); return 0;
    case WM_LBUTTONUP: OnLButtonUp(flags, PointOf(lParam)); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, PointOf(lParam)); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, PointOf(lParam)); return 0;
    case WM_RBUTTONUP: OnRButtonUp(flags, PointOf(lParam)); return 0;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(flags, PointOf(lParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(flags, PointOf(lParam)); return 0;
    case WM_KEYDOWN:
      // The low word is the repeat count and the high word holds the scan code and key flags:
      // 0x001C0001 gives count 1 and flags 0x1C.
      OnKeyDown(flags, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
      return 0;
    case WM_KEYUP:
      OnKeyUp(flags, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
      return 0;
    case WM_SYSKEYDOWN:
      OnSysKeyDown(flags, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
      return 0;
    case WM_CHAR:
      OnChar(flags, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
      return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_SETCURSOR:
      return OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(static_cast<uintptr_t>(lParam)),
                         HIWORD(static_cast<uintptr_t>(lParam)));
    case WM_ACTIVATE:
      // The low word tells how the window is activated or deactivated, the high word whether it is
      // minimized.
      OnActivate(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam) != 0);
      return 0;
    case WM_SETFOCUS: OnSetFocus(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_KILLFOCUS: OnKillFocus(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_CAPTURECHANGED: OnCaptureChanged(reinterpret_cast<HWND>(lParam)); return 0;
    case WM_SIZE:
      OnSize(flags, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
      return 0;
    case WM_MOVE: OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return 0;
    case WM_CONTEXTMENU: OnContextMenu(reinterpret_cast<HWND>(wParam), PointOf(lParam)); return 0;
    case WM_SYSCOMMAND: OnSysCommand(flags, lParam); return 0;
    case WM_HSCROLL:
      OnHScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(OnQueryDragIcon());
    case WM_COMMAND:
      // A command that OnCommand does not take still reaches the replaced or default procedure.
      if (OnCommand(wParam, lParam)) return 0;
      return Default();
    default: return DefWindowProc(message, wParam, lParam);
  }
}

// An override that returns -1 makes window creation fail, and CreateEx then returns FALSE. Like
// the handlers after it, the base version just runs the default action, so an override that leaves
// out the base call suppresses that action.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(HDC) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, POINT) { Default(); }
void CWnd::OnLButtonUp(UINT, POINT) { Default(); }
void CWnd::OnLButtonDblClk(UINT, POINT) { Default(); }
void CWnd::OnRButtonDown(UINT, POINT) { Default(); }
void CWnd::OnRButtonUp(UINT, POINT) { Default(); }
void CWnd::OnRButtonDblClk(UINT, POINT) { Default(); }
void CWnd::OnMouseMove(UINT, POINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnClose() { Default(); }
BOOL CWnd::OnSetCursor(HWND, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnActivate(UINT, HWND, BOOL) { Default(); }
void CWnd::OnSetFocus(HWND) { Default(); }
void CWnd::OnKillFocus(HWND) { Default(); }
void CWnd::OnCaptureChanged(HWND) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnContextMenu(HWND, POINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnHScroll(UINT, UINT, HWND) { Default(); }
void CWnd::OnVScroll(UINT, UINT, HWND) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
// The last call an object gets for its window, with m_hWnd already cleared; an object allocated
// with new may delete itself in an override.
void CWnd::PostNcDestroy() {}

std::string CWnd::GetWindowText() const {
  int n = ::GetWindowTextLength(m_hWnd);
  // One extra character makes room for the terminator. The reported length may exceed the real
  // one, so the string is cut to what was copied.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  int got = ::GetWindowText(m_hWnd, text.data(), n + 1);
  text.resize(static_cast<size_t>(got));
  return text;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD style = GetStyle();
  // Removal comes first, so a bit named in both masks ends up set: style 5, remove 1, add 2 gives
  // 6.
  DWORD changed = (style & ~dwRemove) | dwAdd;
  if (changed == style) return FALSE;
  ::SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
  // The flags join a SetWindowPos call that neither moves nor resizes; SWP_FRAMECHANGED, for one,
  // makes a changed border take effect.
  if (nFlags != 0) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  }
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD style = GetExStyle();
  DWORD changed = (style & ~dwRemove) | dwAdd;
  // FALSE means that no bit changed, as in ModifyStyle.
  if (changed == style) return FALSE;
  ::SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(changed));
  if (nFlags != 0) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  }
  return TRUE;
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  const LONG width = window.right - window.left;
  const LONG height = window.bottom - window.top;
  const bool child = (GetStyle() & WS_CHILD) != 0;
  // For a popup GetParent gives the owner, for a child the parent.
  HWND hCenter = pAlternateOwner != nullptr ? pAlternateOwner->m_hWnd : ::GetParent(m_hWnd);
  // The screen is the fallback: a window without an owner, or with a hidden or minimized one, is
  // centred there.
  RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  RECT over = area;
  if (child) {
    ::GetClientRect(hCenter, &over);
    // A child's position is relative to its parent's client area, so it is centred and limited
    // there and not on the screen.
    area = over;
  } else if (hCenter != nullptr && ::IsWindowVisible(hCenter) && !::IsIconic(hCenter)) {
    ::GetWindowRect(hCenter, &over);
  }
  // Over an owner from 100 to 500, a window 200 wide gets x = 300 - 100 = 200, leaving 100 on both
  // sides.
  LONG x = (over.left + over.right) / 2 - width / 2;
  LONG y = (over.top + over.bottom) / 2 - height / 2;
  // Kept inside the area, the top-left corner winning when the window is larger.
  if (x + width > area.right) x = area.right - width;
  // The left edge is tested last. A window 1000 wide in an area from 0 to 800 starts at -100, is
  // moved to -200 by the right edge and ends at 0.
  if (x < area.left) x = area.left;
  if (y + height > area.bottom) y = area.bottom - height;
  if (y < area.top) y = area.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
