// The device context: what an HDC stands for.
//
// A context draws on one 32-bit Surface: the bitmap selected into a memory context,
// the virtual screen, a window's frame or a printer page. It keeps the selected pen,
// brush, font, bitmap and palette handles, the colours and modes, the current position,
// the mapping (mapping mode, window and viewport origins and extents), the clip region
// and the SaveDC stack.
//
// How the text code plugs in
// --------------------------
// - Fonts are GDI objects of kind ObjectKind::Font. The text code defines its font
//   class, derived from GdiObject with kKind = ObjectKind::Font, registers new fonts
//   with ObjectTable::Add and finds them with Find<TheFontClass>(handle). GetObject,
//   SelectObject and DeleteObject work on fonts through GdiObject (override Describe
//   to answer GetObject with a LOGFONT).
// - The stock fonts (SYSTEM_FONT, DEFAULT_GUI_FONT, ANSI_VAR_FONT, ...) have fixed
//   handles from the start; their objects come from MakeStockFont (GdiObject.h), which
//   the text code defines. A new context has the SYSTEM_FONT handle selected.
// - A text call takes its context with DcFromHandle(hdc) and reads Font(), TextColor(),
//   BkColor(), BkMode(), TextAlign() and the current position (State().curPos, in
//   logical units; TA_UPDATECP moves it with SetCurrentPosition).
// - Positions go from logical to device units with ToDevice (points) or
//   ToDeviceRect (rectangles); sizes scale with ScaleXToDevice / ScaleYToDevice and
//   back with ScaleXToLogical / ScaleYToLogical.
// - Pixels are written through FillDeviceRect (opaque backgrounds, ETO_OPAQUE) and
//   BlendMask (glyph coverage, 0..255; 255 everywhere for unsmoothed text). Both clip
//   to EffectiveClip(), map COLORREFs through the selected palette and turn colours
//   into black or white on monochrome bitmaps. ClipBoxDevice() bounds all of it.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region32.h"
#include "platform/gdi/Surface.h"
#include "platform/win32/Gdi.h"

namespace platform::gdi {

// What the device behind a context reports (GetDeviceCaps).
struct DeviceInfo {
  enum class Kind { Screen, Window, Memory, Printer };
  Kind kind = Kind::Screen;
  int technology = DT_RASDISPLAY;
  int bitsPixel = 32;
  int rasterCaps = kDefaultRasterCaps;
  int logPixelsX = 96;
  int logPixelsY = 96;
  // Printers: the printable area is the surface; the paper may be larger.
  int physicalWidth = 0;
  int physicalHeight = 0;
  int physicalOffsetX = 0;
  int physicalOffsetY = 0;
  bool IsPaletteDevice() const { return (rasterCaps & RC_PALETTE) != 0; }
};

// The part of a context that SaveDC saves and RestoreDC brings back.
struct DcState {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  POINT curPos{0, 0};
  int mapMode = MM_TEXT;
  POINT windowOrg{0, 0};
  SIZE windowExt{1, 1};
  POINT viewportOrg{0, 0};
  SIZE viewportExt{1, 1};
  bool hasClip = false;
  Region32 clip;  // device units; only meaningful with hasClip
};

class DeviceContext : public GdiObject {
 public:
  static constexpr ObjectKind kKind = ObjectKind::Dc;

  DeviceContext(std::shared_ptr<Surface> surface, const DeviceInfo& device);
  ~DeviceContext() override;

  // ---- the device and its surface
  const DeviceInfo& Device() const { return m_device; }
  bool IsMemory() const { return m_device.kind == DeviceInfo::Kind::Memory; }
  Surface& GetSurface() { return *m_pSurface; }
  const std::shared_ptr<Surface>& SurfacePtr() const { return m_pSurface; }
  // A memory context switches surfaces when a bitmap is selected.
  void SetSurface(std::shared_ptr<Surface> surface);
  // The context's own handle, set when it enters the object table.
  HDC Handle() const { return m_hSelf; }
  void SetHandle(HDC self) { m_hSelf = self; }
  // The window a GetDC context belongs to (null for the screen and memory contexts).
  HWND Window() const { return m_hWnd; }
  void SetWindow(HWND hWnd) { m_hWnd = hWnd; }

