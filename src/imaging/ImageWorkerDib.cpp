// Pictures to and from device bitmaps and DIBs.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/DibRow.h"
#include "imaging/ImageWorker.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/GlobalMemory.h"

namespace {

// Entries of a header's colour table: colours used, or 2 to the power of the depth
// when that field is 0 (no table above 8 bits unless colours used says so).
uint64_t tableEntries(const BITMAPINFOHEADER& h) {
  // The field is returned as it stands and may exceed what the depth can index, so code that looks
  // colours up uses usableEntries.
  if (h.biClrUsed) return h.biClrUsed;
  return h.biBitCount <= 8 ? (uint64_t(1) << h.biBitCount) : 0;
}

// The entries an index of the header's depth can reach.
int usableEntries(const BITMAPINFOHEADER& h) {
  if (h.biBitCount > 8) return 0;
  const uint64_t n = tableEntries(h);
  const uint64_t reach = uint64_t(1) << h.biBitCount;
  // At 4 bits, 20 colours used give 16 and 5 give 5. The result is the limit handed to the row
  // converter.
  return static_cast<int>(n < reach ? n : reach);
}

// A logical palette (version 0x300) of the given entries, or 0.
HPALETTE makePalette(const PALETTEENTRY* entries, UINT count, bool* pNoMemory) {
  // LOGPALETTE already contains one entry, so only count - 1 more are added; a count of 0 still
  // allocates the whole structure.
  const size_t bytes = sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (count ? count - 1 : 0);
  auto* lp = static_cast<LOGPALETTE*>(std::calloc(1, bytes));
  if (!lp) {
    // Tells a failed allocation from a failed CreatePalette, as both return null. The flag is only
    // ever set, so the caller must start it at false.
    if (pNoMemory) *pNoMemory = true;
    return nullptr;
  }
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(count);
  std::memcpy(lp->palPalEntry, entries, sizeof(PALETTEENTRY) * count);
  HPALETTE pal = CreatePalette(lp);
  std::free(lp);
  return pal;
}

bool paletteDevice(HDC hdc) { return (GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE) != 0; }

}  // namespace

// Uses the screen's device context. A null one needs no test here, because BitmapToRgbOnDC refuses
// it with an error code.
HGLOBAL ImageWorker::BitmapToRgb(HBITMAP hBitmap, int* pWidth, int* pHeight, HPALETTE hPalette) {
  HDC hdc = GetDC(nullptr);
  HGLOBAL picture = BitmapToRgbOnDC(hBitmap, pWidth, pHeight, hdc, hPalette);
  if (hdc) ReleaseDC(nullptr, hdc);
  return picture;
}

// Converts in two steps, bitmap to packed DIB and DIB to RGB, and leaves in m_nError the code of
// the step that failed.
HGLOBAL ImageWorker::BitmapToRgbOnDC(HBITMAP hBitmap, int* pWidth, int* pHeight, HDC hDC, HPALETTE hPalette) {
  if (!pWidth || !pHeight) {
    m_nError = IMAGE_ERR_PARAM;
    return nullptr;
  }
  *pWidth = 0;
  *pHeight = 0;
  if (!hDC || !(GetDeviceCaps(hDC, RASTERCAPS) & RC_DI_BITMAP)) {
    m_nError = IMAGE_ERR_RASTER_CAPS;
    return nullptr;
  }
  HPALETTE created = nullptr;
  // On other devices the palette stays null and BitmapToPackedDib falls back to the stock one.
  if (paletteDevice(hDC) && !hPalette) {
    // The system palette's entries 0 to 254.
    PALETTEENTRY entries[256] = {};
    GetSystemPaletteEntries(hDC, 0, 255, entries);
    created = makePalette(entries, 255, nullptr);
  }
  HGLOBAL picture = nullptr;
  if (HGLOBAL dib = BitmapToPackedDib(hBitmap, BI_RGB, hPalette ? hPalette : created)) {
    picture = PackedDibToRgb(dib, pWidth, pHeight);
    GlobalFree(dib);
  }
  // BitmapToPackedDib has put the old palette back by now, so this one is no longer selected
  // anywhere and can be deleted.
  if (created) DeleteObject(created);
  return picture;
}

