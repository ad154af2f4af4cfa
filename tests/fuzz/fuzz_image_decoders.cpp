// Feeds arbitrary bytes to the BMP reader (through a file) and to the JPEG reader
// (from memory); each must end with a picture of the size it reports or a failure.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "imaging/ImageLib.h"
#include "platform/win32/GlobalMemory.h"
#include "support/TempDir.h"

namespace {

void check(HGLOBAL h, int w, int height) {
  if (!h) return;
  if (GlobalSize(h) != static_cast<SIZE_T>(w) * static_cast<SIZE_T>(height) * 3) std::abort();
  GlobalFree(h);
}

// The BMP reader reads files: each input goes through one file in a folder of this run's own.
const std::string& tempPath() {
  static const testsupport::TempDir folder;
  static const std::string path = folder / "input.bmp";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::FILE* f = std::fopen(tempPath().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  int w = 0, h = 0;
  check(LoadBmpFile(tempPath().c_str(), &w, &h), w, h);
  check(LoadJpegMemory(data, static_cast<UINT>(size), &w, &h), w, h);
  return 0;
}
