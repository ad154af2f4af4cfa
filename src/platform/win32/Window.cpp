/*
 * Keeps the windows, their classes and the focus, activation, capture and paint state behind the
 * Windows-shaped calls, and reports changes to a backend. A window is a shared WindowData that
 * WindowSystem finds by handle; a typical call looks it up, changes it, tells the backend and
 * sends the messages that follow. SendMessage runs the window's procedure at once, so a handler
 * may move, hide or destroy the window in the middle of a call, and state has to be checked again
 * after a send. Messages a procedure passes on reach DefWindowProc, which calls back into the same
 * functions.
 */
#include "platform/win32/Window.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>
#include <utility>

#include "platform/win32/Backend.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/Keys.h"
#include "platform/win32/Menu.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/ScrollBar.h"
#include "platform/win32/WindowShape.h"
#include "platform/win32/WindowSystem.h"

using platform::WindowData;
using platform::WindowSystem;
using platform::RectEmpty;

namespace {

// Frame and caption sizes of the classic look.
constexpr LONG kBorder = 1;
constexpr LONG kDialogFrame = 3;
constexpr LONG kSizingFrame = 4;
constexpr LONG kClientEdge = 2;
constexpr LONG kCaption = 19;
constexpr LONG kToolCaption = 16;

// In a registered entry wc.lpszClassName points into the entry's own name, so that name must stay
// unchanged for as long as the entry is in the map.
struct ClassEntry {
  WNDCLASS wc;
  std::string name;
  ATOM atom;
};

// Class names compare without regard to case: "Button" and "BUTTON" are the same key, so the
// second registration fails.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// The map is built on the first call, so a class may be registered from another file's static
// initialiser without depending on the initialisation order.
std::map<std::string, ClassEntry, NoCase>& Classes() {
  static std::map<std::string, ClassEntry, NoCase> classes;
  return classes;
}

WindowSystem& Sys() { return WindowSystem::Instance(); }

// The widths the frame takes from each side of the window rectangle. Just one frame kind counts,
// the sizing frame before the dialog frame before the plain border; the client edge adds to it. A
// sizing window with a caption and a client edge gets 4 + 2 = 6 on the left, right and bottom and
// 6 + 19 = 25 on top.
RECT InsetsFor(DWORD style, DWORD exStyle) {
  LONG frame = 0;
  if (style & WS_THICKFRAME) {
    frame = kSizingFrame;
  } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    frame = kDialogFrame;
  } else if (style & WS_BORDER) {
    frame = kBorder;
  }
  if (exStyle & WS_EX_CLIENTEDGE) frame += kClientEdge;
  LONG caption = 0;
  // WS_CAPTION is made of several bits, one of them shared with the dialog frame, so all of them
  // must be set; a plain non-zero test would give a bordered window a caption.
  if ((style & WS_CAPTION) == WS_CAPTION) caption = (exStyle & WS_EX_TOOLWINDOW) ? kToolCaption : kCaption;
  // Scroll-bar strips lie inside the frame, outside the client area.
  const LONG hbar = (style & WS_HSCROLL) ? platform::ScrollBarThickness(SB_HORZ) : 0;
  const LONG vbar = (style & WS_VSCROLL) ? platform::ScrollBarThickness(SB_VERT) : 0;
  return {frame, frame + caption, frame + vbar, frame + hbar};
}

bool IsTopLevel(const WindowData& w) { return (w.style & WS_CHILD) == 0; }

// Screen position of the window's client origin.
POINT ClientOrigin(const WindowData& w) {
  POINT pt{w.rect.left + w.insets.left, w.rect.top + w.insets.top};
  // A child's rect is relative to its parent's client area, so the origins add up to the top-level
  // window. With a parent at (100, 50) and insets of 3 left and 22 top, a frameless child at (10,
  // 20) starts at 100 + 3 + 10 = 113 and 50 + 22 + 20 = 92 on the screen.
  if (!IsTopLevel(w)) {
    if (auto parent = Sys().Find(w.parent)) {
      POINT p = ClientOrigin(*parent);
      pt.x += p.x;
      pt.y += p.y;
    }
  }
  return pt;
}

// The client area in its own coordinates, so left and top are 0. A window smaller than its frame
// gets an empty area and no negative size: 4 wide with insets of 3 on both sides gives -2, kept at
// 0.
RECT ClientRect(const WindowData& w) {
  LONG cx = (w.rect.right - w.rect.left) - w.insets.left - w.insets.right;
  LONG cy = (w.rect.bottom - w.rect.top) - w.insets.top - w.insets.bottom;
  return {0, 0, std::max<LONG>(cx, 0), std::max<LONG>(cy, 0)};
}

// The window's own bit is not enough: a child shows only if its whole chain of parents does. A
// child whose parent is gone counts as hidden.
bool Visible(const WindowData& w) {
  if (!(w.style & WS_VISIBLE)) return false;
  if (IsTopLevel(w)) return true;
  auto parent = Sys().Find(w.parent);
  return parent && Visible(*parent);
}

// Whether the window can hold an invalid area: visible with its parents, none minimised.
bool Paintable(const WindowData& w) {
  if (!(w.style & WS_VISIBLE) || w.iconic) return false;
  if (IsTopLevel(w)) return true;
  auto parent = Sys().Find(w.parent);
  return parent && Paintable(*parent);
}

// Replaces whatever area was pending, since the whole client area covers it. A hidden or minimised
// window records nothing; ShowWindow invalidates the tree once it shows again.
void InvalidateWhole(WindowData& w) {
  if (!Paintable(w)) return;
  RECT client = ClientRect(w);
  if (RectEmpty(client)) return;
  w.update = client;
  w.hasUpdate = true;
  platform::CurrentBackend().WindowInvalidated(w.hwnd);
}

