// Shapes, lines, curves, paths and region painting of the metafile player.
#include <algorithm>
#include <cmath>

#include "platform/gdi/EmfPlayer.h"
#include "platform/gdi/Paint.h"
#include "platform/gdi/Region.h"

namespace platform::gdi {

namespace {

constexpr double kPi = 3.141592653589793;
// Polyline types of the point-and-type records.
constexpr uint8_t kPtCloseFigure = 0x01;
// The types are even because bit 0 is the close flag: 0x03 is a line that also closes its figure.
// 0x06 contains the bits of both 0x02 and 0x04, so a type must be compared whole after masking,
// not tested bit by bit.
constexpr uint8_t kPtLineTo = 0x02;
constexpr uint8_t kPtBezierTo = 0x04;
constexpr uint8_t kPtMoveTo = 0x06;

// Calls f(y, x0, x1) for the parts of the spans inside the context's clip region.
template <class F>
void ForClippedSpans(const DeviceContext& dc, const std::vector<Span>& spans, F f) {
  // The clip rectangles are sorted in bands from top to bottom, so their y2 values do not decrease
  // and a binary search finds the first box that ends below the row. The walk then stops at the
  // first box that starts below it. Each span is searched for afresh, so the spans may come in any
  // order.
  const Region32& clip = dc.EffectiveClip();
  int n = 0;
  const pixman_box32_t* boxes = clip.Rects(&n);
  for (const Span& sp : spans) {
    const pixman_box32_t* b =
        std::upper_bound(boxes, boxes + n, sp.y, [](int y, const pixman_box32_t& bx) { return y < bx.y2; });
    for (; b != boxes + n && b->y1 <= sp.y; ++b) {
      const int x0 = std::max<int>(sp.x0, b->x1), x1 = std::min<int>(sp.x1, b->x2);
      if (x0 < x1) f(sp.y, x0, x1);
    }
  }
}

// Is pixel (x, y) on a line of the hatch style?
bool OnHatch(int hatch, int x, int y) {
  // Masking gives an 8-pixel tile anchored at the device origin and also holds for negative
  // coordinates: -1 & 7 is 7. For the forward diagonal, (10, 2) gives 2 and 2 and lies on a line.
  const int hx = x & 7, hy = y & 7;
  switch (hatch) {
    case 0: return hy == 0;                                    // horizontal
    case 1: return hx == 0;                                    // vertical
    case 2: return ((hx - hy) & 7) == 0;                       // forward diagonal
    case 3: return ((hx + hy) & 7) == 7;                       // backward diagonal
    case 4: return hx == 0 || hy == 0;                         // cross
    case 5: return ((hx - hy) & 7) == 0 || ((hx + hy) & 7) == 7;  // diagonal cross
    default: return hy == 0;
  }
}

// The spans of a region's rectangles within rows [y0, y1).
std::vector<Span> RegionSpans(const Region32& region, int y0, int y1) {
  std::vector<Span> spans;
  int n = 0;
  const pixman_box32_t* b = region.Rects(&n);
  for (int i = 0; i < n; ++i)
    for (int y = std::max<int>(b[i].y1, y0); y < std::min<int>(b[i].y2, y1); ++y) spans.push_back(Span{y, b[i].x1, b[i].x2});
  // Boxes side by side in one band each add their own run of rows, so the rows repeat until they
  // are sorted.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& c) { return a.y != c.y ? a.y < c.y : a.x0 < c.x0; });
  return spans;
}

}  // namespace

// ---- painting

int EmfPlayer::PenWidthDevice() {
  // Scales the pen by the square root of the determinant, the mean of both directions for an
  // uneven scale: width 4 under scales 2 and 8 gives 4 * sqrt(16) = 16. Cosmetic pens and widths
  // up to 1 stay one pixel wide under any transform.
  const Pen& p = m_state.pen;
  if (p.cosmetic || p.width <= 1) return 1;
  const double w = p.width * std::sqrt(std::fabs(Transform().Det()));
  if (!std::isfinite(w)) return 1;
  // The limit is applied before rounding, so that a huge width cannot overflow the int.
  return std::max(1, static_cast<int>(std::lround(std::min(w, double(kMaxPenWidth)))));
}

// Takes points already in device space and draws each segment as its own line; a closed figure
// gets one more, from the last point to the first. Fewer than two points draw nothing. The pixel
// is a parameter because FillPath also strokes widened paths with the brush colour.
void EmfPlayer::StrokeWith(const std::vector<DPoint>& pts, bool closed, uint32_t pixel, int tip) {
  if (pts.size() < 2) return;
  std::vector<POINT> dev(pts.size());
  std::transform(pts.begin(), pts.end(), dev.begin(), [](DPoint p) { return RoundPoint(p); });
  for (size_t i = 0; i + 1 < dev.size(); ++i) DrawLine(m_dc, dev[i], dev[i + 1], pixel, tip);
  if (closed) DrawLine(m_dc, dev.back(), dev.front(), pixel, tip);
}

void EmfPlayer::Stroke(const std::vector<DPoint>& pts, bool closed) {
  if (m_state.pen.IsNull()) return;
  StrokeWith(pts, closed, m_dc.PixelForColor(m_state.pen.color), PenWidthDevice());
}

// Flat colours go to FillSpans; patterns and hatches are written pixel by pixel inside the clip.
// Callers pass device spans, and need not clip them first.
void EmfPlayer::FillSpansWith(const std::vector<Span>& spans, const Brush& brush) {
  if (brush.IsNull() || spans.empty()) return;
  // Style 2 is the hatched style. A brush with neither a pattern nor that style is painted flat in
  // its own colour.
  if (brush.IsSolid() || (!brush.pattern && brush.style != 2)) {
    FillSpans(m_dc, spans, m_dc.PixelForColor(brush.color));
    return;
  }
  Surface& s = m_dc.GetSurface();
  // A mono pattern has no colours of its own and takes the text colour for 0 bits and the
  // background colour for 1 bits, while a hatch draws its lines in the brush colour.
  const uint32_t fore = m_dc.PixelForColor(brush.pattern ? m_state.textColor : brush.color);
  const uint32_t back = m_dc.PixelForColor(m_state.bkColor);
  const bool opaque = m_state.bkMode == OPAQUE;
  const Pattern* pat = brush.pattern.get();
  ForClippedSpans(m_dc, spans, [&](int y, int x0, int x1) {
    uint32_t* row = s.Row(y);
    for (int x = x0; x < x1; ++x) {
      if (pat) {
        // The pattern is laid from the device origin.
        const int px = ((x % pat->width) + pat->width) % pat->width;
        const int py = ((y % pat->height) + pat->height) % pat->height;
        const uint32_t v = pat->pixels[static_cast<size_t>(py) * pat->width + px];
        row[x] = pat->mono ? (v ? back : fore) : (s.IsMono() ? MonoFromPixel(v) : v);
      } else if (OnHatch(brush.hatch, x, y)) {
        row[x] = fore;
      } else if (opaque) {
        row[x] = back;
      }
    }
  });
}

// Fills the figures as one shape, so the fill mode decides what happens where they overlap: under
// ALTERNATE, a ring drawn as two polygons keeps its hole. Points are in device space.
void EmfPlayer::FillPolygons(const std::vector<std::vector<DPoint>>& polygons, const Brush& brush) {
  if (brush.IsNull()) return;
  std::vector<POINT> pts;
  std::vector<int> counts;
  for (const auto& poly : polygons) {
    // Skipped before either list grows, because pts and counts must stay in step: each count
    // claims the next run of points.
    if (poly.size() < 2) continue;
    for (DPoint p : poly) pts.push_back(RoundPoint(p));
    counts.push_back(static_cast<int>(poly.size()));
  }
  if (counts.empty()) return;
  const RECT box = m_dc.ClipBoxDevice();
  std::vector<Span> spans;
  PolygonSpans(pts.data(), counts.data(), static_cast<int>(counts.size()), m_state.polyFillMode, box.top, box.bottom,
               spans);
  // Spans come row by row, but the rows of several polygons may interleave.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
  FillSpansWith(spans, brush);
}

// Inside a path bracket the figures are recorded rather than painted. Otherwise the fill comes
// first, so that the outline lies on top of it.
void EmfPlayer::DrawPolygons(const std::vector<std::vector<DPoint>>& polygons) {
  if (m_bInPath) {
    for (const auto& p : polygons) m_path.push_back(Figure{p, true});
    // A figure added whole cannot be extended, so the next ContinueFrom starts a new one.
    m_bFigureOpen = false;
    return;
  }
  FillPolygons(polygons, m_state.brush);
  for (const auto& p : polygons) Stroke(p, true);
}

void EmfPlayer::DrawPolylines(const std::vector<std::vector<DPoint>>& lines) {
  if (m_bInPath) {
    for (const auto& l : lines) m_path.push_back(Figure{l, false});
    m_bFigureOpen = false;
    return;
  }
  for (const auto& l : lines) Stroke(l, false);
}

// Joins device points to the current position, which it reads but does not move: the caller must
// set curPos afterwards, in logical units. Setting it earlier would start the line at its own end.
void EmfPlayer::ContinueFrom(const std::vector<DPoint>& pts) {
  const DPoint start = ToDevice(m_state.curPos);
  if (m_bInPath) {
    // The start point is added just when a figure begins. A move and two lines thus record three
    // points, as the second line appends its end to the open figure.
    if (!m_bFigureOpen || m_path.empty() || m_path.back().closed) m_path.push_back(Figure{{start}, false});
    m_path.back().pts.insert(m_path.back().pts.end(), pts.begin(), pts.end());
    m_bFigureOpen = true;
    return;
  }
  std::vector<DPoint> line;
  line.reserve(pts.size() + 1);
  line.push_back(start);
  line.insert(line.end(), pts.begin(), pts.end());
  Stroke(line, false);
}

// Hands rectangles and ellipses to GDI where it can draw them directly. False means that nothing
// was drawn and the caller must build a polygon: while a path is recorded, under a transform that
// is not axis-aligned, or with a hatched or patterned brush.
bool EmfPlayer::DrawBoxShape(uint32_t type, const RECT& box) {
  const Brush& br = m_state.brush;
  if (m_bInPath || !Transform().AxisAligned() || !(br.IsNull() || br.IsSolid())) return false;
  const POINT a = RoundPoint(ToDevice(box.left, box.top)), b = RoundPoint(ToDevice(box.right, box.bottom));
  HDC hdc = m_dc.Handle();
  const Pen& p = m_state.pen;
  HPEN pen = p.IsNull() ? reinterpret_cast<HPEN>(GetStockObject(NULL_PEN))
                        : CreatePen(p.style == PS_INSIDEFRAME ? PS_INSIDEFRAME : PS_SOLID, PenWidthDevice(), p.color);
  HBRUSH brush = br.IsNull() ? reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(br.color);
  HPEN oldPen = SelectObject(hdc, pen);
  HBRUSH oldBrush = SelectObject(hdc, brush);
  if (type == emf::kRectangle) {
    ::Rectangle(hdc, a.x, a.y, b.x, b.y);
  } else {
    ::Ellipse(hdc, a.x, a.y, b.x, b.y);
  }
  // Both old objects return to the context before the temporary ones are deleted, since GDI must
  // not delete a selected object.
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
  return true;
}

// Allows about one step for every two device pixels of circumference, from the larger radius: a
// radius of 50 gives 157 steps. The steps are charged to a budget shared with Bezier, so a file
// full of curves cannot demand unbounded work; once too little is left, curves become coarse
// instead of disappearing.
int EmfPlayer::StepsPerCircle(const EllipseBox& b) {
  const double r = std::max(std::fabs(b.RadiusX()) * ScaleX(), std::fabs(b.RadiusY()) * ScaleY());
  // Tested before the clamp, because converting a NaN to int has no defined result.
  if (!std::isfinite(r)) return 16;
  const int steps = static_cast<int>(std::clamp(2 * kPi * r / 2, 16.0, double(kMaxStepsPerCircle)));
  if (m_nCurveBudget < uint64_t(steps)) return 8;
  m_nCurveBudget -= uint64_t(steps);
  return steps;
}

void EmfPlayer::Bezier(DPoint p0, DPoint p1, DPoint p2, DPoint p3, std::vector<DPoint>& out) {
  const size_t before = out.size();
  // The remaining budget caps the steps of this curve, and the points really added are charged
  // afterwards, stopping at zero so that the unsigned counter cannot wrap.
  FlattenBezier(p0, p1, p2, p3, out, static_cast<int>(std::min<uint64_t>(m_nCurveBudget, kMaxBezierSteps)));
  const uint64_t made = out.size() - before;
  m_nCurveBudget = made < m_nCurveBudget ? m_nCurveBudget - made : 0;
}

// Computes the arc in logical units and then maps its points, so rotation and shear act on the
// finished curve. A pie begins with the centre, and closing the polygon supplies both of its
// straight sides.
void EmfPlayer::ArcRecord(uint32_t type, const RECT& box, DPoint start, DPoint end) {
  const EllipseBox e{double(box.left), double(box.top), double(box.right), double(box.bottom)};
  // The direction holds on the device: a mirroring transform turns it in logical units.
  const bool counterclockwise = (!m_state.clockwise) != (Transform().Det() < 0);
  std::vector<DPoint> logical;
  ArcBetween(e, start, end, counterclockwise, StepsPerCircle(e), logical);
  std::vector<DPoint> pts;
  pts.reserve(logical.size() + 1);
  if (type == emf::kPie) pts.push_back(ToDevice(e.CentreX(), e.CentreY()));
  for (DPoint p : logical) pts.push_back(ToDevice(p));
  switch (type) {
    case emf::kArc: DrawPolylines({pts}); break;
    case emf::kChord:
    case emf::kPie: DrawPolygons({pts}); break;
    case emf::kArcTo:
      ContinueFrom(pts);
      // The current position is kept in logical units, so it takes the last point from before the
      // mapping.
      if (!logical.empty()) m_state.curPos = logical.back();
      break;
    default: break;
  }
}

// Reads one list of points, stored as 16-bit pairs when small is set and as 32-bit pairs
// otherwise. Both logical and device copies are kept: drawing uses the device points, while the
// records that continue a line store a logical end position.
bool EmfPlayer::PolyRecord(const emf::Record& r, bool small) {
  const uint32_t count = r.U32(24);
  const uint64_t each = small ? 4 : 8;
  // Checked before the vectors are sized, so a false count cannot cause a huge allocation.
  if (!r.Fits(28, count, each)) return true;
  std::vector<DPoint> logical(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = 28 + i * each;
    logical[i] = small ? DPoint{double(r.I16(at)), double(r.I16(at + 2))} : DPoint{double(r.I32(at)), double(r.I32(at + 4))};
  }
  std::vector<DPoint> dev(count);
  for (uint32_t i = 0; i < count; ++i) dev[i] = ToDevice(logical[i]);
  const uint32_t type = r.Type();
  switch (type) {
    case emf::kPolyline:
    case emf::kPolyline16: DrawPolylines({dev}); break;
    case emf::kPolygon:
    case emf::kPolygon16: DrawPolygons({dev}); break;
    case emf::kPolylineTo:
    case emf::kPolylineTo16:
      if (count == 0) break;
      ContinueFrom(dev);
      m_state.curPos = logical.back();
      break;
    case emf::kPolyBezier:
    case emf::kPolyBezier16: {
      if (count < 4) break;
      std::vector<DPoint> line{dev[0]};
      // The first point starts the curve and each further three add a segment: 7 points give two
      // segments, at i = 1 and i = 4. Leftover points that do not fill a segment are ignored.
      for (uint32_t i = 1; i + 2 < count; i += 3) Bezier(line.back(), dev[i], dev[i + 1], dev[i + 2], line);
      DrawPolylines({line});
      break;
    }
    case emf::kPolyBezierTo:
    case emf::kPolyBezierTo16: {
      if (count < 3) break;
      std::vector<DPoint> line;
      DPoint from = ToDevice(m_state.curPos);
      uint32_t i = 0;
      for (; i + 2 < count; i += 3) {
        Bezier(from, dev[i], dev[i + 1], dev[i + 2], line);
        from = dev[i + 2];
      }
      ContinueFrom(line);
      // After the loop i counts the points used, so this is the end of the last full segment: with
      // 5 points i stops at 3 and logical[2] becomes the position.
      m_state.curPos = logical[i - 1];
      break;
    }
    default: break;
  }
  return true;
}

// Reads a table of counts followed by all the points in one run; with two polygons the points
// begin at 32 + 2 * 4 = 40. Drawing waits until the whole list is read, so a record with bad
// counts draws nothing.
bool EmfPlayer::PolyPolyRecord(const emf::Record& r, bool small) {
  const uint32_t polys = r.U32(24), total = r.U32(28);
  const uint64_t each = small ? 4 : 8;
  const uint64_t pointsAt = 32 + uint64_t(polys) * 4;
  if (!r.Fits(32, polys, 4) || !r.Fits(pointsAt, total, each)) return true;
  std::vector<std::vector<DPoint>> list;
  uint64_t next = 0;
  for (uint32_t k = 0; k < polys; ++k) {
    const uint32_t n = r.U32(32 + uint64_t(k) * 4);
    // next never exceeds total, so the subtraction cannot wrap, whereas adding n to next in 32
    // bits could.
    if (n > total - next) return true;  // the counts claim more points than there are
    std::vector<DPoint> pts(n);
    for (uint32_t i = 0; i < n; ++i, ++next) {
      const uint64_t at = pointsAt + next * each;
      pts[i] = ToDevice(small ? DPoint{double(r.I16(at)), double(r.I16(at + 2))}
                              : DPoint{double(r.I32(at)), double(r.I32(at + 4))});
    }
    list.push_back(std::move(pts));
  }
  if (r.Type() == emf::kPolyPolygon || r.Type() == emf::kPolyPolygon16) {
    DrawPolygons(list);
  } else {
    DrawPolylines(list);
  }
  return true;
}

// Draws as it reads, following a type byte stored for each point after the point array. A bad type
// or a cut-off curve therefore ends the record but leaves the earlier segments drawn or recorded.
bool EmfPlayer::PolyDrawRecord(const emf::Record& r, bool small) {
  const uint32_t count = r.U32(24);
  const uint64_t each = small ? 4 : 8;
  const uint64_t typesAt = 28 + uint64_t(count) * each;
  if (!r.Fits(28, count, each) || !r.Fits(typesAt, count)) return true;
  auto pointAt = [&](uint32_t i) {
    const uint64_t at = 28 + uint64_t(i) * each;
    return small ? DPoint{double(r.I16(at)), double(r.I16(at + 2))} : DPoint{double(r.I32(at)), double(r.I32(at + 4))};
  };
  // A line may come before the first move, in which case the figure starts at the current
  // position.
  DPoint figureStart = m_state.curPos;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t t = r.U8(typesAt + i);
    const DPoint p = pointAt(i);
    switch (t & ~kPtCloseFigure) {
      case kPtMoveTo:
        m_state.curPos = figureStart = p;
        m_bFigureOpen = false;
        break;
      case kPtLineTo:
        ContinueFrom({ToDevice(p)});
        m_state.curPos = p;
        break;
      case kPtBezierTo: {
        if (i + 2 >= count) return true;
        std::vector<DPoint> line;
        Bezier(ToDevice(m_state.curPos), ToDevice(p), ToDevice(pointAt(i + 1)), ToDevice(pointAt(i + 2)), line);
        ContinueFrom(line);
        m_state.curPos = pointAt(i + 2);
        // A curve uses three entries: two are skipped here and the loop step passes the third.
        i += 2;
        break;
      }
      default: return true;  // a type that is none of these ends the record
    }
    if (t & kPtCloseFigure) {
      if (m_bInPath) {
        // In a path the flag is enough, as the closing edge is added when the figure is stroked;
        // outside one, the edge is drawn at once.
        if (!m_path.empty()) m_path.back().closed = true;
        m_bFigureOpen = false;
      } else {
        ContinueFrom({ToDevice(figureStart)});
      }
      m_state.curPos = figureStart;
    }
  }
  return true;
}

