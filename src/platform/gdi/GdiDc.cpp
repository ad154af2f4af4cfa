// The device-context calls: making and deleting contexts, their state, mapping and
// clipping.
#include <atomic>
#include <cmath>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/VirtualScreen.h"
#include "platform/win32/Gdi.h"

using platform::gdi::DcFromHandle;
using platform::gdi::DeviceContext;
using platform::gdi::DeviceInfo;
using platform::gdi::ObjectTable;
using platform::gdi::Region32;

namespace platform::gdi {

namespace {
// Null until SetWindowSurfaceProvider is called, and GetDC tests for that before calling it.
// Atomic, so a provider can be installed while other threads ask for contexts.
std::atomic<WindowSurfaceProvider> g_windowProvider{nullptr};

// Hands the context to the object table and tells it its own handle. The raw pointer is taken
// first because the move empties dc; it stays usable afterwards because the table then holds the
// object.
HDC AddDc(std::unique_ptr<DeviceContext> dc) {
  DeviceContext* raw = dc.get();
  HDC h = reinterpret_cast<HDC>(ObjectTable::Add(std::move(dc)));
  raw->SetHandle(h);
  return h;
}
}  // namespace

// Wraps a surface made elsewhere, such as a printer page. Null comes back when there is no surface
// to draw on.
HDC CreateDeviceDC(std::shared_ptr<Surface> surface, const DeviceInfo& device) {
  if (!surface) return nullptr;
  DeviceInfo d = device;
  // The Memory kind is kept for contexts from CreateCompatibleDC, so it is turned into Window
  // here; a Printer kind passes unchanged. The change is made on a copy, leaving the caller's
  // description alone.
  if (d.kind == DeviceInfo::Kind::Memory) d.kind = DeviceInfo::Kind::Window;
  return AddDc(std::make_unique<DeviceContext>(std::move(surface), d));
}

void SetWindowSurfaceProvider(WindowSurfaceProvider provider) { g_windowProvider = provider; }

}  // namespace platform::gdi

// ---- making and deleting contexts

HDC CreateCompatibleDC(HDC hdc) {
  // A null hdc means "compatible with the screen", whereas a handle that names no context is an
  // error and gives null. Only the device description is taken from the base context; its colours,
  // mapping and clip are not carried over.
  DeviceInfo device;
  if (hdc) {
    DeviceContext* base = DcFromHandle(hdc);
    if (!base) return nullptr;
    device = base->Device();
  } else {
    device = platform::gdi::ScreenDevice();
  }
  device.kind = DeviceInfo::Kind::Memory;
  // No surface is passed in, so the context has to come up with its own; the test below catches
  // the case where it has none.
  auto dc = std::make_unique<DeviceContext>(nullptr, device);
  if (!dc->SurfacePtr()) return nullptr;
  return platform::gdi::AddDc(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return FALSE;
  // Has to come before DeleteDc, since it needs the context to be alive. The dc pointer must not
  // be used once the table has deleted it.
  dc->ReleaseObjects();
  return ObjectTable::DeleteDc(hdc);
}

// Makes a new context on each call, so state set on one is not seen by the next, and each needs
// its own ReleaseDC. The surface comes from the provider when a window is given and a provider is
// set; otherwise, or when the provider returns none, it is the screen's.
HDC GetDC(HWND hWnd) {
  std::shared_ptr<platform::Surface> surface;
  DeviceInfo device = platform::gdi::ScreenDevice();
  if (hWnd) {
    if (auto provider = platform::gdi::g_windowProvider.load()) surface = provider(hWnd);
    // The kind changes only when the provider really gave a surface. A window that falls back to
    // the screen surface keeps the screen's kind, though SetWindow below still records its handle.
    if (surface) device.kind = DeviceInfo::Kind::Window;
  }
  if (!surface) surface = platform::gdi::ScreenSurface();
  if (!surface) return nullptr;
  auto dc = std::make_unique<DeviceContext>(std::move(surface), device);
  dc->SetWindow(hWnd);
  return platform::gdi::AddDc(std::move(dc));
}

// Destroys the context, as GetDC made it for this one use. The window argument is ignored, and
// memory contexts are refused with 0: those end through DeleteDC.
int ReleaseDC(HWND, HDC hdc) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || dc->IsMemory()) return 0;
  dc->ReleaseObjects();
  return ObjectTable::DeleteDc(hdc) ? 1 : 0;
}

