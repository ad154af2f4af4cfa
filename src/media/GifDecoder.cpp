/*
 * Reads a GIF held in memory and draws its frames. Load runs Parse, which walks the blocks and has
 * ReadImage unpack each image into its own 8-bit bottom-up DIB with a colour table. The file bytes
 * are kept, because GetFrameInfo reads positions and sizes from them through m_frameOffsets.
 * Offsets, controls and DIBs are parallel lists with one entry per frame. ComposeFrame remembers
 * the last frame's disposal, so frames have to be composed in playing order, starting at 0.
 */
#include "media/GifDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The signature is expected after this many leading bytes, whose contents are not checked. Stored
// frame offsets include them.
constexpr size_t kPrefixBytes = 4;
constexpr size_t kHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr int kMaxCodes = 4097;  // codes 0 to 4096
constexpr int kMaxWidth = 12;

// GIF numbers have the low byte first: 0x2C 0x01 is 300.
uint16_t Le16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The code table of one image: each entry a string kept as its last byte, the code of
// the string before it, its first byte and its length.
struct LzwTable {
  // Following prefix from a code down to a single byte yields its string from back to front, which
  // is why the length is kept: it tells where to start writing.
  uint16_t prefix[kMaxCodes];
  BYTE suffix[kMaxCodes];
  BYTE first[kMaxCodes];
  uint16_t length[kMaxCodes];
};

// Decodes the codes of one image into out (total bytes). data holds n bytes of codes
// followed by 3 zero bytes, so that a code read at the end never runs past it.
bool DecodeLzw(int minSize, const BYTE* data, size_t n, BYTE* out, size_t total, LzwTable& t) {
  // The starting strings are single bytes, so 8 bits is the largest usable size.
  if (minSize >= 9) return false;
  const int clear = 1 << minSize;
  const int end = clear + 1;
  for (int i = 0; i < clear; ++i) {
    t.prefix[i] = 0;
    t.suffix[i] = t.first[i] = static_cast<BYTE>(i);
    t.length[i] = 1;
  }
  // The two codes after the single bytes are clear and end. They have no table entry and are
  // tested before any lookup.
  int next = clear + 2;
  int width = minSize + 1;
  int prev = -1;
  size_t pos = 0;
  const uint64_t endBits = uint64_t(n) * 8;
  uint64_t bit = 0;

  // Writes a code's string at the output position, or nothing when it would pass the end.
  auto emit = [&](int code) {
    const size_t len = t.length[code];
    // pos never exceeds total, so the subtraction cannot wrap. A string that is too long is
    // dropped whole and decoding goes on.
    if (len > total - pos) return;
    BYTE* p = out + pos + len;
    for (int c = code;;) {
      *--p = t.suffix[c];
      if (p == out + pos) break;
      c = t.prefix[c];
    }
    pos += len;
  };
  auto add = [&](int p, BYTE c) {
    // A stream that keeps adding strings to a full table without a clear code is refused.
    if (next >= kMaxCodes) return false;
    t.prefix[next] = static_cast<uint16_t>(p);
    t.suffix[next] = c;
    // The first byte is copied along so that the main loop has it without walking the chain.
    t.first[next] = t.first[p];
    t.length[next] = static_cast<uint16_t>(t.length[p] + 1);
    ++next;
    return true;
  };

  for (;;) {
    const size_t byte = static_cast<size_t>(bit >> 3);
    // Three bytes are enough for any code: up to 7 skipped bits plus 12 code bits make 19. For bit
    // 13 and width 9 the window starts at byte 1 and is shifted by 5.
    const uint32_t window = uint32_t(data[byte]) | (uint32_t(data[byte + 1]) << 8) | (uint32_t(data[byte + 2]) << 16);
    const int code = static_cast<int>((window >> (bit & 7)) & ((1u << width) - 1));
    bit += static_cast<uint64_t>(width);
    if (code == clear) {
      // Old entries need no erasing, since codes at or above next are not looked up.
      next = clear + 2;
      width = minSize + 1;
      prev = -1;
    } else if (code == end) {
      // An end code before the image is full is accepted; the remaining pixels keep the 0 they
      // were filled with.
      return true;
    } else if (code < next) {
      // The new entry is the previous string plus the first byte of this one. Right after a clear
      // there is no previous string, so nothing is added.
      emit(code);
      if (prev >= 0 && !add(prev, t.first[code])) return false;
      prev = code;
    } else if (code == next && prev >= 0) {
      // The code names the entry about to be made, so it must be added before it is written. With
      // a minimum size of 2, the codes 1 and 6 after a clear give 1, then 1 1.
      if (!add(prev, t.first[prev])) return false;
      emit(code);
      prev = code;
    } else {
      return false;
    }
    // Codes widen once next no longer fits: at next = 8 the width goes from 3 to 4. At 12 bits it
    // stays until a clear.
    if (next >= (1 << width) && width < kMaxWidth) ++width;
    // Data that stops without an end code counts as finished.
    if (bit >= endBits) return true;
  }
}