// Sends point lists to their readers and turns the other shapes into logical points that are
// mapped and drawn here. False means the type belongs to another handler; a record too short for
// its fields counts as handled.
bool EmfPlayer::DrawRecord(const emf::Record& r) {
  const uint32_t type = r.Type();
  switch (type) {
    case emf::kPolyline:
    case emf::kPolygon:
    case emf::kPolylineTo:
    case emf::kPolyBezier:
    case emf::kPolyBezierTo: return PolyRecord(r, false);
    case emf::kPolyline16:
    case emf::kPolygon16:
    case emf::kPolylineTo16:
    case emf::kPolyBezier16:
    case emf::kPolyBezierTo16: return PolyRecord(r, true);
    case emf::kPolyPolyline:
    case emf::kPolyPolygon: return PolyPolyRecord(r, false);
    case emf::kPolyPolyline16:
    case emf::kPolyPolygon16: return PolyPolyRecord(r, true);
    case emf::kPolyDraw: return PolyDrawRecord(r, false);
    case emf::kPolyDraw16: return PolyDrawRecord(r, true);
    case emf::kRectangle:
    case emf::kEllipse:
    case emf::kRoundRect: {
      if (!r.Fits(8, 16)) return true;
      const RECT box{r.I32(8), r.I32(12), r.I32(16), r.I32(20)};
      if (type != emf::kRoundRect && DrawBoxShape(type, box)) return true;
      const double l = box.left, t = box.top, rt = box.right, b = box.bottom;
      std::vector<DPoint> logical;
      if (type == emf::kRectangle) {
        logical = {{l, t}, {rt, t}, {rt, b}, {l, b}};
      } else if (type == emf::kEllipse) {
        const EllipseBox e{l, t, rt, b};
        AppendArc(e, 0, 2 * kPi, StepsPerCircle(e), logical);
        // A full turn ends where it began, and DrawPolygons closes the figure itself, so the
        // repeated point is dropped.
        logical.pop_back();
      } else {
        // Four quarter ellipses of the corner size, counterclockwise from the right.
        const double w = std::min(std::fabs(double(r.I32(24))), std::fabs(rt - l));
        const double h = std::min(std::fabs(double(r.I32(28))), std::fabs(b - t));
        // The signs let the corners reach inwards even when the box is given right to left or
        // bottom to top.
        const double sx = rt >= l ? 1 : -1, sy = b >= t ? 1 : -1;
        const EllipseBox corners[4] = {{rt - sx * w, t, rt, t + sy * h},
                                       {l, t, l + sx * w, t + sy * h},
                                       {l, b - sy * h, l + sx * w, b},
                                       {rt - sx * w, b - sy * h, rt, b}};
        const int steps = StepsPerCircle(corners[0]);
        for (int q = 0; q < 4; ++q) AppendArc(corners[q], q * kPi / 2, kPi / 2, steps, logical);
      }
      std::vector<DPoint> pts(logical.size());
      std::transform(logical.begin(), logical.end(), pts.begin(), [this](DPoint p) { return ToDevice(p); });
      DrawPolygons({pts});
      return true;
    }
    case emf::kArc:
    case emf::kChord:
    case emf::kPie:
    case emf::kArcTo:
      if (!r.Fits(8, 32)) return true;
      ArcRecord(type, RECT{r.I32(8), r.I32(12), r.I32(16), r.I32(20)}, DPoint{double(r.I32(24)), double(r.I32(28))},
                DPoint{double(r.I32(32)), double(r.I32(36))});
      return true;
    case emf::kAngleArc: {
      if (!r.Fits(8, 20)) return true;
      // The radius is unsigned in the record; as a double it can be added to and subtracted from
      // the centre without overflow.
      const double cx = r.I32(8), cy = r.I32(12), radius = r.U32(16);
      const double a0 = r.F32(20) * kPi / 180, sweep = r.F32(24) * kPi / 180;
      const EllipseBox e{cx - radius, cy - radius, cx + radius, cy + radius};
      std::vector<DPoint> logical;
      AppendArc(e, a0, sweep, StepsPerCircle(e), logical);
      if (logical.empty()) return true;
      std::vector<DPoint> pts(logical.size());
      std::transform(logical.begin(), logical.end(), pts.begin(), [this](DPoint p) { return ToDevice(p); });
      // Joining to the current position draws the straight line that leads to the start of the
      // arc.
      ContinueFrom(pts);
      m_state.curPos = logical.back();
      return true;
    }
    case emf::kLineTo: {
      const DPoint p{double(r.I32(8)), double(r.I32(12))};
      ContinueFrom({ToDevice(p)});
      m_state.curPos = p;
      return true;
    }
    case emf::kSetPixelV: {
      const POINT p = RoundPoint(ToDevice(r.I32(8), r.I32(12)));
      ::SetPixel(m_dc.Handle(), p.x, p.y, r.U32(16));
      return true;
    }
    default: return false;
  }
}

