// The virtual screen: the display that GetDC(NULL), the screen metrics and the
// contexts compatible with it stand for. Tests set its size, depth and capabilities.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/DeviceContext.h"

namespace platform::gdi {

class VirtualScreen {
 public:
  static void Set(int width, int height, int bitsPerPixel, int rasterCaps);
  static int Width();
  static int Height();
  static DeviceInfo Device();
  // The screen's pixels, made on first use at the screen's size.
  static std::shared_ptr<Surface> GetSurface();

  // The system palette of a palette device: 256 entries, the 20 static colours in
  // entries 0 to 9 and 246 to 255, realised logical palettes in between.
  static std::vector<PALETTEENTRY> SystemPalette();
  // Puts the entries of a logical palette into the free system entries (from 10 on),
  // keeping those already there; returns how many entries were newly placed.
  static UINT Realize(const std::vector<PALETTEENTRY>& entries);
};

}  // namespace platform::gdi
