// Picture transforms: resizing, rotating by any angle, zooming, moving and restoring the
// picture of a page object. Every operation ends in Transform, which starts again from
// the stored picture, mask and base polygon (so repeated rotations never blur), keeps
// the rotation origin fixed on the page and returns the new placement.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "document/GdiScope.h"
#include "document/Limits.h"
#include "document/PageObject.h"
#include "document/RectMath.h"
#include "imaging/ImageLib.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/GlobalMemory.h"

namespace {

// Degrees to radians with the factor the format has always used, not the exact pi.
constexpr double kDegToRad = 3.14159 / 180;

// Sine and cosine of an angle in degrees; the four right angles are exact.
void SinCos(double degrees, double& s, double& c) {
  // Exact values matter here: with this factor the cosine of 90 degrees would come out near
  // 0.0000013 rather than 0, and a right-angle turn would mix neighbouring pixels.
  if (degrees == 0) {
    s = 0, c = 1;
  } else if (degrees == 90) {
    s = 1, c = 0;
  } else if (degrees == 180) {
    s = 0, c = -1;
  } else if (degrees == 270) {
    s = -1, c = 0;
  } else {
    s = std::sin(degrees * kDegToRad);
    c = std::cos(degrees * kDegToRad);
  }
}

// An angle outside 0 up to 360 brought into it, keeping its fraction, in floating point
// all the way (no whole-number conversion can overflow). A value that is no number
// counts as 0.
double NormalizeAngle(double t) {
  if (!std::isfinite(t)) return 0;
  if (t >= 0 && t <= 360) return t;
  const double m = std::fabs(t);
  // For example, 725.5 gives 5.5 and -30 gives 330. A result of 360 is possible: -360 gives it,
  // and 360 itself is passed through above.
  const double whole = std::trunc(m);
  const double v = m - whole + std::fmod(whole, 360.0);
  return t < 0 ? 360 - v : v;
}

bool IsMultipleOf(double angle, double step) { return std::fmod(angle, step) == 0; }

// A double's floor or ceiling as a coordinate, saturated.
LONG FloorCoord(double v) {
  if (std::isnan(v)) return 0;
  return docrect::Sat(static_cast<int64_t>(std::fmax(std::fmin(std::floor(v), 4e18), -4e18)));
}
LONG CeilCoord(double v) {
  if (std::isnan(v)) return 0;
  return docrect::Sat(static_cast<int64_t>(std::fmax(std::fmin(std::ceil(v), 4e18), -4e18)));
}

// A whole part as an int, saturated.
int TruncInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// A picture of w x h that a transform may make.
bool SizeAllowed(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= doclimits::kMaxTransformSide && h <= doclimits::kMaxTransformSide &&
         w * h * 3 <= doclimits::kMaxTransformBytes;
}

// A zeroed picture of w x h in the slot; false when it may not or cannot be had.
bool Allocate(ImageSlot& slot, int64_t w, int64_t h) {
  if (!SizeAllowed(w, h)) return false;
  try {
    // The zero fill is relied on: RotateBilinear writes nothing to pixels that lie clear of the
    // turned picture. When the allocation fails, the slot's sides stay as they were.
    slot.m_bits.assign(static_cast<size_t>(w * h * 3), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  slot.m_nWidth = static_cast<int>(w);
  slot.m_nHeight = static_cast<int>(h);
  return true;
}

// The source resized to w x h into a new slot.
bool Resized(const ImageSlot& src, int w, int h, ImageSlot& out) {
  if (!Allocate(out, w, h)) return false;
  return ResizeRgbImage(src.m_bits.data(), src.m_nWidth, src.m_nHeight, out.m_bits.data(), w, h) != FALSE;
}

// A value summed for one byte: rounded, then kept in 0..255.
inline BYTE ToByte(double v) {
  v += 0.5;
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<BYTE>(v);
}

// Each byte's value as a double, looked up rather than converted in the inner loop.
struct ByteValues {
  double v[256];
  constexpr ByteValues() : v() {
    for (int i = 0; i < 256; ++i) v[i] = i;
  }
};
constexpr ByteValues kByteValue;

// The same for a sum of bytes under weights that add up to 1, which cannot be below 0.
inline BYTE WeighedByte(double v) {
  const int t = static_cast<int>(v + 0.5);
  return static_cast<BYTE>(t > 255 ? 255 : t);
}

}  // namespace

SIZE CPageObject::GetNaturalSize() const {
  if (m_images[0].IsComplete()) return SIZE{m_images[0].m_nWidth, m_images[0].m_nHeight};
  if (!m_ptsBase.empty()) return m_sizeBase;
  return SIZE{0, 0};
}

double CPageObject::GetAspectRatio() const {
  const SIZE n = GetNaturalSize();
  if (n.cx <= 0 || n.cy <= 0) return 1;
  return double(n.cx) / double(n.cy);
}

// The first call also starts the angle at 0 and the current size at the natural one. Later calls
// move only the point, which is kept in pixels of the natural picture.
void CPageObject::SetImageOrigin(int x, int y) {
  if (!m_bNaturalKnown) {
    m_dAngle = 0;
    m_sizeCurrent = GetNaturalSize();
    m_bNaturalKnown = 1;
  }
  m_ptOrigin = POINT{x, y};
}

// The picture operations call this before anything else that needs an origin, an angle or a
// current size. The default origin is the middle of the natural size: 200 x 100 gives 100, 50.
void CPageObject::EnsureOrigin() {
  if (m_bNaturalKnown) return;
  const SIZE n = GetNaturalSize();
  SetImageOrigin(n.cx / 2, n.cy / 2);
}

// Gives two answers: the four edge arguments are overwritten with the exact turned box, and the
// result is that box rounded outward to whole pixels. At angle 0 the arguments stay as they are.
RECT CPageObject::GetRotatedRect(double& left, double& top, double& right, double& bottom, double dAngle) {
  if (dAngle == 0) return RECT{FloorCoord(left), FloorCoord(top), CeilCoord(right), CeilCoord(bottom)};
  double s, c;
  SinCos(dAngle, s, c);
  const double xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    // The turn is about the point 0.5, 0.5. A box 0, 0, 100, 50 at 90 degrees becomes -49, 0, 1,
    // 100, which is 50 wide and 100 high.
    const double x = (xs[i] - 0.5) * c - (ys[i] - 0.5) * s + 0.5;
    const double y = (xs[i] - 0.5) * s + (ys[i] - 0.5) * c + 0.5;
    if (i == 0 || x < minX) minX = x;
    if (i == 0 || x > maxX) maxX = x;
    if (i == 0 || y < minY) minY = y;
    if (i == 0 || y > maxY) maxY = y;
  }
  left = minX, top = minY, right = maxX, bottom = maxY;
  return RECT{FloorCoord(left), FloorCoord(top), CeilCoord(right), CeilCoord(bottom)};
}

// a and b are the picture's sides before turning. It reads the present rectangle, size and angle,
// so it must run before Transform stores new ones.
CPageObject::RotatedPlacement CPageObject::GetRotatedPlacement(int a, int b, double dAngle) const {
  RotatedPlacement p;
  const SIZE n = GetNaturalSize();
  if (a <= 0 || b <= 0 || n.cx <= 0 || n.cy <= 0) return p;
  const double fx = double(m_ptOrigin.x) / n.cx, fy = double(m_ptOrigin.y) / n.cy;
  // Where the origin lies on the page now: its proportion of the current picture's
  // turned box, applied to the rectangle.
  const double cw = m_sizeCurrent.cx, ch = m_sizeCurrent.cy;
  // The current picture is laid around the origin as 0, 0, and only the exact edges of its turned
  // box are used. Natural and current size 100 x 50, origin 50, 25 and rectangle 10, 10, 110, 60
  // give px and py 0.5 and the page point 60, 35.
  double l = -cw * fx, t = -ch * fy, r = cw - cw * fx, bt = ch - ch * fy;
  GetRotatedRect(l, t, r, bt, m_dAngle);
  const double px = r - l > 0 ? -l / (r - l) : 0, py = bt - t > 0 ? -t / (bt - t) : 0;
  const int64_t ax = FloorCoord((double(m_rect.right) - m_rect.left) * px + m_rect.left + 0.5);
  const int64_t ay = FloorCoord((double(m_rect.bottom) - m_rect.top) * py + m_rect.top + 0.5);
  // The new box, moved so that the origin stays there.
  double l2 = -a * fx, t2 = -b * fy, r2 = a - a * fx, b2 = b - b * fy;
  // Continuing the example, 100 x 50 turned to 90 degrees gives the box -24, -50, 26, 50 around
  // the origin. Moved by 60, 35 it becomes 36, -15, 86, 85, so the origin is still at 60, 35 on
  // the page.
  RECT box = GetRotatedRect(l2, t2, r2, b2, dAngle);
  const double qx = r2 - l2 > 0 ? -l2 / (r2 - l2) : 0, qy = b2 - t2 > 0 ? -t2 / (b2 - t2) : 0;
  const int64_t qxp = FloorCoord((double(box.right) - box.left) * qx + box.left + 0.5);
  const int64_t qyp = FloorCoord((double(box.bottom) - box.top) * qy + box.top + 0.5);
  box = docrect::Offset(box, ax - qxp, ay - qyp);
  p.rcPlacement = box;
  p.ptSource = POINT{FloorCoord(a * fx + 0.5), FloorCoord(b * fy + 0.5)};
  // The same origin is given twice: in the unturned picture, 50, 25 in the example, and in the new
  // box, 24, 50. RotateBilinear and TransformPolygon turn about this pair.
  p.ptDest = POINT{docrect::Sat(ax - box.left), docrect::Sat(ay - box.top)};
  return p;
}

// Works backwards: for a destination pixel it finds the source point and blends the four pixels
// around it, so the result has no holes. The buffers hold three bytes a pixel with no row padding,
// the destination ones must be zeroed beforehand, and both masks are optional.
BOOL CPageObject::RotateBilinear(BYTE* pDst, BYTE* pDstMask, int nDstWidth, int nDstHeight, int nDstCx, int nDstCy,
                                 const BYTE* pSrc, const BYTE* pSrcMask, int nSrcWidth, int nSrcHeight, int nSrcCx,
                                 int nSrcCy, double dAngle) {
  if (!pDst || !pSrc || nDstWidth < 1 || nDstHeight < 1 || nSrcWidth < 1 || nSrcHeight < 1) return FALSE;
  double sn, cs;
  SinCos(dAngle, sn, cs);
  const size_t srcStride = static_cast<size_t>(nSrcWidth) * 3;
  const size_t dstStride = static_cast<size_t>(nDstWidth) * 3;
  for (int y = 0; y < nDstHeight; ++y) {
    const double dy = double(y) - nDstCy;
    // The source point of the destination pixel x is (rowX + dx cos, rowY - dx sin).
    const double dySin = dy * sn, dyCos = dy * cs;
    const double rowX = nSrcCx + dySin, rowY = nSrcCy + dyCos;
    BYTE* const dRow = pDst + static_cast<size_t>(y) * dstStride;
    BYTE* const mRow = pDstMask ? pDstMask + static_cast<size_t>(y) * dstStride : nullptr;
    // Only the pixels whose source point lies within a pixel of the source can take
    // anything from it; the others keep the zeroed buffer's black and mask 0. The span
    // is widened by a pixel on each side, so that rounding never leaves out one that
    // counts: those inside it are each looked at in full.
    double lo = 0, hi = nDstWidth - 1;
    auto limit = [&](double start, double step, double low, double high) {
      // Pixels x with low < start + (x - nDstCx) step < high.
      if (step == 0) {
        // A step of 0 means that the source coordinate is the same along the whole row, as happens
        // at right angles: the row either stays open or is dropped by hi = -1.
        if (!(start > low && start < high)) hi = -1;
        return;
      }
      double a = (low - start) / step + nDstCx, b = (high - start) / step + nDstCx;
      if (a > b) std::swap(a, b);
      lo = std::max(lo, std::floor(a) - 1);
      hi = std::min(hi, std::ceil(b) + 1);
    };
    limit(rowX, cs, -1, nSrcWidth);
    limit(rowY, -sn, -1, nSrcHeight);
    if (hi < lo) continue;
    for (int x = int(lo); x <= int(hi); ++x) {
      BYTE* const d = dRow + static_cast<size_t>(x) * 3;
      const double dx = double(x) - nDstCx;
      const double sx = nSrcCx + dx * cs + dySin, sy = nSrcCy - dx * sn + dyCos;
      int i = static_cast<int>(sx), j = static_cast<int>(sy);
      // The cast cuts toward 0, so a negative coordinate goes one lower to reach its floor: -0.3
      // becomes 0, then -1, with u = 0.7.
      if (sx < i) --i;
      if (sy < j) --j;
      const double u = sx - i, v = sy - j;
      // The order is this pixel, right, below, below right: u = 0.25 and v = 0.5 give 0.375,
      // 0.125, 0.375, 0.125.
      double w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
      if (i >= 0 && j >= 0 && i + 1 < nSrcWidth && j + 1 < nSrcHeight) {
        // All four neighbours inside: the common case.
        // The weights add up to 1 but for a rounding now and then.
        const double s = w[0] + w[1] + w[2] + w[3];
        if (s != 1)
          for (double& wk : w) wk /= s;
        const size_t off = static_cast<size_t>(j) * srcStride + static_cast<size_t>(i) * 3;
        const BYTE* p0 = pSrc + off;
        const BYTE* p2 = p0 + srcStride;
        const double* const b = kByteValue.v;
        d[0] = WeighedByte(w[0] * b[p0[0]] + w[1] * b[p0[3]] + w[2] * b[p2[0]] + w[3] * b[p2[3]]);
        d[1] = WeighedByte(w[0] * b[p0[1]] + w[1] * b[p0[4]] + w[2] * b[p2[1]] + w[3] * b[p2[4]]);
        d[2] = WeighedByte(w[0] * b[p0[2]] + w[1] * b[p0[5]] + w[2] * b[p2[2]] + w[3] * b[p2[5]]);
        if (mRow) {
          BYTE* const dm = mRow + static_cast<size_t>(x) * 3;
          if (pSrcMask) {
            const BYTE* m0 = pSrcMask + off;
            const BYTE* m2 = m0 + srcStride;
            for (int ch = 0; ch < 3; ++ch)
              dm[ch] = ToByte((w[0] * m0[ch] + w[1] * m0[3 + ch] + w[2] * m2[ch] + w[3] * m2[3 + ch]) * s);
          } else {
            // White neighbours weighing the whole: (255 x their weights / s) x s, 255
            // give or take a rounding far below the half that decides the byte.
            dm[0] = dm[1] = dm[2] = 255;
          }
        }
        continue;
      }
      // At the edge: the neighbours outside weigh nothing.
      const BYTE* n[4] = {nullptr, nullptr, nullptr, nullptr};
      const BYTE* nm[4] = {nullptr, nullptr, nullptr, nullptr};
      double s = 0;
      for (int k = 0; k < 4; ++k) {
        const int ci = i + (k & 1), cj = j + (k >> 1);
        if (ci < 0 || cj < 0 || ci >= nSrcWidth || cj >= nSrcHeight) {
          w[k] = 0;
          continue;
        }
        const size_t off = static_cast<size_t>(cj) * srcStride + static_cast<size_t>(ci) * 3;
        n[k] = pSrc + off;
        if (pSrcMask) nm[k] = pSrcMask + off;
        s += w[k];
      }
      // The weights inside are brought back to a sum of 1, so the colour does not darken at the
      // edge. If s is 0, nothing is divided, and colour and mask come out 0.
      if (s != 0)
        for (double& wk : w) wk /= s;
      for (int ch = 0; ch < 3; ++ch) {
        double sum = 0;
        for (int k = 0; k < 4; ++k)
          if (n[k]) sum += w[k] * n[k][ch];
        d[ch] = ToByte(sum);
      }
      if (mRow) {
        BYTE* const dm = mRow + static_cast<size_t>(x) * 3;
        for (int ch = 0; ch < 3; ++ch) {
          double sum = 0;
          for (int k = 0; k < 4; ++k)
            if (n[k]) sum += w[k] * (pSrcMask ? nm[k][ch] : 255);
          // Multiplying by s again gives the mask the share of the pixel that lies inside: with
          // half of it outside and no source mask, 255 x 0.5 gives 128, while the colour keeps its
          // full value.
          dm[ch] = ToByte(sum * s);
        }
      }
    }
  }
  return TRUE;
}

void CPageObject::TransformPolygon(std::vector<POINT>& dst, int width, int height, int nDstCx, int nDstCy,
                                   const std::vector<POINT>& src, int nRefWidth, int nRefHeight, int nSrcCx,
                                   int nSrcCy, double dAngle) {
  if (width <= 0 || height <= 0 || nRefWidth <= 0 || nRefHeight <= 0) return;
  double s, c;
  SinCos(dAngle, s, c);
  // dst is emptied before src is read, so the two must be different vectors.
  dst.clear();
  dst.reserve(src.size());
  for (const POINT& p : src) {
    // Scales to the target size first, then measures from the origin. x = 50 on a reference width
    // of 100, scaled to 200 with nSrcCx 100, gives A = 0; with B = 0 too, the point lands on
    // nDstCx, nDstCy.
    const double A = double(p.x) * width / nRefWidth - nSrcCx;
    const double B = double(p.y) * height / nRefHeight - nSrcCy;
    dst.push_back(POINT{FloorCoord(nDstCx + 0.5 + A * c - B * s), FloorCoord(nDstCy + 0.5 + B * c + A * s)});
  }
}

// Draws the polygon white on black, then uses it to cut the mask or to supply one. With no size or
// no points there is nothing to cut, which counts as success.
BOOL CPageObject::BuildPolygonMask(ImageSlot& mask, int width, int height, const std::vector<POINT>& points) {
  if (width <= 0 || height <= 0 || points.empty()) return TRUE;
  if (!SizeAllowed(width, height)) return FALSE;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  // Made from the screen and not from mem, because a new memory DC holds a monochrome bitmap and
  // would give another of that kind.
  HBITMAP bitmap = screen ? CreateCompatibleBitmap(screen, width, height) : nullptr;
  if (screen) ReleaseDC(nullptr, screen);
  if (!mem || !bitmap) {
    if (mem) DeleteDC(mem);
    if (bitmap) DeleteObject(bitmap);
    return FALSE;
  }
  HBITMAP old = SelectObject(mem, bitmap);
  const RECT all{0, 0, width, height};
  FillRect(mem, &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  {
    docgdi::Selected<HPEN> pen(mem, CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
    docgdi::Selected<HBRUSH> brush(mem, CreateSolidBrush(RGB(255, 255, 255)));
    Polygon(mem, points.data(), static_cast<int>(points.size()));
  }
  // The bitmap is taken out of the DC before it is converted and deleted, as GDI expects it not to
  // be selected for either.
  SelectObject(mem, old);
  DeleteDC(mem);
  int pw = 0, ph = 0;
  HGLOBAL picture = BitmapToRgbImage(bitmap, &pw, &ph, nullptr);
  DeleteObject(bitmap);
  if (!picture) return FALSE;
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
  const BYTE* bits = static_cast<const BYTE*>(GlobalLock(picture));
  bool ok = bits && pw == width && ph == height && GlobalSize(picture) >= size;
  if (ok) {
    // A complete mask of the same size is only cut: bytes outside the polygon become 0 and soft
    // values inside stay. In the other case the polygon's picture becomes the mask.
    if (mask.IsComplete() && mask.m_nWidth == width && mask.m_nHeight == height) {
      for (size_t i = 0; i < size; ++i)
        if (bits[i] == 0) mask.m_bits[i] = 0;
    } else {
      try {
        mask.m_bits.assign(bits, bits + size);
        mask.m_nWidth = width;
        mask.m_nHeight = height;
      } catch (const std::bad_alloc&) {
        ok = false;
      }
    }
  }
  GlobalUnlock(picture);
  GlobalFree(picture);
  return ok ? TRUE : FALSE;
}

// a and b are the size before turning. bApply rebuilds picture, mask and polygon; bMove takes over
// the new rectangle. The new parts are built in locals and stored together at the end, so a FALSE
// leaves slots 1 and 2, the polygon and the rectangle as they were.
BOOL CPageObject::Transform(int a, int b, double dAngle, BOOL bApply, BOOL bMove) {
  switch (m_nKind) {
    case OBJ_PICTURE:
    case OBJ_HOTSPOT:
    case OBJ_VIDEO:
    case OBJ_POLYGON:
    case OBJ_POLYGON_HOTSPOT:
      break;
    default:
      return FALSE;
  }
  if (a <= 0 || b <= 0) return FALSE;
  const double theta = NormalizeAngle(dAngle);
  const RotatedPlacement place = GetRotatedPlacement(a, b, theta);
  const int64_t W = int64_t(place.rcPlacement.right) - place.rcPlacement.left;
  const int64_t H = int64_t(place.rcPlacement.bottom) - place.rcPlacement.top;
  if (W <= 0 || H <= 0) return FALSE;

  if (bApply) {
    int64_t tw = a, th = b;
    // Outward rounding can make the box larger than asked: 100 wide with the origin a third of the
    // way in runs from -34 to 67, which is 101. Unturned, the picture is resized to that box so
    // that it fills it.
    if (theta == 0) tw = W, th = H;
    if (!m_bUseMask && theta != 0) m_images[3].Free();
    const bool M = m_bUseMask != 0;
    const bool P = m_images[0].IsComplete();
    const bool S = m_images[3].IsComplete();
    const size_t K = m_ptsBase.size();
    const ImageSlot& stored = m_images[0];
    const ImageSlot& storedMask = m_images[3];

    // The picture and the mask at the target size (the stored ones when they have it).
    ImageSlot picture, mask;
    const bool pictureAsStored = P && tw == stored.m_nWidth && th == stored.m_nHeight;
    const bool maskAsStored = S && tw == storedMask.m_nWidth && th == storedMask.m_nHeight;
    if (P && !pictureAsStored && !Resized(stored, int(tw), int(th), picture)) return FALSE;
    if (S && !maskAsStored && !Resized(storedMask, int(tw), int(th), mask)) return FALSE;

    ImageSlot newPicture, newMask;
    if (!P || theta == 0) {
      if (P && !pictureAsStored) newPicture = std::move(picture);
      if (S) {
        if (maskAsStored) {
          try {
            newMask = storedMask;
          } catch (const std::bad_alloc&) {
            return FALSE;
          }
        } else {
          newMask = std::move(mask);
        }
      }
    } else {
      if (!Allocate(newPicture, W, H) || !Allocate(newMask, W, H)) return FALSE;
      const BYTE* src = pictureAsStored ? stored.m_bits.data() : picture.m_bits.data();
      const BYTE* srcMask = nullptr;
      // Left null when the mask is not in use; RotateBilinear then counts the source pixels as
      // white, so the new mask just follows the turned outline.
      if (M && S) srcMask = maskAsStored ? storedMask.m_bits.data() : mask.m_bits.data();
      if (!RotateBilinear(newPicture.m_bits.data(), newMask.m_bits.data(), int(W), int(H), place.ptDest.x,
                          place.ptDest.y, src, srcMask, int(tw), int(th), place.ptSource.x, place.ptSource.y, theta))
        return FALSE;
    }

    std::vector<POINT> polygon = m_ptsPolygon;
    if (K > 0) {
      TransformPolygon(polygon, int(tw), int(th), place.ptDest.x, place.ptDest.y, m_ptsBase, m_sizeBase.cx,
                       m_sizeBase.cy, place.ptSource.x, place.ptSource.y, theta);
      if (P && !BuildPolygonMask(newMask, int(W), int(H), polygon)) return FALSE;
    }

    m_ptsPolygon = std::move(polygon);
    m_images[1] = std::move(newPicture);
    m_images[2] = std::move(newMask);
    m_nParam1 = m_images[1].HasBuffer() ? 1 : 0;
    const int wasUsed = m_bUseMask;
    // A turn leaves black corners and a polygon leaves parts outside it, so with a picture either
    // one brings the mask into use even if it was off.
    m_bUseMask = M || (m_images[2].HasBuffer() && P && (theta != 0 || K > 0)) ? 1 : 0;
    if (!wasUsed && m_bUseMask) m_dOpacity = 1.0;
    m_sizeCurrent = SIZE{static_cast<LONG>(tw), static_cast<LONG>(th)};
    m_dAngle = theta;
  }
  if (bMove) m_rect = place.rcPlacement;
  return TRUE;
}

void CPageObject::RestoreViewAndBars(IPlayerWindow* pPlayer) {
  SetScrollOffset(m_ptView.x, m_ptView.y);
  IPlayerWindow* owner = pPlayer ? pPlayer : m_pBarOwner;
  if (owner && m_nKind == OBJ_PICTURE) CreateScrollBars(owner, nullptr);
}

void CPageObject::ResizeImage(int width, int height, IPlayerWindow* pPlayer) {
  EnsureOrigin();
  DestroyScrollBars();
  const bool rightAngle = IsMultipleOf(m_dAngle, 90);
  // Unstretched, Transform changes only the rectangle. Stretched with proportions kept at a right
  // angle, it does the same and FitRotatedImage then rebuilds the picture for the new rectangle;
  // in the other stretched cases Transform rebuilds it directly.
  const BOOL apply = m_bStretched && (!rightAngle || !m_bKeepAspect);
  Transform(width, height, m_dAngle, apply, TRUE);
  if (m_bStretched && m_bKeepAspect && rightAngle) FitRotatedImage();
  RestoreViewAndBars(pPlayer);
}

void CPageObject::MoveResizeImage(int left, int top, int right, int bottom, IPlayerWindow* pPlayer) {
  EnsureOrigin();
  DestroyScrollBars();
  const POINT saved = m_ptOrigin;
  // The origin is set aside so that the placement is measured from the picture's corner; the last
  // line puts it back.
  m_ptOrigin = POINT{0, 0};
  const int w = docrect::Sat(int64_t(right) - left), h = docrect::Sat(int64_t(bottom) - top);
  SIZE size{w, h};
  // The caller gives the turned box, while Transform wants the unturned size: at 90 degrees a box
  // of 50 x 100 means 100 x 50. At a slanted angle the current size is kept.
  if (IsMultipleOf(m_dAngle, 180))
    size = SIZE{w, h};
  else if (!IsMultipleOf(m_dAngle, 90))
    size = m_sizeCurrent;
  else
    size = SIZE{h, w};
  const bool rightAngle = IsMultipleOf(m_dAngle, 90);
  const BOOL apply = m_bStretched && (!rightAngle || !m_bKeepAspect);
  Transform(size.cx, size.cy, m_dAngle, apply, TRUE);
  if (m_bStretched && m_bKeepAspect && rightAngle) FitRotatedImage();
  m_rect = docrect::Offset(m_rect, int64_t(left) - m_rect.left, int64_t(top) - m_rect.top);
  RestoreViewAndBars(pPlayer);
  m_ptOrigin = saved;
}

void CPageObject::RestoreImage(IPlayerWindow* pPlayer) {
  EnsureOrigin();
  DestroyScrollBars();
  const SIZE n = GetNaturalSize();
  Transform(n.cx, n.cy, 0, TRUE, TRUE);
  if (!m_bStretched) m_bZoomed = 0;
  RestoreViewAndBars(pPlayer);
}

void CPageObject::RotateImageBy(double dDegrees, IPlayerWindow* pPlayer) {
  EnsureOrigin();
  DestroyScrollBars();
  // m_sizeCurrent is the size before turning, so repeated turns do not feed the grown box back in.
  // 350 degrees plus 20 is brought to 10 inside Transform.
  Transform(m_sizeCurrent.cx, m_sizeCurrent.cy, dDegrees + m_dAngle, TRUE, TRUE);
  RestoreViewAndBars(pPlayer);
}

void CPageObject::RotateImageTo(double dDegrees, IPlayerWindow* pPlayer) {
  EnsureOrigin();
  DestroyScrollBars();
  Transform(m_sizeCurrent.cx, m_sizeCurrent.cy, dDegrees, TRUE, TRUE);
  RestoreViewAndBars(pPlayer);
}

void CPageObject::FitRotatedImage() {
  if (!IsMultipleOf(m_dAngle, 90)) return;
  const POINT saved = m_ptOrigin;
  m_ptOrigin = POINT{0, 0};
  const bool upright = IsMultipleOf(m_dAngle, 180);
  const int64_t rw = int64_t(m_rect.right) - m_rect.left, rh = int64_t(m_rect.bottom) - m_rect.top;
  // f and g are the room along the picture's own width and height, swapped at 90 and 270 degrees.
  const double f = double(upright ? rw : rh), g = double(upright ? rh : rw);
  const double r = GetAspectRatio();
  const int l = TruncInt(r * g);
  SIZE size;
  // With proportions of 2 to 1, a room of 300 x 100 gives l = 200 and the size 200 x 100; a room
  // of 100 x 100 gives 100 x 50.
  if (f < l)
    size = SIZE{TruncInt(f), TruncInt(f / r)};
  else
    size = SIZE{l, TruncInt(g)};
  Transform(size.cx, size.cy, m_dAngle, TRUE, FALSE);
  m_ptOrigin = saved;
}

void CPageObject::ZoomImageView(int nPercent, CPageObject* pReference, IPlayerWindow* pPlayer) {
  if (nPercent < 1) return;
  EnsureOrigin();
  DestroyScrollBars();
  const CPageObject& reference = pReference ? *pReference : *this;
  const ImageSlot& shown = reference.GetDisplayedImage();
  const bool hadPicture = shown.IsComplete();
  // Taken before Transform, because without pReference these are this object's own values and
  // would change under the call.
  const int64_t pw = shown.m_nWidth, ph = shown.m_nHeight;
  const POINT view = reference.m_ptView;
  const SIZE n = GetNaturalSize();
  // The percentage is of the natural size, not the present one, so zooms do not add up: 200 x 100
  // at 150 gives 300 x 150.
  const int tw = TruncInt(n.cx * double(nPercent) * 0.01), th = TruncInt(n.cy * double(nPercent) * 0.01);
  if (m_bStretched) {
    ResizeImage(tw, th, pPlayer);
    return;
  }
  const POINT saved = m_ptOrigin;
  m_ptOrigin = POINT{0, 0};
  Transform(tw, th, m_dAngle, TRUE, FALSE);
  if (hadPicture && pw > 0 && ph > 0)
    SetScrollOffset(FloorCoord(view.x * double(tw) / double(pw) + 0.5), FloorCoord(view.y * double(th) / double(ph) + 0.5));
  IPlayerWindow* owner = pPlayer ? pPlayer : m_pBarOwner;
  if (owner && m_nKind == OBJ_PICTURE) CreateScrollBars(owner, nullptr);
  m_ptOrigin = saved;
}

// Either way leads to Transform, which rebuilds slots 1 and 2 from the stored picture and mask. An
// unstretched object that is not zoomed counts as 100 percent.
void CPageObject::ReapplyView(IPlayerWindow* pPlayer) {
  if (m_bStretched)
    MoveResizeImage(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom, pPlayer);
  else
    ZoomImageView(m_bZoomed ? m_nZoom : 100, nullptr, pPlayer);
}