// ---- paths

void EmfPlayer::FillPath(bool fill, bool stroke) {
  std::vector<std::vector<DPoint>> polygons;
  for (const Figure& f : m_path) polygons.push_back(f.pts);
  if (fill && m_bPathWidened) {
    // A widened path is the area the pen would cover: painted with the brush.
    if (!m_state.brush.IsNull())
      for (const Figure& f : m_path) StrokeWith(f.pts, f.closed, m_dc.PixelForColor(m_state.brush.color), PenWidthDevice());
  } else if (fill) {
    FillPolygons(polygons, m_state.brush);
  }
  // Stroked after the fill, so the outline stays visible on top.
  if (stroke)
    for (const Figure& f : m_path) Stroke(f.pts, f.closed);
  m_path.clear();
  m_bInPath = false;
  m_bPathWidened = false;
  m_bFigureOpen = false;
}

bool EmfPlayer::PathRecord(const emf::Record& r) {
  switch (r.Type()) {
    case emf::kBeginPath:
      m_path.clear();
      m_bInPath = true;
      m_bPathWidened = false;
      m_bFigureOpen = false;
      break;
    // Recording stops but the figures stay, waiting for a fill, a stroke or a clip record.
    case emf::kEndPath: m_bInPath = false; break;
    case emf::kCloseFigure:
      if (m_bInPath && !m_path.empty() && !m_path.back().closed) {
        m_path.back().closed = true;
        // The current position goes back to the figure's start.
        m_bFigureOpen = false;
      }
      break;
    case emf::kFillPath:
      // Cleared before painting, so that a path record also works without an end record before it.
      m_bInPath = false;
      FillPath(true, false);
      break;
    case emf::kStrokeAndFillPath:
      m_bInPath = false;
      FillPath(true, true);
      break;
    case emf::kStrokePath:
      m_bInPath = false;
      FillPath(false, true);
      break;
    case emf::kFlattenPath: break;  // figures are kept flat already
    // The figures are not changed; the flag makes FillPath draw their lines in the brush colour
    // instead of filling their interior.
    case emf::kWidenPath: m_bPathWidened = true; break;
    case emf::kAbortPath:
      m_path.clear();
      m_bInPath = false;
      m_bPathWidened = false;
      break;
    case emf::kSelectClipPath: {
      std::vector<POINT> pts;
      std::vector<int> counts;
      for (const Figure& f : m_path) {
        if (f.pts.size() < 2) continue;
        for (DPoint p : f.pts) pts.push_back(RoundPoint(p));
        counts.push_back(static_cast<int>(f.pts.size()));
      }
      std::vector<Span> spans;
      if (!counts.empty())
        PolygonSpans(pts.data(), counts.data(), static_cast<int>(counts.size()), m_state.polyFillMode, 0,
                     m_dc.GetSurface().Height(), spans);
      std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x0 < b.x0; });
      // Overlapping spans of several figures: joined one by one.
      Region32 region;
      // One span is a rectangle a single row high, with x1 and y + 1 excluded.
      for (const Span& s : spans) region.Union(Region32(s.x0, s.y, s.x1, s.y + 1));
      CombineClip(region, static_cast<int>(r.U32(8)));
      m_path.clear();
      m_bInPath = false;
      break;
    }
    default: return false;
  }
  return true;
}

