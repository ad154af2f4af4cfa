/*
 * Creates a hidden window and paints the newest picture in it. Present hands the pixels to
 * m_output, which knows the window and kFrameMessage; when that message arrives, Proc calls Posted
 * and invalidates the client area, and the WM_PAINT that follows draws through Paint. The window's
 * user data holds the object's address: Handle and Proc both go by it, and the destructor or
 * WM_NCDESTROY clears it, whichever comes first.
 */
#include "platform/services/MciVideoWindow.h"

#include "platform/win32/Gdi.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"

namespace platform {

namespace {

constexpr char kClassName[] = "ZvrMciVideo";
// Posted when a picture arrived; at most one is in the queue at a time.
constexpr UINT kFrameMessage = WM_USER + 1;

}  // namespace

MciVideoWindow::MciVideoWindow(HWND parent, Style style, SIZE size, const std::string& title) : m_native(size) {
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = kClassName;
  RegisterClass(&wc);  // fails harmlessly when it is registered already
  if (parent != nullptr && !IsWindow(parent)) parent = nullptr;
  if (style == Style::Child && parent == nullptr) style = Style::Popup;
  DWORD ws = style == Style::Child ? WS_CHILD | WS_CLIPSIBLINGS
             : style == Style::Popup ? WS_POPUP
                                     : WS_OVERLAPPEDWINDOW;
  // The size asked for is the client area's. For an overlapped window the frame is added around
  // it, which moves left and top below zero, so the window's size is the difference of the edges.
  RECT r{0, 0, size.cx, size.cy};
  if (style == Style::Overlapped) AdjustWindowRectEx(&r, ws, FALSE, 0);
  m_hWnd = CreateWindowEx(0, kClassName, title.c_str(), ws, 0, 0, r.right - r.left, r.bottom - r.top, parent,
                          nullptr, nullptr, nullptr);
  if (m_hWnd != nullptr) SetWindowLongPtr(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_output.SetWindow(m_hWnd, kFrameMessage);
}

MciVideoWindow::~MciVideoWindow() {
  if (HWND hWnd = Handle()) {
    // Cleared first, so that the messages DestroyWindow sends find no object.
    SetWindowLongPtr(hWnd, GWLP_USERDATA, 0);
    DestroyWindow(hWnd);
  }
}

// A handle value can be reused after its window is gone, so the user data must still name this
// object.
HWND MciVideoWindow::Handle() const {
  return m_hWnd != nullptr && IsWindow(m_hWnd) &&
                 GetWindowLongPtr(m_hWnd, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this)
             ? m_hWnd
             : nullptr;
}

void MciVideoWindow::Place(int x, int y, int width, int height) {
  HWND hWnd = Handle();
  if (hWnd == nullptr) return;
  if (width <= 0 || height <= 0) {
    width = m_native.cx;
    height = m_native.cy;
  }
  MoveWindow(hWnd, x, y, width, height, TRUE);
}

void MciVideoWindow::Show(int showCommand) {
  if (HWND hWnd = Handle()) ShowWindow(hWnd, showCommand);
}

void MciVideoWindow::Present(const uint8_t* pixels, int width, int height, int stride) {
  m_output.Present(pixels, width, height, stride);
}

void MciVideoWindow::Paint() {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(m_hWnd, &ps);
  if (hdc == nullptr) return;
  RECT client;
  GetClientRect(m_hWnd, &client);
  if (!m_output.Paint(hdc, client)) FillRect(hdc, &client, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EndPaint(m_hWnd, &ps);
}

LRESULT MciVideoWindow::Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<MciVideoWindow*>(GetWindowLongPtr(hWnd, GWLP_USERDATA));
  switch (message) {
    case kFrameMessage:
      if (self != nullptr) {
        self->m_output.Posted();
        InvalidateRect(hWnd, nullptr, FALSE);
      }
      return 0;
    case WM_PAINT:
      if (self != nullptr) {
        self->Paint();
        return 0;
      }
      break;
    // Claims the erasing as done: Paint fills the client area itself, and a separate erase would
    // flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_NCDESTROY:
      SetWindowLongPtr(hWnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

}  // namespace platform