// The four passes of an interlaced image: first row and step.
constexpr int kPassStart[4] = {0, 4, 2, 1};
// Together the passes visit each row once. For 10 rows: 0 and 8, then 4, then 2 and 6, then the
// odd rows.
constexpr int kPassStep[4] = {8, 8, 4, 2};

// Colour table entries lie in memory as blue, green, red and a spare byte.
COLORREF QuadColour(const BYTE* q) { return RGB(q[2], q[1], q[0]); }

}  // namespace

BOOL CGifDecoder::Load(const BYTE* data, size_t length) {
  return Load(std::vector<BYTE>(data, data + length));
}

// All or nothing: one bad block or a failed allocation discards the frames already decoded and
// leaves the decoder empty. The previous image is gone in either case.
BOOL CGifDecoder::Load(std::vector<BYTE> bytes) {
  Reset();
  m_file = std::move(bytes);
  bool ok = false;
  try {
    ok = Parse();
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    Reset();
    return FALSE;
  }
  // Spare capacity is given back because these bytes stay for the decoder's whole use of the
  // image.
  m_file.shrink_to_fit();
  return TRUE;
}

// clear alone keeps a vector's memory, so shrink_to_fit follows. The zeroed palette makes colours
// black for a file that brings no table.
void CGifDecoder::Reset() {
  m_file.clear();
  m_file.shrink_to_fit();
  m_frameDibs.clear();
  m_frameDibs.shrink_to_fit();
  m_frameOffsets.clear();
  m_frameOffsets.shrink_to_fit();
  m_frameControls.clear();
  m_frameControls.shrink_to_fit();
  m_nPos = 0;
  m_nTotalBytes = 0;
  m_nPrevDisposal = 0;
  std::memset(m_screen, 0, sizeof m_screen);
  std::memset(m_globalPalette, 0, sizeof m_globalPalette);
}

bool CGifDecoder::Parse() {
  const size_t size = m_file.size();
  m_nPos = kPrefixBytes;
  // The sizes are unsigned, so m_nPos must not exceed size before the subtraction. Later checks
  // rely on the same order.
  if (size < m_nPos || size - m_nPos < 6) return false;
  const BYTE* sig = m_file.data() + m_nPos;
  if (std::memcmp(sig, "GIF87a", 6) != 0 && std::memcmp(sig, "GIF89a", 6) != 0) return false;
  m_nPos += 6;
  if (size - m_nPos < 7) return false;
  std::memcpy(m_screen, m_file.data() + m_nPos, 7);
  m_nPos += 7;
  // The top bit announces a global colour table and the low three bits give its size: 0 means 2
  // colours in 6 bytes, 7 means 256 in 768.
  if (m_screen[4] & 0x80) {
    const size_t bytes = 3 * (size_t(1) << ((m_screen[4] & 7) + 1));
    if (size - m_nPos < bytes) return false;
    std::memcpy(m_globalPalette, m_file.data() + m_nPos, bytes);
    m_nPos += bytes;
  }

  std::vector<BYTE> scratch;
  // The control word of a graphic control block applies to the next image and is cleared after it.
  uint32_t pending = 0;
  for (;;) {
    // Running out of bytes between two blocks counts as the end, even without the closing
    // semicolon.
    if (m_nPos >= size) return true;
    const BYTE b = m_file[m_nPos];
    if (b == ';') return true;
    if (b == '!') {
      if (size - m_nPos < 2) return false;
      const BYTE label = m_file[m_nPos + 1];
      m_nPos += 2;
      if (label == 0xF9) {
        scratch.clear();
        if (!ReadSubBlocks(&scratch) || scratch.size() != 4) return false;
        // Flags, delay and transparent index in one word. The bytes 09 0A 00 05 give 0x05000A09,
        // which GetFrameInfo splits into transparent, disposal 8, delay 10 and index 5.
        pending = uint32_t(scratch[0]) | (uint32_t(scratch[1]) << 8) | (uint32_t(scratch[2]) << 16) |
                  (uint32_t(scratch[3]) << 24);
      } else if (!ReadSubBlocks(nullptr)) {
        return false;
      }
    } else if (b == ',') {
      if (!ReadImage(pending, scratch)) return false;
      pending = 0;
    } else {
      return false;
    }
  }
}