void InvalidateTree(HWND hwnd) {
  for (auto& w : Sys().All()) {
    if (w->hwnd == hwnd || IsChild(hwnd, w->hwnd)) InvalidateWhole(*w);
  }
}

// Used once a window is hidden or minimised, so that no WM_PAINT is due for it or for anything
// inside it.
void ClearUpdateTree(HWND hwnd) {
  for (auto& w : Sys().All()) {
    if (w->hwnd == hwnd || IsChild(hwnd, w->hwnd)) w->hasUpdate = false;
  }
}

// The front of m_zOrder is the top of the screen. The handle is taken out first so it never stands
// there twice, then goes in at the very front or just behind the leading topmost windows: with T1
// and T2 topmost, raising B in T1, T2, A, B gives T1, T2, B, A.
void RaiseInZOrder(HWND hwnd, bool topmost) {
  auto& z = Sys().m_zOrder;
  std::erase(z, hwnd);
  auto pos = z.begin();
  if (!topmost) {
    // Below the topmost band.
    while (pos != z.end()) {
      auto w = Sys().Find(*pos);
      if (!w || !(w->exStyle & WS_EX_TOPMOST)) break;
      ++pos;
    }
  }
  z.insert(pos, hwnd);
}

// Leaves the topmost style alone; SetWindowPos clears it first, as GetTopLevelZOrder would
// otherwise lift the window back up.
void LowerToBottom(HWND hwnd) {
  auto& z = Sys().m_zOrder;
  std::erase(z, hwnd);
  z.push_back(hwnd);
}

// Both messages carry values worked out before the first send, because the WM_SIZE handler may
// already change the window. For a child the position is relative to the parent's client area.
// Negative positions survive the WORD casts when they are read with GET_X_LPARAM and GET_Y_LPARAM.
void SendSizeAndMove(const WindowData& w) {
  HWND hwnd = w.hwnd;
  RECT client = ClientRect(w);
  POINT origin{w.rect.left + w.insets.left, w.rect.top + w.insets.top};
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
}

// Children are passed over silently, so callers may hand in any window.
void Activate(HWND hwnd) {
  if (auto w = Sys().Find(hwnd); w && IsTopLevel(*w)) SetActiveWindow(hwnd);
}

// The top-level window a window belongs to.
HWND TopLevelOf(HWND hwnd) {
  auto w = Sys().Find(hwnd);
  // If a parent in the chain is gone, the highest window that still exists is the answer. An
  // unknown handle gives null.
  while (w && !IsTopLevel(*w)) {
    auto parent = Sys().Find(w->parent);
    if (!parent) break;
    w = parent;
  }
  return w ? w->hwnd : nullptr;
}

}  // namespace

// Returns 0 for a missing name or procedure and for a name already registered, else a new atom,
// counted up from 0xC000. The caller's strings are not kept: the name is copied and the menu name
// dropped.
ATOM RegisterClass(const WNDCLASS* lpWndClass) {
  static ATOM nextAtom = 0xC000;
  if (lpWndClass == nullptr || lpWndClass->lpszClassName == nullptr || *lpWndClass->lpszClassName == '\0' ||
      lpWndClass->lpfnWndProc == nullptr)
    return 0;
  std::string name = lpWndClass->lpszClassName;
  if (Classes().count(name)) return 0;
  ClassEntry entry{*lpWndClass, name, nextAtom++};
  entry.wc.lpszMenuName = nullptr;
  auto it = Classes().emplace(name, entry).first;
  // Set only after the insertion, as the local entry and its string end with this call. A map node
  // does not move, so the pointer holds until the class is unregistered.
  it->second.wc.lpszClassName = it->second.name.c_str();
  return it->second.atom;
}

BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE) {
  if (lpClassName == nullptr) return FALSE;
  // Windows keep the name of their class, not a link to it, so a scan over them tells whether the
  // class is in use. CreateWindowEx relies on the refusal: its class entry has to outlast the
  // creation messages.
  for (auto& w : Sys().All()) {
    if (strcasecmp(w->className.c_str(), lpClassName) == 0) return FALSE;  // still in use
  }
  return Classes().erase(lpClassName) ? TRUE : FALSE;
}

// A null lpWndClass just asks whether the class exists. The class name in the copy points into the
// registered entry and is valid only until UnregisterClass.
BOOL GetClassInfo(HINSTANCE, LPCSTR lpClassName, WNDCLASS* lpWndClass) {
  if (lpClassName == nullptr) return FALSE;
  auto it = Classes().find(lpClassName);
  if (it == Classes().end()) return FALSE;
  if (lpWndClass != nullptr) *lpWndClass = it->second.wc;
  return TRUE;
}

HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y, int nWidth,
                    int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  if (lpClassName == nullptr) return nullptr;
  auto cls = Classes().find(lpClassName);
  if (cls == Classes().end()) return nullptr;
  if (hWndParent != nullptr && !IsWindow(hWndParent)) return nullptr;
  if ((dwStyle & WS_CHILD) && hWndParent == nullptr) return nullptr;

  // A default x also discards the caller's y, and a default width the caller's height.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (nWidth == CW_USEDEFAULT) {
    nWidth = 640;
    nHeight = 480;
  }
  auto w = std::make_shared<WindowData>();
  w->className = cls->second.name;
  w->classStyle = cls->second.wc.style;
  w->classCursor = cls->second.wc.hCursor;
  w->proc = cls->second.wc.lpfnWndProc;
  w->parent = hWndParent;
  // The window starts hidden whatever the caller asked for. ShowWindow at the end then sees a real
  // change and sends WM_SHOWWINDOW, tells the backend and invalidates; with the bit already set it
  // would skip all that.
  w->style = dwStyle & ~WS_VISIBLE;
  w->exStyle = dwExStyle;
  w->text = lpWindowName != nullptr ? lpWindowName : "";
  w->rect = {x, y, x + std::max(nWidth, 0), y + std::max(nHeight, 0)};
  w->insets = InsetsFor(dwStyle, dwExStyle);
  // For a child the menu parameter carries the control's ID, which GetDlgItem looks for.
  w->ctrlId = (dwStyle & WS_CHILD) ? reinterpret_cast<LONG_PTR>(hMenu) : 0;
  w->instance = hInstance;
  HWND hwnd = Sys().Add(w);
  if (IsTopLevel(*w)) RaiseInZOrder(hwnd, (dwExStyle & WS_EX_TOPMOST) != 0);
  // The backend hears of the window before its first message, since the handlers of WM_NCCREATE
  // and WM_CREATE may already call functions that report changes of it.
  platform::CurrentBackend().WindowCreated(hwnd);

  // Holds the style as the caller gave it, WS_VISIBLE included, although the window does not have
  // that bit yet.
  CREATESTRUCT cs{lpParam,  hInstance,     hMenu,          hWndParent,           nHeight,   nWidth,
                  y,        x,             static_cast<LONG>(dwStyle), lpWindowName, cls->second.name.c_str(), dwExStyle};
  // A zero answer refuses the window. It is taken apart here without WM_DESTROY, as WM_CREATE was
  // never sent; the IsWindow test covers a handler that has destroyed the window itself.
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (IsWindow(hwnd)) {
      SendMessage(hwnd, WM_NCDESTROY, 0, 0);
      std::erase(Sys().m_zOrder, hwnd);
      Sys().Remove(hwnd);
      platform::CurrentBackend().WindowDestroyed(hwnd);
    }
    return nullptr;
  }
  // From here on a failure goes through the full DestroyWindow, so the procedure sees WM_DESTROY
  // and can free what it set up.
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;  // destroyed while being created
  SendSizeAndMove(*w);
  if (dwStyle & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  // Showing the window runs handlers too, so the handle is returned only if it still exists.
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// Tears a window down from the outside in: the window gets WM_DESTROY while its children still
// exist, then they are destroyed, and WM_NCDESTROY is its last message. The handle stays valid
// through all of these messages and is removed after them.
BOOL DestroyWindow(HWND hWnd) {
  auto w = Sys().Find(hWnd);
  // The flag stops a second run when a handler calls DestroyWindow again for the same window, for
  // example from WM_DESTROY.
  if (!w || w->destroying) return FALSE;
  w->destroying = true;
  // Must come before WS_VISIBLE is cleared below, as a hidden child leaves nothing to repaint in
  // its parent.
  platform::InvalidateUnderChild(hWnd);
  auto& sys = Sys();
  if (sys.m_hCapture == hWnd || IsChild(hWnd, sys.m_hCapture)) ReleaseCapture();
  // The focus is dropped without WM_KILLFOCUS, whereas ReleaseCapture above does send
  // WM_CAPTURECHANGED.
  if (sys.m_hFocus == hWnd || IsChild(hWnd, sys.m_hFocus)) sys.m_hFocus = nullptr;
  if (sys.m_hActive == hWnd) sys.m_hActive = nullptr;
  if (w->style & WS_VISIBLE) {
    w->style &= ~WS_VISIBLE;
    platform::CurrentBackend().WindowShown(hWnd, false);
  }
  std::erase_if(sys.m_timers, [hWnd](const platform::TimerData& t) { return t.hwnd == hWnd; });

  SendMessage(hWnd, WM_DESTROY, 0, 0);
  for (auto& other : sys.All()) {
    // The test is on the parent field alone, so top-level windows created with this one as their
    // parent are destroyed along with the real children.
    if (other->parent == hWnd) DestroyWindow(other->hwnd);
  }
  // Timers set while it was being destroyed go with it.
  std::erase_if(sys.m_timers, [hWnd](const platform::TimerData& t) { return t.hwnd == hWnd; });
  SendMessage(hWnd, WM_NCDESTROY, 0, 0);
  std::erase(sys.m_zOrder, hWnd);
  // Checked a second time because handlers of the messages above may have given the dying window
  // the focus, capture or activation again.
  if (sys.m_hFocus == hWnd) sys.m_hFocus = nullptr;
  if (sys.m_hCapture == hWnd) sys.m_hCapture = nullptr;
  if (sys.m_hActive == hWnd) sys.m_hActive = nullptr;
  // After this, lookups of the handle fail. The local `w` still holds the data, and the calls
  // below drop what other parts keep under the handle.
  sys.Remove(hWnd);
  platform::ReleaseWindowShape(hWnd);
  platform::ReleaseScrollBars(hWnd);
  platform::ReleaseSystemMenu(hWnd);
  platform::ReleaseWindowIcons(hWnd);
  platform::CurrentBackend().WindowDestroyed(hWnd);
  return TRUE;
}

BOOL IsWindow(HWND hWnd) { return Sys().Find(hWnd) ? TRUE : FALSE; }

// True at any depth, and false for the window itself. The walk ends at a top-level window, so a
// top-level window is not a child of the window it was created with as parent.
BOOL IsChild(HWND hWndParent, HWND hWnd) {
  if (hWndParent == nullptr || hWnd == nullptr) return FALSE;
  auto w = Sys().Find(hWnd);
  while (w && !IsTopLevel(*w)) {
    if (w->parent == hWndParent) return TRUE;
    w = Sys().Find(w->parent);
  }
  return FALSE;
}

HWND GetParent(HWND hWnd) {
  auto w = Sys().Find(hWnd);
  return w ? w->parent : nullptr;
}

// Looks at direct children only; when several share an ID, the first one in the system's list
// wins.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  for (auto& w : Sys().All()) {
    if (w->parent == hDlg && !IsTopLevel(*w) && w->ctrlId == nIDDlgItem) return w->hwnd;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
  auto w = Sys().Find(hWnd);
  return w ? static_cast<int>(w->ctrlId) : 0;
}

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex) {
  auto w = Sys().Find(hWnd);
  if (!w) return 0;
  switch (nIndex) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent);
    case GWLP_ID: return w->ctrlId;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    default: return 0;
  }
}

