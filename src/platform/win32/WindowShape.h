// The shape of a window (SetWindowRgn): the part of the window rectangle that is the
// window; the rest is not drawn and takes no input. A backend applies it to the real
// window.
#pragma once

#include <vector>

#include "platform/win32/Types.h"

// Gives the window the region (in window coordinates: the window rectangle's top-left
// corner is 0, 0). The window owns the region from then on; the caller must not use or
// delete it. A null region gives the window back its rectangle. 0 on failure (the
// region stays the caller's then).
int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw);
// Copies the window's region into hRgn; returns its complexity, ERROR (0) when the
// window has none.
int GetWindowRgn(HWND hWnd, HRGN hRgn);

namespace platform {

// The rectangles of a window's region in window coordinates, and whether it has one.
bool GetWindowShapeRects(HWND hWnd, std::vector<RECT>* rects);
// Whether a point in window coordinates is part of the window: inside its region when it
// has one, anywhere otherwise (the window rectangle is not tested).
bool WindowShapeHolds(HWND hWnd, POINT windowPoint);
// Deletes the region of a destroyed window.
void ReleaseWindowShape(HWND hWnd);

}  // namespace platform
