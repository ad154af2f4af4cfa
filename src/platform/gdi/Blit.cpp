/*
 * Fills and copies pixels between device contexts, combining pattern, source and destination by a
 * ternary raster operation. BitBlt goes through StretchBlt, which hands operations without a
 * source to PatBlt, does unscaled transfers between two different surfaces itself and leaves the
 * rest to StretchToDevice. The entry points turn logical coordinates into device pixels first; the
 * code below them works in device pixels, limited by the destination's clip. Source rows are read
 * through SurfaceSource, which converts between monochrome and colour where the two contexts
 * differ.
 */
#include "platform/gdi/Blit.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/Brush.h"
#include "platform/gdi/Paint.h"
#include "platform/gdi/PixelOps.h"
#include "platform/win32/Gdi.h"

namespace platform::gdi {

namespace {

// The top byte of a pixel holds no colour. Masking it off stops the inverting operations from
// leaving ones there.
constexpr uint32_t kRgbMask = 0x00FFFFFFu;

// Each set bit i of the code adds one combination of inputs: bit 2 of i stands for the pattern,
// bit 1 for the source, bit 0 for the destination. 0xCC has bits 2, 3, 6 and 7 set, the four whose
// source bit is on, so the result is the source alone.
inline uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (code & (1u << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r & kRgbMask;
}

}  // namespace

// Combines n pixels in place. The common codes have their own loops and the others go through
// Rop3. src may be null only for a code that does not use the source, since the copy and mixing
// cases read it unchecked.
void ApplyRop(uint8_t code, uint32_t* dst, const uint32_t* src, uint32_t p, int n) {
  if (n <= 0) return;
  const size_t count = static_cast<size_t>(n);
  switch (code) {
    case 0x00: FillPixels(dst, count, 0u); return;
    case 0xFF: FillPixels(dst, count, kRgbMask); return;
    case 0xCC: CopyPixels(dst, src, count); return;
    case 0xF0: FillPixels(dst, count, p & kRgbMask); return;
    case 0x33: for (int i = 0; i < n; ++i) dst[i] = ~src[i] & kRgbMask; return;
    case 0x88: for (int i = 0; i < n; ++i) dst[i] = (dst[i] & src[i]) & kRgbMask; return;
    case 0xEE: for (int i = 0; i < n; ++i) dst[i] = (dst[i] | src[i]) & kRgbMask; return;
    case 0x66: for (int i = 0; i < n; ++i) dst[i] = (dst[i] ^ src[i]) & kRgbMask; return;
    case 0x5A: for (int i = 0; i < n; ++i) dst[i] = (dst[i] ^ p) & kRgbMask; return;
    case 0x55: for (int i = 0; i < n; ++i) dst[i] = ~dst[i] & kRgbMask; return;
    case 0xAA: return;
    default:
      for (int i = 0; i < n; ++i) dst[i] = Rop3(code, p, src ? src[i] : 0u, dst[i]);
      return;
  }
}

namespace {

// For each destination index i in [0, dn): the source range [first, last) it
// samples: one pixel (the one under its centre) when nearest, else the pixels of its
// footprint. Mirrored maps run backwards.
struct AxisMap {
  // Both are indexed from the start of the clipped run, not from destination index 0.
  std::vector<int> first, last;
};

// Fills the map for destination indices begin to end only, but computes it from the full sizes dn
// and sn, so clipping never changes which source pixel a destination pixel shows. dn must not be
// zero.
void BuildAxis(int dn, int sn, bool mirror, bool footprint, int begin, int end, AxisMap& m) {
  m.first.resize(static_cast<size_t>(end - begin));
  m.last.resize(static_cast<size_t>(end - begin));
  for (int i = begin; i < end; ++i) {
    int a, b;
    if (footprint) {
      // The ranges adjoin, so no source pixel is dropped or used twice: 10 pixels onto 4 give
      // [0,2), [2,5), [5,7) and [7,10). The product is taken in 64 bits so that large sizes do not
      // overflow.
      a = static_cast<int>(static_cast<int64_t>(i) * sn / dn);
      b = static_cast<int>(static_cast<int64_t>(i + 1) * sn / dn);
      if (b <= a) b = a + 1;
    } else {
      // The centre of pixel i is at i + 1/2, doubled here to stay in integers: 6 source pixels
      // onto 2 pick 6/4 = 1 and 18/4 = 4.
      a = static_cast<int>((2 * static_cast<int64_t>(i) + 1) * sn / (2 * static_cast<int64_t>(dn)));
      b = a + 1;
    }
    // Flipping a half-open range swaps its ends: with sn 10, [0,2) becomes [8,10).
    if (mirror) {
      const int ma = sn - b, mb = sn - a;
      a = ma;
      b = mb;
    }
    m.first[static_cast<size_t>(i - begin)] = a;
    m.last[static_cast<size_t>(i - begin)] = b;
  }
}

}  // namespace

// Works out the clipped destination rectangle and a source map for each axis, then builds the
// source pixels row by row and applies the operation through the clip boxes. Negative sizes extend
// left or up from the given corner.
void StretchToDevice(DeviceContext& dst, int dx, int dy, int dw, int dh, PixelSource& src, int sx, int sy, int sw,
                     int sh, uint8_t code, uint32_t pattern) {
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  // A width of -40 at 100 covers 60 to 100. The sum is 64-bit because corner plus size may exceed
  // an int.
  const int64_t dLeft = dw > 0 ? dx : static_cast<int64_t>(dx) + dw, dTop = dh > 0 ? dy : static_cast<int64_t>(dy) + dh;
  const int adw = std::abs(dw), adh = std::abs(dh), asw = std::abs(sw), ash = std::abs(sh);
  const int sLeft = sw > 0 ? sx : sx + sw, sTop = sh > 0 ? sy : sy + sh;
  // Two negative sizes cancel out; only a differing sign mirrors.
  const bool mirrorX = (dw < 0) != (sw < 0), mirrorY = (dh < 0) != (sh < 0);
  const int mode = dst.State().stretchMode;
  // Decided for each axis alone: footprints matter only where the image shrinks, and COLORONCOLOR
  // simply drops the surplus pixels.
  const bool footX = asw > adw && mode != COLORONCOLOR, footY = ash > adh && mode != COLORONCOLOR;

  const RECT clip = dst.ClipBoxDevice();
  const int X0 = static_cast<int>(std::max<int64_t>(dLeft, clip.left));
  const int X1 = static_cast<int>(std::min<int64_t>(dLeft + adw, clip.right));
  const int Y0 = static_cast<int>(std::max<int64_t>(dTop, clip.top));
  const int Y1 = static_cast<int>(std::min<int64_t>(dTop + adh, clip.bottom));
  if (X0 >= X1 || Y0 >= Y1) return;

  AxisMap mx, my;
  BuildAxis(adw, asw, mirrorX, footX, static_cast<int>(X0 - dLeft), static_cast<int>(X1 - dLeft), mx);
  BuildAxis(adh, ash, mirrorY, footY, static_cast<int>(Y0 - dTop), static_cast<int>(Y1 - dTop), my);
  // Columns whose samples lie in the source; the map is monotonic, so they are one run.
  const int n = X1 - X0;
  // Starts as an empty run, so that no usable column leaves v0 >= v1.
  int v0 = n, v1 = 0;
  for (int k = 0; k < n; ++k) {
    const int a = mx.first[static_cast<size_t>(k)] + sLeft, b = mx.last[static_cast<size_t>(k)] + sLeft;
    // A footprint partly outside the source drops the whole column, and its destination pixels
    // stay as they were.
    if (a >= 0 && b <= src.Width()) {
      v0 = std::min(v0, k);
      v1 = std::max(v1, k + 1);
    }
  }
  if (v0 >= v1) return;

  std::vector<uint32_t> row(static_cast<size_t>(n));
  std::vector<uint32_t> accR, accG, accB;
  std::vector<uint32_t> cnt;
  if (mode == HALFTONE && (footX || footY)) {
    accR.resize(static_cast<size_t>(n));
    accG.resize(static_cast<size_t>(n));
    accB.resize(static_cast<size_t>(n));
    cnt.resize(static_cast<size_t>(n));
  }
  std::vector<int> colIndex(static_cast<size_t>(n));
  for (int k = v0; k < v1; ++k) colIndex[static_cast<size_t>(k)] = mx.first[static_cast<size_t>(k)] + sLeft;

  const Region32& region = dst.EffectiveClip();
  int nBoxes = 0;
  const pixman_box32_t* boxes = region.Rects(&nBoxes);
  Surface& out = dst.GetSurface();
  // No source row matches -1, as negative rows are skipped before the comparison.
  int cachedFirst = -1, cachedLast = -1;

  // A plain nearest copy into one clip rectangle goes straight into the destination:
  // each source row is gathered once, into the first row that shows it, and the rows
  // after it that show it again copy that row.
  const bool direct = !footX && !footY && code == 0xCC && nBoxes == 1;
  const bool sameWidth = adw == asw && !mirrorX;
  uint32_t* lastRow = nullptr;
  for (int y = Y0; y < Y1; ++y) {
    const int ra = my.first[static_cast<size_t>(y - Y0)] + sTop, rb = my.last[static_cast<size_t>(y - Y0)] + sTop;
    // Rows sampled outside the source leave the destination untouched.
    if (ra < 0 || rb > src.Height()) continue;
    if (direct) {
      uint32_t* d = out.Row(y) + X0;
      // At double height, two destination rows show each source row; the second is copied from the
      // first, without reading or converting the source again.
      if (ra == cachedFirst && lastRow) {
        CopyPixels(d + v0, lastRow + v0, static_cast<size_t>(v1 - v0));
      } else {
        const uint32_t* s = src.Row(ra);
        if (sameWidth) {
          // One source column a destination column: the row is one run of pixels.
          CopyPixels(d + v0, s + colIndex[static_cast<size_t>(v0)], static_cast<size_t>(v1 - v0));
        } else {
          const int* idx = colIndex.data();
          for (int k = v0; k < v1; ++k) d[k] = s[idx[k]];
        }
        cachedFirst = ra;
      }
      lastRow = d;
      continue;
    }
    // row holds source pixels before the raster operation, so it can serve several destination
    // rows even when the operation mixes in what each already contains.
    if (ra != cachedFirst || rb != cachedLast) {
      cachedFirst = ra;
      cachedLast = rb;
      if (!footX && !footY) {
        // Nearest: one gather per source row.
        const uint32_t* s = src.Row(ra);
        for (int k = v0; k < v1; ++k) row[static_cast<size_t>(k)] = s[colIndex[static_cast<size_t>(k)]];
      } else if (mode == HALFTONE) {
        std::fill(accR.begin(), accR.end(), 0u);
        std::fill(accG.begin(), accG.end(), 0u);
        std::fill(accB.begin(), accB.end(), 0u);
        std::fill(cnt.begin(), cnt.end(), 0u);
        // Sums every source pixel of the footprint, with a count per column because neighbouring
        // footprints may differ in width.
        for (int r = ra; r < rb; ++r) {
          const uint32_t* s = src.Row(r);
          for (int k = v0; k < v1; ++k) {
            const int a = mx.first[static_cast<size_t>(k)] + sLeft, b = mx.last[static_cast<size_t>(k)] + sLeft;
            for (int c = a; c < b; ++c) {
              accR[static_cast<size_t>(k)] += (s[c] >> 16) & 0xFF;
              accG[static_cast<size_t>(k)] += (s[c] >> 8) & 0xFF;
              accB[static_cast<size_t>(k)] += s[c] & 0xFF;
              ++cnt[static_cast<size_t>(k)];
            }
          }
        }
        for (int k = v0; k < v1; ++k) {
          // Adding half the count rounds to nearest: a sum of 7 over 2 pixels gives 4. The count
          // is not zero, since each range has at least one pixel.
          const uint32_t c = cnt[static_cast<size_t>(k)], h = c / 2;
          row[static_cast<size_t>(k)] = (((accR[static_cast<size_t>(k)] + h) / c) << 16) |
                                        (((accG[static_cast<size_t>(k)] + h) / c) << 8) |
                                        ((accB[static_cast<size_t>(k)] + h) / c);
        }
      } else {
        // BLACKONWHITE keeps black by AND-ing what it drops, WHITEONBLACK keeps white by OR-ing.
        const bool andMode = mode != WHITEONBLACK;
        // Starts from the value that changes nothing: all ones for AND, zero for OR.
        for (int k = v0; k < v1; ++k) row[static_cast<size_t>(k)] = andMode ? kRgbMask : 0u;
        for (int r = ra; r < rb; ++r) {
          const uint32_t* s = src.Row(r);
          for (int k = v0; k < v1; ++k) {
            const int a = mx.first[static_cast<size_t>(k)] + sLeft, b = mx.last[static_cast<size_t>(k)] + sLeft;
            uint32_t v = row[static_cast<size_t>(k)];
            for (int c = a; c < b; ++c) v = andMode ? (v & s[c]) : (v | s[c]);
            row[static_cast<size_t>(k)] = v & kRgbMask;
          }
        }
      }
    }
    // Write the row through every clip box of its band.
    const pixman_box32_t* b =
        std::upper_bound(boxes, boxes + nBoxes, y, [](int yy, const pixman_box32_t& bx) { return yy < bx.y2; });
    uint32_t* drow = out.Row(y);
    // The boxes lie in bands from top to bottom, so those from the first one ending below y, while
    // they start at or above it, are the ones covering this row.
    for (; b != boxes + nBoxes && b->y1 <= y; ++b) {
      const int a = std::max<int>(X0 + v0, b->x1), e = std::min<int>(X0 + v1, b->x2);
      if (a < e) ApplyRop(code, drow + a, row.data() + (a - X0), pattern, e - a);
    }
  }
}

namespace {

// A context's pixels as a source for another context, converted to its form.
class SurfaceSource : public PixelSource {
 public:
  enum class Convert { None, MonoToColor, ColorToMono };
  // zero and one serve only MonoToColor, key only ColorToMono. The surface is held by reference
  // and must outlive this object.
  SurfaceSource(const Surface& s, Convert conv, uint32_t zero, uint32_t one, uint32_t key)
      : m_s(s), m_conv(conv), m_zero(zero), m_one(one), m_key(key), m_buf(conv == Convert::None ? 0 : s.Width()) {}
  int Width() const override { return m_s.Width(); }
  int Height() const override { return m_s.Height(); }
  // A converted row lives in the one shared buffer and is overwritten by the next call, so use it
  // before asking for another. Without conversion the pointer goes straight into the surface.
  const uint32_t* Row(int y) override {
    const uint32_t* r = m_s.Row(y);
    switch (m_conv) {
      case Convert::None: return r;
      case Convert::MonoToColor:
        for (int x = 0; x < m_s.Width(); ++x) m_buf[static_cast<size_t>(x)] = (r[x] & kRgbMask) ? m_one : m_zero;
        return m_buf.data();
      case Convert::ColorToMono:
        for (int x = 0; x < m_s.Width(); ++x)
          m_buf[static_cast<size_t>(x)] = (r[x] & kRgbMask) == m_key ? kRgbMask : 0u;
        return m_buf.data();
    }
    return r;
  }

