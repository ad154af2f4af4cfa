// The frames of windows: each window's client area has a 32-bit surface of its own that
// GetDC(hWnd) and BeginPaint draw on and that keeps its pixels (a backing store). What
// a top-level window shows is its frame with its children over it (Compose), the same
// for the windowing backend and headless.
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

  // What a top-level window shows in `area` of its client area, as a surface of the
  // area's size (null for a window that does not exist or an area outside it): its own
  // frame, then each visible child over it in creation order (a later one above an
  // earlier one), within the child's window region and its parent's client area: the
  // scroll-bar strips its style gives it, drawn in the classic look, its frame in its
  // client area, then its own children the same way. The GTK window shows exactly
  // this; headless, it is what a screen would show.
  static std::shared_ptr<Surface> Compose(HWND hTopLevel, const RECT& area);
};

}  // namespace platform
