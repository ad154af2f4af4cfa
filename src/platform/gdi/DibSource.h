// Reading device-independent bitmaps: the checked layout of a BITMAPINFO and its bits,
// and the rows of such a DIB as 32-bit pixels for the transfers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Limits.h"
#include "platform/gdi/Blit.h"
#include "platform/win32/Gdi.h"

namespace platform::gdi {

// What a BITMAPINFO says, checked: sizes in range (kMaxDibSide, kMaxDibBytes), a depth
// we read, an uncompressed (or bit-field) layout.
struct DibLayout {
  int width = 0;
  int height = 0;  // rows, positive
  bool topDown = false;
  int bitCount = 0;
  DWORD compression = BI_RGB;
  size_t stride = 0;
  // Colours of the table as pixels (0x00RRGGBB), 2^bitCount entries for up to 8 bits
  // (missing entries black).
  std::vector<uint32_t> colors;
  // Bit-field masks for 16- and 32-bit rows.
  uint32_t masks[3] = {0, 0, 0};
  uint64_t ImageBytes() const { return static_cast<uint64_t>(stride) * static_cast<uint64_t>(height); }
};

// Reads and checks the header and colour table. usage DIB_PAL_COLORS takes the table
// as indices into the palette of dc (which may then not be null).
bool ReadDibLayout(const BITMAPINFO* info, UINT usage, const DeviceContext* dc, DibLayout& out);

// The rows of a DIB, from the top. Rows are found by rowAt(topDownRow), which
// returns null for rows that are not there.
class DibSource : public PixelSource {
 public:
  using RowLocator = const uint8_t* (*)(const void* ctx, int topDownRow);
  DibSource(const DibLayout& layout, const void* bits, bool monoTarget);
  // A source whose rows live elsewhere (a band of scan lines).
  DibSource(const DibLayout& layout, RowLocator locate, const void* ctx, bool monoTarget);

  int Width() const override { return m_layout.width; }
  int Height() const override { return m_layout.height; }
  const uint32_t* Row(int y) override;
  // The memory of a row, or null.
  const uint8_t* RowBytes(int y) const;

 private:
  const DibLayout& m_layout;
  const uint8_t* m_pBits = nullptr;
  RowLocator m_locate = nullptr;
  const void* m_ctx = nullptr;
  bool m_bMono;
  std::vector<uint32_t> m_row;
};

// Decodes one row of width pixels of a DIB into 0x00RRGGBB pixels.
void DecodeDibRow(const DibLayout& layout, const uint8_t* row, uint32_t* out);

}  // namespace platform::gdi
