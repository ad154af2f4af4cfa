// Curves as polylines: cubic Bézier segments and arcs of axis-aligned ellipses, in
// double coordinates, for the drawing code that has only straight edges.
#pragma once

#include <vector>

#include "platform/Limits.h"

namespace platform::gdi {

struct DPoint {
  double x = 0;
  double y = 0;
};

// Appends the points of the cubic Bézier segment p0 p1 p2 p3 after p0 (p0 itself is
// not appended; the last point is exactly p3), enough of them for steps of about
// two units along the control polygon, at most maxSteps (and kMaxBezierSteps).
void FlattenBezier(DPoint p0, DPoint p1, DPoint p2, DPoint p3, std::vector<DPoint>& out,
                   int maxSteps = kMaxBezierSteps);

// The ellipse inscribed in the box (left, top, right, bottom) in y-down coordinates.
struct EllipseBox {
  double left, top, right, bottom;
  double CentreX() const { return (left + right) / 2; }
  double CentreY() const { return (top + bottom) / 2; }
  double RadiusX() const { return (right - left) / 2; }
  double RadiusY() const { return (bottom - top) / 2; }
};

// The point where the ray from the centre toward p meets the ellipse, as the angle
// of the ellipse's parameter (0 to the right, growing counterclockwise on a y-down
// screen).
double EllipseAngleToward(const EllipseBox& box, DPoint p);
DPoint EllipsePointAt(const EllipseBox& box, double angle);

// Appends the arc from angle a0 sweeping by sweep radians (positive: counterclockwise
// on a y-down screen), both ends included, in steps of at most 2 pi / perCircle
// (perCircle kept within 8 and kMaxStepsPerCircle).
void AppendArc(const EllipseBox& box, double a0, double sweep, int perCircle, std::vector<DPoint>& out);

// The arc from the ray toward start to the ray toward end, counterclockwise or
// clockwise; rays in the same direction give the whole ellipse.
void ArcBetween(const EllipseBox& box, DPoint start, DPoint end, bool counterclockwise, int perCircle,
                std::vector<DPoint>& out);

}  // namespace platform::gdi
