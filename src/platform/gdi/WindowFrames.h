// The frames of windows: each window's client area has a 32-bit surface of its own that
// GetDC(hWnd) and BeginPaint draw on and that keeps its pixels (a backing store). A
// windowing backend shows a top-level window's frame with its children's frames over
// it; headless, the frames are what the windows show.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/win32/Types.h"

namespace platform {

class WindowFrames {
 public:
  // Makes GetDC(hWnd) and BeginPaint draw on the frames (idempotent). A paint context
  // is clipped to the area being painted, less the visible children of a window with
  // WS_CLIPCHILDREN.
  static void Install();
  static bool IsInstalled();

  // The frame of a window, made or resized (pixels kept where they overlap) to the
  // window's client size; null for a window that does not exist.
  static std::shared_ptr<Surface> Get(HWND hWnd);

  // The areas drawn since the last call, by top-level window, in its client
  // coordinates (a child's drawing is reported at its place in the top-level window).
  static std::vector<std::pair<HWND, RECT>> TakeDrawn();

  // What a top-level window shows, bottom first: its own frame at (0, 0), then the
  // frames of its visible children (later children over earlier ones) at their places
  // in its client area.
  struct Layer {
    std::shared_ptr<Surface> frame;
    POINT offset;
  };
  static std::vector<Layer> Layers(HWND hTopLevel);
};

}  // namespace platform
