// The classic 3-D look: edges, push buttons, scroll arrows and focus rectangles.
#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/win32/Gdi.h"

using platform::gdi::DcFromHandle;
using platform::gdi::DeviceContext;

namespace {

void Fill(DeviceContext& dc, int l, int t, int r, int b, int sysColor) {
  if (r > l && b > t) dc.FillDeviceRect(RECT{l, t, r, b}, GetSysColor(sysColor));
}

// One ring of an edge on the device rectangle r: the top and left lines in one colour,
// the bottom and right lines (which own the corners they share) in another. Only the
// sides asked for are drawn; those sides move in by one.
void Ring(DeviceContext& dc, RECT& r, UINT sides, int topLeft, int bottomRight) {
  if (sides & BF_TOP) Fill(dc, r.left, r.top, r.right - ((sides & BF_RIGHT) ? 1 : 0), r.top + 1, topLeft);
  if (sides & BF_LEFT) Fill(dc, r.left, r.top, r.left + 1, r.bottom - ((sides & BF_BOTTOM) ? 1 : 0), topLeft);
  if (sides & BF_BOTTOM) Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
  if (sides & BF_RIGHT) Fill(dc, r.right - 1, r.top, r.right, r.bottom, bottomRight);
  if (sides & BF_TOP) ++r.top;
  if (sides & BF_LEFT) ++r.left;
  if (sides & BF_BOTTOM) --r.bottom;
  if (sides & BF_RIGHT) --r.right;
}

// Draws the edge on a device rectangle and leaves in it the interior.
void Edge(DeviceContext& dc, RECT& r, UINT edge, UINT flags) {
  const UINT sides = flags & BF_RECT;
  if (flags & (BF_FLAT | BF_MONO)) {
    const int c = (flags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW;
    if (edge & BDR_OUTER) Ring(dc, r, sides, c, c);
    if (edge & BDR_INNER) {
      const int face = (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE;
      Ring(dc, r, sides, face, face);
    }
  } else {
    const bool soft = (flags & BF_SOFT) != 0;
    if (edge & BDR_RAISEDOUTER)
      Ring(dc, r, sides, soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    else if (edge & BDR_SUNKENOUTER)
      Ring(dc, r, sides, soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    if (edge & BDR_RAISEDINNER)
      Ring(dc, r, sides, soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    else if (edge & BDR_SUNKENINNER)
      Ring(dc, r, sides, soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT);
  }
  if (flags & BF_MIDDLE) Fill(dc, r.left, r.top, r.right, r.bottom, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
}

// A filled triangle pointing in a direction, centred in the device rectangle.
void Arrow(DeviceContext& dc, const RECT& r, UINT dir, int dx, int dy, COLORREF color) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int n = std::max(1, (std::min(w, h) + 1) / 4);  // rows of the triangle
  const bool vertical = dir == DFCS_SCROLLUP || dir == DFCS_SCROLLDOWN;
  const int cx = r.left + (w - 1) / 2 + dx, cy = r.top + (h - 1) / 2 + dy;
  for (int i = 0; i < n; ++i) {
    // Row i of the triangle, counted from its point, is 2i + 1 pixels across.
    if (vertical) {
      const int top = r.top + (h - n) / 2 + dy;
      const int y = dir == DFCS_SCROLLUP ? top + i : top + n - 1 - i;
      dc.FillDeviceRect(RECT{cx - i, y, cx + i + 1, y + 1}, color);
    } else {
      const int left = r.left + (w - n) / 2 + dx;
      const int x = dir == DFCS_SCROLLLEFT ? left + i : left + n - 1 - i;
      dc.FillDeviceRect(RECT{x, cy - i, x + 1, cy + i + 1}, color);
    }
  }
}

}  // namespace

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || !rect) return FALSE;
  RECT r = dc->ToDeviceRect(*rect);
  Edge(*dc, r, edge, flags);
  if (flags & BF_ADJUST) *rect = dc->ToLogicalRect(r);
  return TRUE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || !rect) return FALSE;
  RECT r = dc->ToDeviceRect(*rect);
  const bool pushed = (state & (DFCS_PUSHED | DFCS_CHECKED)) != 0;
  const UINT look = (state & DFCS_MONO) ? BF_MONO : (state & DFCS_FLAT) ? BF_FLAT : 0;
  switch (type) {
    case DFC_BUTTON: {
      if ((state & 0x1F) != DFCS_BUTTONPUSH) return FALSE;
      // Raised when up, sunken when pushed, a thin line when flat.
      const UINT edge = look ? (BDR_OUTER | BDR_INNER) : pushed ? EDGE_SUNKEN : EDGE_RAISED;
      Edge(*dc, r, look ? BDR_OUTER : edge, BF_RECT | BF_MIDDLE | BF_SOFT | look);
      break;
    }
    case DFC_SCROLL: {
      const UINT dir = state & 0x1F;
      if (dir > DFCS_SCROLLRIGHT) return FALSE;
      const RECT outer = r;
      if (pushed)
        Edge(*dc, r, BDR_OUTER, BF_RECT | BF_MIDDLE | BF_FLAT);
      else
        Edge(*dc, r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT | look);
      const int shift = pushed ? 1 : 0;
      if (state & DFCS_INACTIVE) {
        Arrow(*dc, outer, dir, shift + 1, shift + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        Arrow(*dc, outer, dir, shift, shift, GetSysColor(COLOR_BTNSHADOW));
      } else {
        Arrow(*dc, outer, dir, shift, shift, GetSysColor(COLOR_BTNTEXT));
      }
      break;
    }
    default: return FALSE;
  }
  if (state & DFCS_ADJUSTRECT) *rect = dc->ToLogicalRect(r);
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || !rect) return FALSE;
  const RECT r = dc->ToDeviceRect(*rect);
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  const platform::gdi::Region32& clip = dc->EffectiveClip();
  platform::Surface& s = dc->GetSurface();
  // Every other pixel of the one-pixel border is inverted, on the checkerboard of the
  // device's even pixels; each pixel once, so drawing it twice takes it away.
  auto invert = [&](int x, int y) {
    if (((x + y) & 1) == 0 && clip.Contains(x, y)) s.Row(y)[x] ^= 0x00FFFFFFu;
  };
  for (int x = r.left; x < r.right; ++x) {
    invert(x, r.top);
    if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    invert(r.left, y);
    if (r.right - 1 > r.left) invert(r.right - 1, y);
  }
  return TRUE;
}
