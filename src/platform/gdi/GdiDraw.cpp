// The drawing calls: lines, shapes, fills, pattern blits and single pixels.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/Limits.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/Paint.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Region.h"
#include "platform/win32/Gdi.h"

using platform::gdi::ActiveBrush;
using platform::gdi::ActivePen;
using platform::gdi::DcFromHandle;
using platform::gdi::DeviceContext;
using platform::gdi::Pen;
using platform::gdi::Span;

namespace {

// Spans of the rectangle [l, r) x [t, b) in device units.
void RectSpans(int l, int t, int r, int b, std::vector<Span>& out) {
  // An empty or inverted rectangle adds no spans, so callers can pass the result of shrinking a
  // rectangle without testing it.
  if (r <= l || b <= t) return;
  // Limiting the rows keeps the number of spans bounded for huge coordinates. Left and right need
  // no such limit here, as a span costs the same at any width.
  const int y0 = std::max(t, platform::kRasterMin), y1 = std::min(b, platform::kRasterMax);
  for (int y = y0; y < y1; ++y) out.push_back(Span{y, l, r});
}

// A device rectangle from logical corners, ordered, without normalising the logical
// one first (so an inverted logical rectangle under a flipping map is the right way up).
RECT DeviceRect(const DeviceContext& dc, int l, int t, int r, int b) { return dc.ToDeviceRect(RECT{l, t, r, b}); }

// The outline of a polygon (device points) with the pen, closed or open.
void Outline(DeviceContext& dc, const std::vector<POINT>& pts, bool closed) {
  const Pen* pen = ActivePen(dc);
  // Without a pen, or with fewer than two points, there is nothing to draw. This also keeps the
  // size and the front and back calls below valid.
  if (!pen || pts.size() < 2) return;
  const uint32_t pixel = dc.PixelForColor(pen->Color());
  const int tip = platform::gdi::PenDeviceWidth(dc, *pen);
  // Draws one line per pair of neighbours, so four points give three lines; the closing line, if
  // wanted, is the fourth.
  for (size_t i = 0; i + 1 < pts.size(); ++i) platform::gdi::DrawLine(dc, pts[i], pts[i + 1], pixel, tip);
  if (closed) platform::gdi::DrawLine(dc, pts.back(), pts.front(), pixel, tip);
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return FALSE;
  // Handed out before the position is replaced. It is in logical units, as is the new one, and
  // LineTo maps it only when it draws.
  if (old) *old = dc->State().curPos;
  dc->SetCurrentPosition(POINT{x, y});
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pt) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || !pt) return FALSE;
  *pt = dc->State().curPos;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return FALSE;
  // Without a pen no line is drawn, but the position below still moves, so a chain of LineTo calls
  // keeps its path.
  if (const Pen* pen = ActivePen(*dc)) {
    platform::gdi::DrawLine(*dc, dc->ToDevice(dc->State().curPos), dc->ToDevice(x, y), dc->PixelForColor(pen->Color()),
                            platform::gdi::PenDeviceWidth(*dc, *pen));
  }
  // Must follow the drawing, which starts from the old position.
  dc->SetCurrentPosition(POINT{x, y});
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || !pts || count < 2) return FALSE;
  // The points are mapped in a copy, so the caller's array stays as it was. The current position
  // is neither used nor changed.
  std::vector<POINT> dev(pts, pts + count);
  for (POINT& p : dev) p = dc->ToDevice(p);
  Outline(*dc, dev, false);
  return TRUE;
}

// Fills the inside first and then draws the closed outline over it, so the pen stays visible along
// the edge.
BOOL Polygon(HDC hdc, const POINT* pts, int count) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || !pts || count < 2) return FALSE;
  std::vector<POINT> dev(pts, pts + count);
  for (POINT& p : dev) p = dc->ToDevice(p);
  if (const auto* brush = ActiveBrush(*dc)) {
    // The top and bottom of the clip box are passed on so that spans are made just for rows that
    // can show.
    const RECT box = dc->ClipBoxDevice();
    std::vector<Span> spans;
    // PolygonSpans takes a list of vertex counts, one per polygon. Here the list is this single
    // number.
    const int n = count;
    platform::gdi::PolygonSpans(dev.data(), &n, 1, dc->State().polyFillMode, box.top, box.bottom, spans);
    platform::gdi::FillSpans(*dc, spans, dc->PixelForColor(brush->Color()));
  }
  Outline(*dc, dev, true);
  return TRUE;
}

