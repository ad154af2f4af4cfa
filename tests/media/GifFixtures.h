// GIF files made by the tests: a writer of the blocks, a code writer that emits every
// index as a literal code (keeping the code width the reader will have), the object's
// 4-byte prefix, and the reference reader's view of a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace giffix {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, int v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Bits least significant first.
struct BitWriter {
  Bytes bytes;
  uint32_t acc = 0;
  int n = 0;
  void Put(int code, int width) {
    acc |= uint32_t(code) << n;
    n += width;
    while (n >= 8) {
      bytes.push_back(static_cast<uint8_t>(acc & 0xFF));
      acc >>= 8;
      n -= 8;
    }
  }
  Bytes Finish() {
    if (n > 0) bytes.push_back(static_cast<uint8_t>(acc & 0xFF));
    acc = 0;
    n = 0;
    return bytes;
  }
};

// Codes of the indices, each a literal, with a clear code before the table fills.
struct CodeWriter {
  explicit CodeWriter(int minSize) : size(minSize), clear(1 << minSize) { Reset(); }
  void Reset() {
    next = clear + 2;
    width = size + 1;
    first = true;
  }
  void After() {
    if (!first) ++next;
    first = false;
    if (next >= (1 << width) && width < 12) ++width;
  }
  void Clear() {
    w.Put(clear, width);
    Reset();
  }
  void Literal(int index) {
    if (next >= 4095) Clear();
    w.Put(index, width);
    After();
  }
  // A raw code at the current width (counted as one that adds an entry).
  void Raw(int code) {
    w.Put(code, width);
    After();
  }
  void End() { w.Put(clear + 1, width); }
  int size, clear, next = 0, width = 0;
  bool first = true;
  BitWriter w;
};

inline Bytes Codes(int minSize, const std::vector<uint8_t>& indices, bool withEnd = true) {
  CodeWriter c(minSize);
  c.Clear();
  for (uint8_t i : indices) c.Literal(i);
  if (withEnd) c.End();
  return c.w.Finish();
}

