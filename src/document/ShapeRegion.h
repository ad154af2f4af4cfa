// Window-shape regions: the region of a mask picture's opaque pixels, and the region
// of a polygon together with its outline. The player window applies them to a
// window without caption.
#pragma once

#include "platform/win32/Gdi.h"

// The region of the pixels whose first byte lies outside key - tolerance .. key +
// tolerance, each as the 1 x 1 square at its column and row. Pixels are read row by
// row from the top, one every bytesPerPixel bytes, each row right after the previous
// one (width x height x bytesPerPixel bytes in all). A new region the caller owns, or
// null when the pixels are missing, a side is below 1 or bytesPerPixel is 0.
HRGN RegionFromPixels(const BYTE* pixels, int width, int height, BYTE bytesPerPixel, BYTE key, int tolerance);

// The polygon's region (alternate fill) joined with the cells of its outline from the
// first point to the last (the closing edge only fills). A new region the caller
// owns, or null when the points are missing or count is below 1.
HRGN RegionFromPolygon(const POINT* points, int count);