// Splits the rectangle into frame spans for the pen and fill spans for the brush. The two do not
// overlap, so the fill can be painted after the frame without covering it.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return FALSE;
  const RECT r = DeviceRect(*dc, left, top, right, bottom);
  const Pen* pen = ActivePen(*dc);
  const auto* brush = ActiveBrush(*dc);
  std::vector<Span> fill, frame;
  if (!pen) {
    // Without a pen the fill covers one pixel less to the right and below.
    if (brush) RectSpans(r.left, r.top, r.right - 1, r.bottom - 1, fill);
  } else {
    const int w = platform::gdi::PenDeviceWidth(*dc, *pen);
    // The pen is centred on the outline, one pixel in from the right and bottom edges;
    // an inside-frame pen stays within the rectangle.
    RECT o = r;
    // Grows the rectangle so the pen straddles its outline. For width 3 and edges 10 and 20, the
    // outer edges become 9 and 21 and the inner ones 12 and 18: the left side covers 9 to 11 and
    // the right side 18 to 20. An even width puts its extra pixel outside on the left and top;
    // width 1 changes nothing.
    if (pen->Style() != PS_INSIDEFRAME) {
      o.left -= w / 2;
      o.top -= w / 2;
      o.right += (w - 1) / 2;
      o.bottom += (w - 1) / 2;
    }
    // What is left inside the frame. With a pen wider than half the rectangle this is empty or
    // inverted; RectSpans then adds no fill and the loop below draws full rows.
    const RECT in{o.left + w, o.top + w, o.right - w, o.bottom - w};
    if (brush) RectSpans(in.left, in.top, in.right, in.bottom, fill);
    if (o.right > o.left && o.bottom > o.top) {
      for (int y = std::max(o.top, platform::kRasterMin); y < std::min(o.bottom, platform::kRasterMax); ++y) {
        // Rows in the top or bottom bar, or without any inside, are one span across the whole
        // width. Other rows get a piece at each side.
        if (y < in.top || y >= in.bottom || in.right <= in.left) {
          frame.push_back(Span{y, o.left, o.right});
        } else {
          frame.push_back(Span{y, o.left, in.left});
          frame.push_back(Span{y, in.right, o.right});
        }
      }
    }
    platform::gdi::FillSpans(*dc, frame, dc->PixelForColor(pen->Color()));
  }
  if (brush) platform::gdi::FillSpans(*dc, fill, dc->PixelForColor(brush->Color()));
  return TRUE;
}

// Follows the same steps as Rectangle, but one helper gives both the outline and the interior
// spans, so that the two fit together.
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return FALSE;
  const RECT r = DeviceRect(*dc, left, top, right, bottom);
  const Pen* pen = ActivePen(*dc);
  const auto* brush = ActiveBrush(*dc);
  std::vector<Span> outline, interior;
  if (!pen) {
    // Without a pen the fill is the ellipse one pixel smaller to the right and below.
    if (brush) platform::gdi::EllipseSpans(r.left, r.top, r.right - 1, r.bottom - 1, interior);
  } else {
    const int w = platform::gdi::PenDeviceWidth(*dc, *pen);
    RECT o = r;
    // The same growth as in Rectangle. For width 1 the offsets would all be zero, so it is
    // skipped.
    if (w > 1 && pen->Style() != PS_INSIDEFRAME) {
      o.left -= w / 2;
      o.top -= w / 2;
      o.right += (w - 1) / 2;
      o.bottom += (w - 1) / 2;
    }
    platform::gdi::EllipseOutlineAndInterior(o.left, o.top, o.right, o.bottom, w, outline, interior);
    platform::gdi::FillSpans(*dc, outline, dc->PixelForColor(pen->Color()));
  }
  if (brush) platform::gdi::FillSpans(*dc, interior, dc->PixelForColor(brush->Color()));
  return TRUE;
}

// Returns 0 for a bad context, a null rectangle or a brush without a colour. An empty rectangle
// counts as success.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DeviceContext* dc = DcFromHandle(hdc);
  COLORREF color;
  if (!dc || !rect || !platform::gdi::BrushColor(brush, &color)) return 0;
  // Logical right and bottom edges are left out; an inverted rectangle fills nothing.
  if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  // The corners were tested in logical units above; mapping may swap them, and DeviceRect puts
  // them in order again.
  dc->FillDeviceRect(DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom), color);
  return 1;
}