// Returns 0 both for a bad handle and for an index not listed, so a caller can't tell these from a
// capability whose value is 0.
int GetDeviceCaps(HDC hdc, int index) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return 0;
  const DeviceInfo& d = dc->Device();
  const bool printer = d.kind == DeviceInfo::Kind::Printer;
  // Screen, window and memory contexts report the screen's size; a printer its page.
  const int horz = printer ? dc->GetSurface().Width() : platform::gdi::VirtualScreen::Width();
  const int vert = printer ? dc->GetSurface().Height() : platform::gdi::VirtualScreen::Height();
  const bool pal = d.IsPaletteDevice();
  switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return d.technology;
    case HORZRES: return horz;
    case VERTRES: return vert;
    // Pixels to millimetres, at 25.4 mm to the inch: 1024 pixels at 96 per inch give 270.93,
    // rounded to 271.
    case HORZSIZE: return static_cast<int>(std::lround(horz * 25.4 / d.logPixelsX));
    case VERTSIZE: return static_cast<int>(std::lround(vert * 25.4 / d.logPixelsY));
    case BITSPIXEL: return d.bitsPixel;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    // The palette answers below hang together: a palette device reports 256 entries of which 20
    // are reserved, and those 20 are its colour count. Other devices report -1 here and no
    // palette.
    case NUMCOLORS: return pal ? 20 : -1;
    case ASPECTX: return 36;
    case ASPECTY: return 36;
    // The diagonal of the two aspects above: the square root of 36² + 36² is 50.9, rounded to 51.
    // Change the three together.
    case ASPECTXY: return 51;
    case LOGPIXELSX: return d.logPixelsX;
    case LOGPIXELSY: return d.logPixelsY;
    case SIZEPALETTE: return pal ? 256 : 0;
    case NUMRESERVED: return pal ? 20 : 0;
    case COLORRES: return pal ? 18 : 24;
    case RASTERCAPS: return d.rasterCaps;
    // A printer whose physical size was left at 0 reports its printable width instead; devices
    // other than printers report 0.
    case PHYSICALWIDTH: return printer ? (d.physicalWidth ? d.physicalWidth : horz) : 0;
    case PHYSICALHEIGHT: return printer ? (d.physicalHeight ? d.physicalHeight : vert) : 0;
    case PHYSICALOFFSETX: return printer ? d.physicalOffsetX : 0;
    case PHYSICALOFFSETY: return printer ? d.physicalOffsetY : 0;
    default: return 0;
  }
}

int SaveDC(HDC hdc) {
  DeviceContext* dc = DcFromHandle(hdc);
  return dc ? dc->Save() : 0;
}

BOOL RestoreDC(HDC hdc, int level) {
  DeviceContext* dc = DcFromHandle(hdc);
  // && binds tighter than ?:, so a bad handle and a failed Restore both give FALSE.
  return dc && dc->Restore(level) ? TRUE : FALSE;
}

BOOL GdiFlush() { return TRUE; }

// ---- colours and modes

#define DC_STATE_ACCESSORS(SetName, GetName, Type, field, failure, valid)                \
  Type SetName(HDC hdc, Type value) {                                                  \
    DeviceContext* dc = DcFromHandle(hdc);                                             \
    if (!dc || !(valid)) return failure;                                               \
    Type old = dc->State().field;                                                      \
    dc->State().field = value;                                                         \
    return old;                                                                        \
  }                                                                                    \
  Type GetName(HDC hdc) {                                                              \
    DeviceContext* dc = DcFromHandle(hdc);                                             \
    return dc ? dc->State().field : failure;                                           \
  }

// Each line expands to a setter and a getter. The setter returns the previous value, or the
// failure value when the handle is bad or the last argument, a test written in terms of the
// setter's parameter "value", is false; the field is then left as it was.
DC_STATE_ACCESSORS(SetTextColor, GetTextColor, COLORREF, textColor, CLR_INVALID, true)
DC_STATE_ACCESSORS(SetBkColor, GetBkColor, COLORREF, bkColor, CLR_INVALID, true)
DC_STATE_ACCESSORS(SetBkMode, GetBkMode, int, bkMode, 0, value == TRANSPARENT || value == OPAQUE)
DC_STATE_ACCESSORS(SetTextAlign, GetTextAlign, UINT, textAlign, GDI_ERROR, true)
DC_STATE_ACCESSORS(SetStretchBltMode, GetStretchBltMode, int, stretchMode, 0, value >= BLACKONWHITE && value <= HALFTONE)
DC_STATE_ACCESSORS(SetPolyFillMode, GetPolyFillMode, int, polyFillMode, 0, value == ALTERNATE || value == WINDING)