// Asks GetDIBits twice: first without a buffer, to have the header completed, then for the pixels
// once the block has grown to the full size. The caller owns the result, which holds header,
// colour table and pixels in one block.
HGLOBAL ImageWorker::BitmapToPackedDib(HBITMAP hBitmap, DWORD dwCompression, HPALETTE hPalette) {
  if (dwCompression == BI_BITFIELDS) {
    m_nError = IMAGE_ERR_BITFIELDS;
    return nullptr;
  }
  if (!hPalette) hPalette = reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));

  BITMAP bm = {};
  GetObject(hBitmap, sizeof bm, &bm);
  BITMAPINFOHEADER bi = {};
  bi.biSize = sizeof(BITMAPINFOHEADER);
  bi.biWidth = bm.bmWidth;
  bi.biHeight = bm.bmHeight;
  bi.biPlanes = 1;
  bi.biBitCount = static_cast<WORD>(bm.bmPlanes * bm.bmBitsPixel);
  bi.biCompression = dwCompression;
  // At 8 bits the table takes 256 * 4 = 1024 bytes and the pixels start at 40 + 1024 = 1064.
  // Deeper bitmaps get no table.
  const size_t table = (bi.biBitCount >= 1 && bi.biBitCount <= 8) ? (size_t(1) << bi.biBitCount) * 4 : 0;
  const size_t head = sizeof(BITMAPINFOHEADER) + table;

  HDC hdc = GetDC(nullptr);
  HPALETTE old = SelectPalette(hdc, hPalette, FALSE);
  RealizePalette(hdc);
  // Returns from here on go through this lambda, which restores the old palette before the device
  // context is released.
  auto done = [&](HGLOBAL result) {
    SelectPalette(hdc, old, FALSE);
    ReleaseDC(nullptr, hdc);
    return result;
  };

  // A fixed block's handle is its address, so the header can be written without a lock.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, head);
  if (!block) {
    m_nError = IMAGE_ERR_MEMORY;
    return done(nullptr);
  }
  std::memcpy(block, &bi, sizeof bi);
  std::memset(reinterpret_cast<BYTE*>(block) + sizeof bi, 0, table);
  auto* info = reinterpret_cast<BITMAPINFO*>(block);
  // With a null buffer GetDIBits copies no pixels but fills in the header, including the image
  // size read below.
  if (!GetDIBits(hdc, hBitmap, 0, static_cast<UINT>(bi.biHeight), nullptr, info, DIB_RGB_COLORS)) {
    GlobalFree(block);
    m_nError = IMAGE_ERR_GETDIBITS;
    return done(nullptr);
  }
  const BITMAPINFOHEADER& got = info->bmiHeader;
  uint64_t image = got.biSizeImage;
  if (image == 0) {
    const int64_t absHeight = got.biHeight < 0 ? -int64_t(got.biHeight) : int64_t(got.biHeight);
    // Used when the driver leaves the size at 0. Rows are rounded up to 32 bits: 5 pixels of 24
    // bits are 120 bits, rounded to 128, which is 16 bytes per row.
    image = ((uint64_t(got.biBitCount) * uint64_t(got.biWidth < 0 ? 0 : got.biWidth) + 31) & ~uint64_t(31)) / 8 *
            uint64_t(absHeight);
    // Run-length data can come out larger than the plain pixels, so half as much again is
    // reserved.
    if (dwCompression != BI_RGB) image = image * 3 / 2;
  }
  const UINT lines = static_cast<UINT>(got.biHeight < 0 ? -int64_t(got.biHeight) : got.biHeight);
  // The flag lets the fixed block move as it grows, so the handle may change. On failure the old
  // block is still valid, which is why block is replaced only after the test.
  HGLOBAL grown = image + head <= platform::kMaxGlobalBlock
                      ? GlobalReAlloc(block, static_cast<SIZE_T>(head + image), GMEM_MOVEABLE)
                      : nullptr;
  if (!grown) {
    GlobalFree(block);
    m_nError = IMAGE_ERR_MEMORY;
    return done(nullptr);
  }
  block = grown;
  auto* p = static_cast<BYTE*>(GlobalLock(block));
  // The block's own header describes the wanted format, and the colour table is written behind it
  // in the same call.
  const int copied = p ? GetDIBits(hdc, hBitmap, 0, lines, p + head, reinterpret_cast<BITMAPINFO*>(p),
                                   DIB_RGB_COLORS)
                       : 0;
  GlobalUnlock(block);
  if (!copied) {
    GlobalFree(block);
    m_nError = IMAGE_ERR_GETDIBITS;
    return done(nullptr);
  }
  return done(block);
}

