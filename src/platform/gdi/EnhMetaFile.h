// The object behind an HENHMETAFILE: the checked bytes of an enhanced metafile and
// what its header says about the picture's place.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win32/Types.h"

namespace platform::gdi {

// A rectangle in doubles (left, top, right, bottom); not normalised.
struct DRect {
  double left = 0, top = 0, right = 0, bottom = 0;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

class EnhMetaFile {
 public:
  // The metafile in the bytes, or null when they do not hold one.
  static std::shared_ptr<const EnhMetaFile> FromBytes(const uint8_t* data, size_t size);

  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  // The picture frame in pixels of the reference device the records were made on;
  // empty (zero width or height) when neither the frame nor the bounds give one.
  const DRect& FrameInDevice() const { return m_frame; }
  // Pixels of the reference device per millimetre, for the metric mapping modes.
  double PixelsPerMmX() const { return m_pxPerMmX; }
  double PixelsPerMmY() const { return m_pxPerMmY; }
  // Objects the records create, as the header counts them (index 0 is reserved).
  int HandleCount() const { return m_nHandles; }

 private:
  std::vector<uint8_t> m_bytes;
  DRect m_frame;
  double m_pxPerMmX = 96 / 25.4;
  double m_pxPerMmY = 96 / 25.4;
  int m_nHandles = 1;
};

// The live metafile behind a handle, or null.
std::shared_ptr<const EnhMetaFile> EnhMetaFileFromHandle(HENHMETAFILE h);

}  // namespace platform::gdi
