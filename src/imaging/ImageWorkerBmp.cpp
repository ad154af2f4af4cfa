// BMP decoding: uncompressed files of 1 to 32 bits per pixel and run-length encoded
// files of 4 and 8 bits.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "imaging/DibRow.h"
#include "imaging/ImageWorker.h"
#include "platform/win32/Crt.h"
#include "platform/win32/GlobalMemory.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The header fields the reader uses, from the 14-byte file header and the 40 bytes
// that follow it.
struct BmpHeader {
  DWORD offBits = 0;
  LONG width = 0;
  LONG height = 0;
  WORD bits = 0;
  DWORD compression = 0;
  DWORD clrUsed = 0;
};

// The top byte is widened to DWORD before the shift, since a value of 128 or more shifted by 24
// would not fit a signed int.
inline DWORD le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
inline WORD le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// Reads both headers; returns 0 or the error code.
int readHeaders(std::FILE* f, BmpHeader& h) {
  BYTE fileHeader[14];
  if (std::fread(fileHeader, 1, sizeof fileHeader, f) != sizeof fileHeader) return IMAGE_ERR_READ;
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') return IMAGE_ERR_FORMAT;
  BYTE info[40];
  if (std::fread(info, 1, sizeof info, f) != sizeof info) return IMAGE_ERR_READ;
  h.offBits = le32(fileHeader + 10);
  // Width and height are signed: a negative height marks a file whose rows run from the top down.
  h.width = static_cast<LONG>(le32(info + 4));
  h.height = static_cast<LONG>(le32(info + 8));
  h.bits = le16(info + 14);
  h.compression = le32(info + 16);
  h.clrUsed = le32(info + 32);
  return IMAGE_OK;
}

// Colours used, else 2 to the power of the depth; above 256 entries gives none.
int colorCount(const BmpHeader& h) {
  uint64_t n = h.clrUsed;
  // A depth of 8 gives 256 and a depth of 24 gives 16777216, which the next line turns into 0.
  // Depths above 31 are cut off first, so the shift stays small.
  if (n == 0) n = h.bits > 31 ? 0 : (uint64_t(1) << h.bits);
  return n > 256 ? 0 : static_cast<int>(n);
}

bool seekTo(std::FILE* f, DWORD offset) { return platform::CrtFseeki64(f, offset, SEEK_SET) == 0; }

void freePicture(HGLOBAL h) {
  GlobalUnlock(h);
  GlobalFree(h);
}

}  // namespace

