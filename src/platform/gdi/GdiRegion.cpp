// The region calls. Regions are sets of pixels in device units.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/Raster.h"
#include "platform/gdi/Region.h"
#include "platform/win32/Gdi.h"

using platform::gdi::Find;
using platform::gdi::ObjectTable;
using platform::gdi::Region;
using platform::gdi::Region32;
using platform::gdi::Span;

namespace platform::gdi {

// Turns spans (rows ascending, spans within a row ascending and apart) into a region,
// letting runs of rows with the same spans become one band.
Region32 RegionFromSpans(const std::vector<Span>& spans) {
  // For example, rows 5 and 6 that each hold the span 2 to 8 become the single box (2, 5, 8, 7).
  // If row 7 holds 2 to 9, it starts a new band.
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(spans.size());
  size_t bandStart = 0;  // first box of the previous row's band
  size_t bandCount = 0;
  size_t i = 0;
  while (i < spans.size()) {
    const int y = spans[i].y;
    size_t j = i;
    while (j < spans.size() && spans[j].y == y) ++j;
    const size_t n = j - i;
    // A row can extend the band only if the band ends exactly at this row, so a skipped row forces
    // a new one. The test of bandCount keeps boxes[bandStart] from being read while boxes is still
    // empty.
    bool same = n == bandCount && bandCount > 0 && boxes[bandStart].y2 == y;
    for (size_t k = 0; same && k < n; ++k)
      same = boxes[bandStart + k].x1 == spans[i + k].x0 && boxes[bandStart + k].x2 == spans[i + k].x1;
    if (same) {
      for (size_t k = 0; k < n; ++k) boxes[bandStart + k].y2 = y + 1;
    } else {
      bandStart = boxes.size();
      bandCount = n;
      for (size_t k = i; k < j; ++k) boxes.push_back(pixman_box32_t{spans[k].x0, y, spans[k].x1, y + 1});
    }
    i = j;
  }
  Region32 r;
  if (!boxes.empty()) {
    // r is already initialised by its constructor, so it is finished before pixman sets it up
    // again. If that fails, r becomes an empty region, so that its destructor still finds a valid
    // one.
    pixman_region32_fini(r.Get());
    if (!pixman_region32_init_rects(r.Get(), boxes.data(), static_cast<int>(boxes.size()))) pixman_region32_init(r.Get());
  }
  return r;
}

}  // namespace platform::gdi

