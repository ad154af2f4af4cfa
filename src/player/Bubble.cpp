/*
 * Shows a small text popup, at once through ShowAt or after a delay through tracking. TrackText
 * stores the text and point and starts a timer; OnTimer calls ShowTracked, which converts the
 * point to the screen and passes it to ShowAt. Setting the window text there triggers OnSetText,
 * which sizes the window, so ShowAt reads the size only afterwards. Create has to come first,
 * since it makes the window and the shared font used for measuring and painting.
 */
#include "player/Bubble.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/Limits.h"
#include "platform/win32/Window.h"

std::string CBubble::s_strClassName;
HFONT CBubble::s_hFont = nullptr;
int CBubble::s_nLineHeight = 0;

namespace {

constexpr const char* kClassName = "BubbleWindow";
constexpr BYTE kClipPrecision = 18;
constexpr BYTE kSwissFamily = 0x20;
constexpr BYTE kDefaultCharset = 1;

// a x b / c rounded half away from zero, as font heights are computed.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The divisor's sign moves to the numerator, so that half of a positive divisor can be added or
  // subtracted for rounding; 64 bits hold the product.
  const int64_t num = int64_t{a} * b * (c < 0 ? -1 : 1);
  const int64_t den = std::abs(int64_t{c});
  return static_cast<int>((num >= 0 ? num + den / 2 : num - den / 2) / den);
}

// The desktop the bubble is kept on: the screen.
RECT Desktop() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

}  // namespace

CBubble::~CBubble() { DestroyWindow(); }

BOOL CBubble::Create(HWND hWndOwner) {
  // Registered once; registered again should the class have gone (a reset platform).
  WNDCLASS existing{};
  if (s_strClassName.empty() || !GetClassInfo(nullptr, s_strClassName.c_str(), &existing)) {
    HBRUSH hBackground = GetSysColorBrush(COLOR_INFOBK);
    if (hBackground == nullptr) return FALSE;
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_SAVEBITS;
    wc.lpfnWndProc = FrameworkWndProc;
    wc.hbrBackground = hBackground;
    wc.lpszClassName = kClassName;
    if (!GetClassInfo(nullptr, kClassName, &existing) && RegisterClass(&wc) == 0) return FALSE;
    s_strClassName = kClassName;
  }
  // Never activated, out of the task bar: the platform shows it as a bare popup.
  if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, s_strClassName.c_str(), "", WS_POPUP | WS_BORDER, 0, 0, 0, 0,
                hWndOwner, 0))
    return FALSE;
  m_hWndOwner = hWndOwner;
  m_bCreated = 1;
  LOGFONT current{};
  // GetObject returning 0 means the font handle is dead, and a new font is made. While the font
  // lives, later bubbles reuse it, whatever size they were given.
  if (s_hFont == nullptr || GetObject(s_hFont, sizeof current, &current) == 0) {
    HDC hdc = GetDC(m_hWnd);
    LOGFONT lf{};
    // A negative height asks for character height without internal leading: -10 points at 96 dots
    // per inch gives -960 / 72, rounded to -13.
    lf.lfHeight = MulDiv(m_nFontSize, GetDeviceCaps(hdc, LOGPIXELSY), 72);
    lf.lfCharSet = kDefaultCharset;
    lf.lfClipPrecision = kClipPrecision;
    lf.lfPitchAndFamily = kSwissFamily;
    s_hFont = CreateFontIndirect(&lf);
    HFONT hOld = SelectObject(hdc, s_hFont);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    SelectObject(hdc, hOld);
    ReleaseDC(m_hWnd, hdc);
    s_nLineHeight = tm.tmHeight + tm.tmExternalLeading + 6 * GetSystemMetrics(SM_CYBORDER);
  }
  return TRUE;
}

BOOL CBubble::DestroyWindow() {
  m_bCreated = 0;
  m_bShown = 0;
  return CWnd::DestroyWindow();
}

// Also reached when the popup goes down with its owner, without a call to DestroyWindow here, so
// the flags are cleared again.
void CBubble::OnNcDestroy() {
  m_bCreated = 0;
  m_bShown = 0;
  m_bTracking = 0;
  CWnd::OnNcDestroy();
}

void CBubble::Hide() {
  if (!m_bShown) return;
  m_bShown = 0;
  ShowWindow(SW_HIDE);
}