#undef DC_STATE_ACCESSORS

// ---- mapping

int SetMapMode(HDC hdc, int mode) {
  DeviceContext* dc = DcFromHandle(hdc);
  // Only these two modes are supported. Any other is refused with 0 and the context keeps its
  // mapping.
  if (!dc || (mode != MM_TEXT && mode != MM_ANISOTROPIC)) return 0;
  platform::gdi::DcState& s = dc->State();
  const int old = s.mapMode;
  // Going back to MM_TEXT resets both extents to 1:1, so a later switch to MM_ANISOTROPIC starts
  // unscaled rather than with an old ratio. The origins are kept in either direction.
  if (mode == MM_TEXT) {
    s.windowExt = SIZE{1, 1};
    s.viewportExt = SIZE{1, 1};
  }
  s.mapMode = mode;
  return old;
}

int GetMapMode(HDC hdc) {
  DeviceContext* dc = DcFromHandle(hdc);
  return dc ? dc->State().mapMode : 0;
}

namespace {

// Shared by the origin setters and offsetters; the member pointer picks the viewport or window
// origin. With an origin of (10, 20), an offset of (5, -5) stores (15, 15) and hands back (10,
// 20).
BOOL SetPoint(HDC hdc, POINT platform::gdi::DcState::*field, int x, int y, LPPOINT old, bool offset) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return FALSE;
  POINT& p = dc->State().*field;
  // Copied out before p is overwritten, as p refers to the live state.
  if (old) *old = p;
  p = offset ? POINT{p.x + x, p.y + y} : POINT{x, y};
  return TRUE;
}

BOOL GetPoint(HDC hdc, POINT platform::gdi::DcState::*field, LPPOINT out) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->State().*field;
  return TRUE;
}

// The mode must be MM_ANISOTROPIC before extents are set: in MM_TEXT the call succeeds but stores
// nothing, even for a zero extent. The old extent is handed back in each of these cases, including
// a refusal.
BOOL SetExtent(HDC hdc, SIZE platform::gdi::DcState::*field, int x, int y, SIZE* old) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return FALSE;
  SIZE& e = dc->State().*field;
  if (old) *old = e;
  // Extents mean nothing in MM_TEXT; a zero extent is refused.
  if (dc->State().mapMode == MM_TEXT) return TRUE;
  // A zero extent would leave an axis with no usable ratio between window and viewport. Negative
  // values pass, which flips the axis.
  if (x == 0 || y == 0) return FALSE;
  e = SIZE{x, y};
  return TRUE;
}

BOOL GetExtent(HDC hdc, SIZE platform::gdi::DcState::*field, SIZE* out) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->State().*field;
  return TRUE;
}

}  // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetPoint(hdc, &platform::gdi::DcState::viewportOrg, x, y, old, false);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT pt) { return GetPoint(hdc, &platform::gdi::DcState::viewportOrg, pt); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  return SetPoint(hdc, &platform::gdi::DcState::viewportOrg, dx, dy, old, true);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetPoint(hdc, &platform::gdi::DcState::windowOrg, x, y, old, false);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT pt) { return GetPoint(hdc, &platform::gdi::DcState::windowOrg, pt); }
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  return SetPoint(hdc, &platform::gdi::DcState::windowOrg, dx, dy, old, true);
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) {
  return SetExtent(hdc, &platform::gdi::DcState::windowExt, x, y, old);
}
BOOL GetWindowExtEx(HDC hdc, SIZE* size) { return GetExtent(hdc, &platform::gdi::DcState::windowExt, size); }
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old) {
  return SetExtent(hdc, &platform::gdi::DcState::viewportExt, x, y, old);
}
BOOL GetViewportExtEx(HDC hdc, SIZE* size) { return GetExtent(hdc, &platform::gdi::DcState::viewportExt, size); }

BOOL DPtoLP(HDC hdc, LPPOINT pts, int count) {
  DeviceContext* dc = DcFromHandle(hdc);
  // A null array is accepted when count is 0, and the call then succeeds without doing anything.
  // Points are converted in place.
  if (!dc || (!pts && count > 0) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i) pts[i] = dc->ToLogical(pts[i]);
  return TRUE;
}

BOOL LPtoDP(HDC hdc, LPPOINT pts, int count) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || (!pts && count > 0) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i) pts[i] = dc->ToDevice(pts[i]);
  return TRUE;
}

// ---- clipping

