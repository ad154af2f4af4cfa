#include "platform/services/MciVideoWindow.h"

#include <cstring>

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
  RECT r{0, 0, size.cx, size.cy};
  if (style == Style::Overlapped) AdjustWindowRectEx(&r, ws, FALSE, 0);
  m_hWnd = CreateWindowEx(0, kClassName, title.c_str(), ws, 0, 0, r.right - r.left, r.bottom - r.top, parent,
                          nullptr, nullptr, nullptr);
  if (m_hWnd != nullptr) SetWindowLongPtr(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MciVideoWindow::~MciVideoWindow() {
  if (HWND hWnd = Handle()) {
    SetWindowLongPtr(hWnd, GWLP_USERDATA, 0);
    DestroyWindow(hWnd);
  }
}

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
  if (width <= 0 || height <= 0 || stride < width * 4) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
      std::memcpy(&m_pixels[static_cast<size_t>(y) * width], pixels + static_cast<size_t>(y) * stride,
                  static_cast<size_t>(width) * 4);
    m_nWidth = width;
    m_nHeight = height;
    m_bFresh = true;
  }
  // The window is only touched on its own thread: the message asks it to repaint.
  if (!m_bPosted.exchange(true) && !PostMessage(m_hWnd, kFrameMessage, 0, 0)) m_bPosted = false;
}

void MciVideoWindow::Paint() {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(m_hWnd, &ps);
  if (hdc == nullptr) return;
  RECT client;
  GetClientRect(m_hWnd, &client);
  bool painted = false;
  bool any = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    any = !m_pixels.empty();
    if (any) {
      BITMAPINFO bmi{};
      bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      bmi.bmiHeader.biWidth = m_nWidth;
      bmi.bmiHeader.biHeight = -m_nHeight;  // rows top down
      bmi.bmiHeader.biPlanes = 1;
      bmi.bmiHeader.biBitCount = 32;
      bmi.bmiHeader.biCompression = BI_RGB;
      StretchDIBits(hdc, 0, 0, client.right, client.bottom, 0, 0, m_nWidth, m_nHeight, m_pixels.data(), &bmi,
                    DIB_RGB_COLORS, SRCCOPY);
      painted = m_bFresh;
      m_bFresh = false;
    }
  }
  if (!any) FillRect(hdc, &client, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EndPaint(m_hWnd, &ps);
  if (painted) ++m_nPainted;
}

LRESULT MciVideoWindow::Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<MciVideoWindow*>(GetWindowLongPtr(hWnd, GWLP_USERDATA));
  switch (message) {
    case kFrameMessage:
      if (self != nullptr) {
        self->m_bPosted = false;
        InvalidateRect(hWnd, nullptr, FALSE);
      }
      return 0;
    case WM_PAINT:
      if (self != nullptr) {
        self->Paint();
        return 0;
      }
      break;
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
