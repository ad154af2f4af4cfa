// The window an MCI device shows its pictures in: a child of the window that opened the
// device, or a window of its own (owned by that window, if any). Pictures arrive from
// any thread and are painted, scaled to the client area, when the window next paints;
// before the first picture the window is black.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

namespace platform {

class MciVideoWindow {
 public:
  enum class Style { Child, Popup, Overlapped };

  // Made hidden at (0, 0) with the picture's size (a child in its parent's client area).
  // A child needs a parent; without one the window is a popup.
  MciVideoWindow(HWND parent, Style style, SIZE size, const std::string& title);
  ~MciVideoWindow();
  MciVideoWindow(const MciVideoWindow&) = delete;
  MciVideoWindow& operator=(const MciVideoWindow&) = delete;

  // Null once the window is gone (its parent may take it along).
  HWND Handle() const;
  SIZE NativeSize() const { return m_native; }
  // Places the window: its parent's client coordinates for a child, the screen's
  // otherwise. A width or height of 0 or less takes the picture's.
  void Place(int x, int y, int width, int height);
  void Show(int showCommand);

  // Takes a picture of 32-bit pixels in the byte order B, G, R, x, rows top down. Any
  // thread may call it.
  void Present(const uint8_t* pixels, int width, int height, int stride);
  // How many pictures were painted so far.
  unsigned PaintedFrames() const { return m_nPainted.load(); }

 private:
  static LRESULT Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();

  HWND m_hWnd = nullptr;
  SIZE m_native;
  std::mutex m_mutex;
  std::vector<uint32_t> m_pixels;  // guarded by m_mutex
  int m_nWidth = 0;
  int m_nHeight = 0;
  bool m_bFresh = false;
  std::atomic<bool> m_bPosted{false};
  std::atomic<unsigned> m_nPainted{0};
};

}  // namespace platform