// Walks length-prefixed pieces up to the zero length and leaves m_nPos behind it. A null out skips
// the data; otherwise it is appended, so the caller clears the vector first.
bool CGifDecoder::ReadSubBlocks(std::vector<BYTE>* out) {
  const size_t size = m_file.size();
  for (;;) {
    if (m_nPos >= size) return false;
    const size_t n = m_file[m_nPos++];
    if (n == 0) return true;
    if (size - m_nPos < n) return false;
    if (out) out->insert(out->end(), m_file.begin() + static_cast<std::ptrdiff_t>(m_nPos),
                         m_file.begin() + static_cast<std::ptrdiff_t>(m_nPos + n));
    m_nPos += n;
  }
}

bool CGifDecoder::ReadImage(uint32_t control, std::vector<BYTE>& scratch) {
  const size_t size = m_file.size();
  // Ten bytes are the separator and the image descriptor. The position is limited because
  // m_frameOffsets stores ints.
  if (size - m_nPos < 10 || m_nPos > 0x7FFFFFFF) return false;
  const BYTE* d = m_file.data() + m_nPos;
  const uint64_t w = Le16(d + 5), h = Le16(d + 7);
  const BYTE flags = d[9];
  // These entries are made before the image is known to be good. If a later check fails, Load
  // resets everything, so the lists stay the same length.
  m_frameOffsets.push_back(static_cast<int>(m_nPos));
  m_frameControls.push_back(control);
  m_nPos += 10;

  const BYTE* table = m_globalPalette;
  size_t colours = size_t(1) << ((m_screen[4] & 7) + 1);
  if (flags & 0x80) {
    colours = size_t(1) << ((flags & 7) + 1);
    if (size - m_nPos < 3 * colours) return false;
    // Points into m_file, which is not changed while parsing, so the pointer holds until the
    // colours are copied below.
    table = m_file.data() + m_nPos;
    m_nPos += 3 * colours;
  }
  if (m_nPos >= size) return false;
  const int minSize = m_file[m_nPos++];
  scratch.clear();
  if (!ReadSubBlocks(&scratch)) return false;
  if (minSize >= 9) return false;

  const uint64_t pixels = w * h;
  // The limits are tested before memory is allocated, since a few header bytes can ask for 65535
  // by 65535 pixels.
  if (pixels > kMaxFramePixels) return false;
  // DIB rows are padded to four bytes: a width of 5 takes 8.
  const uint64_t stride = (w + 3) & ~uint64_t(3);
  // Header, four bytes per colour, then the rows. A 5 by 3 frame with 4 colours takes 40 + 16 + 24
  // = 80 bytes.
  const uint64_t dibBytes = kHeaderBytes + 4 * uint64_t(colours) + stride * h;
  m_nTotalBytes += dibBytes;
  if (m_nTotalBytes > kMaxTotalBytes) return false;

  std::vector<BYTE> indices(static_cast<size_t>(pixels), 0);
  const size_t codeBytes = scratch.size();
  // The padding DecodeLzw reads past the last code; the true length was taken before adding it.
  scratch.insert(scratch.end(), 3, 0);
  auto lzw = std::make_unique<LzwTable>();
  if (!DecodeLzw(minSize, scratch.data(), codeBytes, indices.data(), indices.size(), *lzw)) return false;

  std::vector<BYTE> dib(static_cast<size_t>(dibBytes), 0);
  BITMAPINFOHEADER header{};
  header.biSize = kHeaderBytes;
  header.biWidth = static_cast<LONG>(w);
  header.biHeight = static_cast<LONG>(h);
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(stride * h);
  header.biClrUsed = static_cast<DWORD>(colours);
  std::memcpy(dib.data(), &header, kHeaderBytes);
  BYTE* quads = dib.data() + kHeaderBytes;
  for (size_t c = 0; c < colours; ++c) {
    // The file stores red, green, blue, while the DIB wants blue first.
    quads[4 * c] = table[3 * c + 2];
    quads[4 * c + 1] = table[3 * c + 1];
    quads[4 * c + 2] = table[3 * c];
  }
  BYTE* rows = quads + 4 * colours;
  const size_t rowBytes = static_cast<size_t>(w);
  const size_t height = static_cast<size_t>(h);
  // Display row r lies at row h - 1 - r of the bottom-up DIB.
  auto put = [&](size_t source, size_t display) {
    std::memcpy(rows + (height - 1 - display) * stride, indices.data() + source * rowBytes, rowBytes);
  };
  if (pixels == 0) {
    // A frame 0 wide or high keeps its header and table and draws nothing.
  } else if (flags & 0x40) {
    // An interlaced image stores its rows in pass order, so the source row simply counts up while
    // the display row jumps.
    size_t source = 0;
    for (int pass = 0; pass < 4; ++pass)
      for (size_t r = kPassStart[pass]; r < height; r += kPassStep[pass]) put(source++, r);
  } else {
    for (size_t r = 0; r < height; ++r) put(r, r);
  }
  m_frameDibs.push_back(std::move(dib));
  return true;
}

