#include "platform/gdi/Raster.h"

#include <algorithm>
#include <cstdlib>

#include "platform/win32/Gdi.h"

namespace platform::gdi {

namespace {

int64_t ClampCoord(int64_t v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

// Floor and ceiling of n / d for d > 0.
int64_t FloorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
int64_t CeilDiv(int64_t n, int64_t d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }

struct Edge {
  int64_t x0, y0, x1, y1;  // y0 < y1
  int dir;                 // +1 downward in the drawing order, -1 upward
};

struct Crossing {
  int64_t x;  // first pixel at or right of the crossing
  int dir;
};

}  // namespace

void PolygonSpans(const POINT* pts, const int* counts, int polygons, int fillMode, int yMin, int yMax,
                  std::vector<Span>& out) {
  std::vector<Edge> edges;
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  int start = 0;
  for (int p = 0; p < polygons; ++p) {
    const int n = counts[p];
    for (int i = 0; i < n; ++i) {
      const POINT& a = pts[start + i];
      const POINT& b = pts[start + (i + 1) % n];
      const int64_t ax = ClampCoord(a.x), ay = ClampCoord(a.y), bx = ClampCoord(b.x), by = ClampCoord(b.y);
      if (ay == by) continue;  // horizontal edges cross no row
      Edge e = ay < by ? Edge{ax, ay, bx, by, 1} : Edge{bx, by, ax, ay, -1};
      top = std::min(top, e.y0);
      bottom = std::max(bottom, e.y1);
      edges.push_back(e);
    }
    start += n;
  }
  if (edges.empty()) return;
  const int64_t y0 = std::max<int64_t>({top, yMin, kRasterMin});
  const int64_t y1 = std::min<int64_t>({bottom, yMax, kRasterMax});
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  std::vector<const Edge*> active;
  std::vector<Crossing> xs;
  size_t next = 0;
  for (int64_t y = y0; y < y1; ++y) {
    while (next < edges.size() && edges[next].y0 <= y) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->y1 <= y; }),
                 active.end());
    xs.clear();
    for (const Edge* e : active) {
      if (e->y0 > y) continue;
      // x where the edge meets row y, rounded up to the first pixel it admits.
      const int64_t dy = e->y1 - e->y0;
      const int64_t num = e->x0 * dy + (y - e->y0) * (e->x1 - e->x0);
      xs.push_back(Crossing{CeilDiv(num, dy), e->dir});
    }
    std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    const int row = static_cast<int>(y);
    if (fillMode == WINDING) {
      int winding = 0;
      int64_t spanStart = 0;
      for (const Crossing& c : xs) {
        const int before = winding;
        winding += c.dir;
        if (before == 0 && winding != 0) spanStart = c.x;
        else if (before != 0 && winding == 0 && c.x > spanStart)
          out.push_back(Span{row, static_cast<int>(std::max<int64_t>(spanStart, INT32_MIN)),
                             static_cast<int>(std::min<int64_t>(c.x, INT32_MAX))});
      }
    } else {
      for (size_t i = 0; i + 1 < xs.size(); i += 2)
        if (xs[i + 1].x > xs[i].x)
          out.push_back(Span{row, static_cast<int>(std::max<int64_t>(xs[i].x, INT32_MIN)),
                             static_cast<int>(std::min<int64_t>(xs[i + 1].x, INT32_MAX))});
    }
  }
}

void LinePixels(int x0, int y0, int x1, int y1, std::vector<POINT>& out, const RECT* bounds) {
  const int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  if (adx == 0 && ady == 0) return;
  const bool xMajor = adx >= ady;
  const int64_t steps = xMajor ? adx : ady;
  const int64_t start = xMajor ? x0 : y0;
  const int64_t dir = (xMajor ? dx : dy) > 0 ? 1 : -1;
  // Steps i with start + dir * i inside [lo, hi) of the bounds on the major axis.
  int64_t first = 0, last = steps;  // [first, last)
  if (bounds) {
    const int64_t lo = xMajor ? bounds->left : bounds->top, hi = xMajor ? bounds->right : bounds->bottom;
    if (hi <= lo) return;
    if (dir > 0) {
      first = std::max<int64_t>(first, lo - start);
      last = std::min<int64_t>(last, hi - start);
    } else {
      first = std::max<int64_t>(first, start - (hi - 1));
      last = std::min<int64_t>(last, start - lo + 1);
    }
  }
  // Without bounds the line is still cut to what the raster range can show.
  last = std::min<int64_t>(last, first + int64_t(kRasterMax - kRasterMin) * 2);
  if (last <= first) return;
  out.reserve(out.size() + static_cast<size_t>(last - first));
  const int64_t minor = xMajor ? dy : dx;
  const int64_t minorStart = xMajor ? y0 : x0;
  for (int64_t i = first; i < last; ++i) {
    // Nearest of the ideal minor coordinate, halves down: ceil((2 i minor - steps) / (2 steps)).
    const __int128 num = static_cast<__int128>(2) * i * minor - steps, den = static_cast<__int128>(2) * steps;
    const int64_t off = static_cast<int64_t>(num >= 0 ? (num + den - 1) / den : -((-num) / den));
    const int64_t major = start + dir * i;
    if (xMajor)
      out.push_back(POINT{static_cast<LONG>(major), static_cast<LONG>(minorStart + off)});
    else
      out.push_back(POINT{static_cast<LONG>(minorStart + off), static_cast<LONG>(major)});
  }
}

