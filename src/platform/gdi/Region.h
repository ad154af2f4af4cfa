// A region object (HRGN): a set of pixels in device units.
#pragma once

#include <vector>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/Region32.h"

namespace platform::gdi {

class Region : public GdiObject {
 public:
  static constexpr ObjectKind kKind = ObjectKind::Region;
  Region() : GdiObject(kKind) {}
  explicit Region(const Region32& r) : GdiObject(kKind), m_region(r) {}

  Region32& Data() { return m_region; }
  const Region32& Data() const { return m_region; }

 private:
  Region32 m_region;
};

// The region of a list of spans (rows ascending, spans of a row ascending and apart).
Region32 RegionFromSpans(const std::vector<Span>& spans);

}  // namespace platform::gdi
