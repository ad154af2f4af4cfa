/*
 * Turns the bytes of a still or animated cursor file into ARGB pictures with hot spots and, for an
 * animation, a list of timed steps. ReadCursorFile tells the two kinds apart by their first 12
 * bytes. An animation hands its "icon" chunks to ReadIconDirectory, the same function that reads a
 * still file, and both end in ReadBitmapEntry for the pixels. The functions share no state; a
 * failure travels up as an empty optional, and the caller decides whether to try another entry or
 * give up the file.
 */
#include "imaging/CursorFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  // Built byte by byte, so neither the alignment of p nor the host's byte order matters: 28 00 00
  // 00 gives 40. Nothing is checked here; the caller must have made sure of 4 bytes.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
int32_t S32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// The size every cursor is shown at; the directory's entry nearest to it is taken.
constexpr int kPreferredSide = 32;

// The frames of one animation hold at most this many pixels together (64 MiB).
constexpr size_t kMaxAnimationPixels = size_t{16} << 20;

// An animation's step lasts this many 1/60 s when the file says 0.
constexpr uint32_t kDefaultJiffies = 10;

struct Bytes {
  const uint8_t* data;
  size_t size;
  // Compares by subtraction because offset + count could wrap: with size 100, offset 90 and count
  // 0xFFFFFFFF the test is count <= 10 and fails.
  bool Has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
};

// One bitmap entry: BITMAPINFOHEADER, the palette, the colour rows and the AND mask,
// rows bottom-up, each padded to 4 bytes.
std::optional<CursorPicture> ReadBitmapEntry(Bytes b, int xHot, int yHot) {
  if (!b.Has(0, 40)) return std::nullopt;
  const uint32_t headerSize = U32(b.data);
  // Longer headers are accepted; their extra fields are skipped because the palette is looked for
  // at headerSize, not at 40.
  if (headerSize < 40 || !b.Has(0, headerSize)) return std::nullopt;
  const int32_t width = S32(b.data + 4);
  const int32_t doubleHeight = S32(b.data + 8);
  const uint16_t bitCount = U16(b.data + 14);
  const uint32_t compression = U32(b.data + 16);
  const uint32_t colorsUsed = U32(b.data + 32);
  // The height counts the colour rows and the mask rows.
  if (width < 1 || width > kMaxCursorSide || doubleHeight < 2 || doubleHeight > 2 * kMaxCursorSide) return std::nullopt;
  if (compression != 0 && !(compression == 3 && bitCount == 32)) return std::nullopt;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return std::nullopt;
  // A stored height of 64 means 32 colour rows followed by 32 mask rows.
  const int height = doubleHeight / 2;

  size_t offset = headerSize;
  // Bit-field masks of a BI_BITFIELDS header that stops at 40 bytes.
  if (compression == 3 && headerSize == 40) offset += 12;
  std::vector<uint32_t> palette;
  if (bitCount <= 8) {
    const uint32_t full = 1u << bitCount;
    // 0 means a full palette, and a larger count is cut to what the depth can index.
    const uint32_t count = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
    if (!b.Has(offset, static_cast<size_t>(count) * 4)) return std::nullopt;
    // Sized for the whole index range, not for count, so that no pixel can index past the end: in
    // a 4-bit entry with 10 colours, index 12 reads black.
    palette.resize(full, 0);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* q = b.data + offset + i * 4;
      palette[i] = (static_cast<uint32_t>(q[2]) << 16) | (static_cast<uint32_t>(q[1]) << 8) | q[0];
    }
    offset += static_cast<size_t>(count) * 4;
  }
  // Rounds the row's bits up to whole 32-bit words: 33 pixels at 1 bit are 64 / 32 = 2 words, 8
  // bytes. The side limit checked above keeps these products small.
  const size_t colorStride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
  const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const size_t colorBytes = colorStride * height;
  if (!b.Has(offset, colorBytes)) return std::nullopt;
  const uint8_t* colors = b.data + offset;
  // A 32-bit entry may come without its mask; every other needs it.
  const bool hasMask = b.Has(offset + colorBytes, maskStride * height);
  if (!hasMask && bitCount != 32) return std::nullopt;
  const uint8_t* mask = hasMask ? colors + colorBytes : nullptr;

  CursorPicture picture;
  picture.width = width;
  picture.height = height;
  // The directory's hot spot is not bound to the bitmap's size, so it is pulled onto the picture.
  picture.xHotSpot = std::clamp(xHot, 0, width - 1);
  picture.yHotSpot = std::clamp(yHot, 0, height - 1);
  picture.argb.assign(static_cast<size_t>(width) * height, 0);
  // Stays false when the fourth byte of all 32-bit pixels is 0; the mask, if present, then decides
  // what is visible.
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    // Row 0 of the picture is the last one stored.
    const uint8_t* row = colors + colorStride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      uint32_t rgb = 0;
      uint32_t alpha = 0xFF;
      switch (bitCount) {
        // The leftmost pixel is the top bit: x = 10 reads bit 5 of byte 1.
        case 1: rgb = palette[(row[x / 8] >> (7 - x % 8)) & 1]; break;
        case 4: rgb = palette[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F]; break;
        case 8: rgb = palette[row[x]]; break;
        case 24: {
          const uint8_t* p = row + x * 3;
          rgb = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
          break;
        }
        default: {
          const uint8_t* p = row + x * 4;
          rgb = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
          alpha = p[3];
          anyAlpha = anyAlpha || alpha != 0;
          break;
        }
      }
      picture.argb[static_cast<size_t>(y) * width + x] = (alpha << 24) | rgb;
    }
  }
  // The AND mask makes pixels transparent; a 32-bit entry with alpha has no use for it.
  if (mask != nullptr && !(bitCount == 32 && anyAlpha)) {
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = mask + maskStride * (height - 1 - y);
      for (int x = 0; x < width; ++x) {
        uint32_t& p = picture.argb[static_cast<size_t>(y) * width + x];
        const bool transparent = ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
        // A set bit clears the pixel whatever its colour. A clear bit forces it opaque, which a
        // 32-bit entry with all-zero alpha bytes needs to show at all.
        p = transparent ? 0 : (p | 0xFF000000u);
      }
    }
  }
  return picture;
}

