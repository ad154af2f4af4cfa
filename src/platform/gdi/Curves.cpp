/*
 * Turns Bézier segments and ellipse arcs into points appended to the caller's vector. The vector
 * is not cleared here, so several pieces can be chained into one outline. An arc given by two rays
 * is first reduced to a start angle and a signed sweep, then stepped evenly through the ellipse's
 * parameter.
 */
#include "platform/gdi/Curves.h"

#include <algorithm>
#include <cmath>

namespace platform::gdi {

namespace {

constexpr double kTwoPi = 6.283185307179586;

double Dist(DPoint a, DPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

void FlattenBezier(DPoint p0, DPoint p1, DPoint p2, DPoint p3, std::vector<DPoint>& out, int maxSteps) {
  const double length = Dist(p0, p1) + Dist(p1, p2) + Dist(p2, p3);
  const double most = std::clamp(maxSteps, 1, kMaxBezierSteps);
  int steps = 1;
  // A control polygon 25 units long gives ceil(12.5) = 13 steps. A NaN or infinite length keeps
  // the single step, as converting it to int would be undefined.
  if (std::isfinite(length)) steps = static_cast<int>(std::clamp(std::ceil(length / 2), 1.0, most));
  for (int i = 1; i < steps; ++i) {
    const double t = double(i) / steps, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back(DPoint{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
  out.push_back(p3);
}

double EllipseAngleToward(const EllipseBox& box, DPoint p) {
  const double rx = box.RadiusX(), ry = box.RadiusY();
  const double dx = p.x - box.CentreX(), dy = p.y - box.CentreY();
  if (rx == 0 || ry == 0) return std::atan2(-dy, dx);
  // Dividing by the radii gives the parameter angle, not the visual one: with radii 20 and 10, the
  // offset (20, -10) gives atan2(1, 1), 45 degrees.
  return std::atan2(-dy / ry, dx / rx);
}

DPoint EllipsePointAt(const EllipseBox& box, double angle) {
  return DPoint{box.CentreX() + box.RadiusX() * std::cos(angle), box.CentreY() - box.RadiusY() * std::sin(angle)};
}

void AppendArc(const EllipseBox& box, double a0, double sweep, int perCircle, std::vector<DPoint>& out) {
  if (!std::isfinite(a0) || !std::isfinite(sweep)) return;
  perCircle = std::clamp(perCircle, 8, kMaxStepsPerCircle);
  // A sweep of many turns draws the same pixels as one turn.
  sweep = std::clamp(sweep, -kTwoPi, kTwoPi);
  const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / kTwoPi * perCircle)));
  for (int i = 0; i <= steps; ++i) out.push_back(EllipsePointAt(box, a0 + sweep * i / steps));
}

void ArcBetween(const EllipseBox& box, DPoint start, DPoint end, bool counterclockwise, int perCircle,
                std::vector<DPoint>& out) {
  const double a0 = EllipseAngleToward(box, start), a1 = EllipseAngleToward(box, end);
  double sweep = counterclockwise ? a1 - a0 : a0 - a1;
  // The angles lie within one turn of each other: at most two turns are added.
  if (sweep <= 1e-12) sweep += kTwoPi;
  // A difference of exactly minus one turn is only zero after the first addition.
  if (sweep <= 1e-12) sweep += kTwoPi;
  AppendArc(box, a0, counterclockwise ? sweep : -sweep, perCircle, out);
}

}  // namespace platform::gdi