// ---- regions

bool EmfPlayer::RegionPaintRecord(const emf::Record& r) {
  const uint32_t type = r.Type();
  if (type != emf::kFillRgn && type != emf::kPaintRgn && type != emf::kInvertRgn && type != emf::kFrameRgn)
    return false;
  const uint64_t size = r.U32(24);
  const uint64_t at = type == emf::kFillRgn ? 32 : type == emf::kFrameRgn ? 40 : 28;
  Region32 region;
  if (!ReadRegion(r, at, size, true, region)) return true;
  const RECT clip = m_dc.ClipBoxDevice();
  if (type == emf::kInvertRgn) {
    Surface& s = m_dc.GetSurface();
    ForClippedSpans(m_dc, RegionSpans(region, clip.top, clip.bottom), [&](int y, int x0, int x1) {
      uint32_t* row = s.Row(y);
      // Flips the 24 colour bits, so inverting the same area twice restores the colours.
      for (int x = x0; x < x1; ++x) row[x] = s.IsMono() ? (row[x] ^ 0xFFFFFFu) & 0xFFFFFFu : (row[x] ^ 0xFFFFFFu);
    });
    return true;
  }
  Brush brush = m_state.brush;
  if (type == emf::kFillRgn || type == emf::kFrameRgn) {
    const uint32_t index = r.U32(28);
    // SelectStock delivers its brush through m_state.brush, so the selected brush is saved here
    // and put back once the wanted one is copied.
    const Brush kept = m_state.brush;
    if (index & emf::kStockFlag) {
      SelectStock(index & ~emf::kStockFlag);
      brush = m_state.brush;
    } else {
      const auto it = m_objects.find(index);
      // An index that names no brush object ends the record before anything is painted;
      // m_state.brush has not been touched on this route.
      if (it == m_objects.end() || it->second.kind != Object::Kind::Brush) return true;
      brush = it->second.brush;
    }
    m_state.brush = kept;
  }
  if (type == emf::kFrameRgn) {
    // The frame: what is left when the region is eroded by the stroke size.
    const int w = std::max(1, Round(std::fabs(r.I32(32) * ScaleX()))), h = std::max(1, Round(std::fabs(r.I32(36) * ScaleY())));
    Region32 inner = region;
    // A pixel stays in inner only if the pixels w to each side and h above and below are also in
    // the region. For a 10 by 10 square with w = 2 and h = 1, inner spans x 2 to 8 and y 1 to 9,
    // leaving a frame two pixels wide at the sides and one at the top and bottom.
    const int moves[4][2] = {{w, 0}, {-w, 0}, {0, h}, {0, -h}};
    for (const auto& m : moves) {
      Region32 moved = region;
      moved.Translate(m[0], m[1]);
      inner.Intersect(moved);
    }
    region.Subtract(inner);
  }
  // Only the rows are limited here; FillSpansWith cuts the spans sideways to the clip.
  FillSpansWith(RegionSpans(region, clip.top, clip.bottom), brush);
  return true;
}

}  // namespace platform::gdi