// Draws the border with the brush, inside the rectangle, and leaves the middle alone. The pen
// plays no part.
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DeviceContext* dc = DcFromHandle(hdc);
  COLORREF color;
  if (!dc || !rect || !platform::gdi::BrushColor(brush, &color)) return 0;
  if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  const RECT r = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
  // One logical unit wide.
  const int wx = std::max(1, std::abs(dc->ScaleXToDevice(1))), wy = std::max(1, std::abs(dc->ScaleYToDevice(1)));
  // The top and bottom strips take the full width and the sides fit between them, so no pixel is
  // painted twice. For a 10 by 10 rectangle and strips of 1, the sides run from row 1 up to but
  // not including 9. The min and max calls keep a strip from passing the far edge of a very thin
  // rectangle.
  dc->FillDeviceRect(RECT{r.left, r.top, r.right, std::min(r.bottom, r.top + wy)}, color);
  dc->FillDeviceRect(RECT{r.left, std::max(r.top, r.bottom - wy), r.right, r.bottom}, color);
  dc->FillDeviceRect(RECT{r.left, r.top + wy, std::min(r.right, r.left + wx), r.bottom - wy}, color);
  dc->FillDeviceRect(RECT{std::max(r.left, r.right - wx), r.top + wy, r.right, r.bottom - wy}, color);
  return 1;
}

namespace {

// The region moved (and scaled) from logical into device units.
platform::gdi::Region32 RegionToDevice(const DeviceContext& dc, const platform::gdi::Region32& r) {
  platform::gdi::Region32 out;
  // Without scaling the shape stays the same, so the whole region can be moved at once by the
  // device position of the logical origin.
  if (dc.IsTranslationOnly()) {
    out = r;
    const POINT o = dc.ToDevice(0, 0);
    out.Translate(o.x, o.y);
    return out;
  }
  int n = 0;
  const pixman_box32_t* b = r.Rects(&n);
  // With scaling each box is mapped by itself. Joining them as a region merges boxes that rounding
  // has made overlap, so no part is filled twice.
  for (int i = 0; i < n; ++i) out.Union(platform::gdi::Region32(DeviceRect(dc, b[i].x1, b[i].y1, b[i].x2, b[i].y2)));
  return out;
}

// Shared by FillRgn and PaintRgn, which differ in where the colour comes from. The region is in
// logical units and is mapped on a copy, so the caller's region is unchanged.
BOOL FillRegionWith(HDC hdc, HRGN rgn, COLORREF color) {
  DeviceContext* dc = DcFromHandle(hdc);
  auto* region = platform::gdi::Find<platform::gdi::Region>(ToGdiObj(rgn));
  if (!dc || !region) return FALSE;
  const platform::gdi::Region32 dev = RegionToDevice(*dc, region->Data());
  int n = 0;
  const pixman_box32_t* b = dev.Rects(&n);
  const uint32_t pixel = dc->PixelForColor(color);
  for (int i = 0; i < n; ++i) dc->FillDevicePixel(RECT{b[i].x1, b[i].y1, b[i].x2, b[i].y2}, pixel);
  return TRUE;
}

}  // namespace

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  COLORREF color;
  if (!platform::gdi::BrushColor(brush, &color)) return FALSE;
  return FillRegionWith(hdc, rgn, color);
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return FALSE;
  const auto* brush = ActiveBrush(*dc);
  // With nothing to paint, the result just tells whether the region handle is valid.
  if (!brush) return platform::gdi::Find<platform::gdi::Region>(ToGdiObj(rgn)) ? TRUE : FALSE;
  return FillRegionWith(hdc, rgn, brush->Color());
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return CLR_INVALID;
  const POINT p = dc->ToDevice(x, y);
  // A point outside the clip has no readable colour, and the surface is not touched for it.
  if (!dc->EffectiveClip().Contains(p.x, p.y)) return CLR_INVALID;
  return dc->ColorForPixel(dc->GetSurface().Pixel(p.x, p.y) & 0xFFFFFFu);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return CLR_INVALID;
  const POINT p = dc->ToDevice(x, y);
  if (!dc->EffectiveClip().Contains(p.x, p.y)) return CLR_INVALID;
  const uint32_t pixel = dc->PixelForColor(color);
  dc->GetSurface().SetPixel(p.x, p.y, pixel);
  // Returns the colour the stored pixel stands for, which can differ from the one asked for when
  // the surface cannot hold it, as on a monochrome bitmap.
  return dc->ColorForPixel(pixel);
}

void platform::FillSolidRect(HDC hdc, const RECT* rect, COLORREF color) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || !rect) return;
  // The background colour is set before the rectangle is tested and is not restored, so an empty
  // rectangle changes it too.
  SetBkColor(hdc, color);
  if (rect->right <= rect->left || rect->bottom <= rect->top) return;
  dc->FillDeviceRect(DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom), color);
}

// A negative cx or cy gives an inverted rectangle, which paints nothing but still sets the
// background colour.
void platform::FillSolidRect(HDC hdc, int x, int y, int cx, int cy, COLORREF color) {
  const RECT r{x, y, x + cx, y + cy};
  FillSolidRect(hdc, &r, color);
}