bool IsPng(Bytes b) { return b.Has(0, 8) && std::memcmp(b.data, "\x89PNG\r\n\x1a\n", 8) == 0; }

// RIFF "ACON": the animation header, rates, the sequence and the frame list.
std::optional<CursorFileImage> ReadAnimated(Bytes b) {
  if (!b.Has(0, 12)) return std::nullopt;
  // The RIFF size may overstate the data (a cut file); only what is there is read.
  const size_t end = std::min<size_t>(b.size, static_cast<size_t>(U32(b.data + 4)) + 8);
  uint32_t frameCount = 0, stepCount = 0, jiffies = 0, flags = 0;
  bool haveHeader = false;
  std::vector<uint32_t> rates, sequence;
  std::vector<CursorPicture> frames;
  // Set by either lambda below when a limit is passed; the file is then refused as a whole, not
  // shortened.
  bool framesTooMany = false;
  size_t pixels = 0;

  auto readFrameList = [&](size_t at, size_t listEnd) {
    while (at + 8 <= listEnd) {
      const uint32_t size = U32(b.data + at + 4);
      // The loop condition guarantees at + 8 <= listEnd, so the subtraction cannot wrap. A chunk
      // that runs past the list ends the reading, and the frames before it are kept.
      if (size > listEnd - at - 8) break;
      if (Tag(b.data + at, "icon")) {
        if (frames.size() >= kMaxCursorSteps) {
          framesTooMany = true;
          return;
        }
        std::optional<CursorPicture> frame = ReadIconDirectory(b.data + at + 8, size);
        // At the largest side a frame has 65,536 pixels, so 256 such frames fit and the next one
        // fails.
        pixels += frame ? frame->argb.size() : 0;
        if (pixels > kMaxAnimationPixels) {
          framesTooMany = true;
          return;
        }
        // An unreadable frame leaves an empty picture in its place, so that later frames keep the
        // numbers the sequence uses. It fails the file below unless the header's frame count cuts
        // it off.
        frames.push_back(frame ? std::move(*frame) : CursorPicture());
      }
      // Chunks are padded to an even length: size 5 advances by 8 + 5 + 1 = 14.
      at += 8 + static_cast<size_t>(size) + (size & 1);
    }
  };
  auto readList = [&](size_t at, size_t count, std::vector<uint32_t>& out) {
    if (count / 4 > kMaxCursorSteps) {
      framesTooMany = true;
      return;
    }
    // A repeated chunk replaces the earlier one; up to 3 left-over bytes at its end are ignored.
    out.clear();
    for (size_t i = 0; i + 4 <= count; i += 4) out.push_back(U32(b.data + at + i));
  };

  // Skips "RIFF", the size and "ACON".
  size_t at = 12;
  while (at + 8 <= end) {
    const uint8_t* chunk = b.data + at;
    const uint32_t size = U32(chunk + 4);
    if (size > end - at - 8) break;
    const size_t body = at + 8;
    if (Tag(chunk, "anih") && size >= 36) {
      frameCount = U32(b.data + body + 4);
      stepCount = U32(b.data + body + 8);
      jiffies = U32(b.data + body + 28);
      flags = U32(b.data + body + 32);
      haveHeader = true;
    } else if (Tag(chunk, "rate")) {
      readList(body, size, rates);
    } else if (Tag(chunk, "seq ")) {
      readList(body, size, sequence);
    } else if (Tag(chunk, "LIST") && size >= 4 && Tag(b.data + body, "fram")) {
      // The 4 bytes of "fram" are part of the chunk's size but come before the first frame.
      readFrameList(body + 4, body + size);
    }
    at = body + static_cast<size_t>(size) + (size & 1);
  }
  // Frames of raw bitmap data (flag bit 0 clear) are not taken.
  if (!haveHeader || (flags & 1) == 0 || framesTooMany || frames.empty()) return std::nullopt;
  if (frameCount > kMaxCursorSteps || stepCount > kMaxCursorSteps) return std::nullopt;
  // Pictures beyond the header's count are dropped; fewer than it claims is no error.
  if (frameCount != 0 && frameCount < frames.size()) frames.resize(frameCount);
  for (const CursorPicture& f : frames) {
    if (f.argb.empty()) return std::nullopt;
  }

  CursorFileImage image;
  // Without a sequence, step i shows frame i, so there can be no more steps than frames. With one,
  // its length is the bound: 8 steps in the header and 6 numbers give 6 steps.
  size_t steps = stepCount != 0 ? stepCount : frames.size();
  if ((flags & 2) != 0) {
    if (sequence.empty()) return std::nullopt;
    steps = std::min(steps, sequence.size());
  } else {
    steps = std::min(steps, frames.size());
  }
  if (steps == 0) return std::nullopt;
  for (size_t i = 0; i < steps; ++i) {
    CursorAnimationStep step;
    step.frame = (flags & 2) != 0 ? sequence[i] : i;
    // Sequence numbers come straight from the file; this keeps the promise that a step's frame is
    // a valid index into frames.
    if (step.frame >= frames.size()) return std::nullopt;
    // Steps beyond the rate list take the header's rate.
    uint32_t j = i < rates.size() ? rates[i] : jiffies;
    if (j == 0) j = kDefaultJiffies;
    // At most a day a step: 1/60 s units times 1000 stays well inside 32 bits.
    j = std::min<uint32_t>(j, 24u * 3600u * 60u);
    // Multiplied in 64 bits, since a day's 5,184,000 units times 1000 exceeds 32 bits before the
    // division. The default 10 units give 166 ms.
    step.ms = static_cast<uint32_t>(static_cast<uint64_t>(j) * 1000 / 60);
    image.steps.push_back(step);
  }
  // Moved only now, because the loop above still needs frames.size().
  image.frames = std::move(frames);
  return image;
}

}  // namespace