void CBubble::ShowAt(int x, int y, const std::string& text) {
  if (!IsCreated()) return;
  Hide();
  // The owner repaints what the old bubble covered before the new one appears.
  if (m_hWndOwner != nullptr) ::UpdateWindow(m_hWndOwner);
  SetWindowText(text);
  RECT r{};
  GetWindowRect(&r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const RECT desktop = Desktop();
  if (y < 0) y = 0;
  // Summed in 64 bits, as y may be close to the largest int. On a 768 high screen, y 760 with
  // height 20 becomes 747.
  if (int64_t{y} + h > desktop.bottom) y = desktop.bottom - h - 1;
  // A negative x asks for the bubble centred on |x|.
  if (x < 0) x = static_cast<int>(std::min<int64_t>(-int64_t{x}, INT32_MAX)) - w / 2;
  // For example, x -1000 with width 100 was centred to 950; on a 1024 wide screen it would end at
  // 1050, so it moves to 923.
  if (int64_t{x} + w > desktop.right) x = desktop.right - w - 1;
  m_nShownWidth = w;
  m_nShownHeight = h;
  SetWindowPos(HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(SW_SHOWNA);
  m_bShown = 1;
}

// The point is converted when the bubble shows, not when tracking starts, so an owner moved during
// the delay is allowed for. Client point (100, 50) in an owner whose client area starts at (200,
// 100) gives (300, 170).
void CBubble::ShowTracked() {
  POINT p = m_ptTrack;
  if (m_hWndOwner != nullptr) ::ClientToScreen(m_hWndOwner, &p);
  ShowAt(p.x, p.y + kBelowPointer, m_strText);
}

void CBubble::TrackText(int x, int y, const std::string& text) {
  if (m_bTracking) {
    // The same text leaves the running delay or the visible bubble alone; following the pointer is
    // left to CheckMove.
    if (text == m_strText) return;
    // Another object's text shows at once.
    StopTracking();
    m_strText = text;
    m_ptTrack = {x, y};
    m_bTracking = 1;
    ShowTracked();
    return;
  }
  m_strText = text;
  m_ptTrack = {x, y};
  m_bTracking = 1;
  if (m_hWnd != nullptr) SetTimer(IDT_BUBBLE_DELAY, kDelay);
}

void CBubble::CheckMove(int x, int y) {
  if (!m_bTracking) return;
  // The stored point follows each small move, so the distance counts from the last position, not
  // the first. Going from 100 to 105 to 110 keeps the bubble; a jump from 110 to 116 ends
  // tracking.
  if (std::abs(int64_t{x} - m_ptTrack.x) <= kKeepDistance && std::abs(int64_t{y} - m_ptTrack.y) <= kKeepDistance) {
    m_ptTrack = {x, y};
    return;
  }
  StopTracking();
}

void CBubble::StopTracking() {
  if (!m_bTracking) return;
  Hide();
  if (m_hWnd != nullptr) KillTimer(IDT_BUBBLE_DELAY);
  m_bTracking = 0;
}

void CBubble::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == IDT_BUBBLE_DELAY) {
    // Timers repeat until killed, and this one is meant to fire once for each tracked text.
    KillTimer(IDT_BUBBLE_DELAY);
    if (m_bTracking) {
      ShowTracked();
    } else {
      Hide();
    }
  }
  CWnd::OnTimer(nIDEvent);
}

// Only the first line feed splits the text; anything after it, further feeds included, counts as
// the second line. "ab\ncdef" yields "cdef" and 2, and equal lengths yield the first line.
std::string CBubble::MeasuredLine(const std::string& text, int* lines) {
  const size_t feed = text.find('\n');
  if (feed == std::string::npos) {
    *lines = 1;
    return text;
  }
  *lines = 2;
  std::string first = text.substr(0, feed), second = text.substr(feed + 1);
  // By characters, whatever their pixels.
  return second.size() > first.size() ? second : first;
}

LRESULT CBubble::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Runs before the base class handles the message, so the new text is measured from lParam and
  // not from the window.
  if (message == WM_SETTEXT) OnSetText(reinterpret_cast<const char*>(lParam));
  return CWnd::WindowProc(message, wParam, lParam);
}

void CBubble::OnSetText(const char* text) {
  if (text == nullptr || m_hWnd == nullptr) return;
  int lines = 1;
  const std::string line = MeasuredLine(text, &lines);
  HDC hdc = GetDC(m_hWnd);
  HFONT hOld = SelectObject(hdc, s_hFont);
  SIZE size{};
  GetTextExtentPoint32(hdc, line.c_str(), static_cast<int>(std::min<size_t>(line.size(), INT32_MAX)), &size);
  SelectObject(hdc, hOld);
  ReleaseDC(m_hWnd, hdc);
  // With one-pixel borders, two lines measuring 80 by 16 give a window of 86 by 36.
  int64_t w = int64_t{size.cx} + 6 * GetSystemMetrics(SM_CXBORDER);
  int64_t h = int64_t{size.cy} * lines + 4;
  // However long the text, the window stays within what a surface can hold.
  w = std::clamp<int64_t>(w, 1, platform::kMaxSurfaceSide);
  // The width is clamped first: it is then at least 1, so the division is defined, and width times
  // height stays within kMaxSurfaceBytes / 4.
  h = std::clamp<int64_t>(h, 1, std::min<int64_t>(platform::kMaxSurfaceSide,
                                                  static_cast<int64_t>(platform::kMaxSurfaceBytes / 4) / w));
  SetWindowPos(nullptr, 0, 0, static_cast<int>(w), static_cast<int>(h),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Reports the background as erased, because OnPaint fills the whole client area itself.
BOOL CBubble::OnEraseBkgnd(HDC) { return TRUE; }

void CBubble::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(m_hWnd, &ps);
  if (hdc != nullptr) {
    RECT client{};
    GetClientRect(&client);
    FillRect(hdc, &client, GetSysColorBrush(COLOR_INFOBK));
    const std::string text = GetWindowText();
    HFONT hOld = SelectObject(hdc, s_hFont);
    // With centred alignment, the x given to TextOut is the middle of the line.
    SetTextAlign(hdc, TA_CENTER);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_INFOTEXT));
    int lines = 1;
    const std::string longer = MeasuredLine(text, &lines);
    SIZE size{};
    GetTextExtentPoint32(hdc, longer.c_str(), static_cast<int>(std::min<size_t>(longer.size(), INT32_MAX)), &size);
    const int centre = client.right / 2;
    if (lines == 1) {
      TextOut(hdc, centre, (client.bottom - size.cy) / 2, text.c_str(), static_cast<int>(text.size()));
    } else {
      // Two lines were counted because a line feed exists, so the search here succeeds. The feed
      // itself is left out of both pieces.
      const size_t feed = text.find('\n');
      TextOut(hdc, centre, 0, text.c_str(), static_cast<int>(feed));
      const std::string second = text.substr(feed + 1);
      TextOut(hdc, centre, size.cy, second.c_str(), static_cast<int>(second.size()));
    }
    // The shared font outlives this context, so it is selected out before painting ends.
    SelectObject(hdc, hOld);
  }
  EndPaint(m_hWnd, &ps);
}
