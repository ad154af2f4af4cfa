// The font calls: CreateFontIndirect, GetTextMetrics, GetCharWidth.
#include <cstdlib>
#include <cstring>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FontObject.h"
#include "platform/win32/Gdi.h"

using platform::gdi::DcFromHandle;
using platform::gdi::DeviceContext;
using platform::gdi::FontInstance;
using platform::gdi::FontObject;
using platform::gdi::ObjectTable;

// The handle belongs to the caller, who gives it up with DeleteObject; a null description gives a
// null handle.
HFONT CreateFontIndirect(const LOGFONT* logFont) {
  if (!logFont) return nullptr;
  return reinterpret_cast<HFONT>(ObjectTable::Add(std::make_unique<FontObject>(*logFont)));
}

// The selected font measures in device pixels, so the sizes are converted to the logical units of
// the device context. The output is left untouched when the call fails.
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || !tm) return FALSE;
  const std::shared_ptr<FontInstance> font = platform::gdi::SelectedFont(*dc);
  if (!font) return FALSE;
  const platform::gdi::FontMetrics& m = font->Metrics();
  // The absolute value is needed because a mapping mode whose axis is reversed turns a size
  // negative.
  auto dy = [dc](int v) { return static_cast<LONG>(std::abs(dc->ScaleYToLogical(v))); };
  auto dx = [dc](int v) { return static_cast<LONG>(std::abs(dc->ScaleXToLogical(v))); };
  *tm = TEXTMETRIC{};
  tm->tmHeight = dy(m.height);
  tm->tmAscent = dy(m.ascent);
  // Taken as the difference so that ascent plus descent equals the height; converted on its own it
  // could be off by one through rounding.
  tm->tmDescent = tm->tmHeight - tm->tmAscent;
  tm->tmInternalLeading = dy(m.internalLeading);
  tm->tmExternalLeading = dy(m.externalLeading);
  tm->tmAveCharWidth = dx(m.aveCharWidth);
  tm->tmMaxCharWidth = dx(m.maxCharWidth);
  tm->tmWeight = m.weight;
  tm->tmDigitizedAspectX = dc->Device().logPixelsX;
  tm->tmDigitizedAspectY = dc->Device().logPixelsY;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = m.italic ? 1 : 0;
  tm->tmUnderlined = m.underline ? 1 : 0;
  tm->tmStruckOut = m.strikeOut ? 1 : 0;
  // The low bit set means a variable pitch; the face is an outline (vector, TrueType).
  int family = font->LogFont().lfPitchAndFamily & 0xF0;
  // The face found outweighs the family asked for: a fixed pitch face reports 0x36, while a
  // proportional one with no family given reports 0x27.
  if (m.fixedPitch) family = 0x30;
  if (family == 0) family = 0x20;
  tm->tmPitchAndFamily = static_cast<BYTE>(family | 0x06 | (m.fixedPitch ? 0 : 0x01));
  tm->tmCharSet = font->LogFont().lfCharSet == 2 ? 2 : 0;
  return TRUE;
}

// Both ends are included, so widths needs last - first + 1 entries: 65 to 67 fills three. The
// limit of 0xFF matches the single-byte characters and also guarantees that the loop ends.
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT widths) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || !widths || first > last || last > 0xFF) return FALSE;
  const std::shared_ptr<FontInstance> font = platform::gdi::SelectedFont(*dc);
  if (!font) return FALSE;
  for (UINT c = first; c <= last; ++c)
    widths[c - first] = std::abs(dc->ScaleXToLogical(font->Advance(static_cast<unsigned char>(c))));
  return TRUE;
}
