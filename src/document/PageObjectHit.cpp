// Whether a point lies on a page object (its rectangle, its picture's shape, key
// colour, mask or polygon, an alpha button's atlas), the picture's view inside its
// rectangle, and the measuring of auto-sized text.
#include <algorithm>
#include <vector>

#include "document/GdiScope.h"
#include "document/Limits.h"
#include "document/PageObject.h"
#include "document/RectMath.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Window.h"

namespace {

bool IsPictureShaped(int kind) { return kind == OBJ_PICTURE || kind == OBJ_HOTSPOT || kind == OBJ_POLYGON_HOTSPOT; }

// The picture pixel under a page point, given the picture's top-left corner on the page.
bool PixelUnder(const ImageSlot& slot, int64_t px, int64_t py) {
  return slot.IsComplete() && px >= 0 && py >= 0 && px < slot.m_nWidth && py < slot.m_nHeight;
}

const BYTE* PixelAt(const ImageSlot& slot, int64_t px, int64_t py) {
  // Only valid after PixelUnder has accepted the point. Rows run without padding at three bytes a
  // pixel: in a picture 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 3 = 69.
  return slot.m_bits.data() + (static_cast<size_t>(py) * slot.m_nWidth + static_cast<size_t>(px)) * 3;
}

}  // namespace

BOOL CPageObject::HitTest(int x, int y, int nMargin, BOOL bExact) const {
  RECT r = docrect::Normalized(m_rect);
  if (nMargin != 0) r = docrect::Inflated(r, nMargin);
  // Left and top belong to the object, right and bottom do not: from 10 to 20, 10 is a hit and 20
  // a miss. Neighbours sharing an edge thus never both claim a point.
  const bool inside = r.left <= x && x < r.right && r.top <= y && y < r.bottom;
  if (!inside || !bExact) return inside ? TRUE : FALSE;

  if (IsAlphaButton()) return HitTestButtonAlpha(x, y);
  // The order decides which shape wins: a polygon goes before the opaque flag, the mask and the
  // key colour.
  if ((m_nKind == OBJ_PICTURE || m_nKind == OBJ_POLYGON || m_nKind == OBJ_POLYGON_HOTSPOT) && !m_ptsBase.empty())
    return HitTestPolygon(x, y);
  if (IsPictureShaped(m_nKind)) {
    if (m_bOpaque) return TRUE;
    if (m_bUseMask && m_images[2].IsComplete()) return HitTestMask(x, y);
    if (m_images[0].IsComplete()) return m_nFlag1 ? HitTestColorKey(x, y) : HitTestImageRect(x, y);
    return TRUE;
  }
  return TRUE;
}

BOOL CPageObject::HitTestImageRect(int x, int y) const {
  const ImageSlot& picture = GetDisplayedImage();
  // The view offset is where the picture's corner lies within the rectangle. With left at 100 and
  // a view of -30, a point at 110 falls on picture column 40.
  return PixelUnder(picture, int64_t(x) - m_rect.left - m_ptView.x, int64_t(y) - m_rect.top - m_ptView.y);
}

BOOL CPageObject::HitTestColorKey(int x, int y) const {
  const ImageSlot& picture = GetDisplayedImage();
  const int64_t px = int64_t(x) - m_rect.left - m_ptView.x, py = int64_t(y) - m_rect.top - m_ptView.y;
  if (!PixelUnder(picture, px, py)) return FALSE;
  const BYTE* p = PixelAt(picture, px, py);
  // The picture stores red first, so the bytes are packed into a COLORREF to compare with the key
  // colour, which counts as a miss.
  const COLORREF color = p[0] | (p[1] << 8) | (p[2] << 16);
  return color != m_clr1 ? TRUE : FALSE;
}

BOOL CPageObject::HitTestMask(int x, int y) const {
  const ImageSlot& mask = m_images[2];
  const int64_t px = int64_t(x) - m_rect.left - m_ptView.x, py = int64_t(y) - m_rect.top - m_ptView.y;
  if (!PixelUnder(mask, px, py)) return FALSE;
  // The first channel alone decides, with 128 and above as solid.
  return PixelAt(mask, px, py)[0] >= 128 ? TRUE : FALSE;
}

