// Writes enhanced metafiles record by record, for playback tests. The layouts are
// the format's own: every record is its type, its size and little-endian fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/Gdi.h"

namespace testsupport {

class EmfWriter {
 public:
  // Record types the tests write.
  enum : uint32_t {
    kPolyBezier16 = 85, kPolygon16 = 86, kPolyline16 = 87, kPolyPolygon16 = 91, kPolygon = 3, kPolyline = 4,
    kSetWindowExtEx = 9, kSetWindowOrgEx = 10, kSetViewportExtEx = 11, kSetViewportOrgEx = 12, kEof = 14,
    kSetMapMode = 17, kSetBkMode = 18, kSetPolyFillMode = 19, kSetTextAlign = 22, kSetTextColor = 24,
    kSetBkColor = 25, kMoveToEx = 27, kExcludeClipRect = 29, kIntersectClipRect = 30, kSaveDC = 33,
    kRestoreDC = 34, kSetWorldTransform = 35, kSelectObject = 37, kCreatePen = 38, kCreateBrushIndirect = 39,
    kDeleteObject = 40, kEllipse = 42, kRectangle = 43, kArc = 45, kPie = 47, kLineTo = 54, kBeginPath = 59,
    kEndPath = 60, kCloseFigure = 61, kFillPath = 62, kStrokeAndFillPath = 63, kExtSelectClipRgn = 75,
    kBitBlt = 76, kStretchDIBits = 81, kExtCreateFontIndirectW = 82, kExtTextOutW = 84, kAlphaBlend = 114,
  };
  static constexpr uint32_t kStock = 0x80000000u;

  // A picture frame of width x height pixels of a reference device with 10 pixels
  // per millimetre (so the frame is 10 hundredths of a millimetre per pixel).
  EmfWriter(int width, int height);

  // A record of 32-bit fields.
  EmfWriter& Record(uint32_t type, const std::vector<int32_t>& fields);
  // A record of raw bytes after its type and size (padded to a multiple of 4).
  EmfWriter& Raw(uint32_t type, const std::vector<uint8_t>& payload);

  // Objects get the next free index; the index is returned.
  uint32_t Pen(int style, int width, COLORREF color);
  uint32_t Brush(int style, COLORREF color, int hatch = 0);
  // A font of the given height (logical units, negative for the character height).
  uint32_t Font(int height, const std::string& face);
  EmfWriter& Select(uint32_t index) { return Record(kSelectObject, {static_cast<int32_t>(index)}); }

  // Poly records: bounds, count and points (16- or 32-bit by the record type).
  EmfWriter& Poly(uint32_t type, const std::vector<POINT>& points);
  EmfWriter& PolyPolygon16(const std::vector<std::vector<POINT>>& polygons);
  EmfWriter& ExtTextOutW(int x, int y, const std::string& ascii, UINT options = 0, RECT rect = {},
                         const std::vector<int32_t>& dx = {});
  // A DIB record from top-down 0x00RRGGBB pixels, stored bottom-up at 32 bits (or 24
  // when bits24). Rows of width pixels.
  EmfWriter& StretchDIBits(int xDest, int yDest, int cxDest, int cyDest, int xSrc, int ySrc, int cxSrc, int cySrc,
                           const std::vector<uint32_t>& pixels, int width, int height, bool bits24 = false,
                           DWORD rop = SRCCOPY);
  // BitBlt (cx, cy the same at both ends) or AlphaBlend (the blend function in rop)
  // of a top-down 32-bit DIB with alpha in the fourth byte (0xAARRGGBB pixels).
  EmfWriter& Blit(uint32_t type, int xDest, int yDest, int cx, int cy, int xSrc, int ySrc,
                  const std::vector<uint32_t>& argb, int width, int height, DWORD rop);

  // The metafile with its end record; the header's sizes and counts filled in.
  std::vector<uint8_t> Finish();

 private:
  std::vector<uint8_t> m_bytes;
  uint32_t m_nRecords = 0;
  uint32_t m_nNextObject = 1;
};

}  // namespace testsupport
