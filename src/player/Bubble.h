// The tooltip bubble: a borderless popup of the player window that shows an object's
// tooltip text below the pointer after a delay, hides when the pointer moves on or a
// button is pressed, and shows another object's text at once. The window class, the
// font and the line height are shared by all bubbles of the process.
#pragma once

#include <string>

#include "platform/framework/Wnd.h"
#include "platform/win32/Gdi.h"

inline constexpr UINT_PTR IDT_BUBBLE_DELAY = 2;

class CBubble : public CWnd {
 public:
  // The delay before a tracked text shows, and the distance below the pointer.
  static constexpr UINT kDelay = 500;
  static constexpr int kBelowPointer = 20;
  // How far the pointer may move and keep the bubble.
  static constexpr int kKeepDistance = 5;

  CBubble() = default;
  ~CBubble() override;

  // The popup owned by the window; non-zero when it exists.
  virtual BOOL Create(HWND hWndOwner);
  BOOL DestroyWindow() override;
  // Points, before Create (the player uses 10); kept negated, as a character height.
  virtual void SetFontSize(int points) { m_nFontSize = -points; }
  virtual int GetLineHeight() const { return s_nLineHeight; }
  virtual BOOL IsCreated() const { return m_bCreated && ::IsWindow(m_hWnd); }
  virtual void Hide();
  // Shows the text at a point on the screen, kept on the desktop.
  virtual void ShowAt(int x, int y, const std::string& text);

  // The pointer over an object with a tooltip, at a point of the owner's client area.
  void TrackText(int x, int y, const std::string& text);
  void CheckMove(int x, int y);
  void StopTracking();

  BOOL IsShown() const { return m_bShown != 0; }
  BOOL IsTracking() const { return m_bTracking != 0; }
  const std::string& TrackedText() const { return m_strText; }
  POINT TrackedPoint() const { return m_ptTrack; }
  int ShownWidth() const { return m_nShownWidth; }
  int ShownHeight() const { return m_nShownHeight; }
  // The shared font, null before the first Create.
  static HFONT SharedFont() { return s_hFont; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  void OnTimer(UINT_PTR nIDEvent) override;
  BOOL OnEraseBkgnd(HDC hdc) override;
  void OnNcDestroy() override;

 private:
  // WM_SETTEXT: the window takes the size of the text.
  void OnSetText(const char* text);
  // The longer line (by characters) and the number of lines.
  static std::string MeasuredLine(const std::string& text, int* lines);
  void ShowTracked();

  HWND m_hWndOwner = nullptr;
  int m_bShown = 0;
  int m_nFontSize = -8;
  int m_bCreated = 0;
  int m_nShownHeight = 0;
  int m_nShownWidth = 0;
  std::string m_strText;
  POINT m_ptTrack{0, 0};
  int m_bTracking = 0;

  static std::string s_strClassName;
  static HFONT s_hFont;
  static int s_nLineHeight;
};