// Returns the previous value. 0 means an unknown window or index, or a null procedure, but can
// also be the old value itself.
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  auto w = Sys().Find(hWnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtr(hWnd, nIndex);
  switch (nIndex) {
    case GWLP_WNDPROC:
      if (dwNewLong == 0) return 0;
      w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
      break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(dwNewLong); break;
    case GWLP_HWNDPARENT: w->parent = reinterpret_cast<HWND>(dwNewLong); break;
    case GWLP_ID: w->ctrlId = dwNewLong; break;
    // Only the bits change here: the insets stay as they are until SetWindowPos is called with
    // SWP_FRAMECHANGED.
    case GWL_STYLE: {
      // Visibility changes only through ShowWindow and SetWindowPos.
      DWORD visible = w->style & WS_VISIBLE;
      w->style = (static_cast<DWORD>(dwNewLong) & ~WS_VISIBLE) | visible;
      break;
    }
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(dwNewLong); break;
    case GWLP_USERDATA: w->userData = dwNewLong; break;
    default: return 0;
  }
  return old;
}

// Keeps the low 32 bits, so on a 64-bit system procedures and other pointers have to be read with
// GetWindowLongPtr.
LONG GetWindowLong(HWND hWnd, int nIndex) { return static_cast<LONG>(GetWindowLongPtr(hWnd, nIndex)); }

LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong) {
  LONG_PTR value = dwNewLong;
  // Style bits are widened without a sign: 0x80000000 stays that value and does not become
  // 0xFFFFFFFF80000000. Other values keep their sign, so -1 stays -1.
  if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) value = static_cast<LONG_PTR>(static_cast<DWORD>(dwNewLong));
  return static_cast<LONG>(SetWindowLongPtr(hWnd, nIndex, value));
}

BOOL SetWindowText(HWND hWnd, LPCSTR lpString) {
  if (!IsWindow(hWnd)) return FALSE;
  // The text goes through the window's procedure, which may handle it in its own way;
  // DefWindowProc is what stores it in the window. Null becomes an empty text.
  return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString != nullptr ? lpString : "")) ? TRUE
                                                                                                          : FALSE;
}

