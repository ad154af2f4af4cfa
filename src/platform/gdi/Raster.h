// Our rasteriser with GDI's pixel rules. Everything works in device pixels:
// pixel (x, y) is the unit square whose top-left corner is the point (x, y).
//
// - Polygons (fills and polygon regions): pixel (x, y) is inside when the point (x, y)
//   is inside the polygon; a point on a left or top edge counts, on a right or bottom
//   edge it does not. So a rectangle polygon (0,0)-(4,0)-(4,4)-(0,4) covers 4 x 4.
// - Lines: one pixel per step along the major axis, from the first point up to but
//   not including the last; the minor coordinate is the ideal one rounded to the
//   nearest pixel, halves toward the smaller value, so a line lights the same pixels
//   whichever way it is drawn (but for the end left out).
// - Ellipses: the pixels whose centres lie in the ellipse inscribed in the bounding
//   rectangle (right and bottom edges excluded); the outline is the part of that set
//   that touches its outside.
// Whatever the coordinates, no row outside [kRasterMin, kRasterMax) is produced.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Limits.h"
#include "platform/win32/Types.h"

namespace platform::gdi {

// Pixels [x0, x1) of row y.
struct Span {
  int y;
  int x0;
  int x1;
};

// The spans of one or more closed polygons (counts[i] points each, one after another),
// rows limited to [yMin, yMax). fillMode: ALTERNATE or WINDING.
void PolygonSpans(const POINT* pts, const int* counts, int polygons, int fillMode, int yMin, int yMax,
                  std::vector<Span>& out);

// The pixels of a line from (x0, y0) toward (x1, y1), the end pixel left out. With
// bounds, only the steps whose major coordinate lies within them are produced (the
// pixels chosen stay those of the whole line).
void LinePixels(int x0, int y0, int x1, int y1, std::vector<POINT>& out, const RECT* bounds = nullptr);

// The spans of the ellipse inscribed in [left, right) x [top, bottom).
void EllipseSpans(int left, int top, int right, int bottom, std::vector<Span>& out);

// Splits an ellipse's pixels into its outline, a band `width` pixels thick inside the
// bounding rectangle (1 for a thin pen), and its interior.
void EllipseOutlineAndInterior(int left, int top, int right, int bottom, int width, std::vector<Span>& outline,
                               std::vector<Span>& interior);

// The spans of a filled disc of the given diameter centred on pixel (cx, cy): the
// pen tip of wide lines.
void DiscSpans(int cx, int cy, int diameter, std::vector<Span>& out);

}  // namespace platform::gdi
