// Windows: classes, creation and destruction, placement, visibility, activation, focus,
// capture, invalidation and painting, and sending messages to a window procedure.
// Windows exist in our own table (handles are never reused, so a stale handle is simply
// invalid); a windowing backend mirrors them. The client area starts at the window's
// top-left corner moved in by the frame and caption that the style asks for.
#pragma once

#include <functional>
#include <vector>
#include <string>

#include "platform/win32/Messages.h"
#include "platform/win32/Types.h"

// Window styles
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_TABSTOP 0x00010000u
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define DS_MODALFRAME 0x00000080u

#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_APPWINDOW 0x00040000u
#define WS_EX_LAYERED 0x00080000u
// Never activated by showing or clicking; a windowing backend shows it as a bare popup
// (on X an override-redirect window: no frame, no focus, no task-bar entry).
#define WS_EX_NOACTIVATE 0x08000000u

// Class styles
#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u
#define CS_OWNDC 0x0020u
#define CS_SAVEBITS 0x0800u

#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// SetWindowPos
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOOWNERZORDER 0x0200u
#define HWND_TOP (static_cast<HWND>(nullptr))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<intptr_t>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))

// Get/SetWindowLongPtr
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// Returns a nonzero atom, 0 when the name is taken or missing.
ATOM RegisterClass(const WNDCLASS* lpWndClass);
BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE hInstance);
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpClassName, WNDCLASS* lpWndClass);

// Sends WM_NCCREATE, WM_CREATE (lParam: the CREATESTRUCT), WM_SIZE and WM_MOVE; a window
// with WS_VISIBLE is then shown. Null when the class is unknown, a child has no parent,
// or WM_NCCREATE returns FALSE or WM_CREATE -1. For a child, hMenu is its control id.
HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
// Sends WM_DESTROY, destroys the children and owned windows, sends WM_NCDESTROY; kills
// the window's timers and drops the messages posted to it.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
BOOL IsChild(HWND hWndParent, HWND hWnd);
HWND GetParent(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LONG GetWindowLong(HWND hWnd, int nIndex);
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong);

BOOL SetWindowText(HWND hWnd, LPCSTR lpString);
int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount);
int GetWindowTextLength(HWND hWnd);

// Client rectangle: (0, 0) to the client size. Window rectangle: screen coordinates.
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
// The window rectangle that gives the client rectangle for the style.
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
// x, y are in the parent's client coordinates for a child, on the screen otherwise.
BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);

// Returns whether the window was visible before.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
// Visible with all its parents.
BOOL IsWindowVisible(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hWnd);

HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hWnd);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();

// The pointer's shape; the backend shows it. Returns the one before.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();

// Screen position of the pointer; the backend moves it with the mouse input it queues.
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int x, int y);

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Default processing: WM_CLOSE destroys, WM_PAINT validates, WM_SETTEXT/WM_GETTEXT keep the
// text, WM_SETCURSOR asks the parent and then shows the class cursor, WM_SYSCOMMAND
// minimises, restores and closes, WM_ACTIVATE gives the window the focus.
LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// The invalid area of a window is one rectangle, the union of what was invalidated,
// kept within the client area. A hidden or minimised window keeps none and, shown
// again, is invalid as a whole. bErase is accepted and ignored: nothing is erased.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
// Fills lpRect (when given) with the invalid rectangle, empty when none; TRUE when there is one.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
// Sends WM_PAINT at once when the window is visible and has an invalid area.
BOOL UpdateWindow(HWND hWnd);
// Gives the invalid rectangle in rcPaint and validates it; hdc is a context on the
// client area clipped to it when a paint context provider is installed (else null).
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);

namespace platform {

// The drawing code supplies the device contexts of BeginPaint/EndPaint (a reset of the
// headless platform keeps it). Returns the provider before.
struct PaintContextProvider {
  std::function<HDC(HWND, const RECT& clip)> acquire;
  std::function<void(HWND, HDC)> release;
};
PaintContextProvider SetPaintContextProvider(PaintContextProvider provider);

// A window's state for backends and tests.
struct WindowInfo {
  std::string className;
  std::string text;
  DWORD style;
  DWORD exStyle;
  RECT windowRect;  // on the screen
  RECT clientRect;  // on the screen
  bool visible;     // with all its parents
  bool iconic;
  HWND parent;
};
bool GetWindowInfo(HWND hWnd, WindowInfo* info);
// The top-level windows from the top of the z-order down (the topmost band first).
std::vector<HWND> GetTopLevelZOrder();

// The default hit test of a point on the screen: HTCLIENT in the window's client area,
// HTHSCROLL / HTVSCROLL on the strips of its scroll bars, HTGROWBOX where the two meet,
// HTBORDER elsewhere in its window rectangle; HTNOWHERE outside it or its region.
// DefWindowProc answers WM_NCHITTEST with it.
LRESULT DefaultHitTest(HWND hWnd, POINT screen);
// Where mouse input at a point on the screen over hWnd's client area goes: the deepest
// visible, enabled child whose window rectangle, within its region, holds the point
// (children are looked for inside their parent's client area only; a later sibling
// lies above an earlier one), or hWnd itself. `hitTest` (if given) gets the default hit
// test of the point in that window.
HWND MouseTargetAt(HWND hWnd, POINT screen, LRESULT* hitTest = nullptr);
// Makes the parent of a visible child paint again under the child's window rectangle,
// for a child that stops covering it there (hidden, destroyed, moved or reshaped).
void InvalidateUnderChild(HWND hWnd);

// Input from the backend, in the client coordinates of hWnd for mouse messages. A mouse
// message goes to the window that captured the mouse (its point moved into that
// window's client area), else to MouseTargetAt's window: in its client coordinates, or,
// on the strip of a scroll bar, as the matching WM_NC... message with the hit-test code
// and the point on the screen (hit tests there are the default ones: no window
// procedure is asked while input is queued). It moves the pointer. A double click in
// the client area of a window whose class lacks CS_DBLCLKS arrives as a press; a key
// message goes to the focus window (else hWnd, else the active window); consecutive
// mouse moves to one window are merged.
// `character` is what TranslateMessage makes of a WM_KEYDOWN (0: from the key code).
void PostInputMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, char character = 0);

}  // namespace platform
