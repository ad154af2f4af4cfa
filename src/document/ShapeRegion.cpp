/*
 * Builds GDI regions from pixel data or from a polygon. RegionFromPixels cuts each row into runs
 * of pixels that differ from a key value and hands them to RegionBuilder, which turns them into
 * regions batch by batch and joins these. RegionFromPolygon draws the polygon's edges into a byte
 * grid, sends that through RegionFromPixels and adds the outline to the filled polygon. The caller
 * owns the region returned; null means that none could be made.
 */
#include "document/ShapeRegion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "document/Limits.h"
#include "platform/win32/GlobalMemory.h"

namespace {

// The collection buffer grows by this many rectangles.
constexpr DWORD kGrowRects = 100;
// Rectangles collected before they become a region and join the result.
constexpr DWORD kBatchRects = 2000;

void ResetHeader(RGNDATAHEADER& h) {
  h.dwSize = sizeof(RGNDATAHEADER);
  h.iType = RDH_RECTANGLES;
  h.nCount = 0;
  h.nRgnSize = 0;
  // The bounds start inside out so that the first rectangle's min and max replace them; 0 is low
  // enough for right and bottom because the scan yields no negative coordinates.
  h.rcBound = RECT{2147483647, 2147483647, 0, 0};
}

// Rectangles collected in a movable global block, made into regions in batches and
// joined into one.
class RegionBuilder {
 public:
  ~RegionBuilder() {
    if (m_hData) GlobalFree(m_hData);
    if (m_hResult) DeleteObject(m_hResult);
  }

  bool Open() {
    m_nCapacity = kGrowRects;
    m_hData = GlobalAlloc(GMEM_MOVEABLE, BufferSize(m_nCapacity));
    if (!m_hData) return false;
    auto* data = static_cast<RGNDATA*>(GlobalLock(m_hData));
    ResetHeader(data->rdh);
    GlobalUnlock(m_hData);
    return true;
  }

  bool Add(int left, int top, int right, int bottom) {
    auto* data = static_cast<RGNDATA*>(GlobalLock(m_hData));
    if (data->rdh.nCount >= m_nCapacity) {
      // The block must be unlocked before it may move. If growing fails, m_hData still names the
      // old block and the destructor frees it. Rectangle 101 raises the capacity to 200, and
      // flushing at kBatchRects keeps it from passing 2000.
      GlobalUnlock(m_hData);
      HGLOBAL grown = GlobalReAlloc(m_hData, BufferSize(m_nCapacity + kGrowRects), GMEM_MOVEABLE);
      if (!grown) return false;
      m_hData = grown;
      m_nCapacity += kGrowRects;
      data = static_cast<RGNDATA*>(GlobalLock(m_hData));
    }
    RGNDATAHEADER& h = data->rdh;
    const RECT rc{left, top, right, bottom};
    std::memcpy(data->Buffer + sizeof(RECT) * h.nCount, &rc, sizeof rc);
    ++h.nCount;
    h.rcBound.left = std::min<LONG>(h.rcBound.left, left);
    h.rcBound.top = std::min<LONG>(h.rcBound.top, top);
    h.rcBound.right = std::max<LONG>(h.rcBound.right, right);
    h.rcBound.bottom = std::max<LONG>(h.rcBound.bottom, bottom);
    const bool full = h.nCount >= kBatchRects;
    GlobalUnlock(m_hData);
    return !full || Flush();
  }

  // Makes a region of what the buffer holds, joins it to the result and empties the
  // buffer.
  bool Flush() {
    auto* data = static_cast<RGNDATA*>(GlobalLock(m_hData));
    // Counts only the filled rectangles, not the spare capacity: three of them give 32 + 3 * 16 =
    // 80 bytes.
    const DWORD size = static_cast<DWORD>(sizeof(RGNDATAHEADER) + sizeof(RECT) * data->rdh.nCount);
    HRGN part = ExtCreateRegion(nullptr, size, data);
    ResetHeader(data->rdh);
    GlobalUnlock(m_hData);
    if (!part) return false;
    // The first part becomes the result itself, so it must not be deleted; later parts are merged
    // into it and then freed.
    if (!m_hResult) {
      m_hResult = part;
      return true;
    }
    const int joined = CombineRgn(m_hResult, m_hResult, part, RGN_OR);
    DeleteObject(part);
    return joined != ERROR;
  }

  HRGN Take() {
    HRGN r = m_hResult;
    // Clearing the member hands ownership to the caller; otherwise the destructor would delete the
    // region just returned.
    m_hResult = nullptr;
    return r;
  }

 private:
  static SIZE_T BufferSize(DWORD rects) { return sizeof(RGNDATAHEADER) + sizeof(RECT) * static_cast<SIZE_T>(rects); }