BOOL CGifDecoder::GetFrameInfo(int i, GifFrameInfo& info) const {
  if (i < 0 || i >= GetFrameCount()) return FALSE;
  const BYTE* d = m_file.data() + m_frameOffsets[size_t(i)];
  // Positions and sizes are read as signed 16-bit numbers, so 0xFFFF gives -1.
  info.left = static_cast<int16_t>(Le16(d + 1));
  info.top = static_cast<int16_t>(Le16(d + 3));
  info.width = static_cast<int16_t>(Le16(d + 5));
  info.height = static_cast<int16_t>(Le16(d + 7));
  const uint32_t control = m_frameControls[size_t(i)];
  info.delay = static_cast<int>((control >> 8) & 0xFFFF);
  // A zero delay in an animation becomes 10; a single image keeps 0.
  if (info.delay == 0 && GetFrameCount() > 1) info.delay = 10;
  info.transparent = (control & 1) != 0;
  // 0xFFFF means no transparent index. Callers test for values below 256.
  info.transparentIndex = info.transparent ? static_cast<int>(control >> 24) : 0xFFFF;
  // The disposal bits stay in place, not shifted down: method 2 reads as 8 and method 3 as 12, the
  // values ComposeFrame compares with.
  info.disposal = static_cast<int>(control & 0x1C);
  return TRUE;
}

// A valid frame gives at least 1, so 0 tells the caller that there is no such frame.
int CGifDecoder::GetFrameDelay(int frame) const {
  GifFrameInfo info;
  if (!GetFrameInfo(frame, info)) return 0;
  return std::max(1, info.delay);
}

// The pointer refers to the decoder's own storage and ends with the next Load or Reset.
const std::vector<BYTE>* CGifDecoder::GetFrameDib(int i) const {
  return i >= 0 && i < GetFrameCount() ? &m_frameDibs[size_t(i)] : nullptr;
}

// Counts capacity rather than size, as that is the memory in use; the small per-frame lists are
// left out.
size_t CGifDecoder::GetHeldBytes() const {
  size_t n = m_file.capacity();
  for (const auto& dib : m_frameDibs) n += dib.capacity();
  return n;
}