// Decodes uncompressed files itself and passes run-length encoded ones to DecodeBmpRle. The result
// is an unlocked global handle owned by the caller, holding rows from the top down, three bytes
// per pixel and no padding.
HGLOBAL ImageWorker::DecodeBmpFile(const char* pszPath, int* pWidth, int* pHeight) {
  if (!pszPath) {
    m_nError = IMAGE_ERR_PARAM;
    return nullptr;
  }
  *pWidth = 0;
  *pHeight = 0;
  m_nError = IMAGE_OK;
  File file(OpenImageFile(pszPath));
  if (!file) {
    m_nError = IMAGE_ERR_OPEN;
    return nullptr;
  }
  BmpHeader h;
  if ((m_nError = readHeaders(file.get(), h)) != IMAGE_OK) return nullptr;
  if (h.width <= 0) return nullptr;
  if (h.compression != BI_RGB) {
    if ((h.compression == BI_RLE4 && h.bits == 4) || (h.compression == BI_RLE8 && h.bits == 8)) {
      // DecodeBmpRle opens the path again and reads the headers anew, so this handle is closed
      // first.
      file.reset();
      return DecodeBmpRle(pszPath, pWidth, pHeight);
    }
    m_nError = IMAGE_ERR_FORMAT;
    return nullptr;
  }

  RGBQUAD colors[256];
  // A file may hold fewer than 256 colours; the zero fill gives the remaining entries a defined
  // value, because the row converter is told that all 256 exist.
  std::memset(colors, 0, sizeof colors);
  const int count = colorCount(h);
  switch (h.bits) {
    case 1:
    case 4:
    case 8:
    case 16:
      // The table is read straight after the two headers, from byte 54. A count of 0 reads nothing
      // and still passes, as happens at 16 bits when the colours-used field is 0.
      if (std::fread(colors, 4, static_cast<size_t>(count), file.get()) != static_cast<size_t>(count)) {
        m_nError = IMAGE_ERR_READ;
        return nullptr;
      }
      break;
    case 24:
    case 32:
      break;
    default:
      m_nError = IMAGE_ERR_FORMAT;
      return nullptr;
  }
  if (!seekTo(file.get(), h.offBits)) {
    m_nError = IMAGE_ERR_FORMAT;
    return nullptr;
  }

  // The height is widened before it is negated, because the lowest LONG has no positive
  // counterpart.
  const int64_t absHeight = h.height < 0 ? -int64_t(h.height) : int64_t(h.height);
  // A refused size comes back as -1, which AllocLockedPicture answers with null, so an oversized
  // picture is reported as a memory error.
  const int64_t bytes = RgbImageBytes(h.width, absHeight);
  BYTE* pixels = nullptr;
  HGLOBAL picture = AllocLockedPicture(bytes, &pixels);
  if (!picture) {
    m_nError = IMAGE_ERR_MEMORY;
    return nullptr;
  }
  *pWidth = h.width;
  *pHeight = static_cast<int>(absHeight);

  const int64_t stride = DibStride(h.width, h.bits);
  BYTE* row = stride <= int64_t(platform::kMaxGlobalBlock) ? static_cast<BYTE*>(std::malloc(static_cast<size_t>(stride)))
                                                          : nullptr;
  if (!row) {
    m_nError = IMAGE_ERR_MEMORY;
    freePicture(picture);
    return nullptr;
  }

  const size_t rowBytes = static_cast<size_t>(h.width) * 3;
  const int rows = static_cast<int>(absHeight);
  for (int i = 0; i < rows; ++i) {
    // With a positive height the first row in the file is the bottom one: of 3 rows, i = 0 lands
    // in row 2 and i = 2 in row 0.
    const int outRow = h.height > 0 ? rows - 1 - i : i;
    if (!ReportProgress(rows - 1 - outRow, rows)) {
      m_nError = IMAGE_ERR_CANCELLED;
      break;
    }
    BYTE* out = pixels + static_cast<size_t>(outRow) * rowBytes;
    if (h.bits == 24) {
      // The pixel bytes go straight into their row and are swapped there; the row's
      // padding is read aside.
      const size_t pad = static_cast<size_t>(stride) - rowBytes;
      // A 24-bit row 5 pixels wide has 15 pixel bytes and a stride of 16, so one padding byte goes
      // to the row buffer. Skipping that read would shift the following rows.
      if (std::fread(out, 1, rowBytes, file.get()) != rowBytes || std::fread(row, 1, pad, file.get()) != pad) {
        m_nError = IMAGE_ERR_READ;
        break;
      }
      SwapRedBlue(out, h.width, 1);
      continue;
    }
    if (std::fread(row, 1, static_cast<size_t>(stride), file.get()) != static_cast<size_t>(stride)) {
      m_nError = IMAGE_ERR_READ;
      break;
    }
    DibRowToRgb(row, out, h.width, h.bits, colors, 256);
  }
  std::free(row);
  // The sizes stored earlier stay set on this path, so a caller has to test the handle and not the
  // width or height.
  if (m_nError != IMAGE_OK) {
    freePicture(picture);
    return nullptr;
  }
  GlobalUnlock(picture);
  return picture;
}

