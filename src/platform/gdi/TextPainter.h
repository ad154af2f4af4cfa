// Puts glyphs, text backgrounds and text lines on a context's surface, in device
// pixels, within the context's clip region and an optional rectangle.
#pragma once

#include <pixman.h>

#include <string_view>

#include "platform/gdi/FontInstance.h"
#include "platform/gdi/Region32.h"
#include "platform/win32/Types.h"

namespace platform {
class Surface;
}

namespace platform::gdi {

class DeviceContext;

class TextPainter {
 public:
  TextPainter(DeviceContext& dc, const FontInstance& font);

  // Also keeps drawing inside this device rectangle (ETO_CLIPPED, DrawText's box).
  void LimitTo(const RECT& device);

  // Draws a run of text whose pen starts at (x, y) on the baseline. offsets, when
  // given, holds count + 1 device distances along the baseline: where each character
  // starts, then where the run ends; otherwise the font's advances apply. With opaque
  // the run's cell is first filled with the background colour. The font's underline
  // and strike-out are drawn. Returns the run's width.
  int DrawRun(int x, int y, std::string_view text, const int* offsets, COLORREF color, bool opaque,
              COLORREF background);

  // Fills a band along the baseline of a run whose pen starts at (x, y): from `along`
  // for `length` pixels in the writing direction, and from `across` for `thickness`
  // pixels downwards from the baseline (negative: above). Turned with the font.
  void FillBand(int x, int y, int along, int length, int across, int thickness, COLORREF color);

  // Fills a device rectangle (within the limits).
  void FillRect(const RECT& device, COLORREF color);

 private:
  void fillQuad(const double (&px)[4], const double (&py)[4], COLORREF color);
  void blit(const Glyph& g, int gx, int gy, const pixman_box32_t& clip, uint32_t pixel);

  DeviceContext& m_dc;
  const FontInstance& m_font;
  Surface& m_surface;
  const Region32* m_pClip;
  Region32 m_limited;
  bool m_bLimited = false;
  RECT m_limit{};
};

}  // namespace platform::gdi
