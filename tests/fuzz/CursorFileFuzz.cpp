// Feeds arbitrary bytes to the cursor-file reader: each input gives no cursor or one whose
// frames have the sizes they report, within the limits, and whose steps name frames
// that exist.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/CursorFile.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Low byte first, as the cursor format stores its numbers: 0x0102 becomes 02 01.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A cursor of one w x h entry of the depth, hot spot (1, 2), a diagonal drawn.
std::vector<uint8_t> Cursor(int w, int h, int bits) {
  std::vector<uint8_t> image;
  Put32(image, 40);
  Put32(image, static_cast<uint32_t>(w));
  // The header's height counts the colour rows and the mask rows together, hence twice the
  // picture's.
  Put32(image, static_cast<uint32_t>(2 * h));
  Put16(image, 1);
  Put16(image, static_cast<uint16_t>(bits));
  for (int i = 0; i < 6; ++i) Put32(image, 0);
  // Depths up to 8 bits carry a palette of four-byte entries, 16 of them for 4 bits; deeper
  // pictures have none.
  if (bits <= 8) {
    for (int i = 0; i < (1 << bits); ++i) Put32(image, static_cast<uint32_t>(i * 0x010203));
  }
  // Rows are padded to whole 32-bit units: 17 pixels of 4 bits are 68 bits, so 12 bytes, and their
  // mask row takes 4.
  const size_t stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
  const size_t maskStride = (static_cast<size_t>(w) + 31) / 32 * 4;
  for (int y = 0; y < h; ++y) {
    std::vector<uint8_t> row(stride, 0);
    // One byte per row is set, the one where pixel y begins; the remainders keep the index inside
    // the row when the picture is higher than wide.
    row[(static_cast<size_t>(y % w) * bits / 8) % stride] = 0xA5;
    image.insert(image.end(), row.begin(), row.end());
  }
  for (int y = 0; y < h; ++y) image.insert(image.end(), maskStride, static_cast<uint8_t>(y < h / 2 ? 0xF0 : 0));
  std::vector<uint8_t> file;
  Put16(file, 0);
  Put16(file, 2);
  Put16(file, 1);
  file.push_back(static_cast<uint8_t>(w));
  file.push_back(static_cast<uint8_t>(h));
  file.push_back(0);
  file.push_back(0);
  Put16(file, 1);
  Put16(file, 2);
  Put32(file, static_cast<uint32_t>(image.size()));
  // Where the image starts: 6 bytes of file header and one directory entry of 16.
  Put32(file, 22);
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

// The tag must have four characters, so "seq " needs its space. An odd body is followed by a zero
// byte that the size leaves out. The body must not be the vector written to.
void Chunk(std::vector<uint8_t>& b, const char* tag, const std::vector<uint8_t>& body) {
  b.insert(b.end(), tag, tag + 4);
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2 != 0) b.push_back(0);
}

std::vector<uint8_t> Animated() {
  std::vector<uint8_t> anih;
  // The first value is the header's own size, nine values of 4 bytes; the 2 and 3 match the two
  // icons and the three steps below.
  for (uint32_t v : {36u, 2u, 3u, 0u, 0u, 0u, 0u, 6u, 3u}) Put32(anih, v);
  std::vector<uint8_t> body = {'A', 'C', 'O', 'N'};
  Chunk(body, "anih", anih);
  std::vector<uint8_t> rate, seq;
  for (uint32_t v : {3u, 6u, 9u}) Put32(rate, v);
  // Three steps over two frames: the second frame is used twice, and each index exists.
  for (uint32_t v : {1u, 0u, 1u}) Put32(seq, v);
  Chunk(body, "rate", rate);
  Chunk(body, "seq ", seq);
  std::vector<uint8_t> list = {'f', 'r', 'a', 'm'};
  Chunk(list, "icon", Cursor(16, 16, 4));
  Chunk(list, "icon", Cursor(16, 16, 32));
  Chunk(body, "LIST", list);
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  // Counts from "ACON" on, without the 8 bytes of tag and size before it.
  Put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// One still cursor per depth, the 17 x 9 one with padded rows, and an animation with its own rates
// and sequence.
void WriteSeeds(const std::string& folder) {
  fuzzsupport::WriteSeed(folder, "one.cur", Cursor(32, 32, 1));
  fuzzsupport::WriteSeed(folder, "four.cur", Cursor(17, 9, 4));
  fuzzsupport::WriteSeed(folder, "eight.cur", Cursor(32, 32, 8));
  fuzzsupport::WriteSeed(folder, "rgb.cur", Cursor(24, 24, 24));
  fuzzsupport::WriteSeed(folder, "argb.cur", Cursor(32, 32, 32));
  fuzzsupport::WriteSeed(folder, "steps.ani", Animated());
}

// An abort is what the fuzzer reports as a finding. The sides are checked first, so the product
// below is of small positive numbers.
void Check(const CursorPicture& p) {
  if (p.width < 1 || p.height < 1 || p.width > kMaxCursorSide || p.height > kMaxCursorSide) std::abort();
  if (p.argb.size() != static_cast<size_t>(p.width) * p.height) std::abort();
  if (p.xHotSpot < 0 || p.xHotSpot >= p.width || p.yHotSpot < 0 || p.yHotSpot >= p.height) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartTarget(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<CursorFileImage> image = ReadCursorFile(data, size);
  // Refusing the input is a valid outcome; only an accepted cursor has promises to keep.
  if (!image) return 0;
  if (image->frames.empty() || image->steps.size() > kMaxCursorSteps) std::abort();
  for (const CursorPicture& p : image->frames) Check(p);
  // There may be no steps at all, but each one present must name a frame of the list.
  for (const CursorAnimationStep& s : image->steps) {
    if (s.frame >= image->frames.size()) std::abort();
  }
  return 0;
}
