// The framework's window: a C++ object bound to a window handle, whose WindowProc
// dispatches the messages to overridable On... handlers. A handler that is not
// overridden does the default processing (Default), which is what the window's
// procedure before the framework does, DefWindowProc unless the window was subclassed.
#pragma once

#include <memory>
#include <string>

#include "platform/win32/Messages.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Types.h"
#include "platform/win32/Window.h"

class CWnd {
 public:
  CWnd();
  // Destroys the window when it still exists.
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // The framework object bound to a handle; null when there is none.
  static CWnd* FromHandle(HWND hWnd);
  static CWnd* FromHandlePermanent(HWND hWnd) { return FromHandle(hWnd); }

  // A null class name takes the framework's own window class (double clicks on).
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                int nWidth, int nHeight, HWND hWndParent, UINT nID, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();
  // Binds an existing window and routes its messages through WindowProc; the window's
  // own procedure does the default processing.
  BOOL SubclassWindow(HWND hWnd);
  HWND UnsubclassWindow();

  // Offered each message before it is dispatched (from the modal loops and the
  // application's loop); TRUE eats it.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Offers the message to the framework windows from pMsg->hwnd up through its parents,
  // stopping after hWndStop (null: the top-level window).
  static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The default processing of the message being handled.
  LRESULT Default();

  // The window calls on this window.
  BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
  }
  void MoveWindow(const RECT& rect, BOOL bRepaint = TRUE) {
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bRepaint);
  }
  BOOL SetWindowPos(HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, hWndInsertAfter, x, y, cx, cy, nFlags);
  }
  void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
  void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
  void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
  void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
  void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
  void InvalidateRect(const RECT* lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
  void ValidateRect(const RECT* lpRect) { ::ValidateRect(m_hWnd, lpRect); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
  }
  BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
  }
  void SetWindowText(const std::string& text) { ::SetWindowText(m_hWnd, text.c_str()); }
  std::string GetWindowText() const;
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  HWND SetFocus() { return ::SetFocus(m_hWnd); }
  HWND SetCapture() { return ::SetCapture(m_hWnd); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  HWND SetActiveWindow() { return ::SetActiveWindow(m_hWnd); }
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE)); }
  // Removes and adds style bits; with nFlags, the frame is recomputed with SetWindowPos
  // (nFlags added to SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE).
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  // Centres a top-level window over its owner (or the given window), or over the
  // screen when it has none, then moves it back inside the screen where it would
  // stick out; a child window over its parent. Size and z-order stay.
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  // The window's big or small icon (WM_SETICON); returns the one before.
  HICON SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
  }

  // After WM_NCDESTROY, once the object is no longer bound: a window object that
  // deletes itself does it here.
  virtual void PostNcDestroy();

 protected:
  // The handlers. Each one not overridden does the default processing.
  virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
  virtual void OnDestroy();
  virtual void OnNcDestroy();
  virtual void OnPaint();
  virtual BOOL OnEraseBkgnd(HDC hdc);
  virtual void OnTimer(UINT_PTR nIDEvent);
  virtual void OnLButtonDown(UINT nFlags, POINT point);
  virtual void OnLButtonUp(UINT nFlags, POINT point);
  virtual void OnLButtonDblClk(UINT nFlags, POINT point);
  virtual void OnRButtonDown(UINT nFlags, POINT point);
  virtual void OnRButtonUp(UINT nFlags, POINT point);
  virtual void OnRButtonDblClk(UINT nFlags, POINT point);
  virtual void OnMouseMove(UINT nFlags, POINT point);
  virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnClose();
  virtual BOOL OnSetCursor(HWND hWnd, UINT nHitTest, UINT message);
  virtual void OnActivate(UINT nState, HWND hWndOther, BOOL bMinimized);
  virtual void OnSetFocus(HWND hOldWnd);
  virtual void OnKillFocus(HWND hNewWnd);
  virtual void OnCaptureChanged(HWND hWnd);
  virtual void OnSize(UINT nType, int cx, int cy);
  virtual void OnMove(int x, int y);
  virtual void OnShowWindow(BOOL bShow, UINT nStatus);
  virtual void OnContextMenu(HWND hWnd, POINT point);
  virtual void OnSysCommand(UINT nID, LPARAM lParam);
  virtual void OnHScroll(UINT nSBCode, UINT nPos, HWND hScrollBar);
  virtual void OnVScroll(UINT nSBCode, UINT nPos, HWND hScrollBar);
  virtual HCURSOR OnQueryDragIcon();
  // WM_COMMAND: TRUE when handled; else the default processing follows.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

 private:
  friend LRESULT FrameworkWndProc(HWND, UINT, WPARAM, LPARAM);
  void Bind(HWND hWnd);
  void Unbind();
  LRESULT Route(UINT message, WPARAM wParam, LPARAM lParam);

  WNDPROC m_pfnSuper = nullptr;  // the procedure the framework took over from, if any
  MSG m_currentMsg{};            // the message being handled, for Default
  // False once the object is destroyed, so that a handler that deleted its own window
  // object is not followed by a touch of the freed object.
  std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};

// The procedure of the framework's window classes.
LRESULT FrameworkWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace platform {

// The framework's window classes: plain windows and dialogs (both with double clicks).
inline constexpr const char* kFrameworkWindowClass = "PlatformWindow";
inline constexpr const char* kFrameworkDialogClass = "PlatformDialog";
void RegisterFrameworkClasses();

}  // namespace platform
