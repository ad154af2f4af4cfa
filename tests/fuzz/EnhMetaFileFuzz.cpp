// Plays arbitrary bytes as an enhanced metafile into a small bitmap, straight and
// mirrored. Seeds: the metafiles in tests/data/emf.
#include <cstddef>
#include <cstdint>

#include "platform/win32/EnhMetaFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HDC dc = [] {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    SelectObject(mem, CreateCompatibleBitmap(screen, 64, 48));
    ReleaseDC(nullptr, screen);
    return mem;
  }();
  HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(size), data);
  if (!emf) return 0;
  const RECT straight{0, 0, 64, 48}, mirrored{60, 40, 4, 8};
  PlayEnhMetaFile(dc, emf, &straight);
  PlayEnhMetaFile(dc, emf, &mirrored);
  DeleteEnhMetaFile(emf);
  return 0;
}
