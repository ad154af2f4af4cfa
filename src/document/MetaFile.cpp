#include "document/MetaFile.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "document/LoadBudget.h"
#include "document/RecordReader.h"
#include "platform/framework/Archive.h"
#include "platform/win32/EnhMetaFile.h"

namespace {

LONG ToLong(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

void FitRectToAspect(RECT& rect, SIZE size, int mode) {
  // 64-bit arithmetic: rectangle edges plus or times a natural size may pass 32 bits.
  const int64_t cx = size.cx, cy = size.cy;
  int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  if (mode >= 1 && mode <= 9) {
    const int row = (mode - 1) / 3, column = (mode - 1) % 3;
    if (row == 0) {
      b = t + cy;
    } else if (row == 1) {
      t = (t + b - cy) / 2;
      b = t + cy;
    } else {
      t = b - cy;
    }
    if (column == 0) {
      r = l + cx;
    } else if (column == 1) {
      l = (l + r - cx) / 2;
      r = l + cx;
    } else {
      l = r - cx;
    }
    // A picture larger than the rectangle is played into the part it covers.
    l = std::max<int64_t>(l, rect.left);
    t = std::max<int64_t>(t, rect.top);
    r = std::min<int64_t>(r, rect.right);
    b = std::min<int64_t>(b, rect.bottom);
  } else if (mode == 11) {
    if (cx <= 0 || cy <= 0) return;
    const int64_t w = r - l, h = b - t;
    if (w * cy > h * cx) {
      const int64_t nw = h * cx / cy;
      l = (l + r - nw) / 2;
      r = l + nw;
    } else {
      const int64_t nh = w * cy / cx;
      t = (t + b - nh) / 2;
      b = t + nh;
    }
  } else {
    return;
  }
  rect = RECT{ToLong(l), ToLong(t), ToLong(r), ToLong(b)};
}

CMMetaFile::~CMMetaFile() {
  if (m_hEnhMetaFile) DeleteEnhMetaFile(m_hEnhMetaFile);
}

void CMMetaFile::Serialize(CArchive& ar) {
  if (!ar.IsLoading()) return;
  ar.ReadExact(m_header, kHeaderSize);
  const int32_t n = ar.ReadInt();
  if (m_hEnhMetaFile) {
    DeleteEnhMetaFile(m_hEnhMetaFile);
    m_hEnhMetaFile = nullptr;
  }
  // The byte count must be one the data can hold; a negative one cannot be stepped over.
  docread::CheckBytes(ar, n);
  if (n == 0) return;
  // The metafile keeps a copy of its bytes.
  CLoadBudget::ChargeBlock(static_cast<uint64_t>(n));
  std::vector<BYTE> bits;
  try {
    bits.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    docread::SkipBytes(ar, n);
    return;
  }
  ar.ReadExact(bits.data(), bits.size());
  // Bytes that are no enhanced metafile give no picture.
  m_hEnhMetaFile = SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data());
}

void CMMetaFile::Draw(HDC hdc, const RECT& rect, int mode) const {
  if (!m_hEnhMetaFile) return;
  RECT r = rect;
  const WORD u = GetUnitsPerInch();
  if (u != 0) {
    // The natural size in tenths of a millimetre, used as logical units.
    const LONG cx = (LONG(GetRight()) - GetLeft()) * 254 / u;
    const LONG cy = (LONG(GetBottom()) - GetTop()) * 254 / u;
    // The modes that place or fit the natural size cannot do so with an empty or
    // inverted one (mode 11 would divide by it); those draw nothing. The others keep
    // the rectangle as it is and play the picture into it.
    const bool placesNaturalSize = (mode >= 1 && mode <= 9) || mode == 11;
    if (placesNaturalSize && (cx <= 0 || cy <= 0)) return;
    FitRectToAspect(r, SIZE{cx, cy}, mode);
  }
  PlayEnhMetaFile(hdc, m_hEnhMetaFile, &r);
}
