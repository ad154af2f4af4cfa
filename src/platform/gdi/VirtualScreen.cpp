/*
 * Keeps one screen state for the whole process, and each VirtualScreen function locks its mutex
 * before touching it. Set changes the size and depth, drops the surface and resets the palette;
 * GetSurface then makes a surface of the new size when next asked. Realize fills the palette
 * entries between the fixed colours until none are free.
 */
#include "platform/gdi/VirtualScreen.h"

#include <algorithm>
#include <mutex>

#include "platform/Limits.h"
#include "platform/gdi/Palette.h"

namespace platform::gdi {

namespace {

struct ScreenState {
  std::mutex mutex;
  int width = 1024;
  int height = 768;
  int bitsPixel = 32;
  int rasterCaps = kDefaultRasterCaps;
  std::shared_ptr<Surface> surface;
  std::vector<PALETTEENTRY> systemPalette;
  // Runs from 10 to 246: entries from 10 up to it are taken, and 246 means full.
  int nextFree = 10;
};

ScreenState& TheScreen() {
  static ScreenState s;
  return s;
}

// The caller must hold the mutex, which is not recursive, so it cannot be locked again here. Needs
// at least 20 default entries: the first ten go to 0 to 9, the next ten to 246 to 255.
void ResetPaletteLocked(ScreenState& s) {
  const std::vector<PALETTEENTRY> statics = Palette::DefaultEntries();
  s.systemPalette.assign(256, PALETTEENTRY{0, 0, 0, 0});
  for (int i = 0; i < 10; ++i) {
    s.systemPalette[static_cast<size_t>(i)] = statics[static_cast<size_t>(i)];
    s.systemPalette[static_cast<size_t>(246 + i)] = statics[static_cast<size_t>(10 + i)];
  }
  s.nextFree = 10;
}

}  // namespace

void VirtualScreen::Set(int width, int height, int bitsPerPixel, int rasterCaps) {
  ScreenState& s = TheScreen();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.width = std::max(1, std::min(width, kMaxSurfaceSide));
  s.height = std::max(1, std::min(height, kMaxSurfaceSide));
  s.bitsPixel = bitsPerPixel > 0 ? bitsPerPixel : 32;
  s.rasterCaps = rasterCaps;
  // Whoever still holds the old surface keeps it alive at its old size.
  s.surface.reset();
  ResetPaletteLocked(s);
}

int VirtualScreen::Width() {
  ScreenState& s = TheScreen();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.width;
}

int VirtualScreen::Height() {
  ScreenState& s = TheScreen();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.height;
}

DeviceInfo VirtualScreen::Device() {
  ScreenState& s = TheScreen();
  std::lock_guard<std::mutex> lock(s.mutex);
  DeviceInfo d;
  d.kind = DeviceInfo::Kind::Screen;
  d.bitsPixel = s.bitsPixel;
  d.rasterCaps = s.rasterCaps;
  return d;
}

std::shared_ptr<Surface> VirtualScreen::GetSurface() {
  ScreenState& s = TheScreen();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Made under the lock, so two first callers get the same surface.
  if (!s.surface) s.surface = Surface::Create(s.width, s.height);
  return s.surface;
}

std::vector<PALETTEENTRY> VirtualScreen::SystemPalette() {
  ScreenState& s = TheScreen();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The palette is empty until Set or a first use fills it.
  if (s.systemPalette.empty()) ResetPaletteLocked(s);
  return s.systemPalette;
}

UINT VirtualScreen::Realize(const std::vector<PALETTEENTRY>& entries) {
  ScreenState& s = TheScreen();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.systemPalette.empty()) ResetPaletteLocked(s);
  UINT placed = 0;
  for (const PALETTEENTRY& e : entries) {
    bool present = false;
    // Searches the filled entries only and ignores peFlags. A colour repeated in entries is found
    // the second time, because nextFree has moved past it: two equal new colours and a third take
    // entries 10 and 11 and give 2.
    for (int i = 0; i < s.nextFree && !present; ++i)
      present = s.systemPalette[static_cast<size_t>(i)].peRed == e.peRed &&
                s.systemPalette[static_cast<size_t>(i)].peGreen == e.peGreen &&
                s.systemPalette[static_cast<size_t>(i)].peBlue == e.peBlue;
    for (int i = 246; i < 256 && !present; ++i)
      present = s.systemPalette[static_cast<size_t>(i)].peRed == e.peRed &&
                s.systemPalette[static_cast<size_t>(i)].peGreen == e.peGreen &&
                s.systemPalette[static_cast<size_t>(i)].peBlue == e.peBlue;
    // When full, new colours are passed over and not counted.
    if (present || s.nextFree >= 246) continue;
    s.systemPalette[static_cast<size_t>(s.nextFree++)] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
    ++placed;
  }
  return placed;
}

std::shared_ptr<Surface> ScreenSurface() { return VirtualScreen::GetSurface(); }
DeviceInfo ScreenDevice() { return VirtualScreen::Device(); }

}  // namespace platform::gdi

namespace platform {
void SetVirtualScreen(int width, int height, int bitsPerPixel, int rasterCaps) {
  gdi::VirtualScreen::Set(width, height, bitsPerPixel, rasterCaps);
}
}  // namespace platform