 private:
  const Surface& m_s;
  Convert m_conv;
  uint32_t m_zero, m_one, m_key;
  std::vector<uint32_t> m_buf;
};

// How pixels of src become pixels of dst: monochrome sources take the destination's
// text colour for 0 and background colour for 1; colour sources on a monochrome
// destination become 1 where they equal the source's background colour, else 0.
SurfaceSource MakeSource(DeviceContext& dst, DeviceContext& src, const Surface& pixels) {
  const bool dMono = dst.GetSurface().IsMono(), sMono = src.GetSurface().IsMono();
  if (sMono && !dMono)
    return SurfaceSource(pixels, SurfaceSource::Convert::MonoToColor, dst.PixelForColor(dst.TextColor()),
                         dst.PixelForColor(dst.BkColor()), 0);
  if (!sMono && dMono)
    return SurfaceSource(pixels, SurfaceSource::Convert::ColorToMono, 0, 0, src.PixelForColor(src.BkColor()) & kRgbMask);
  return SurfaceSource(pixels, SurfaceSource::Convert::None, 0, 0, 0);
}

// The brush pixel of a context; false when the brush draws nothing.
bool PatternPixel(DeviceContext& dc, uint32_t* p) {
  const Brush* b = ActiveBrush(dc);
  if (!b) return false;
  *p = dc.PixelForColor(b->Color());
  return true;
}

// A copy of a surface, for transfers whose source and destination share memory.
std::shared_ptr<Surface> Snapshot(const Surface& s) {
  auto copy = Surface::Create(s.Width(), s.Height(), s.GetFormat());
  if (!copy) return nullptr;
  for (int y = 0; y < s.Height(); ++y) std::memcpy(copy->Row(y), s.Row(y), static_cast<size_t>(s.Width()) * 4);
  return copy;
}

}  // namespace

}  // namespace platform::gdi

using platform::Surface;
using platform::gdi::DcFromHandle;
using platform::gdi::DeviceContext;

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return FALSE;
  const uint8_t code = platform::gdi::RopCode(rop);
  // ApplyRop is given no source below, so codes that need one are refused.
  if (platform::gdi::RopUsesSource(code)) return FALSE;
  uint32_t pattern = 0;
  // A brush that draws nothing still counts as success.
  if (platform::gdi::RopUsesPattern(code) && !platform::gdi::PatternPixel(*dc, &pattern)) return TRUE;
  const RECT r = dc->ToDeviceRect(RECT{x, y, x + width, y + height});
  const platform::gdi::Region32& clip = dc->EffectiveClip();
  int n = 0;
  const pixman_box32_t* boxes = clip.Rects(&n);
  Surface& s = dc->GetSurface();
  for (int i = 0; i < n; ++i) {
    const int x0 = std::max<int>(r.left, boxes[i].x1), x1 = std::min<int>(r.right, boxes[i].x2);
    const int y0 = std::max<int>(r.top, boxes[i].y1), y1 = std::min<int>(r.bottom, boxes[i].y2);
    if (x0 >= x1) continue;
    for (int yy = y0; yy < y1; ++yy) platform::gdi::ApplyRop(code, s.Row(yy) + x0, nullptr, pattern, x1 - x0);
  }
  return TRUE;
}

