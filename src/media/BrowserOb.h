// The web-browser object's window: a container child window of the player window
// over the object's rectangle that holds the platform's web view. It can draw its own
// 15-pixel status bar with a progress bar, hide the view's border (and scroll bar) by
// placing the view partly outside its client area, refuse the view's context menu,
// publishes every address the view is about to load in CBK_URLpath, and turns links
// that begin with "page:" or "script:" into the player window's link message instead
// of navigations. Without a view it paints a text saying that pages cannot be shown,
// and navigation hands the address to the desktop.
#pragma once

#include <memory>
#include <string>

#include "document/ObjectHelpers.h"
#include "platform/services/WebView.h"

class CBrowserOb final : public IHostedWindow {
 public:
  static constexpr int kContainerId = 123456;
  static constexpr int kStatusBarHeight = 15;
  static constexpr UINT WM_LINK_NAVIGATE = 0x8C5;
  static constexpr const char* kNoViewText = "You need Internet Explorer installed to see this page.";

  CBrowserOb();
  ~CBrowserOb() override;
  CBrowserOb(const CBrowserOb&) = delete;
  CBrowserOb& operator=(const CBrowserOb&) = delete;

  // FALSE when the container exists already or cannot be made; TRUE otherwise, also
  // when no view can be made.
  BOOL Create(int left, int top, int right, int bottom, IPlayerWindow* pPlayer);
  void Navigate(const std::string& address);
  void GoBack();
  void GoForward();
  void Refresh();
  void Stop();
  void Print();
  void OpenFile();
  void Destroy();

  // IHostedWindow
  BOOL HasWindow() const override { return m_hWnd != nullptr ? TRUE : FALSE; }
  void SetVisibleRegion(HRGN region, int left, int top) override;
  void Show(BOOL bShow) override;
  void Move(const RECT& rect) override;

  // The view's rectangle for a client area of the size given.
  RECT PlaceControl(int width, int height) const;

  // The view's events.
  void OnCommandStateChange(int command, bool bEnabled);
  void OnStatusTextChange(const std::string& text);
  void OnDownloadBegin() { m_nProgressMax = 0; }
  void OnDownloadComplete();
  void OnProgressChange(int progress, int maximum);
  void OnNavigateComplete2(const std::string& address);
  // True cancels the navigation.
  bool OnBeforeNavigate2(const std::string& address);
  void OnPaint(HDC hdc);
  void OnSize();

  HWND GetSafeHwnd() const { return m_hWnd; }
  platform::WebView* GetControl() const { return m_pControl.get(); }

  BOOL m_bStatusBar = TRUE;
  std::string m_strStatus;
  int m_nProgress = 0;
  int m_nProgressMax = 0;
  HFONT m_font = nullptr;
  BOOL m_bCanGoBack = FALSE;
  BOOL m_bCanGoForward = FALSE;
  BOOL m_bNoContextMenu = FALSE;
  BOOL m_bHideScrollBar = FALSE;
  BOOL m_bHideBorder = FALSE;
  COLORREF m_crStatusBar = 0;
  COLORREF m_crProgress = 0;
  BOOL m_bCreated = FALSE;
  std::string m_strLink;
  RECT m_rcPlace{0, 0, 0, 0};

 private:
  static LRESULT Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Repaint();

  HWND m_hWnd = nullptr;
  std::unique_ptr<platform::WebView> m_pControl;
  IPlayerWindow* m_pPlayerWnd = nullptr;
  HRGN m_hVisible = nullptr;
};