// The caller owns the bitmap and must delete it. Null comes back for a bad index, a frame without
// area or a failed creation.
HBITMAP CGifDecoder::CreateFrameBitmap(HDC hdc, int i, GifFrameInfo& info, COLORREF colour, BOOL bReplace) {
  if (!GetFrameInfo(i, info)) return nullptr;
  std::vector<BYTE>& dib = m_frameDibs[size_t(i)];
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib.data(), kHeaderBytes);
  if (header.biWidth <= 0 || header.biHeight <= 0) return nullptr;
  // Has to come before the bitmap is made, because the pixels are converted through the table at
  // that moment.
  if (bReplace) ReplaceEntry(i, info, colour);
  const BYTE* bits = dib.data() + kHeaderBytes + 4 * size_t(header.biClrUsed);
  return CreateDIBitmap(hdc, &header, CBM_INIT, bits, reinterpret_cast<const BITMAPINFO*>(dib.data()),
                        DIB_RGB_COLORS);
}

void CGifDecoder::ReplaceEntry(int i, const GifFrameInfo& info, COLORREF colour) {
  std::vector<BYTE>& dib = m_frameDibs[size_t(i)];
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib.data(), kHeaderBytes);
  // Changes the stored table, so later draws of this frame see the new colour too. An index
  // outside the table changes nothing.
  if (info.transparentIndex < 256 && DWORD(info.transparentIndex) < header.biClrUsed) {
    BYTE* q = dib.data() + kHeaderBytes + 4 * size_t(info.transparentIndex);
    q[0] = GetBValue(colour);
    q[1] = GetGValue(colour);
    q[2] = GetRValue(colour);
  }
}

// Frame i keyed straight from its DIB onto a device of 32 bits, where a pixel equals the
// key exactly when its table colour does: the same result as the frame's bitmap through
// the masks, without making the bitmap.
bool CGifDecoder::DrawKeyed32(HDC hdc, int i, int x, int y, COLORREF key) const {
  const std::vector<BYTE>& dib = m_frameDibs[size_t(i)];
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib.data(), kHeaderBytes);
  const int w = header.biWidth, h = header.biHeight;
  // A frame without area needs no drawing, so it counts as done; false sends the caller to the
  // bitmap path.
  if (w <= 0 || h <= 0) return true;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP work = CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!work || !bits) {
    if (work) DeleteObject(work);
    return false;
  }
  // The pixel word has red in the high byte while a COLORREF has it in the low one: RGB(1, 2, 3)
  // becomes 0x010203.
  const uint32_t k = (uint32_t(GetRValue(key)) << 16) | (uint32_t(GetGValue(key)) << 8) | GetBValue(key);
  // All 256 entries are filled so that any pixel byte has one; those beyond the table are black.
  // The test goes by colour, so each entry equal to the key is left out, not just the transparent
  // index.
  uint32_t colours[256] = {};
  bool keep[256];
  const BYTE* quads = dib.data() + kHeaderBytes;
  for (size_t c = 0; c < 256; ++c) {
    if (c < header.biClrUsed) colours[c] = (uint32_t(quads[4 * c + 2]) << 16) | (uint32_t(quads[4 * c + 1]) << 8) | quads[4 * c];
    keep[c] = colours[c] != k;
  }
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP old = SelectObject(mem, work);
  // The destination is fetched first, so pixels that are skipped below keep what was there.
  BitBlt(mem, 0, 0, w, h, hdc, x, y, SRCCOPY);
  // GDI may still hold the copy in its batch; it must be finished before the memory is touched
  // directly.
  GdiFlush();
  const size_t stride = (size_t(w) + 3) & ~size_t(3);
  const BYTE* rows = quads + 4 * size_t(header.biClrUsed);
  uint32_t* dst = static_cast<uint32_t*>(bits);
  for (int r = 0; r < h; ++r) {
    // The frame is stored bottom-up and the work bitmap top-down, hence the reversed row.
    const BYTE* row = rows + size_t(h - 1 - r) * stride;
    uint32_t* out = dst + size_t(r) * size_t(w);
    for (int c = 0; c < w; ++c)
      if (keep[row[c]]) out[c] = colours[row[c]];
  }
  BitBlt(hdc, x, y, w, h, mem, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while selected into a device context, so the old one goes back
  // first.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(work);
  return true;
}

COLORREF CGifDecoder::GetBackgroundColor() const {
  // The sixth screen byte is the background's index in the global table. An entry the file did not
  // supply is black.
  const BYTE* p = m_globalPalette + 3 * size_t(m_screen[5]);
  return RGB(p[0], p[1], p[2]);
}