BOOL CPageObject::HitTestPolygon(int x, int y) const {
  const int64_t w = int64_t(m_rect.right) - m_rect.left, h = int64_t(m_rect.bottom) - m_rect.top;
  if (w <= 0 || h <= 0 || m_ptsPolygon.empty()) return FALSE;
  const int64_t px = int64_t(x) - m_rect.left, py = int64_t(y) - m_rect.top;
  // A point beyond the object's own bitmap (a margin reaches there) is a miss.
  if (px < 0 || py < 0 || px >= w || py >= h) return FALSE;
  if (px > doclimits::kMaxCoord || py > doclimits::kMaxCoord) return FALSE;  // beyond any page
  // The polygon is rasterised, white with a white outline on black, into one pixel
  // whose place on the object's bitmap is (px, py): the same pixel a bitmap of the
  // whole object would hold there.
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return FALSE;
  BOOL hit = FALSE;
  {
    docgdi::SavedDC saved(dc);
    // The pixel is cleared before the origin moves, because PatBlt takes logical coordinates and
    // would otherwise clear somewhere off the bitmap. The one-pixel bitmap a new memory DC starts
    // with is all that is needed.
    PatBlt(dc, 0, 0, 1, 1, BLACKNESS);
    // The shift brings logical (px, py) to device pixel (0, 0), the only one there is; the rest of
    // the polygon is clipped away.
    SetViewportOrgEx(dc, static_cast<int>(-px), static_cast<int>(-py), nullptr);
    SelectObject(dc, reinterpret_cast<HPEN>(GetStockObject(WHITE_PEN)));
    SelectObject(dc, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetPolyFillMode(dc, ALTERNATE);
    std::vector<POINT> pts(m_ptsPolygon);
    for (POINT& p : pts) p = POINT{docrect::Sat(p.x), docrect::Sat(p.y)};
    Polygon(dc, pts.data(), static_cast<int>(std::min<size_t>(pts.size(), 0x7FFFFFFF)));
    // GetPixel takes logical coordinates too, so it has to run while the shifted origin is still
    // in force.
    hit = (GetPixel(dc, static_cast<int>(px), static_cast<int>(py)) & 0xFFFFFF) != 0 ? TRUE : FALSE;
  }
  DeleteDC(dc);
  return hit;
}

BOOL CPageObject::HitTestButtonAlpha(int x, int y) const {
  const ImageSlot& atlas = m_images[0];
  // Until the atlas is complete there is no alpha to read, so the whole rectangle counts as a hit.
  if (!IsAlphaButton() || !atlas.IsComplete()) return TRUE;
  const int64_t w = atlas.m_nWidth, h = atlas.m_nHeight;
  // The button's top-left corner corresponds to the middle of the atlas: if that is 200 wide, a
  // point on the left edge reads column 100.
  const int64_t ax = int64_t(x) - std::min(m_rect.left, m_rect.right) + w / 2;
  const int64_t ay = int64_t(y) - std::min(m_rect.top, m_rect.bottom) + h / 2;
  if (ax < 0 || ay < 0 || ax >= w || ay >= h) return FALSE;
  // The alpha of state s is byte s of the pixel; a state beyond the three the atlas
  // holds reads the normal one, never the next pixel.
  const int s = m_nMouseState >= 0 && m_nMouseState <= 2 ? m_nMouseState : 0;
  return PixelAt(atlas, ax, ay)[s] > 10 ? TRUE : FALSE;
}

void CPageObject::CenterImage() {
  if (!m_images[0].IsComplete()) return;
  const ImageSlot& picture = GetDisplayedImage();
  const int64_t W = int64_t(m_rect.right) - m_rect.left, H = int64_t(m_rect.bottom) - m_rect.top;
  // The offset turns negative when the picture is larger than the box: a box of 100 with a picture
  // of 60 gives 20, with one of 140 it gives -19.
  m_ptView.x = docrect::Sat((W - picture.m_nWidth + 1) / 2);
  m_ptView.y = docrect::Sat((H - picture.m_nHeight + 1) / 2);
}

void CPageObject::SetScrollOffset(int x, int y) {
  if (IsCenteredView() || IsStretchedKeepAspect()) {
    CenterImage();
    return;
  }
  if (!m_images[0].IsComplete()) return;
  const ImageSlot& picture = GetDisplayedImage();
  auto clampView = [](int64_t v, int64_t picture, int64_t box) {
    // A larger picture may move until its far edge meets the box, a smaller one within the free
    // space: 300 in a box of 100 allows -200 to 0, and 60 allows 0 to 40.
    const int64_t low = picture > box ? box - picture : 0, high = picture > box ? 0 : box - picture;
    return static_cast<int>(std::clamp(v, std::min(low, high), std::max(low, high)));
  };
  const int nx = clampView(x, picture.m_nWidth, int64_t(m_rect.right) - m_rect.left);
  const int ny = clampView(y, picture.m_nHeight, int64_t(m_rect.bottom) - m_rect.top);
  // The bars are compared with the old view, so this must come before m_ptView is updated; an
  // unchanged position leaves its bar alone.
  if (nx != m_ptView.x && m_pHScroll) SetBarPosition(m_pHScroll, nx);
  if (ny != m_ptView.y && m_pVScroll) SetBarPosition(m_pVScroll, ny);
  m_ptView.x = nx;
  m_ptView.y = ny;
}

RECT CPageObject::GetBounds() const {
  RECT r = m_rect;
  RECT window, client;
  if (m_pHScroll && GetWindowRect(m_pHScroll, &window) && GetClientRect(m_pHScroll, &client))
    r.bottom = docrect::Sat(int64_t(r.bottom) + (window.bottom - window.top) - (client.bottom - client.top));
  if (m_pVScroll && GetWindowRect(m_pVScroll, &window) && GetClientRect(m_pVScroll, &client))
    r.right = docrect::Sat(int64_t(r.right) + (window.right - window.left) - (client.right - client.left));
  return r;
}

BOOL CPageObject::MeasureText() {
  if (m_nKind != OBJ_TEXT && m_nKind != OBJ_INPUT_BOX) return FALSE;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return FALSE;
  const RECT before = m_rect;
  // The drawing methods resize m_rect as they go, so drawing to a throwaway DC measures the text.
  // Calling them directly skips the visible and hidden tests in Draw, so hidden text is measured
  // too.
  if (m_nKind == OBJ_INPUT_BOX)
    DrawInputBox(dc);
  else if (IsTextSmoothed())
    DrawTextAntialiased(dc);
  else
    DrawText(dc);
  DeleteDC(dc);
  return docrect::Equal(before, m_rect) ? FALSE : TRUE;
}

SIZE CPageObject::MeasureExtent() {
  if (m_nKind == OBJ_TEXT) {
    SIZE extent{0, 0};
    if (m_strText.empty()) return extent;
    HDC screen = GetDC(nullptr);
    {
      docgdi::Selected<HFONT> font(screen, CreateFontIndirect(&m_logFont));
      size_t start = 0;
      for (;;) {
        const size_t lf = m_strText.find('\n', start);
        // As in SplitLines, the character before the line feed is left out, and a line feed right
        // at the start gives an empty line.
        const size_t end = lf == std::string::npos ? m_strText.size() : (lf > start ? lf - 1 : start);
        SIZE size{0, 0};
        GetTextExtentPoint32(screen, m_strText.data() + start, static_cast<int>(std::min<size_t>(end - start, 0x7FFFFFFF)),
                             &size);
        extent.cx = std::max(extent.cx, size.cx);
        extent.cy = docrect::Sat(int64_t(extent.cy) + size.cy);
        // A line feed that ends the text adds no further line to the height.
        if (lf == std::string::npos || lf + 1 >= m_strText.size()) break;
        start = lf + 1;
      }
    }
    ReleaseDC(nullptr, screen);
    return extent;
  }
  if (m_nKind == OBJ_VIDEO && m_pVideoWnd) {
    int size[2] = {0, 0};
    // If the video does not report a size, the object's rectangle is used below.
    if (VideoCommand(11, nullptr, size)) return SIZE{size[0], size[1]};
  }
  return SIZE{docrect::Sat(int64_t(m_rect.right) - m_rect.left), docrect::Sat(int64_t(m_rect.bottom) - m_rect.top)};
}