  HGLOBAL m_hData = nullptr;
  DWORD m_nCapacity = 0;
  HRGN m_hResult = nullptr;
};

}  // namespace

// Compares only the first byte of each pixel with the key and expects rows without padding. Key 10
// with tolerance 5 leaves out values 5 to 15.
HRGN RegionFromPixels(const BYTE* pixels, int width, int height, BYTE bytesPerPixel, BYTE key, int tolerance) {
  if (!pixels || width < 1 || height < 1 || bytesPerPixel == 0) return nullptr;
  RegionBuilder builder;
  if (!builder.Open()) return nullptr;
  const int64_t low = int64_t(key) - tolerance, high = int64_t(key) + tolerance;
  const size_t step = bytesPerPixel;
  const size_t rowBytes = static_cast<size_t>(width) * step;
  for (int y = 0; y < height; ++y) {
    const BYTE* row = pixels + rowBytes * static_cast<size_t>(y);
    int x = 0;
    while (x < width) {
      const int start = x;
      while (x < width) {
        const int v = row[static_cast<size_t>(x) * step];
        if (v >= low && v <= high) break;
        ++x;
      }
      // Adjacent key pixels give empty runs, which are skipped. In a row of four with the key at x
      // = 2, the runs are 0 to 2 and 3 to 4, right edges excluded.
      if (x > start && !builder.Add(start, y, x, y + 1)) return nullptr;
      ++x;  // past the transparent pixel that ended the run
    }
  }
  if (!builder.Flush()) return nullptr;
  return builder.Take();
}

HRGN RegionFromPolygon(const POINT* points, int count) {
  if (!points || count < 1) return nullptr;
  HRGN polygon = CreatePolygonRgn(points, count, ALTERNATE);
  if (!polygon) return nullptr;

  int64_t minX = points[0].x, minY = points[0].y, maxX = minX, maxY = minY;
  for (int i = 1; i < count; ++i) {
    minX = std::min<int64_t>(minX, points[i].x);
    minY = std::min<int64_t>(minY, points[i].y);
    maxX = std::max<int64_t>(maxX, points[i].x);
    maxY = std::max<int64_t>(maxY, points[i].y);
  }
  // Sides up to 2^32 and their product fit 64 bits; a grid beyond the cap is
  // treated as one that cannot be allocated.
  const uint64_t w = static_cast<uint64_t>(maxX - minX + 1), h = static_cast<uint64_t>(maxY - minY + 1);
  constexpr uint64_t most = doclimits::kMaxOutlineCells;
  // Each side is tested first so that the product is formed only from sides within the cap.
  // Without a grid the plain polygon is still a usable result.
  if (w > most || h > most || w * h > most) return polygon;
  std::vector<BYTE> grid;
  try {
    grid.assign(static_cast<size_t>(w * h), 0);
  } catch (const std::bad_alloc&) {
    return polygon;
  }

  for (int i = 0; i + 1 < count; ++i) {
    const double x0 = static_cast<double>(points[i].x - minX), y0 = static_cast<double>(points[i].y - minY);
    const double dx = static_cast<double>(int64_t(points[i + 1].x) - points[i].x);
    const double dy = static_cast<double>(int64_t(points[i + 1].y) - points[i].y);
    // One step per cell along the longer axis leaves no gaps: from (0,0) to (4,2), n is 4 and the
    // cells are (0,0), (1,1), (2,1) and (3,2). The end point is left to the edge that starts
    // there.
    const int64_t n = static_cast<int64_t>(std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy));
    // A repeated point has no length and would divide by zero below.
    if (n == 0) continue;
    const double sx = dx / static_cast<double>(n), sy = dy / static_cast<double>(n);
    double fx = x0, fy = y0;
    for (int64_t k = 0; k < n; ++k, fx += sx, fy += sy) {
      // Positions lie in the grid; rounding keeps them there.
      const uint64_t cx = std::min<uint64_t>(static_cast<uint64_t>(std::max(0.0, fx + 0.5)), w - 1);
      const uint64_t cy = std::min<uint64_t>(static_cast<uint64_t>(std::max(0.0, fy + 0.5)), h - 1);
      grid[static_cast<size_t>(cy * w + cx)] = 255;
    }
  }

  // Unmarked cells equal key 0 and drop out, so only cells set to 255 form the outline.
  HRGN outline = RegionFromPixels(grid.data(), static_cast<int>(w), static_cast<int>(h), 1, 0, 0);
  if (outline) {
    // The grid starts at 0,0, so the outline has to move back to the polygon's own coordinates
    // before the two are joined.
    OffsetRgn(outline, static_cast<int>(minX), static_cast<int>(minY));
    CombineRgn(polygon, polygon, outline, RGN_OR);
    DeleteObject(outline);
  }
  return polygon;
}