// Runs a state machine over the pixel data, one byte at a time, and writes pixels as soon as a
// byte yields some. It expects the depth and compression pairs that DecodeBmpFile has checked, and
// a path that is not null.
HGLOBAL ImageWorker::DecodeBmpRle(const char* pszPath, int* pWidth, int* pHeight) {
  *pWidth = 0;
  *pHeight = 0;
  m_nError = IMAGE_OK;
  File file(OpenImageFile(pszPath));
  if (!file) {
    m_nError = IMAGE_ERR_OPEN;
    return nullptr;
  }
  std::FILE* f = file.get();
  BmpHeader h;
  if ((m_nError = readHeaders(f, h)) != IMAGE_OK) return nullptr;
  RGBQUAD colors[256];
  std::memset(colors, 0, sizeof colors);
  const int count = colorCount(h);
  if (std::fread(colors, 4, static_cast<size_t>(count), f) != static_cast<size_t>(count)) {
    m_nError = IMAGE_ERR_READ;
    return nullptr;
  }
  if (!seekTo(f, h.offBits)) {
    m_nError = IMAGE_ERR_FORMAT;
    return nullptr;
  }

  // RLE pictures are bottom-up: a negative height has no size and is refused here.
  BYTE* pixels = nullptr;
  HGLOBAL picture = AllocLockedPicture(RgbImageBytes(h.width, h.height), &pixels);
  if (!picture) {
    m_nError = IMAGE_ERR_MEMORY;
    return nullptr;
  }
  *pWidth = h.width;
  *pHeight = h.height;

  const int width = h.width;
  const bool four = h.bits == 4;
  BYTE run[256];
  // State 0 awaits the first byte of a pair, 1 the value of a repeated run, 3 the code after a
  // zero, 4 the literal bytes of an absolute run, and 5 and 6 the right and up steps of a delta.
  int state = 0;
  int x = 0;
  int y = h.height - 1;
  // Holds the pixels still owed by the current run, while ready counts those now in the run buffer
  // and waiting to be written.
  BYTE pending = 0;
  BYTE ready = 0;
  // Counted from the start of the pixel data, so its parity gives the place within a pair. In the
  // 8-bit sequence 0, 3, a, b, c, 0 the last zero is byte 6, an even count, and is skipped as
  // padding.
  int bytesRead = 0;
  int lastReported = 0;
  for (;;) {
    const int c = std::fgetc(f);
    if (c == EOF) {
      m_nError = IMAGE_ERR_READ;
      break;
    }
    const BYTE b = static_cast<BYTE>(c);
    ++bytesRead;
    if (y != lastReported) {
      lastReported = y;
      if (!ReportProgress(h.height - 1 - y, h.height)) {
        m_nError = IMAGE_ERR_CANCELLED;
        break;
      }
    }
    bool done = false;
    switch (state) {
      case 0:
        if (b == 0) {
          // A zero that opens a byte pair is an escape; one at an even count pads an
          // absolute run to 16 bits.
          if (bytesRead & 1) state = 3;
        } else {
          pending = b;
          state = 1;
        }
        break;
      case 1:
        // At 4 bits one byte carries two pixels, so a run of 5 fills (5 + 1) / 2 = 3 bytes. The
        // longest run, 255, fits the 256-byte buffer.
        std::memset(run, b, four ? (pending + 1) / 2 : pending);
        ready = pending;
        pending = 0;
        state = 0;
        break;
      case 3:
        if (b == 0) {
          // End of line: the next row in the file lies one higher in the picture, hence the
          // smaller y.
          x = 0;
          --y;
          state = 0;
        } else if (b == 1) {
          done = true;
        } else if (b == 2) {
          state = 5;
        } else {
          pending = b;
          state = 4;
        }
        break;
      case 4:
        run[0] = b;
        if (four)
          ready = pending == 1 ? 1 : 2;
        else
          ready = 1;
        // A 4-bit run of 3 takes two bytes: the first yields 2 pixels and leaves 1, the second
        // yields that 1 and returns to state 0.
        pending = static_cast<BYTE>(pending - ready);
        state = pending == 0 ? 0 : 4;
        break;
      case 5:
        x += b;
        state = 6;
        break;
      case 6:
        y -= b;
        state = 0;
        break;
    }
    // The end code is the one way to succeed. Pixels that no run or delta reached keep the zeros
    // of the fresh block.
    if (done) {
      GlobalUnlock(picture);
      return picture;
    }
    // Tested before each write, so a run cannot spill into the next row. With ready at 0, x may
    // equal width, which is the normal position after a full row.
    if (y < 0 || x + ready > width) {
      m_nError = IMAGE_ERR_FORMAT;
      break;
    }
    if (ready) {
      BYTE* dst = pixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
      DibRowToRgb(run, dst, ready, h.bits, colors, 256);
      x += ready;
      ready = 0;
    }
  }
  // Reached only when an error or a cancel has left the loop, with m_nError already set.
  freePicture(picture);
  return nullptr;
}
