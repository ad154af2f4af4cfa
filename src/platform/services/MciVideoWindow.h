// The window an MCI device shows its pictures in: a child of the window that opened the
// device, or a window of its own (owned by that window, if any). Pictures arrive from
// any thread and are painted, scaled to the client area, when the window next paints;
// before the first picture the window is black.
#pragma once

#include <cstdint>
#include <string>

#include "platform/services/VideoGraph.h"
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
  unsigned PaintedFrames() const { return m_output.Painted(); }

 private:
  static LRESULT Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();

  HWND m_hWnd = nullptr;
  SIZE m_native;
  // The newest picture, shared with the video windows' way of showing pictures.
  VideoOutput m_output;
};

}  // namespace platform
