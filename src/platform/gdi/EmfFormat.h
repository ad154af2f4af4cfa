// The record layout of enhanced metafiles: record type numbers and a bounded view
// of one record's bytes.
//
// Every record starts with its type and its size in bytes (both 32-bit); the fields
// that follow are little-endian. Offsets below count from the start of the record.
#pragma once

#include <cstdint>
#include <cstring>

namespace platform::gdi::emf {

enum RecordType : uint32_t {
  kHeader = 1,
  kPolyBezier = 2,
  kPolygon = 3,
  kPolyline = 4,
  kPolyBezierTo = 5,
  kPolylineTo = 6,
  kPolyPolyline = 7,
  kPolyPolygon = 8,
  kSetWindowExtEx = 9,
  kSetWindowOrgEx = 10,
  kSetViewportExtEx = 11,
  kSetViewportOrgEx = 12,
  kSetBrushOrgEx = 13,
  kEof = 14,
  kSetPixelV = 15,
  kSetMapperFlags = 16,
  kSetMapMode = 17,
  kSetBkMode = 18,
  kSetPolyFillMode = 19,
  kSetRop2 = 20,
  kSetStretchBltMode = 21,
  kSetTextAlign = 22,
  kSetTextColor = 24,
  kSetBkColor = 25,
  kOffsetClipRgn = 26,
  kMoveToEx = 27,
  kSetMetaRgn = 28,
  kExcludeClipRect = 29,
  kIntersectClipRect = 30,
  kScaleViewportExtEx = 31,
  kScaleWindowExtEx = 32,
  kSaveDC = 33,
  kRestoreDC = 34,
  kSetWorldTransform = 35,
  kModifyWorldTransform = 36,
  kSelectObject = 37,
  kCreatePen = 38,
  kCreateBrushIndirect = 39,
  kDeleteObject = 40,
  kAngleArc = 41,
  kEllipse = 42,
  kRectangle = 43,
  kRoundRect = 44,
  kArc = 45,
  kChord = 46,
  kPie = 47,
  kSelectPalette = 48,
  kCreatePalette = 49,
  kLineTo = 54,
  kArcTo = 55,
  kPolyDraw = 56,
  kSetArcDirection = 57,
  kBeginPath = 59,
  kEndPath = 60,
  kCloseFigure = 61,
  kFillPath = 62,
  kStrokeAndFillPath = 63,
  kStrokePath = 64,
  kFlattenPath = 65,
  kWidenPath = 66,
  kSelectClipPath = 67,
  kAbortPath = 68,
  kGdiComment = 70,
  kFillRgn = 71,
  kFrameRgn = 72,
  kInvertRgn = 73,
  kPaintRgn = 74,
  kExtSelectClipRgn = 75,
  kBitBlt = 76,
  kStretchBlt = 77,
  kMaskBlt = 78,
  kPlgBlt = 79,
  kSetDIBitsToDevice = 80,
  kStretchDIBits = 81,
  kExtCreateFontIndirectW = 82,
  kExtTextOutA = 83,
  kExtTextOutW = 84,
  kPolyBezier16 = 85,
  kPolygon16 = 86,
  kPolyline16 = 87,
  kPolyBezierTo16 = 88,
  kPolylineTo16 = 89,
  kPolyPolyline16 = 90,
  kPolyPolygon16 = 91,
  kPolyDraw16 = 92,
  kCreateMonoBrush = 93,
  kCreateDibPatternBrushPt = 94,
  kExtCreatePen = 95,
  kAlphaBlend = 114,
};

// " EMF" as the header's signature reads it.
inline constexpr uint32_t kSignature = 0x464D4520u;
// The header record's fixed part: up to and including the size in millimetres.
inline constexpr uint32_t kMinHeaderSize = 88;
// Where the size in micrometres lies in headers that have it.
inline constexpr uint32_t kMicrometresOffset = 100;
// Stock objects are named by this bit and their stock index.
inline constexpr uint32_t kStockFlag = 0x80000000u;

// Modes of the world-transform record.
inline constexpr uint32_t kMwtIdentity = 1;
inline constexpr uint32_t kMwtLeftMultiply = 2;
inline constexpr uint32_t kMwtRightMultiply = 3;
inline constexpr uint32_t kMwtSet = 4;

// The bytes of one record. Reads outside them give 0; Fits says whether a field or
// an array lies inside, with the sizes computed in 64 bits.
class Record {
 public:
  Record(const uint8_t* data, uint32_t size) : m_p(data), m_n(size) {}
  uint32_t Type() const { return U32(0); }
  uint32_t Size() const { return m_n; }
  const uint8_t* Data() const { return m_p; }

  bool Fits(uint64_t offset, uint64_t count, uint64_t itemSize = 1) const {
    if (offset > m_n) return false;
    if (itemSize != 0 && count > (m_n - offset) / itemSize) return false;
    return true;
  }
  uint32_t U32(uint64_t off) const {
    if (!Fits(off, 4)) return 0;
    uint32_t v;
    std::memcpy(&v, m_p + off, 4);
    return v;
  }
  int32_t I32(uint64_t off) const { return static_cast<int32_t>(U32(off)); }
  int16_t I16(uint64_t off) const {
    if (!Fits(off, 2)) return 0;
    uint16_t v;
    std::memcpy(&v, m_p + off, 2);
    return static_cast<int16_t>(v);
  }
  uint8_t U8(uint64_t off) const { return Fits(off, 1) ? m_p[off] : 0; }
  float F32(uint64_t off) const {
    const uint32_t u = U32(off);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }

 private:
  const uint8_t* m_p;
  uint32_t m_n;
};

}  // namespace platform::gdi::emf
