// Feeds arbitrary bytes to the GIF decoder as an object's GIF data, then composes every
// frame into a small context, each frame both with the GIF's own transparency and with
// the object's key.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "media/GifDecoder.h"
#include "media/GifFixtures.h"
#include "support/GdiCanvas.h"

namespace {

void WriteSeeds(const std::string& folder) {
  using giffix::Gif;
  const std::vector<uint32_t> four = {0x0000FF, 0xFF0000, 0x00FF00, 0xFFFF00};
  Gif a(8, 4, four, "GIF89a", 3);
  a.Loops(0).Control(8, 10, 0).Image(0, 0, 8, 4, std::vector<uint8_t>(32, 1));
  a.Control(13, 10, 0).Image(2, 1, 3, 2, {0, 2, 2, 2, 0, 2});
  a.Control(4, 10, 0).Image(4, 2, 2, 2, {0, 0, 0, 0}, 2, {1, 2, 3, 4}, true).Trailer();
  fuzzsupport::WriteSeed(folder, "three.gif", a.Object());
  Gif b(3, 10, {}, "GIF87a");
  std::vector<uint8_t> rows(30);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i % 7);
  b.Image(0, 0, 3, 10, rows, 3, {}, true);
  fuzzsupport::WriteSeed(folder, "interlaced.gif", b.Object());
  // The real GIFs the tests compare with the reference decoder.
  for (const char* path : {"/usr/share/doc/wx3.2-examples/examples/samples/animate/throbber.gif",
                           "/usr/share/doc/tk8.6-doc/demos/images/earth.gif",
                           "/usr/share/tcltk/tk8.6/images/logo64.gif"}) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{0, 0, 0, 0};
    bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.size() > 4) fuzzsupport::WriteSeed(folder, std::filesystem::path(path).filename().string(), bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartTarget(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static zvrtest::GdiCanvas canvas(32, 32);
  CGifDecoder d;
  d.Load(data, size);
  for (int option = 1; option >= 0; --option) {
    d.SetOption(option);
    for (int i = 0; i < d.GetFrameCount(); ++i) {
      GifFrameInfo info;
      if (!d.GetFrameInfo(i, info)) __builtin_trap();
      // Frames of millions of pixels are decoded but not drawn, to keep each run short.
      if (int64_t(info.width) * info.height > (1 << 22)) continue;
      d.ComposeFrame(canvas.dc(), -3, -2, i, option == 0, RGB(255, 0, 0));
    }
  }
  return 0;
}
