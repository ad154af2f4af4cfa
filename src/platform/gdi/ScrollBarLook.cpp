/*
 * Paints scroll bars from a ready-made layout, back to front: arrow buttons, the checkerboard
 * track, any held-down part of the track in inverted colours, then the raised thumb. Buttons and
 * thumb go through the GDI drawing calls, while the checkerboard is written straight into the
 * surface's rows after clipping. Drawing a window's bars asks for the layout of each in turn and
 * finishes with the corner square.
 */
#include "platform/gdi/ScrollBarLook.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/win32/Gdi.h"

namespace platform::gdi {

namespace {

// The track between `from` and `to` (logical), in a checkerboard of two colours whose
// squares keep to the window's own pixels, whatever part of it is drawn.
void Checkerboard(DeviceContext& dc, const RECT& logical, COLORREF even, COLORREF odd) {
  const RECT r = dc.ToDeviceRect(logical);
  if (r.right <= r.left || r.bottom <= r.top) return;
  Region32 area(r);
  // The loops below write to rows without a bounds check, so this intersection is what limits them
  // to pixels the context may change.
  area.Intersect(dc.EffectiveClip());
  const POINT origin = dc.ToDevice(0, 0);
  const uint32_t pixels[2] = {dc.PixelForColor(even), dc.PixelForColor(odd)};
  Surface& s = dc.GetSurface();
  int count = 0;
  const pixman_box32_t* boxes = area.Rects(&count);
  for (int i = 0; i < count; ++i) {
    for (int y = boxes[i].y1; y < boxes[i].y2; ++y) {
      uint32_t* row = s.Row(y);
      // Parity is counted from the window's origin, so a partial repaint joins up with what is
      // already there. With the origin at (10, 20), pixel (13, 20) gives 3 & 1 = 1, the odd
      // colour.
      for (int x = boxes[i].x1; x < boxes[i].x2; ++x) row[x] = pixels[((x - origin.x) + (y - origin.y)) & 1];
    }
  }
}

RECT Span(const ScrollBarLayout& l, LONG from, LONG to) {
  return l.vertical ? RECT{l.strip.left, from, l.strip.right, to} : RECT{from, l.strip.top, to, l.strip.bottom};
}

}  // namespace

void DrawScrollBar(HDC hdc, const ScrollBarLayout& l) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (dc == nullptr) return;
  const UINT inactive = l.enabled ? 0 : DFCS_INACTIVE;
  RECT back = l.lineBack, forward = l.lineForward;
  DrawFrameControl(hdc, &back, DFC_SCROLL,
                   (l.vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive |
                       (l.pressed == ScrollPart::LineBack ? DFCS_PUSHED : 0));
  DrawFrameControl(hdc, &forward, DFC_SCROLL,
                   (l.vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive |
                       (l.pressed == ScrollPart::LineForward ? DFCS_PUSHED : 0));

  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_SCROLLBAR);
  Checkerboard(*dc, l.track, light, face);
  const bool thumb = l.thumb.right > l.thumb.left && l.thumb.bottom > l.thumb.top;
  // A thumb without area means there is nothing to page through, so the plain track is the
  // finished picture.
  if (!thumb) return;
  // The part of the track held down, between the thumb and the arrow on that side,
  // shows its colours inverted.
  const LONG trackStart = l.vertical ? l.track.top : l.track.left;
  const LONG trackEnd = l.vertical ? l.track.bottom : l.track.right;
  const LONG thumbStart = l.vertical ? l.thumb.top : l.thumb.left;
  const LONG thumbEnd = l.vertical ? l.thumb.bottom : l.thumb.right;
  // The XOR flips all three colour channels: white turns black and a channel of 192 becomes 63.
  // This paints over the track drawn above.
  if (l.pressed == ScrollPart::PageBack)
    Checkerboard(*dc, Span(l, trackStart, thumbStart), light ^ 0xFFFFFFu, face ^ 0xFFFFFFu);
  if (l.pressed == ScrollPart::PageForward)
    Checkerboard(*dc, Span(l, thumbEnd, trackEnd), light ^ 0xFFFFFFu, face ^ 0xFFFFFFu);
  RECT r = l.thumb;
  DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
}

void DrawWindowScrollBars(HDC hdc, HWND hWnd) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (dc == nullptr) return;
  ScrollBarLayout layout;
  for (int bar : {SB_HORZ, SB_VERT})
    if (GetScrollBarLayout(hWnd, bar, &layout)) DrawScrollBar(hdc, layout);
  RECT corner;
  if (GetScrollBarCorner(hWnd, &corner)) dc->FillDeviceRect(dc->ToDeviceRect(corner), GetSysColor(COLOR_BTNFACE));
}

}  // namespace platform::gdi