// Picks the path by comparing device sizes, so a transfer whose logical sizes differ can still be
// a plain 1:1 copy.
BOOL StretchBlt(HDC hdc, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
  DeviceContext* dst = DcFromHandle(hdc);
  if (!dst) return FALSE;
  const uint8_t code = platform::gdi::RopCode(rop);
  // Comes before the source lookup, so hsrc need not be valid for these operations.
  if (!platform::gdi::RopUsesSource(code)) return PatBlt(hdc, x, y, width, height, rop);
  DeviceContext* src = DcFromHandle(hsrc);
  if (!src) return FALSE;
  uint32_t pattern = 0;
  if (platform::gdi::RopUsesPattern(code) && !platform::gdi::PatternPixel(*dst, &pattern)) return TRUE;

  // Converting both corners, rather than the sizes, gives signed device extents that carry any
  // flip.
  const POINT d0 = dst->ToDevice(x, y), d1 = dst->ToDevice(x + width, y + height);
  const POINT s0 = src->ToDevice(xSrc, ySrc), s1 = src->ToDevice(xSrc + srcWidth, ySrc + srcHeight);
  const int dw = d1.x - d0.x, dh = d1.y - d0.y, sw = s1.x - s0.x, sh = s1.y - s0.y;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return TRUE;

  Surface& dSurf = dst->GetSurface();
  // Holds a reference to the source surface for the length of the transfer.
  std::shared_ptr<Surface> keep = src->SurfacePtr();
  const bool shared = keep.get() == &dSurf;

  if (dw == sw && dh == sh && !shared) {
    // 1:1 without overlap: straight row copies.
    const int left = std::min(d0.x, d1.x), top = std::min(d0.y, d1.y);
    const int sLeft = std::min(s0.x, s1.x), sTop = std::min(s0.y, s1.y);
    const int w = std::abs(dw), h = std::abs(dh);
    const bool mirror = (dw < 0) != (sw < 0) || (dh < 0) != (sh < 0);
    if (!mirror) {
      platform::gdi::SurfaceSource source = platform::gdi::MakeSource(*dst, *src, *keep);
      // The destination rectangle limited to where the source has pixels.
      const int ox = left - sLeft, oy = top - sTop;
      // ox, oy is where source pixel (0,0) lands. With left 50, sLeft 10 and a source 32 wide, ox
      // is 40 and the columns end at 72 or sooner.
      const int rx0 = std::max(left, ox), ry0 = std::max(top, oy);
      const int rx1 = std::min(left + w, ox + keep->Width()), ry1 = std::min(top + h, oy + keep->Height());
      int n = 0;
      const pixman_box32_t* boxes = dst->EffectiveClip().Rects(&n);
      // Only surfaces of the same kind can be copied raw; mixed kinds need the conversion in
      // source.
      const bool plainCopy = code == 0xCC && !dSurf.IsMono() == !keep->IsMono();
      for (int i = 0; i < n; ++i) {
        const int x0 = std::max<int>(rx0, boxes[i].x1), x1 = std::min<int>(rx1, boxes[i].x2);
        const int y0 = std::max<int>(ry0, boxes[i].y1), y1 = std::min<int>(ry1, boxes[i].y2);
        if (x0 >= x1 || y0 >= y1) continue;
        if (plainCopy) {
          platform::gdi::CopyRows(dSurf, x0, y0, *keep, x0 - ox, y0 - oy, x1 - ox, y1 - oy);
          continue;
        }
        for (int yy = y0; yy < y1; ++yy)
          platform::gdi::ApplyRop(code, dSurf.Row(yy) + x0, source.Row(yy - oy) + (x0 - ox), pattern, x1 - x0);
      }
      return TRUE;
    }
  }
  // Scaled, mirrored, or within one surface: through the scaling engine, from a copy
  // when the surfaces are the same.
  std::shared_ptr<Surface> pixels = shared ? platform::gdi::Snapshot(*keep) : keep;
  if (!pixels) return FALSE;
  // The signed sizes go on unchanged, as StretchToDevice reads the mirroring from them.
  platform::gdi::SurfaceSource source = platform::gdi::MakeSource(*dst, *src, *pixels);
  platform::gdi::StretchToDevice(*dst, d0.x, d0.y, dw, dh, source, s0.x, s0.y, sw, sh, code, pattern);
  return TRUE;
}

// Equal logical sizes may still scale, when the two contexts map them to different device sizes.
BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, DWORD rop) {
  return StretchBlt(hdc, x, y, width, height, hsrc, xSrc, ySrc, width, height, rop);
}
