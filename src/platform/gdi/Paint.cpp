/*
 * Finds the pen and brush a context draws with and writes pixels through its clip region. DrawLine
 * turns a line into points for PlotPixels, which sets them one by one or, for a wide tip, turns
 * them into disc spans for FillSpans. The writes are limited by the effective clip alone, so that
 * clip must lie within the surface.
 */
#include "platform/gdi/Paint.h"

#include <algorithm>

#include "platform/gdi/Brush.h"
#include "platform/gdi/Pen.h"

namespace platform::gdi {

const Pen* ActivePen(const DeviceContext& dc) {
  const Pen* p = Find<Pen>(ToGdiObj(dc.State().pen));
  return p && !p->IsNull() ? p : nullptr;
}

const Brush* ActiveBrush(const DeviceContext& dc) {
  const Brush* b = Find<Brush>(ToGdiObj(dc.State().brush));
  return b && !b->IsNull() ? b : nullptr;
}

bool BrushColor(HBRUSH brush, COLORREF* color) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(brush);
  // Small values are a colour index plus 1, so 6 means GetSysColor(5). They are sorted out before
  // the handle lookup.
  if (v >= 1 && v <= COLOR_GRADIENTINACTIVECAPTION + 1) {
    *color = GetSysColor(static_cast<int>(v - 1));
    return true;
  }
  const Brush* b = Find<Brush>(ToGdiObj(brush));
  if (!b || b->IsNull()) return false;
  *color = b->Color();
  return true;
}

int PenDeviceWidth(const DeviceContext& dc, const Pen& pen) {
  if (pen.Width() <= 1) return 1;
  // The mapping may mirror the x axis or shrink the width to 0, hence the absolute value and the
  // minimum.
  return std::max(1, std::abs(dc.ScaleXToDevice(pen.Width())));
}

void FillSpans(DeviceContext& dc, const std::vector<Span>& spans, uint32_t pixel) {
  if (spans.empty()) return;
  const Region32& clip = dc.EffectiveClip();
  int n = 0;
  const pixman_box32_t* boxes = clip.Rects(&n);
  if (n == 0) return;
  Surface& s = dc.GetSurface();
  for (const Span& sp : spans) {
    // The boxes are in bands ordered by y; find the band holding row sp.y.
    const pixman_box32_t* b =
        std::upper_bound(boxes, boxes + n, sp.y, [](int y, const pixman_box32_t& bx) { return y < bx.y2; });
    // Both right ends are exclusive: a span 2 to 9 against a box 4 to 6 fills pixels 4 and 5.
    for (; b != boxes + n && b->y1 <= sp.y; ++b) {
      if (b->y2 <= sp.y) continue;
      const int x0 = std::max<int>(sp.x0, b->x1), x1 = std::min<int>(sp.x1, b->x2);
      if (x0 < x1) std::fill(s.Row(sp.y) + x0, s.Row(sp.y) + x1, pixel);
    }
  }
}

void PlotPixels(DeviceContext& dc, const std::vector<POINT>& pts, uint32_t pixel, int tip) {
  if (pts.empty()) return;
  if (tip > 1) {
    std::vector<Span> spans;
    for (const POINT& p : pts) DiscSpans(p.x, p.y, tip, spans);
    FillSpans(dc, spans, pixel);
    return;
  }
  const Region32& clip = dc.EffectiveClip();
  Surface& s = dc.GetSurface();
  if (clip.Count() == 1) {
    const RECT b = clip.Bounds();
    for (const POINT& p : pts)
      if (p.x >= b.left && p.x < b.right && p.y >= b.top && p.y < b.bottom) s.Row(p.y)[p.x] = pixel;
    return;
  }
  for (const POINT& p : pts)
    if (clip.Contains(p.x, p.y)) s.Row(p.y)[p.x] = pixel;
}

void DrawLine(DeviceContext& dc, POINT a, POINT b, uint32_t pixel, int tip) {
  std::vector<POINT> pts;
  RECT box = dc.ClipBoxDevice();
  // A wide tip reaches beyond the pixel it is centred on.
  box.left -= tip;
  box.top -= tip;
  box.right += tip;
  box.bottom += tip;
  LinePixels(a.x, a.y, b.x, b.y, pts, &box);
  // The end pixel is added for wide pens so that a disc caps that end too.
  if (tip > 1) pts.push_back(b);
  PlotPixels(dc, pts, pixel, tip);
}

}  // namespace platform::gdi