namespace {

// For row y, the pixel columns [x0, x1) whose centres lie in the ellipse inscribed in
// the box; false when the row has none. Exact in integers: with w = right - left and
// h = bottom - top, the centre of pixel (x, y) relative to the box centre, doubled, is
// (2x + 1 - left - right, 2y + 1 - top - bottom); it is inside when
// X^2 h^2 + Y^2 w^2 <= w^2 h^2.
bool EllipseRow(int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t y, int64_t& x0, int64_t& x1) {
  const int64_t w = right - left, h = bottom - top;
  const int64_t Y = 2 * y + 1 - top - bottom;
  const __int128 w2 = static_cast<__int128>(w) * w, h2 = static_cast<__int128>(h) * h;
  const __int128 rest = w2 * h2 - static_cast<__int128>(Y) * Y * w2;
  if (rest < 0) return false;
  // Largest X of the parity of (left + right + 1) with X^2 h^2 <= rest.
  const __int128 lim = rest / h2;  // X^2 <= lim
  int64_t X = static_cast<int64_t>(__builtin_sqrt(static_cast<double>(lim)));
  while (static_cast<__int128>(X + 1) * (X + 1) <= lim) ++X;
  while (X > 0 && static_cast<__int128>(X) * X > lim) --X;
  // X = 2x + 1 - left - right must have the parity of 1 - left - right.
  const int64_t parity = std::llabs(1 - left - right) & 1;
  if ((X & 1) != parity) --X;
  if (X < 0) return false;
  // Columns with |2x + 1 - left - right| <= X.
  x0 = CeilDiv(left + right - 1 - X, 2);
  x1 = FloorDiv(left + right - 1 + X, 2) + 1;
  return x1 > x0;
}

}  // namespace

void EllipseSpans(int left0, int top0, int right0, int bottom0, std::vector<Span>& out) {
  if (right0 <= left0 || bottom0 <= top0) return;
  const int64_t left = ClampCoord(left0), top = ClampCoord(top0), right = ClampCoord(right0),
                bottom = ClampCoord(bottom0);
  const int64_t y0 = std::max<int64_t>(top, kRasterMin), y1 = std::min<int64_t>(bottom, kRasterMax);
  for (int64_t y = y0; y < y1; ++y) {
    int64_t a, b;
    if (EllipseRow(left, top, right, bottom, y, a, b))
      out.push_back(Span{static_cast<int>(y), static_cast<int>(a), static_cast<int>(b)});
  }
}

void EllipseOutlineAndInterior(int left, int top, int right, int bottom, int width, std::vector<Span>& outline,
                               std::vector<Span>& interior) {
  if (right <= left || bottom <= top) return;
  if (width > 1) {
    // A thick outline: the ellipse less the one inset by the width.
    std::vector<Span> outer, inner;
    EllipseSpans(left, top, right, bottom, outer);
    EllipseSpans(left + width, top + width, right - width, bottom - width, inner);
    size_t j = 0;
    for (const Span& s : outer) {
      while (j < inner.size() && inner[j].y < s.y) ++j;
      if (j < inner.size() && inner[j].y == s.y) {
        const Span& in = inner[j];
        if (in.x0 > s.x0) outline.push_back(Span{s.y, s.x0, in.x0});
        if (s.x1 > in.x1) outline.push_back(Span{s.y, in.x1, s.x1});
        interior.push_back(in);
      } else {
        outline.push_back(s);
      }
    }
    return;
  }
  // A thin outline: the pixels of the set with a 4-neighbour outside it. Rows are
  // consecutive from the first one that has pixels.
  std::vector<Span> rows;
  EllipseSpans(left, top, right, bottom, rows);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Span& s = rows[i];
    const bool hasUp = i > 0 && rows[i - 1].y == s.y - 1;
    const bool hasDown = i + 1 < rows.size() && rows[i + 1].y == s.y + 1;
    // Interior columns: inside this row but for its ends, and inside both neighbours.
    int ix0 = s.x0 + 1, ix1 = s.x1 - 1;
    if (hasUp && hasDown) {
      ix0 = std::max({ix0, rows[i - 1].x0, rows[i + 1].x0});
      ix1 = std::min({ix1, rows[i - 1].x1, rows[i + 1].x1});
    } else {
      ix1 = ix0;  // the first and last rows are all outline
    }
    if (ix1 > ix0) {
      outline.push_back(Span{s.y, s.x0, ix0});
      interior.push_back(Span{s.y, ix0, ix1});
      outline.push_back(Span{s.y, ix1, s.x1});
    } else {
      outline.push_back(s);
    }
  }
}

void DiscSpans(int cx, int cy, int diameter, std::vector<Span>& out) {
  if (diameter <= 1) {
    out.push_back(Span{cy, cx, cx + 1});
    return;
  }
  const int left = cx - diameter / 2, top = cy - diameter / 2;
  EllipseSpans(left, top, left + diameter, top + diameter, out);
}

}  // namespace platform::gdi