  // ---- state
  DcState& State() { return m_state; }
  const DcState& State() const { return m_state; }
  HFONT Font() const { return m_state.font; }
  COLORREF TextColor() const { return m_state.textColor; }
  COLORREF BkColor() const { return m_state.bkColor; }
  int BkMode() const { return m_state.bkMode; }
  UINT TextAlign() const { return m_state.textAlign; }
  void SetCurrentPosition(POINT logical) { m_state.curPos = logical; }

  // SaveDC: returns the new depth (1 for the first save). RestoreDC: a positive
  // level goes back to that save; a negative one counts back from the last.
  int Save();
  bool Restore(int level);

  // Selects a handle into its slot (pen, brush, font, bitmap, palette) and returns the
  // previous one, or null when the handle is not a live object of those kinds or a
  // bitmap cannot be selected here (another context holds it, or this context is no
  // memory context, or its format does not fit).
  HGDIOBJ Select(HGDIOBJ handle);
  // Selects the stock defaults back, as DeleteDC does before the context goes.
  void ReleaseObjects();

  // ---- mapping
  POINT ToDevice(POINT logical) const;
  POINT ToDevice(int x, int y) const { return ToDevice(POINT{x, y}); }
  POINT ToLogical(POINT device) const;
  // Both corners mapped; the result is ordered (left <= right, top <= bottom).
  RECT ToDeviceRect(const RECT& logical) const;
  RECT ToLogicalRect(const RECT& device) const;
  int ScaleXToDevice(int dx) const;
  int ScaleYToDevice(int dy) const;
  int ScaleXToLogical(int dx) const;
  int ScaleYToLogical(int dy) const;
  // True when the mapping is a plain translation (no scaling or flipping).
  bool IsTranslationOnly() const;

  // ---- clipping (device units)
  // Surface bounds, intersected with the clip region when there is one.
  const Region32& EffectiveClip() const;
  RECT ClipBoxDevice() const { return EffectiveClip().Bounds(); }
  // Replaces (or with null removes) the clip region.
  void SetClipRegion(const Region32* region);

  // ---- pixels (device units, clipped)
  // The surface pixel for a colour: palette entries resolved, black or white on a
  // monochrome surface.
  uint32_t PixelForColor(COLORREF color) const;
  COLORREF ColorForPixel(uint32_t pixel) const { return RgbFromPixel(pixel); }
  void FillDeviceRect(const RECT& device, COLORREF color);
  void FillDevicePixel(const RECT& device, uint32_t pixel);
  // Coverage 255 puts the colour, 0 leaves the pixel, values between mix.
  void BlendMask(int x, int y, const uint8_t* mask, int width, int height, ptrdiff_t stride,
                 COLORREF color);

 private:
  void Invalidate() { m_bClipDirty = true; }

  std::shared_ptr<Surface> m_pSurface;
  DeviceInfo m_device;
  HDC m_hSelf = nullptr;
  HWND m_hWnd = nullptr;
  DcState m_state;
  std::vector<DcState> m_saved;
  mutable Region32 m_effectiveClip;
  mutable bool m_bClipDirty = true;
};

// The live context behind a handle, or null.
DeviceContext* DcFromHandle(HDC hdc);

// A context on a surface of one's own (printer pages, window frames): the caller keeps
// the surface alive as long as it likes; the context shares it. Delete with DeleteDC.
HDC CreateDeviceDC(std::shared_ptr<Surface> surface, const DeviceInfo& device);

// GetDC(hwnd) asks the window code for the window's frame surface; without an answer
// (no provider, or it returns null) the context draws on the virtual screen.
using WindowSurfaceProvider = std::shared_ptr<Surface> (*)(HWND hWnd);
void SetWindowSurfaceProvider(WindowSurfaceProvider provider);

// The virtual screen's surface and what it reports.
std::shared_ptr<Surface> ScreenSurface();
DeviceInfo ScreenDevice();

}  // namespace platform::gdi