namespace {

HRGN AddRegion(const Region32& r) {
  return reinterpret_cast<HRGN>(ObjectTable::Add(std::make_unique<Region>(r)));
}

Region* RegionOf(HRGN h) { return Find<Region>(ToGdiObj(h)); }

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  // An inverted rectangle is the same rectangle ordered.
  return AddRegion(Region32(std::min(left, right), std::min(top, bottom), std::max(left, right),
                            std::max(top, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
  if (!pts || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  std::vector<Span> spans;
  // The call takes an array of point counts; &count with 1 passes a single polygon. A polygon that
  // covers no pixels gives no spans and thus an empty region, not a failure.
  platform::gdi::PolygonSpans(pts, &count, 1, fillMode, platform::kRasterMin, platform::kRasterMax, spans);
  return AddRegion(platform::gdi::RegionFromSpans(spans));
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD count, const RGNDATA* data) {
  if (!data || count < sizeof(RGNDATAHEADER)) return nullptr;
  const RGNDATAHEADER& h = data->rdh;
  if (h.dwSize < sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES) return nullptr;
  // The sum is done in 64 bits because nCount comes from the caller: 0x10000000 rectangles of 16
  // bytes would wrap to 0 in 32 bits and pass the check. After it, every rectangle lies within
  // count bytes.
  const uint64_t need = static_cast<uint64_t>(h.dwSize) + static_cast<uint64_t>(h.nCount) * sizeof(RECT);
  if (need > count) return nullptr;
  int dx = 0, dy = 0;
  if (xform) {
    // Only moves are supported; a scaled or turned region is refused.
    if (xform->eM11 != 1.0f || xform->eM22 != 1.0f || xform->eM12 != 0.0f || xform->eM21 != 0.0f) return nullptr;
    // The cast drops fractions towards zero, so a move of 2.7 becomes 2.
    dx = static_cast<int>(xform->eDx);
    dy = static_cast<int>(xform->eDy);
  }
  // The rectangles start after dwSize bytes, which may be more than the header struct known here.
  const auto* bytes = reinterpret_cast<const uint8_t*>(data) + h.dwSize;
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(h.nCount);
  for (DWORD i = 0; i < h.nCount; ++i) {
    RECT rc;
    std::memcpy(&rc, bytes + static_cast<size_t>(i) * sizeof(RECT), sizeof rc);
    // Empty and inverted rectangles are dropped, whereas CreateRectRgn puts the edges in order.
    if (rc.right > rc.left && rc.bottom > rc.top)
      boxes.push_back(pixman_box32_t{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy});
  }
  Region32 r;
  // The rectangles may overlap and come in any order, since pixman sorts and merges them. With
  // none left, r stays empty and is still a valid result.
  if (!boxes.empty()) {
    pixman_region32_fini(r.Get());
    if (!pixman_region32_init_rects(r.Get(), boxes.data(), static_cast<int>(boxes.size()))) return nullptr;
  }
  return AddRegion(r);
}

// A null data asks for the size: two boxes need 32 + 2 * 16 = 64 bytes. A buffer that is too small
// gives 0 and is not written to; success returns count as passed in, even if it exceeds the size
// needed.
DWORD GetRegionData(HRGN rgn, DWORD count, RGNDATA* data) {
  Region* r = RegionOf(rgn);
  if (!r) return 0;
  int n = 0;
  const pixman_box32_t* boxes = r->Data().Rects(&n);
  const DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER) + static_cast<size_t>(n) * sizeof(RECT));
  if (!data) return need;
  if (count < need) return 0;
  RGNDATAHEADER h{};
  h.dwSize = sizeof(RGNDATAHEADER);
  h.iType = RDH_RECTANGLES;
  h.nCount = static_cast<DWORD>(n);
  h.nRgnSize = static_cast<DWORD>(n) * sizeof(RECT);
  h.rcBound = r->Data().Bounds();
  std::memcpy(data, &h, sizeof h);
  auto* out = reinterpret_cast<uint8_t*>(data) + sizeof h;
  // Box edges carry over unchanged, as x2 and y2 lie just outside the box, like right and bottom
  // in a RECT. ExtCreateRegion reads this same layout.
  for (int i = 0; i < n; ++i) {
    const RECT rc{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2};
    std::memcpy(out + static_cast<size_t>(i) * sizeof(RECT), &rc, sizeof rc);
  }
  return count;
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  Region* r = RegionOf(rgn);
  if (!r) return FALSE;
  r->Data().SetRect(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
  return TRUE;
}

// dest must already name a region, whose content is replaced while the handle stays the same.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  Region* d = RegionOf(dest);
  Region* a = RegionOf(src1);
  if (!d || !a) return ERROR;
  // Copying is handled before src2 is looked up, so src2 may be null in this mode.
  if (mode == RGN_COPY) {
    d->Data() = a->Data();
    return d->Data().Complexity();
  }
  Region* b = RegionOf(src2);
  if (!b) return ERROR;
  // The work is done on a copy because dest may be the same region as src1 or src2. It also leaves
  // dest unchanged when the mode is unknown.
  Region32 result = a->Data();
  switch (mode) {
    case RGN_AND: result.Intersect(b->Data()); break;
    case RGN_OR: result.Union(b->Data()); break;
    case RGN_XOR: result.Xor(b->Data()); break;
    case RGN_DIFF: result.Subtract(b->Data()); break;
    default: return ERROR;
  }
  d->Data() = result;
  return d->Data().Complexity();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  Region* r = RegionOf(rgn);
  if (!r) return ERROR;
  r->Data().Translate(dx, dy);
  return r->Data().Complexity();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  Region* ra = RegionOf(a);
  Region* rb = RegionOf(b);
  // An invalid handle equals nothing, not even itself.
  if (!ra || !rb) return FALSE;
  return ra->Data().Equals(rb->Data()) ? TRUE : FALSE;
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  Region* r = RegionOf(rgn);
  return r && r->Data().Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* rect) {
  Region* r = RegionOf(rgn);
  if (!r || !rect) return FALSE;
  // The corners are ordered first, so an inverted rectangle tests the same area as the ordered
  // one.
  const RECT rc{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom), std::max(rect->left, rect->right),
                std::max(rect->top, rect->bottom)};
  return r->Data().Overlaps(rc) ? TRUE : FALSE;
}

int GetRgnBox(HRGN rgn, LPRECT rect) {
  Region* r = RegionOf(rgn);
  // On ERROR the caller's rectangle is left untouched.
  if (!r || !rect) return ERROR;
  *rect = r->Data().Bounds();
  return r->Data().Complexity();
}
