// The classic look of the scroll-bar strips that a window's WS_HSCROLL and WS_VSCROLL
// styles give it: an arrow button at each end, a raised thumb sized by the page, and
// between them a track of white and light grey pixels in a checkerboard, dark where it
// is held down. A bar without a range to scroll shows inactive arrows and no thumb.
#pragma once

#include "platform/win32/ScrollBar.h"
#include "platform/win32/Types.h"

namespace platform::gdi {

// Draws one bar as the layout gives it, on a context whose logical coordinates are the
// window's (its window rectangle's top-left corner at 0, 0).
void DrawScrollBar(HDC hdc, const ScrollBarLayout& layout);
// Draws the window's bars as they are now, and the square where two meet.
void DrawWindowScrollBars(HDC hdc, HWND hWnd);

}  // namespace platform::gdi
