// A logical palette (HPALETTE) and the palette of the virtual screen.
#pragma once

#include <vector>

#include "platform/gdi/GdiObject.h"
#include "platform/win32/Gdi.h"

namespace platform::gdi {

class Palette : public GdiObject {
 public:
  static constexpr ObjectKind kKind = ObjectKind::Palette;
  explicit Palette(std::vector<PALETTEENTRY> entries) : GdiObject(kKind), m_entries(std::move(entries)) {}

  const std::vector<PALETTEENTRY>& Entries() const { return m_entries; }
  // The index of the entry nearest the colour (squared distance; the first wins ties).
  UINT Nearest(COLORREF color) const;

  // GetObject answers with the entry count (a WORD).
  int Describe(int size, void* out) const override;

  // The 20 static colours of the default palette, in their usual order.
  static std::vector<PALETTEENTRY> DefaultEntries();

 private:
  std::vector<PALETTEENTRY> m_entries;
};

// The index of the entry of a colour table nearest the colour.
UINT NearestEntry(const PALETTEENTRY* entries, size_t count, COLORREF color);

}  // namespace platform::gdi