int GetClipBox(HDC hdc, LPRECT rect) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || !rect) return ERROR;
  // The bounds are in device pixels and are turned into logical units for the caller; the returned
  // complexity describes the region itself, not its box.
  const Region32& clip = dc->EffectiveClip();
  *rect = dc->ToLogicalRect(clip.Bounds());
  return clip.Complexity();
}

namespace {

// The clip region a context works from: its own, or the whole surface.
Region32 CurrentClip(DeviceContext* dc) {
  // Returned by value, so callers can combine it freely without touching the context's state until
  // they call SetClipRegion.
  if (dc->State().hasClip) return dc->State().clip;
  return Region32(0, 0, dc->GetSurface().Width(), dc->GetSurface().Height());
}

// Clips are kept in device pixels, so the logical rectangle is converted once, here; changing the
// mapping later doesn't move the clip. With no clip set, excluding a rectangle starts from the
// whole surface and cuts a hole in it.
int ClipWithRect(HDC hdc, int left, int top, int right, int bottom, bool exclude) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return ERROR;
  const RECT r = dc->ToDeviceRect(RECT{left, top, right, bottom});
  Region32 clip = CurrentClip(dc);
  if (exclude)
    clip.Subtract(Region32(r));
  else
    clip.IntersectRect(r.left, r.top, r.right, r.bottom);
  dc->SetClipRegion(&clip);
  // The complexity reported is that of the effective clip, the one drawing obeys, rather than of
  // the region just stored.
  return dc->EffectiveClip().Complexity();
}

}  // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return ClipWithRect(hdc, left, top, right, bottom, false);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return ClipWithRect(hdc, left, top, right, bottom, true);
}

// Unlike the rectangle calls, the region is taken as device pixels and isn't passed through the
// mapping.
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return ERROR;
  if (!hrgn) {
    // A null region means "remove the clip", which makes sense only for a copy; there is nothing
    // to combine in the other modes.
    if (mode != RGN_COPY) return ERROR;
    dc->SetClipRegion(nullptr);
    return dc->EffectiveClip().Complexity();
  }
  auto* rgn = platform::gdi::Find<platform::gdi::Region>(ToGdiObj(hrgn));
  if (!rgn) return ERROR;
  Region32 clip;
  switch (mode) {
    case RGN_COPY: clip = rgn->Data(); break;
    case RGN_AND: clip = CurrentClip(dc); clip.Intersect(rgn->Data()); break;
    case RGN_OR: clip = CurrentClip(dc); clip.Union(rgn->Data()); break;
    case RGN_XOR: clip = CurrentClip(dc); clip.Xor(rgn->Data()); break;
    // Order matters here: the current clip less the region, not the reverse.
    case RGN_DIFF: clip = CurrentClip(dc); clip.Subtract(rgn->Data()); break;
    // Leaves before SetClipRegion, so an unknown mode doesn't disturb the clip.
    default: return ERROR;
  }
  dc->SetClipRegion(&clip);
  return dc->EffectiveClip().Complexity();
}

int SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return ERROR;
  // A context without a clip of its own has nothing to move, and still reports its effective
  // complexity.
  if (dc->State().hasClip) {
    Region32 clip = dc->State().clip;
    // dx and dy are distances, not positions, so they are only scaled; ToDevice would let the
    // origins shift them.
    clip.Translate(dc->ScaleXToDevice(dx), dc->ScaleYToDevice(dy));
    dc->SetClipRegion(&clip);
  }
  return dc->EffectiveClip().Complexity();
}

int GetClipRgn(HDC hdc, HRGN hrgn) {
  DeviceContext* dc = DcFromHandle(hdc);
  auto* rgn = platform::gdi::Find<platform::gdi::Region>(ToGdiObj(hrgn));
  // Three results to keep apart: -1 for a bad handle, 0 when no clip is set, with the caller's
  // region left untouched, and 1 when the clip was copied into it, in device pixels.
  if (!dc || !rgn) return -1;
  if (!dc->State().hasClip) return 0;
  rgn->Data() = dc->State().clip;
  return 1;
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc || !rect) return FALSE;
  // True when some part of the rectangle falls inside the clip; it need not be wholly visible.
  return dc->EffectiveClip().Overlaps(dc->ToDeviceRect(*rect)) ? TRUE : FALSE;
}

BOOL PtVisible(HDC hdc, int x, int y) {
  DeviceContext* dc = DcFromHandle(hdc);
  if (!dc) return FALSE;
  // The clip is in device pixels, so the logical point has to be converted before the test.
  const POINT p = dc->ToDevice(POINT{x, y});
  return dc->EffectiveClip().Contains(p.x, p.y) ? TRUE : FALSE;
}