namespace {

void DrawOpaque(HDC hdc, HBITMAP bitmap, int x, int y, int w, int h) {
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP old = SelectObject(mem, bitmap);
  BitBlt(hdc, x, y, w, h, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

}  // namespace

// On a device of 32 bits a pixel equals the key colour exactly when its bytes do: the
// bitmap and the destination are merged in memory, with the same result as the masks.
bool CGifDecoder::KeyedCopy32(HDC hdc, HBITMAP bitmap, int x, int y, int w, int h, COLORREF key) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP work = CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!work || !bits) {
    if (work) DeleteObject(work);
    return false;
  }
  std::vector<uint32_t> source(size_t(w) * size_t(h));
  // Fewer lines than asked for means failure, and the caller falls back to the masks.
  if (GetDIBits(hdc, bitmap, 0, UINT(h), source.data(), &bi, DIB_RGB_COLORS) != h) {
    DeleteObject(work);
    return false;
  }
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP old = SelectObject(mem, work);
  BitBlt(mem, 0, 0, w, h, hdc, x, y, SRCCOPY);
  GdiFlush();
  const uint32_t k = (uint32_t(GetRValue(key)) << 16) | (uint32_t(GetGValue(key)) << 8) | GetBValue(key);
  uint32_t* dst = static_cast<uint32_t*>(bits);
  // The fourth byte of a pixel carries no colour, so it is masked off before comparing.
  for (size_t i = 0; i < source.size(); ++i)
    if ((source[i] & 0xFFFFFFu) != k) dst[i] = source[i];
  BitBlt(hdc, x, y, w, h, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(work);
  return true;
}

void CGifDecoder::ComposeFrame(HDC hdc, int x, int y, int i, BOOL bTransparent, COLORREF key) {
  GifFrameInfo info;
  if (!GetFrameInfo(i, info)) return;
  BOOL t = bTransparent;
  COLORREF k = key;
  // With the caller's key, the frame's transparent entry is first recoloured to that key, so that
  // both vanish in the same test.
  BOOL replace = t;
  if (m_bUseGifTransparency) {
    // With the file's own transparency, the caller's flag is ignored and the key is the colour of
    // the frame's transparent entry, or black if the index lies beyond the table.
    t = info.transparent ? TRUE : FALSE;
    if (info.transparentIndex < 256) {
      BITMAPINFOHEADER header;
      std::memcpy(&header, m_frameDibs[size_t(i)].data(), kHeaderBytes);
      k = DWORD(info.transparentIndex) < header.biClrUsed
              ? QuadColour(m_frameDibs[size_t(i)].data() + kHeaderBytes + 4 * size_t(info.transparentIndex))
              : RGB(0, 0, 0);
    }
    replace = FALSE;
  }
  const int caps = GetDeviceCaps(hdc, RASTERCAPS);
  const bool direct = t && (caps & RC_BITBLT) && (caps & RC_BITMAP64) && GetDeviceCaps(hdc, BITSPIXEL) == 32;
  auto draw = [&](int frame) {
    GifFrameInfo fi;
    if (direct && GetFrameInfo(frame, fi)) {
      // If the direct drawing then fails, the bitmap path repeats this replacement with the same
      // result.
      if (replace) ReplaceEntry(frame, fi, k);
      if (DrawKeyed32(hdc, frame, x + fi.left, y + fi.top, k)) return;
    }
    HBITMAP bitmap = CreateFrameBitmap(hdc, frame, fi, k, replace);
    if (!bitmap) return;
    if (t)
      DrawTransparentBitmap(hdc, bitmap, x + fi.left, y + fi.top, k);
    else
      DrawOpaque(hdc, bitmap, x + fi.left, y + fi.top, fi.width, fi.height);
    DeleteObject(bitmap);
  };
  // Frame 0 starts a new round, so the disposal of the last frame played no longer applies.
  if (i == 0) m_nPrevDisposal = 0;
  if (m_nPrevDisposal == 8 && !t) platform::FillSolidRect(hdc, x, y, info.width, info.height, GetBackgroundColor());
  // Method 3 asks for the earlier picture back, and frame i - 2 is drawn again for it: frame 3
  // before frame 5, and frame 0 before frame 1.
  if (m_nPrevDisposal == 12) draw(std::max(i - 2, 0));
  draw(i);
  m_nPrevDisposal = static_cast<uint16_t>(info.disposal);
}

// FALSE means the device cannot copy bitmaps or the handle is no bitmap. The bitmap stays the
// caller's and has its old contents afterwards.
BOOL CGifDecoder::DrawTransparentBitmap(HDC hdc, HBITMAP bitmap, int x, int y, COLORREF key) {
  const int caps = GetDeviceCaps(hdc, RASTERCAPS);
  if (!(caps & RC_BITBLT) || !(caps & RC_BITMAP64)) return FALSE;
  BITMAP bm{};
  if (!GetObject(bitmap, sizeof bm, &bm)) return FALSE;
  const int w = bm.bmWidth, h = bm.bmHeight;
  if (w <= 0 || h <= 0) return TRUE;
  // Tried before the bitmap is selected below, because GetDIBits needs a bitmap that is not
  // selected into a device context.
  if (GetDeviceCaps(hdc, BITSPIXEL) == 32 && KeyedCopy32(hdc, bitmap, x, y, w, h, key)) return TRUE;

  HDC src = CreateCompatibleDC(hdc);
  HDC mask = CreateCompatibleDC(hdc);
  HDC inverse = CreateCompatibleDC(hdc);
  HDC work = CreateCompatibleDC(hdc);
  HDC save = CreateCompatibleDC(hdc);
  HBITMAP bmMask = CreateBitmap(w, h, 1, 1, nullptr);
  HBITMAP bmInverse = CreateBitmap(w, h, 1, 1, nullptr);
  HBITMAP bmWork = CreateCompatibleBitmap(hdc, w, h);
  HBITMAP bmSave = CreateCompatibleBitmap(hdc, w, h);
  HBITMAP oldSrc = SelectObject(src, bitmap);
  HBITMAP oldMask = SelectObject(mask, bmMask);
  HBITMAP oldInverse = SelectObject(inverse, bmInverse);
  HBITMAP oldWork = SelectObject(work, bmWork);
  HBITMAP oldSave = SelectObject(save, bmSave);

  // The masking below blackens parts of the caller's bitmap, so a copy is kept to restore it at
  // the end.
  BitBlt(save, 0, 0, w, h, src, 0, 0, SRCCOPY);
  // Pixels of the key colour become 1 in the mask.
  const COLORREF oldBk = SetBkColor(src, key);
  BitBlt(mask, 0, 0, w, h, src, 0, 0, SRCCOPY);
  SetBkColor(src, oldBk);
  // One mask keeps the destination under the key colour, its inverse keeps the bitmap elsewhere.
  BitBlt(inverse, 0, 0, w, h, mask, 0, 0, NOTSRCCOPY);
  // What the destination shows under the key colour, black elsewhere.
  BitBlt(work, 0, 0, w, h, hdc, x, y, SRCCOPY);
  BitBlt(work, 0, 0, w, h, mask, 0, 0, SRCAND);
  // The bitmap black under the key colour, ORed over it.
  BitBlt(src, 0, 0, w, h, inverse, 0, 0, SRCAND);
  // At each pixel one of the two sides is black, so OR joins them unchanged. The screen gets a
  // single finished copy, without flicker.
  BitBlt(work, 0, 0, w, h, src, 0, 0, SRCPAINT);
  BitBlt(hdc, x, y, w, h, work, 0, 0, SRCCOPY);
  BitBlt(src, 0, 0, w, h, save, 0, 0, SRCCOPY);

  // The old bitmaps go back first, so that the temporary ones can be deleted and the caller's is
  // free again.
  SelectObject(src, oldSrc);
  SelectObject(mask, oldMask);
  SelectObject(inverse, oldInverse);
  SelectObject(work, oldWork);
  SelectObject(save, oldSave);
  DeleteObject(bmMask);
  DeleteObject(bmInverse);
  DeleteObject(bmWork);
  DeleteObject(bmSave);
  DeleteDC(src);
  DeleteDC(mask);
  DeleteDC(inverse);
  DeleteDC(work);
  DeleteDC(save);
  return TRUE;
}