inline void SubBlocks(Bytes& b, const Bytes& data, bool terminate = true) {
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    b.push_back(static_cast<uint8_t>(n));
    b.insert(b.end(), data.begin() + static_cast<std::ptrdiff_t>(i), data.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  if (terminate) b.push_back(0);
}

struct Gif {
  Bytes b;
  // Signature, screen and a global table of 2^(bits) colours (0: none, sized by bits of 1
  // in the flags anyway when sizeBits is given).
  Gif(int w, int h, const std::vector<uint32_t>& globalRgb, const char* sig = "GIF89a", int background = 0) {
    b.insert(b.end(), sig, sig + 6);
    Put16(b, w);
    Put16(b, h);
    int bits = 0;
    while ((2 << bits) < int(globalRgb.size())) ++bits;
    b.push_back(static_cast<uint8_t>(globalRgb.empty() ? 0 : 0x80 | bits));
    b.push_back(static_cast<uint8_t>(background));
    b.push_back(0);
    if (!globalRgb.empty()) Table(globalRgb, 2 << bits);
  }
  void Table(const std::vector<uint32_t>& rgb, int entries) {
    for (int i = 0; i < entries; ++i) {
      const uint32_t c = i < int(rgb.size()) ? rgb[size_t(i)] : 0;
      b.push_back(static_cast<uint8_t>(c >> 16));
      b.push_back(static_cast<uint8_t>(c >> 8));
      b.push_back(static_cast<uint8_t>(c));
    }
  }
  // A control extension of the data bytes given (4 normally).
  Gif& Control(int flags, int delay, int index, int size = 4) {
    b.push_back('!');
    b.push_back(0xF9);
    b.push_back(static_cast<uint8_t>(size));
    Bytes d{static_cast<uint8_t>(flags), static_cast<uint8_t>(delay & 0xFF), static_cast<uint8_t>(delay >> 8),
            static_cast<uint8_t>(index)};
    d.resize(size_t(size), 0);
    b.insert(b.end(), d.begin(), d.end());
    b.push_back(0);
    return *this;
  }
  Gif& Loops(int count) {
    b.push_back('!');
    b.push_back(0xFF);
    b.push_back(11);
    const char* app = "NETSCAPE2.0";
    b.insert(b.end(), app, app + 11);
    b.push_back(3);
    b.push_back(1);
    Put16(b, count);
    b.push_back(0);
    return *this;
  }
  Gif& Descriptor(int left, int top, int w, int h, int flags) {
    b.push_back(',');
    Put16(b, left);
    Put16(b, top);
    Put16(b, w);
    Put16(b, h);
    b.push_back(static_cast<uint8_t>(flags));
    return *this;
  }
  // An image of literal codes; a local table when localRgb is not empty.
  Gif& Image(int left, int top, int w, int h, const std::vector<uint8_t>& indices, int minSize = 2,
             const std::vector<uint32_t>& localRgb = {}, bool interlaced = false) {
    int bits = 0;
    while ((2 << bits) < int(localRgb.size())) ++bits;
    Descriptor(left, top, w, h, (localRgb.empty() ? 0 : 0x80 | bits) | (interlaced ? 0x40 : 0));
    if (!localRgb.empty()) Table(localRgb, 2 << bits);
    b.push_back(static_cast<uint8_t>(minSize));
    SubBlocks(b, Codes(minSize, indices));
    return *this;
  }
  Gif& Trailer() {
    b.push_back(';');
    return *this;
  }
  // The bytes as an object carries them.
  Bytes Object() const {
    Bytes o{0xDE, 0xAD, 0xBE, 0xEF};
    o.insert(o.end(), b.begin(), b.end());
    return o;
  }
};

// What the reference reader makes of a file.
struct Reference {
  bool ok = false;
  int width = 0, height = 0;
  struct Frame {
    int left, top, width, height;
    bool interlaced;
    GraphicsControlBlock gcb;
    bool hasGcb;
    Bytes indices;  // display order
  };
  std::vector<Frame> frames;
};

inline Reference ReadReference(const Bytes& file) {
  struct Src {
    const Bytes* b;
    size_t pos;
  } src{&file, 0};
  Reference r;
  int error = 0;
  GifFileType* g = DGifOpen(
      &src,
      [](GifFileType* gf, GifByteType* out, int n) -> int {
        auto* s = static_cast<Src*>(gf->UserData);
        const size_t k = std::min<size_t>(size_t(n), s->b->size() - s->pos);
        std::copy(s->b->begin() + static_cast<std::ptrdiff_t>(s->pos),
                  s->b->begin() + static_cast<std::ptrdiff_t>(s->pos + k), out);
        s->pos += k;
        return static_cast<int>(k);
      },
      &error);
  if (!g) return r;
  r.ok = DGifSlurp(g) == GIF_OK;
  r.width = g->SWidth;
  r.height = g->SHeight;
  if (r.ok) {
    for (int i = 0; i < g->ImageCount; ++i) {
      const SavedImage& s = g->SavedImages[i];
      Reference::Frame f{s.ImageDesc.Left, s.ImageDesc.Top, s.ImageDesc.Width, s.ImageDesc.Height,
                         s.ImageDesc.Interlace, {}, false, {}};
      DGifSavedExtensionToGCB(g, i, &f.gcb);
      for (int e = 0; e < s.ExtensionBlockCount; ++e)
        if (s.ExtensionBlocks[e].Function == GRAPHICS_EXT_FUNC_CODE) f.hasGcb = true;
      f.indices.assign(s.RasterBits, s.RasterBits + size_t(f.width) * size_t(f.height));
      r.frames.push_back(std::move(f));
    }
  }
  DGifCloseFile(g, &error);
  return r;
}

}  // namespace giffix