int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount) {
  if (lpString == nullptr || nMaxCount <= 0) return 0;
  // Emptied first, so the caller has a terminated string even if the window is unknown or its
  // procedure ignores WM_GETTEXT.
  lpString[0] = '\0';
  if (!IsWindow(hWnd)) return 0;
  return static_cast<int>(SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLength(HWND hWnd) {
  if (!IsWindow(hWnd)) return 0;
  return static_cast<int>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  auto w = Sys().Find(hWnd);
  if (!w || lpRect == nullptr) return FALSE;
  *lpRect = ClientRect(*w);
  return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  auto w = Sys().Find(hWnd);
  if (!w || lpRect == nullptr) return FALSE;
  // ClientOrigin has already added up the parents, so taking off the window's own insets gives its
  // corner on the screen, for children as well.
  POINT origin = ClientOrigin(*w);
  LONG left = origin.x - w->insets.left;
  LONG top = origin.y - w->insets.top;
  *lpRect = {left, top, left + (w->rect.right - w->rect.left), top + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  auto w = Sys().Find(hWnd);
  if (!w || lpPoint == nullptr) return FALSE;
  POINT origin = ClientOrigin(*w);
  lpPoint->x += origin.x;
  lpPoint->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  auto w = Sys().Find(hWnd);
  if (!w || lpPoint == nullptr) return FALSE;
  POINT origin = ClientOrigin(*w);
  lpPoint->x -= origin.x;
  lpPoint->y -= origin.y;
  return TRUE;
}

// Grows a wanted client rectangle to the window rectangle around it. For a sizing frame with a
// caption, 0, 0, 320, 200 becomes -4, -23, 324, 204, which is 328 by 227. The menu flag has no
// effect.
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL, DWORD dwExStyle) {
  if (lpRect == nullptr) return FALSE;
  // As the system's call, this leaves scroll bars out.
  RECT in = InsetsFor(dwStyle & ~(WS_HSCROLL | WS_VSCROLL), dwExStyle);
  lpRect->left -= in.left;
  lpRect->top -= in.top;
  lpRect->right += in.right;
  lpRect->bottom += in.bottom;
  return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  return SetWindowPos(hWnd, nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

// Places, orders, shows and activates a window in one call. The old geometry is saved first and
// compared with the new at the end, so WM_SIZE and WM_MOVE go out only for real changes.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
  auto w = Sys().Find(hWnd);
  if (!w) return FALSE;
  RECT old = w->rect;
  RECT oldClient = ClientRect(*w);
  RECT oldInsets = w->insets;
  // The one place where a changed style reaches the frame of an existing window; it has to come
  // before the new client area is measured.
  if (uFlags & SWP_FRAMECHANGED) w->insets = InsetsFor(w->style, w->exStyle);
  LONG width = old.right - old.left;
  LONG height = old.bottom - old.top;
  if (!(uFlags & SWP_NOSIZE)) {
    width = std::max(cx, 0);
    height = std::max(cy, 0);
  }
  LONG left = (uFlags & SWP_NOMOVE) ? old.left : x;
  LONG top = (uFlags & SWP_NOMOVE) ? old.top : y;
  const RECT placed{left, top, left + width, top + height};
  // Runs while the window still has its old rect, so the parent repaints the place the child is
  // leaving.
  if (placed.left != old.left || placed.top != old.top || placed.right != old.right || placed.bottom != old.bottom)
    platform::InvalidateUnderChild(hWnd);
  w->rect = placed;

  // Children have no place in m_zOrder, so the order argument is ignored for them.
  const bool zOrderCall = !(uFlags & SWP_NOZORDER) && IsTopLevel(*w);
  if (zOrderCall) {
    // The special values are compared before IsWindow because they are markers, not windows.
    // HWND_TOPMOST and HWND_NOTOPMOST also change the style that RaiseInZOrder reads from the
    // other windows.
    if (hWndInsertAfter == HWND_TOPMOST) {
      w->exStyle |= WS_EX_TOPMOST;
      RaiseInZOrder(hWnd, true);
    } else if (hWndInsertAfter == HWND_NOTOPMOST) {
      w->exStyle &= ~WS_EX_TOPMOST;
      RaiseInZOrder(hWnd, false);
    } else if (hWndInsertAfter == HWND_BOTTOM) {
      w->exStyle &= ~WS_EX_TOPMOST;
      LowerToBottom(hWnd);
    } else if (hWndInsertAfter == HWND_TOP) {
      RaiseInZOrder(hWnd, (w->exStyle & WS_EX_TOPMOST) != 0);
    } else if (IsWindow(hWndInsertAfter)) {
      auto& z = Sys().m_zOrder;
      // Erased before the search, since erasing afterwards would invalidate the position found. A
      // window that is not in the list puts this one at the bottom.
      std::erase(z, hWnd);
      auto pos = std::find(z.begin(), z.end(), hWndInsertAfter);
      z.insert(pos == z.end() ? z.end() : pos + 1, hWnd);
    }
    platform::CurrentBackend().WindowZOrderChanged(hWnd, hWndInsertAfter);
  }

  // Movement is judged by the client origin, not just the window corner, and size by the client
  // area. Adding a vertical scroll bar with SWP_FRAMECHANGED gives WM_SIZE but no WM_MOVE; adding
  // a caption gives both, as the top inset grows.
  bool moved = old.left != w->rect.left || old.top != w->rect.top || oldInsets.left != w->insets.left ||
               oldInsets.top != w->insets.top;
  RECT client = ClientRect(*w);
  bool resized = client.right != oldClient.right || client.bottom != oldClient.bottom;
  if (moved || resized || (uFlags & SWP_FRAMECHANGED)) platform::CurrentBackend().WindowMoved(hWnd);
  if (resized && !(uFlags & SWP_NOREDRAW)) InvalidateWhole(*w);
  if (resized) {
    SendMessage(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  }
  // The WM_SIZE handler may have destroyed the window. `w` keeps the data readable, but no more
  // messages are due.
  if (moved && IsWindow(hWnd)) {
    SendMessage(hWnd, WM_MOVE, 0,
                MAKELPARAM(static_cast<WORD>(w->rect.left + w->insets.left), static_cast<WORD>(w->rect.top + w->insets.top)));
  }
  if (uFlags & SWP_SHOWWINDOW) {
    ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  } else if (uFlags & SWP_HIDEWINDOW) {
    ShowWindow(hWnd, SW_HIDE);
  } else if (!(uFlags & SWP_NOACTIVATE) && IsWindowVisible(hWnd)) {
    Activate(hWnd);
  }
  return TRUE;
}

// Returns whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  auto w = Sys().Find(hWnd);
  if (!w) return FALSE;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (nCmdShow == SW_HIDE) {
    if (!wasVisible) return FALSE;
    // Has to run before the bit is cleared, because InvalidateUnderChild does nothing for a child
    // that is already hidden.
    platform::InvalidateUnderChild(hWnd);
    w->style &= ~WS_VISIBLE;
    ClearUpdateTree(hWnd);
    SendMessage(hWnd, WM_SHOWWINDOW, FALSE, 0);
    platform::CurrentBackend().WindowShown(hWnd, false);
    auto& sys = Sys();
    // A hidden window may not keep the keyboard, whether it has the focus itself or a window
    // inside it does.
    if (sys.m_hFocus == hWnd || IsChild(hWnd, sys.m_hFocus)) SetFocus(nullptr);
    if (sys.m_hActive == hWnd) SetActiveWindow(nullptr);
    return TRUE;
  }
  bool minimize = nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE;
  // SW_SHOWMAXIMIZED counts as a restore: it brings a minimised window back at its old rectangle
  // and does not enlarge it.
  bool restore = nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWMAXIMIZED;
  bool activate = nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWMINNOACTIVE &&
                  nCmdShow != SW_MINIMIZE;
  if (!wasVisible) {
    w->style |= WS_VISIBLE;
    SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
    if (!IsWindow(hWnd)) return FALSE;
    platform::CurrentBackend().WindowShown(hWnd, true);
  }
  if (minimize && !w->iconic) {
    // The flag and the style bit change together; Paintable reads the flag and callers see the
    // bit. The flag is set before WM_SIZE, so nothing the handler invalidates is recorded.
    w->iconic = true;
    w->style |= WS_MINIMIZE;
    ClearUpdateTree(hWnd);
    platform::CurrentBackend().WindowIconicChanged(hWnd, true);
    SendMessage(hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
    if (nCmdShow == SW_MINIMIZE && Sys().m_hActive == hWnd) SetActiveWindow(nullptr);
  } else if (restore && w->iconic) {
    w->iconic = false;
    w->style &= ~WS_MINIMIZE;
    platform::CurrentBackend().WindowIconicChanged(hWnd, false);
    RECT client = ClientRect(*w);
    SendMessage(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    // Invalidations were refused while the window was minimised, so everything in it is due for
    // painting now.
    InvalidateTree(hWnd);
  }
  if (!wasVisible) InvalidateTree(hWnd);
  if (activate && IsWindow(hWnd)) {
    // Raised within its own band: a normal window stays below the topmost ones even when
    // activated.
    if (IsTopLevel(*w)) RaiseInZOrder(hWnd, (w->exStyle & WS_EX_TOPMOST) != 0);
    Activate(hWnd);
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
  auto w = Sys().Find(hWnd);
  return w && Visible(*w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
  auto w = Sys().Find(hWnd);
  return w && w->iconic ? TRUE : FALSE;
}

// Returns whether the window was disabled before. WM_ENABLE is sent only when the state changes,
// so repeated calls are quiet.
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  auto w = Sys().Find(hWnd);
  if (!w) return FALSE;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (bEnable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    SendMessage(hWnd, WM_ENABLE, TRUE, 0);
  } else if (!bEnable && !wasDisabled) {
    w->style |= WS_DISABLED;
    // The focus is taken from the window and everything inside it, the capture only from the
    // window itself.
    if (Sys().m_hFocus == hWnd || IsChild(hWnd, Sys().m_hFocus)) SetFocus(nullptr);
    if (Sys().m_hCapture == hWnd) ReleaseCapture();
    SendMessage(hWnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
  auto w = Sys().Find(hWnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Null deactivates without a successor; a child or unknown handle changes nothing. The result is
// the window active before, or null if it is gone by the end.
HWND SetActiveWindow(HWND hWnd) {
  auto& sys = Sys();
  HWND old = sys.m_hActive;
  if (hWnd != nullptr) {
    auto w = sys.Find(hWnd);
    if (!w || !IsTopLevel(*w)) return nullptr;
  }
  if (old == hWnd) return old;
  // Stored before any message, so handlers that ask for the active window get the new one and a
  // nested call with the same handle ends at once.
  sys.m_hActive = hWnd;
  if (IsWindow(old)) {
    SendMessage(old, WM_ACTIVATE, MAKELPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(hWnd));
  }
  // If the focus is still inside the window that lost activation, it goes too; a handler that has
  // already moved it elsewhere is respected.
  if (sys.m_hFocus != nullptr && TopLevelOf(sys.m_hFocus) == old && old != hWnd) SetFocus(nullptr);
  // Skipped if a handler has activated another window meanwhile, so no WA_ACTIVE arrives for a
  // window that is not active any more.
  if (hWnd != nullptr && sys.m_hActive == hWnd) {
    SendMessage(hWnd, WM_ACTIVATE, MAKELPARAM(WA_ACTIVE, IsIconic(hWnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
  }
  return IsWindow(old) ? old : nullptr;
}

HWND GetActiveWindow() { return Sys().m_hActive; }
HWND GetForegroundWindow() { return Sys().m_hActive; }

BOOL SetForegroundWindow(HWND hWnd) {
  if (!IsWindow(hWnd)) return FALSE;
  HWND top = TopLevelOf(hWnd);
  if (auto w = Sys().Find(top)) RaiseInZOrder(top, (w->exStyle & WS_EX_TOPMOST) != 0);
  SetActiveWindow(top);
  return TRUE;
}

HWND SetFocus(HWND hWnd) {
  auto& sys = Sys();
  if (hWnd != nullptr && !IsWindow(hWnd)) return nullptr;
  HWND old = sys.m_hFocus;
  if (old == hWnd) return old;
  if (hWnd != nullptr) {
    HWND top = TopLevelOf(hWnd);
    // The window's top-level window is activated first, and its default WM_ACTIVATE handling takes
    // the focus itself. For a child of an inactive dialog the focus goes to the dialog and then on
    // to the child, so `old` is read again and the dialog gets the WM_KILLFOCUS.
    if (sys.m_hActive != top) {
      SetActiveWindow(top);
      if (sys.m_hFocus == hWnd) return old;  // the activation gave it the focus already
      old = sys.m_hFocus;
    }
  }
  sys.m_hFocus = hWnd;
  if (IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  // The WM_KILLFOCUS handler may have put the focus elsewhere; then this window is not told that
  // it has it.
  if (hWnd != nullptr && sys.m_hFocus == hWnd) SendMessage(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return IsWindow(old) ? old : nullptr;
}

HWND GetFocus() { return Sys().m_hFocus; }

HWND SetCapture(HWND hWnd) {
  auto& sys = Sys();
  if (!IsWindow(hWnd)) return nullptr;
  HWND old = sys.m_hCapture;
  // The new owner is stored before the old one hears WM_CAPTURECHANGED, so GetCapture gives the
  // new window inside that handler.
  sys.m_hCapture = hWnd;
  if (old != hWnd) platform::CurrentBackend().CaptureChanged(hWnd);
  if (old != nullptr && old != hWnd && IsWindow(old)) {
    SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  }
  return old;
}

BOOL ReleaseCapture() {
  auto& sys = Sys();
  HWND old = sys.m_hCapture;
  // Cleared before the message, so a WM_CAPTURECHANGED handler that calls ReleaseCapture again
  // finds nothing to release and the calls don't loop.
  sys.m_hCapture = nullptr;
  if (old != nullptr) platform::CurrentBackend().CaptureChanged(nullptr);
  if (old != nullptr && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return Sys().m_hCapture; }

HCURSOR SetCursor(HCURSOR hCursor) {
  HCURSOR old = Sys().m_hCursor;
  Sys().m_hCursor = hCursor;
  if (old != hCursor) platform::CurrentBackend().CursorChanged(hCursor);
  return old;
}

HCURSOR GetCursor() { return Sys().m_hCursor; }

BOOL GetCursorPos(LPPOINT lpPoint) {
  if (lpPoint == nullptr) return FALSE;
  std::lock_guard lock(Sys().m_lock);  // posting from other threads reads it
  *lpPoint = Sys().m_ptCursor;
  return TRUE;
}

// Changes only the stored position; no message is sent and the backend is not told.
BOOL SetCursorPos(int x, int y) {
  std::lock_guard lock(Sys().m_lock);
  Sys().m_ptCursor = {x, y};
  return TRUE;
}

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto w = Sys().Find(hWnd);
  if (!w || w->proc == nullptr) return 0;
  // `w` keeps the window's state alive until the procedure returns, even if it
  // destroys the window.
  return w->proc(hWnd, Msg, wParam, lParam);
}

// Calls the given procedure directly, past the one the window has now. A replacement procedure
// uses it to pass messages on; SendMessage would lead back to itself.
LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (lpPrevWndFunc == nullptr) return 0;
  return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto w = Sys().Find(hWnd);
  if (!w) return 0;
  // The scroll bars go first because they work with the captured mouse: while one is dragged,
  // mouse messages belong to it and not to the cases below.
  if (platform::DefaultScrollBarInput(hWnd, Msg, wParam, lParam)) return 0;
  switch (Msg) {
    // CreateWindowEx gives up on a zero answer, so a procedure that leaves this message to the
    // default must get TRUE.
    case WM_NCCREATE: return TRUE;
    case WM_NCHITTEST: return platform::DefaultHitTest(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_PAINT: {
      // Painting nothing still matters: BeginPaint clears the pending area, which would otherwise
      // stay due.
      PAINTSTRUCT ps;
      BeginPaint(hWnd, &ps);
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 0;
    case WM_SETTEXT: {
      w->text = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
      platform::CurrentBackend().WindowTextChanged(hWnd);
      return TRUE;
    }
    case WM_GETTEXT: {
      if (wParam == 0 || lParam == 0) return 0;
      // One byte of the buffer is kept for the terminator: with room for 5, "Player" gives "Play"
      // and the result 4.
      size_t n = std::min<size_t>(w->text.size(), wParam - 1);
      std::memcpy(reinterpret_cast<char*>(lParam), w->text.data(), n);
      reinterpret_cast<char*>(lParam)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETCURSOR: {
      // The parents are asked first, from the outermost inwards, as each passes the message up
      // before acting. TRUE from one of them means it has set the cursor and the child leaves it
      // alone.
      if (!IsTopLevel(*w) && w->parent != nullptr && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      const WORD hit = LOWORD(static_cast<uintptr_t>(lParam));
      if (hit == HTCLIENT && w->classCursor != nullptr) SetCursor(w->classCursor);
      if (hit == HTHSCROLL || hit == HTVSCROLL || hit == HTGROWBOX) SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return FALSE;
    }
    case WM_SYSCOMMAND:
      // The low four bits are masked off because the system may use them for itself; the command
      // is in the rest.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: ShowWindow(hWnd, SW_MINIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hWnd, SW_RESTORE); return 0;
        case SC_MAXIMIZE: ShowWindow(hWnd, SW_SHOWMAXIMIZED); return 0;
        case SC_CLOSE: SendMessage(hWnd, WM_CLOSE, 0, 0); return 0;
        default: return 0;
      }
    case WM_ACTIVATE:
      // This gives a newly active window the keyboard. A minimised one is left without it.
      if (LOWORD(wParam) != WA_INACTIVE && !w->iconic) SetFocus(hWnd);
      return 0;
    case WM_QUERYDRAGICON: return 0;
    case WM_SETICON:
      return reinterpret_cast<LRESULT>(platform::SetWindowIcon(hWnd, wParam == ICON_BIG, reinterpret_cast<HICON>(lParam)));
    case WM_GETICON: return reinterpret_cast<LRESULT>(platform::GetWindowIcon(hWnd, wParam == ICON_BIG));
    default: return 0;
  }
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL) {
  if (hWnd == nullptr) {
    for (auto& w : Sys().All()) InvalidateWhole(*w);
    return TRUE;
  }
  auto w = Sys().Find(hWnd);
  if (!w) return FALSE;
  // Still TRUE: nothing is recorded for a window that can't be seen, and it is invalidated whole
  // when it shows again.
  if (!Paintable(*w)) return TRUE;
  RECT client = ClientRect(*w);
  RECT area = lpRect != nullptr ? platform::RectIntersect(*lpRect, client) : client;
  if (platform::RectEmpty(area)) return TRUE;
  // Areas merge into one bounding rectangle: 0, 0, 10, 10 and 90, 90, 100, 100 become 0, 0, 100,
  // 100, including the clean part between them.
  w->update = w->hasUpdate ? platform::RectUnion(w->update, area) : area;
  w->hasUpdate = true;
  platform::CurrentBackend().WindowInvalidated(hWnd);
  return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
  auto w = Sys().Find(hWnd);
  if (!w) return FALSE;
  if (!w->hasUpdate) return TRUE;
  if (lpRect == nullptr) {
    w->hasUpdate = false;
    return TRUE;
  }
  // The invalid area is one rectangle: what is validated comes off only where it takes
  // a whole side of it, else the rectangle stays (painting a little more is harmless).
  RECT& u = w->update;
  const RECT& v = *lpRect;
  // With 0, 0, 100, 80 pending, validating 0, 0, 100, 30 covers the full width and moves the top
  // to 30. Validating 10, 10, 50, 50 would leave a hole, so nothing changes.
  bool coversX = v.left <= u.left && v.right >= u.right;
  bool coversY = v.top <= u.top && v.bottom >= u.bottom;
  if (coversX && coversY) {
    w->hasUpdate = false;
  } else if (coversX && v.top <= u.top && v.bottom > u.top) {
    u.top = v.bottom;
  } else if (coversX && v.bottom >= u.bottom && v.top < u.bottom) {
    u.bottom = v.top;
  } else if (coversY && v.left <= u.left && v.right > u.left) {
    u.left = v.right;
  } else if (coversY && v.right >= u.right && v.left < u.right) {
    u.right = v.left;
  }
  if (w->hasUpdate && platform::RectEmpty(u)) w->hasUpdate = false;
  return TRUE;
}

// Only looks: the area stays pending until BeginPaint or ValidateRect takes it.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL) {
  auto w = Sys().Find(hWnd);
  bool has = w && w->hasUpdate;
  if (lpRect != nullptr) *lpRect = has ? w->update : RECT{};
  return has ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd) {
  auto w = Sys().Find(hWnd);
  if (!w) return FALSE;
  // Paints within this call, without waiting for the message loop, and only if something is
  // pending.
  if (w->hasUpdate && Paintable(*w)) SendMessage(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  if (lpPaint == nullptr) return nullptr;
  *lpPaint = {};
  auto w = Sys().Find(hWnd);
  if (!w) return nullptr;
  lpPaint->rcPaint = w->hasUpdate ? w->update : RECT{};
  // Cleared before the caller draws, so an area invalidated during painting counts as new and is
  // not lost at EndPaint.
  w->hasUpdate = false;
  auto& provider = Sys().m_paint;
  // Without a provider the context stays null while the update area is still taken. EndPaint gives
  // back only a context that is not null.
  if (provider.acquire) lpPaint->hdc = provider.acquire(hWnd, lpPaint->rcPaint);
  return lpPaint->hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  if (lpPaint == nullptr) return FALSE;
  auto& provider = Sys().m_paint;
  if (lpPaint->hdc != nullptr && provider.release) provider.release(hWnd, lpPaint->hdc);
  return TRUE;
}

namespace platform {

LRESULT DefaultHitTest(HWND hWnd, POINT screen) {
  RECT window;
  if (!GetWindowRect(hWnd, &window)) return HTNOWHERE;
  // Window coordinates, which the window shape and the scroll-bar layout use. The far edges are
  // outside: a window 100 wide holds x from 0 to 99.
  const POINT p{screen.x - window.left, screen.y - window.top};
  if (p.x < 0 || p.y < 0 || p.x >= window.right - window.left || p.y >= window.bottom - window.top ||
      !WindowShapeHolds(hWnd, p))
    return HTNOWHERE;
  POINT client = screen;
  ScreenToClient(hWnd, &client);
  RECT inside;
  GetClientRect(hWnd, &inside);
  auto in = [](const RECT& r, POINT q) { return q.x >= r.left && q.x < r.right && q.y >= r.top && q.y < r.bottom; };
  if (in(inside, client)) return HTCLIENT;
  ScrollBarLayout bar;
  if (GetScrollBarLayout(hWnd, SB_HORZ, &bar) && in(bar.strip, p)) return HTHSCROLL;
  if (GetScrollBarLayout(hWnd, SB_VERT, &bar) && in(bar.strip, p)) return HTVSCROLL;
  RECT corner;
  if (GetScrollBarCorner(hWnd, &corner) && in(corner, p)) return HTGROWBOX;
  // What is left inside the window is frame, and the caption counts as part of it.
  return HTBORDER;
}

// Goes down one level of children at a time, as long as the point is in the client area of the
// window reached. Hidden and disabled children are passed over, so a click on a disabled control
// goes to its parent.
HWND MouseTargetAt(HWND hWnd, POINT screen, LRESULT* hitTest) {
  HWND target = hWnd;
  for (;;) {
    if (DefaultHitTest(target, screen) != HTCLIENT) break;
    HWND hit = nullptr;
    for (auto& w : Sys().All()) {
      if (w->parent != target || IsTopLevel(*w) || !Visible(*w) || (w->style & WS_DISABLED)) continue;
      // No break here: where siblings overlap, the last one in the system's list wins.
      if (DefaultHitTest(w->hwnd, screen) != HTNOWHERE) hit = w->hwnd;
    }
    if (hit == nullptr) break;
    target = hit;
  }
  if (hitTest != nullptr) *hitTest = DefaultHitTest(target, screen);
  return target;
}

void InvalidateUnderChild(HWND hWnd) {
  auto w = Sys().Find(hWnd);
  if (!w || IsTopLevel(*w) || !Visible(*w)) return;
  // A child's rect is already in its parent's client coordinates, so it needs no conversion.
  // Callers must come here before they move or hide the child.
  InvalidateRect(w->parent, &w->rect, TRUE);
}

// Returns the provider that was in place, so a caller can put it back later.
PaintContextProvider SetPaintContextProvider(PaintContextProvider provider) {
  return std::exchange(Sys().m_paint, std::move(provider));
}

bool GetWindowInfo(HWND hWnd, WindowInfo* info) {
  auto w = Sys().Find(hWnd);
  if (!w || info == nullptr) return false;
  info->className = w->className;
  info->text = w->text;
  info->style = w->style;
  info->exStyle = w->exStyle;
  ::GetWindowRect(hWnd, &info->windowRect);
  POINT origin = ClientOrigin(*w);
  RECT client = ClientRect(*w);
  // In screen coordinates like windowRect, unlike GetClientRect, which starts at 0, 0.
  info->clientRect = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  info->visible = Visible(*w);
  info->iconic = w->iconic;
  info->parent = w->parent;
  return true;
}

std::vector<HWND> GetTopLevelZOrder() {
  // A copy is sorted, so the stored order stays as it is. Setting WS_EX_TOPMOST through
  // SetWindowLongPtr moves nothing in the list, and this catches it: A, T, B with T topmost comes
  // out as T, A, B.
  std::vector<HWND> z = Sys().m_zOrder;
  // The topmost band stays above whatever order the calls left.
  std::stable_partition(z.begin(), z.end(), [](HWND h) {
    auto w = Sys().Find(h);
    return w && (w->exStyle & WS_EX_TOPMOST);
  });
  return z;
}

}  // namespace platform