// The handle stays the caller's: it is locked only for the conversion and unlocked on the way out,
// and the sizes are stored only when a picture was made.
HGLOBAL ImageWorker::PackedDibToRgb(HGLOBAL hDib, int* pWidth, int* pHeight) {
  if (!hDib) {
    m_nError = IMAGE_ERR_PARAM;
    return nullptr;
  }
  const auto* p = static_cast<const BYTE*>(GlobalLock(hDib));
  if (!p) {
    m_nError = IMAGE_ERR_MEMORY;
    return nullptr;
  }
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(p);
  if (header->biCompression != BI_RGB) {
    GlobalUnlock(hDib);
    m_nError = IMAGE_ERR_COMPRESSION;
    return nullptr;
  }
  const BYTE* bits = p + sizeof(BITMAPINFOHEADER);
  // With 8 bits and a colours-used field of 0 the pixels begin 1024 bytes further on; with 16
  // colours used, only 64.
  if (header->biBitCount <= 8) bits += tableEntries(*header) * sizeof(RGBQUAD);
  HGLOBAL picture =
      DibToRgb(bits, header, reinterpret_cast<const RGBQUAD*>(p + sizeof(BITMAPINFOHEADER)));
  if (picture) {
    *pWidth = header->biWidth;
    *pHeight = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  }
  GlobalUnlock(hDib);
  return picture;
}

// Takes pixels and header separately, so the two need not be adjacent. Output rows run from the
// top down without padding, whichever way the source is stored.
HGLOBAL ImageWorker::DibToRgb(const BYTE* pBits, const BITMAPINFOHEADER* pHeader, const RGBQUAD* pColors) {
  if (!pBits || !pHeader) {
    m_nError = IMAGE_ERR_PARAM;
    return nullptr;
  }
  if (pHeader->biCompression != BI_RGB) {
    m_nError = IMAGE_ERR_COMPRESSION;
    return nullptr;
  }
  const int width = pHeader->biWidth;
  const int64_t height = pHeader->biHeight;
  const int64_t absHeight = height < 0 ? -height : height;
  const int64_t stride = DibStride(width, pHeader->biBitCount);
  BYTE* pixels = nullptr;
  // A negative stride or a refused size gives no block, and both are reported as a memory error.
  HGLOBAL picture = stride < 0 ? nullptr : AllocLockedPicture(RgbImageBytes(width, absHeight), &pixels);
  if (!picture) {
    m_nError = IMAGE_ERR_MEMORY;
    return nullptr;
  }
  const int colors = usableEntries(*pHeader);
  const size_t rowBytes = size_t(width) * 3;
  for (int64_t k = 0; k < absHeight; ++k) {
    // For a positive height the source is bottom-up: of 3 rows, k = 0 fills output row 2.
    // Otherwise the order is kept.
    const int64_t row = height > 0 ? absHeight - 1 - k : k;
    DibRowToRgb(pBits + size_t(k) * size_t(stride), pixels + size_t(row) * rowBytes, width, pHeader->biBitCount,
                pColors, colors);
  }
  GlobalUnlock(picture);
  return picture;
}

// Builds a temporary 24-bit packed DIB and lets PackedDibToBitmap make the device bitmap from it.
HBITMAP ImageWorker::RgbToBitmap(const BYTE* pPixels, int nWidth, int nHeight, HPALETTE hPalette) {
  if (!pPixels) {
    m_nError = IMAGE_ERR_PARAM;
    return nullptr;
  }
  const int64_t stride = DibStride(nWidth, 24);
  const int64_t bits = BlockBytes(stride, nHeight);
  // The limit covers header and pixels together, since both share one block.
  if (bits < 0 || uint64_t(bits) + sizeof(BITMAPINFOHEADER) > platform::kMaxGlobalBlock) {
    m_nError = IMAGE_ERR_MEMORY;
    return nullptr;
  }
  auto* block = static_cast<BYTE*>(std::malloc(sizeof(BITMAPINFOHEADER) + size_t(bits)));
  if (!block) {
    m_nError = IMAGE_ERR_MEMORY;
    return nullptr;
  }
  RgbToDibRows(pPixels, block + sizeof(BITMAPINFOHEADER), nWidth, nHeight, stride);
  // The colours-used field stays 0, so PackedDibToBitmap looks for the pixels directly behind the
  // header, where they have just been put.
  BITMAPINFOHEADER bi = {};
  bi.biSize = sizeof(BITMAPINFOHEADER);
  bi.biWidth = nWidth;
  bi.biHeight = nHeight;
  bi.biPlanes = 1;
  bi.biBitCount = 24;
  bi.biCompression = BI_RGB;
  bi.biSizeImage = static_cast<DWORD>(bits);
  std::memcpy(block, &bi, sizeof bi);
  HBITMAP bitmap = PackedDibToBitmap(block, hPalette);
  // CreateDIBitmap has copied the pixels into the bitmap, so the block is no longer needed.
  std::free(block);
  return bitmap;
}