// Ranks the usable entries and returns the first that decodes, so a damaged best entry gives way
// to the next best.
std::optional<CursorPicture> ReadIconDirectory(const uint8_t* data, size_t size) {
  const Bytes b{data, size};
  if (data == nullptr || !b.Has(0, 6)) return std::nullopt;
  const uint16_t reserved = U16(data), type = U16(data + 2), count = U16(data + 4);
  if (reserved != 0 || (type != 1 && type != 2) || count == 0 || !b.Has(6, static_cast<size_t>(count) * 16))
    return std::nullopt;

  // The bitmap entries, nearest 32 x 32 first, then the deepest.
  struct Candidate {
    // Taken from the directory's sizes; the bitmap's own header is not consulted for it.
    int distance;
    int depth;
    uint32_t offset, length;
    int xHot, yHot;
  };
  std::vector<Candidate> candidates;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* e = data + 6 + static_cast<size_t>(i) * 16;
    // A side of 256 does not fit the byte and is stored as 0.
    const int w = e[0] == 0 ? 256 : e[0];
    const int h = e[1] == 0 ? 256 : e[1];
    const uint32_t length = U32(e + 8), offset = U32(e + 12);
    // An entry that points outside the data is passed over; the others can still serve.
    if (!b.Has(offset, length)) continue;
    const Bytes entry{data + offset, length};
    if (IsPng(entry) || !entry.Has(0, 16)) continue;
    // Read from the bitmap header because a cursor's directory entry holds the hot spot where an
    // icon's holds planes and bit count. The 16 bytes checked above just reach it.
    const int depth = U16(entry.data + 14);
    // 16 x 16 and 48 x 48 both get 16 + 16 = 32, so between them the depth decides.
    Candidate c{std::abs(w - kPreferredSide) + std::abs(h - kPreferredSide), depth, offset, length, 0, 0};
    if (type == 2) {
      c.xHot = U16(e + 4);
      c.yHot = U16(e + 6);
    } else {
      // An icon read as a cursor points with its centre.
      c.xHot = w / 2;
      c.yHot = h / 2;
    }
    candidates.push_back(c);
  }
  // Stable, so entries equal in distance and depth keep the directory's order.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& c) {
    return a.distance != c.distance ? a.distance < c.distance : a.depth > c.depth;
  });
  for (const Candidate& c : candidates) {
    if (std::optional<CursorPicture> p = ReadBitmapEntry(Bytes{data + c.offset, c.length}, c.xHot, c.yHot)) return p;
  }
  return std::nullopt;
}

std::optional<CursorFileImage> ReadCursorFile(const uint8_t* data, size_t size) {
  if (data == nullptr) return std::nullopt;
  // The length test must come first, as Tag reads its bytes unchecked.
  if (size >= 12 && Tag(data, "RIFF") && Tag(data + 8, "ACON")) return ReadAnimated(Bytes{data, size});
  std::optional<CursorPicture> picture = ReadIconDirectory(data, size);
  if (!picture) return std::nullopt;
  CursorFileImage image;
  image.frames.push_back(std::move(*picture));
  // The steps stay empty, which marks a still cursor.
  return image;
}
