/*
 * Matches colours to palette entries by squared RGB distance, answers GetObject for palettes and
 * supplies the default colours. Palette::Nearest passes its own entries to NearestEntry, which
 * also serves callers with other tables.
 */
#include "platform/gdi/Palette.h"

#include <cstring>

namespace platform::gdi {

UINT NearestEntry(const PALETTEENTRY* entries, size_t count, COLORREF color) {
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  UINT best = 0;
  // A negative distance means nothing has been measured yet, so entry 0 is accepted first. An
  // empty table returns 0 as well.
  long bestDist = -1;
  for (size_t i = 0; i < count; ++i) {
    const long dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
    const long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the earlier entry on a tie: from grey 10, entries of grey 8 and
    // 12 both measure 12.
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = static_cast<UINT>(i);
      if (d == 0) break;
    }
  }
  return best;
}

UINT Palette::Nearest(COLORREF color) const { return NearestEntry(m_entries.data(), m_entries.size(), color); }

int Palette::Describe(int size, void* out) const {
  if (!out) return sizeof(WORD);
  if (size < static_cast<int>(sizeof(WORD))) return 0;
  const WORD n = static_cast<WORD>(m_entries.size());
  std::memcpy(out, &n, sizeof n);
  return sizeof n;
}

std::vector<PALETTEENTRY> Palette::DefaultEntries() {
  static const BYTE kColors[20][3] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
  };
  std::vector<PALETTEENTRY> v(20);
  for (int i = 0; i < 20; ++i) v[i] = PALETTEENTRY{kColors[i][0], kColors[i][1], kColors[i][2], 0};
  return v;
}

}  // namespace platform::gdi