// The header, any colour table or masks, and the pixels must follow each other in memory. The
// caller owns the bitmap, and keeps owning hPalette.
HBITMAP ImageWorker::PackedDibToBitmap(const BYTE* pDib, HPALETTE hPalette) {
  if (!pDib) {
    m_nError = IMAGE_ERR_PARAM;
    return nullptr;
  }
  HDC hdc = GetDC(nullptr);
  if (!hdc) {
    m_nError = IMAGE_ERR_NO_DC;
    return nullptr;
  }
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(pDib);
  const uint64_t entries = tableEntries(*header);
  const BYTE* bits = pDib + sizeof(BITMAPINFOHEADER);
  if (header->biBitCount <= 8) {
    bits += entries * sizeof(RGBQUAD);
  } else {
    // Above 8 bits a table is present only if colours used says so, and BI_BITFIELDS adds three
    // masks: with no colours the pixels then start at 40 + 12 = 52.
    bits += uint64_t(header->biClrUsed) * sizeof(RGBQUAD);
    if (header->biCompression == BI_BITFIELDS) bits += 3 * sizeof(DWORD);
  }

  HPALETTE created = nullptr;
  HPALETTE old = nullptr;
  bool selected = false;
  // A given palette wins; otherwise one is built from the colour table, and only where the device
  // works with palettes.
  if (hPalette) {
    old = SelectPalette(hdc, hPalette, FALSE);
    RealizePalette(hdc);
    selected = true;
  } else if (header->biBitCount <= 8 && entries <= 256 && paletteDevice(hdc)) {
    const auto* table = reinterpret_cast<const RGBQUAD*>(pDib + sizeof(BITMAPINFOHEADER));
    // At least one element is kept, so that data() points to real storage even for an empty table.
    std::vector<PALETTEENTRY> pe(entries ? entries : 1);
    // Copied by name because RGBQUAD stores blue first and PALETTEENTRY red first.
    for (uint64_t i = 0; i < entries; ++i) pe[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    bool noMemory = false;
    created = makePalette(pe.data(), static_cast<UINT>(entries), &noMemory);
    // Only lack of memory ends the call; if CreatePalette fails, the conversion goes on without a
    // palette.
    if (noMemory) {
      ReleaseDC(nullptr, hdc);
      m_nError = IMAGE_ERR_MEMORY;
      return nullptr;
    }
    if (created) {
      old = SelectPalette(hdc, created, FALSE);
      RealizePalette(hdc);
      selected = true;
    }
  }
  HBITMAP bitmap = CreateDIBitmap(hdc, header, CBM_INIT, bits, reinterpret_cast<const BITMAPINFO*>(pDib),
                                  DIB_RGB_COLORS);
  // The old palette must go back before the created one is deleted, because a selected palette
  // should not be destroyed.
  if (selected) SelectPalette(hdc, old, FALSE);
  if (created) DeleteObject(created);
  ReleaseDC(nullptr, hdc);
  return bitmap;
}

// Returns bare 24-bit rows without a header, in a block the caller owns; pStride may be null and
// is written only on success.
HGLOBAL ImageWorker::RgbToDibBits(const BYTE* pPixels, int nWidth, int nHeight, int* pStride) {
  if (nWidth == 0 || nHeight == 0 || !pPixels) {
    m_nError = IMAGE_ERR_PARAM;
    return nullptr;
  }
  const int64_t stride = DibStride(nWidth, 24);
  const int64_t bytes = BlockBytes(stride, nHeight);
  BYTE* p = nullptr;
  HGLOBAL block = AllocLockedPicture(bytes, &p);
  if (!block) {
    m_nError = IMAGE_ERR_MEMORY;
    return nullptr;
  }
  const int code = RgbToDibRows(pPixels, p, nWidth, nHeight, stride);
  if (code != IMAGE_OK) {
    GlobalUnlock(block);
    GlobalFree(block);
    m_nError = code;
    return nullptr;
  }
  if (pStride) *pStride = static_cast<int>(stride);
  GlobalUnlock(block);
  return block;
}
