/*
 * Checks conversions between top-down RGB triples and DIB bits, packed DIBs and device bitmaps.
 * Hand-written expected bytes pin down row order, padding and the blue-first byte order, while the
 * device bitmap tests convert there and back. The free functions report their outcome through
 * LastError and the ImageWorker methods through m_nError, so a code is read right after the call
 * it belongs to. Tests that alter the virtual screen do so through ScreenScope, because the screen
 * is shared with the tests that follow.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "ImageTestUtil.h"
#include "imaging/CallDepthGuard.h"
#include "imaging/ImageWorker.h"
#include "platform/win32/Gdi.h"

using namespace imgtest;

namespace {

// A negative h describes a top-down DIB. With clrUsed 0 a depth of 8 bits or less means a full
// colour table. The image size field stays 0.
BITMAPINFOHEADER header(int w, int h, int bits, DWORD compression = BI_RGB, DWORD clrUsed = 0) {
  BITMAPINFOHEADER bi = {};
  bi.biSize = 40;
  bi.biWidth = w;
  bi.biHeight = h;
  bi.biPlanes = 1;
  bi.biBitCount = WORD(bits);
  bi.biCompression = compression;
  bi.biClrUsed = clrUsed;
  return bi;
}

// The bytes climb by 13 and wrap at 256, so neighbouring pixels and channels differ and a swapped
// channel or shifted row shows up.
std::vector<BYTE> pattern(int w, int h, int seed) {
  std::vector<BYTE> v(size_t(w) * h * 3);
  for (size_t k = 0; k < v.size(); ++k) v[k] = BYTE(k * 13 + seed);
  return v;
}

// Restores the default screen when a test changed it.
struct ScreenScope {
  ScreenScope(int bits, int caps) { platform::SetVirtualScreen(1024, 768, bits, caps); }
  // Runs even when a fatal assertion leaves the test early, so a changed screen does not reach the
  // next test.
  ~ScreenScope() { platform::SetVirtualScreen(1024, 768, 32, platform::kDefaultRasterCaps); }
};

}  // namespace

TEST(DibToRgbImage, TopDownAndBottomUpGiveTheSamePicture) {
  // 2 x 2 at 24 bits, rows padded to 8 bytes: top row red, blue; bottom row green, white.
  const BYTE top[8] = {0, 0, 255, 255, 0, 0, 0, 0};
  // Bytes are blue, green, red: 0, 255, 0 is green, and the last two bytes are padding.
  const BYTE bottom[8] = {0, 255, 0, 255, 255, 255, 0, 0};
  std::vector<BYTE> up(bottom, bottom + 8), down(top, top + 8);
  up.insert(up.end(), top, top + 8);
  down.insert(down.end(), bottom, bottom + 8);
  // A positive height means that the first stored row is the bottom one, a negative height that it
  // is the top one.
  const BITMAPINFOHEADER hu = header(2, 2, 24), hd = header(2, -2, 24);
  const std::vector<BYTE> expected = {255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255};
  EXPECT_EQ(TakePicture(DibToRgbImage(up.data(), &hu, nullptr)), expected);
  EXPECT_EQ(TakePicture(DibToRgbImage(down.data(), &hd, nullptr)), expected);
}

TEST(DibToRgbImage, ColourTables) {
  RGBQUAD table[256] = {};
  // Fields run blue, green, red, so entry 200 is blue 200, green 55, red 100 and reads as 100, 55,
  // 200 in RGB.
  for (int i = 0; i < 256; ++i) table[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
  const BYTE bits8[4] = {0, 200, 255, 17};
  // Colours used 0 at 8 bits: the whole 256-entry table.
  BITMAPINFOHEADER h = header(4, 1, 8);
  EXPECT_EQ(TakePicture(DibToRgbImage(bits8, &h, table)),
            (std::vector<BYTE>{0, 255, 0, 100, 55, 200, 127, 0, 255, 8, 238, 17}));
  // A short table: indices beyond it read black, never past the table. The copy has
  // exactly two entries, so the sanitizer build catches any read beyond.
  std::vector<RGBQUAD> two(table, table + 2);
  h = header(4, 1, 8, BI_RGB, 2);
  const BYTE bits[4] = {1, 0, 2, 255};
  EXPECT_EQ(TakePicture(DibToRgbImage(bits, &h, two.data())),
            (std::vector<BYTE>{0, 254, 1, 0, 255, 0, 0, 0, 0, 0, 0, 0}));
  // An index beyond the table is not an error.
  EXPECT_EQ(LastError(), IMAGE_OK);
}

TEST(DibToRgbImage, FailuresAndTheirCodes) {
  // Only 16 bytes are there, so the huge sizes below have to be refused before any pixel is read.
  // INT_MIN is a case of its own because its negation does not fit an int.
  const BYTE bits[16] = {};
  struct Case {
    const char* name;
    BITMAPINFOHEADER h;
    int error;
  } cases[] = {
      {"bitfields16", header(2, 2, 16, BI_BITFIELDS), IMAGE_ERR_COMPRESSION},
      {"rle8", header(2, 2, 8, BI_RLE8), IMAGE_ERR_COMPRESSION},
      {"hugeSize", header(INT_MAX, INT_MAX, 24), IMAGE_ERR_MEMORY},
      {"mostNegativeHeight", header(1, INT_MIN, 24), IMAGE_ERR_MEMORY},
      {"negativeWidth", header(-3, 1, 24), IMAGE_ERR_MEMORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DibToRgbImage(bits, &c.h, nullptr), nullptr);
    EXPECT_EQ(LastError(), c.error);
  }
  const BITMAPINFOHEADER h = header(1, 1, 24);
  EXPECT_EQ(DibToRgbImage(nullptr, &h, nullptr), nullptr);
  EXPECT_EQ(LastError(), IMAGE_ERR_PARAM);
  EXPECT_EQ(DibToRgbImage(bits, nullptr, nullptr), nullptr);
  EXPECT_EQ(LastError(), IMAGE_ERR_PARAM);
}

// In a packed DIB the bits follow the colour table that the header describes.
TEST(PackedDib, BitsFollowTheHeadersTable) {
  // Table sizes at four bytes a colour: 16 give 64, 3 give 12, and 0 means all 256, so 1024.
  struct Case {
    DWORD clrUsed;
    size_t tableBytes;
  } cases[] = {{16, 64}, {0, 1024}, {3, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clrUsed);
    // Room for the header, the table and one row of two pixels padded to four bytes. GHND zeroes
    // the block, so the entries not set below are black.
    HGLOBAL block = GlobalAlloc(GHND, 40 + c.tableBytes + 4);
    BYTE* p = static_cast<BYTE*>(GlobalLock(block));
    const BITMAPINFOHEADER h = header(2, 1, 8, BI_RGB, c.clrUsed);
    std::memcpy(p, &h, 40);
    auto* table = reinterpret_cast<RGBQUAD*>(p + 40);
    table[1] = {10, 20, 30, 0};
    table[2] = {40, 50, 60, 0};
    // The indices are stored as 2 then 1, so the expected picture starts with entry 2, whose 40,
    // 50, 60 turns into 60, 50, 40.
    p[40 + c.tableBytes] = 2;
    p[40 + c.tableBytes + 1] = 1;
    GlobalUnlock(block);
    ImageWorker worker;
    int w = 0, ht = 0;
    EXPECT_EQ(TakePicture(worker.PackedDibToRgb(block, &w, &ht)), (std::vector<BYTE>{60, 50, 40, 30, 20, 10}));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(ht, 1);
    GlobalFree(block);
  }
  ImageWorker worker;
  int w, h;
  EXPECT_EQ(worker.PackedDibToRgb(nullptr, &w, &h), nullptr);
  EXPECT_EQ(worker.m_nError, IMAGE_ERR_PARAM);
}

TEST(RgbToDibBits, RowsBottomUpPaddedToFourBytes) {
  ImageWorker worker;
  const BYTE one[3] = {1, 2, 3};
  int stride = 0;
  HGLOBAL bits = worker.RgbToDibBits(one, 1, 1, &stride);
  EXPECT_EQ(stride, 4);
  EXPECT_EQ(TakePicture(bits), (std::vector<BYTE>{3, 2, 1, 0}));

  const std::vector<BYTE> pic = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2
  bits = worker.RgbToDibBits(pic.data(), 2, 2, &stride);
  EXPECT_EQ(stride, 8);
  // The lower row 7 to 12 comes first, each pixel reversed, with two zero bytes to fill 6 up to 8.
  EXPECT_EQ(TakePicture(bits), (std::vector<BYTE>{9, 8, 7, 12, 11, 10, 0, 0, 3, 2, 1, 6, 5, 4, 0, 0}));

  // An empty picture counts as a bad parameter, while a size too large to hold is reported as a
  // memory error.
  for (auto [w, h] : {std::pair{0, 2}, {2, 0}}) {
    EXPECT_EQ(worker.RgbToDibBits(pic.data(), w, h, &stride), nullptr);
    EXPECT_EQ(worker.m_nError, IMAGE_ERR_PARAM);
  }
  EXPECT_EQ(worker.RgbToDibBits(nullptr, 2, 2, &stride), nullptr);
  EXPECT_EQ(worker.m_nError, IMAGE_ERR_PARAM);
  EXPECT_EQ(worker.RgbToDibBits(pic.data(), INT_MAX, INT_MAX, &stride), nullptr);
  EXPECT_EQ(worker.m_nError, IMAGE_ERR_MEMORY);
}

// Pixels made into a screen bitmap and read back are the same pixels.
TEST(DeviceBitmap, RoundTripIsExact) {
  // The widths cover different row paddings: 1, 3 and 5 pixels need 1, 3 and 1 bytes, 64 pixels
  // none.
  for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {5, 7}, {64, 3}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    const std::vector<BYTE> pic = pattern(w, h, w + h);
    HBITMAP bmp = RgbImageToBitmap(pic.data(), w, h, nullptr);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(LastError(), IMAGE_OK);
    int rw = 0, rh = 0;
    EXPECT_EQ(TakePicture(BitmapToRgbImage(bmp, &rw, &rh, nullptr)), pic);
    EXPECT_EQ(LastError(), IMAGE_OK);
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    DeleteObject(bmp);
  }
}

TEST(DeviceBitmap, PaletteScreenStillReadsTheBitmap) {
  const std::vector<BYTE> pic = pattern(4, 4, 1);
  HBITMAP bmp = RgbImageToBitmap(pic.data(), 4, 4, nullptr);
  ASSERT_NE(bmp, nullptr);
  // The bitmap is made before the switch, so only the reading back meets the palette screen. Just
  // success and size are checked, not the pixels.
  ScreenScope screen(8, platform::kDefaultRasterCaps | RC_PALETTE);
  int w = 0, h = 0;
  HGLOBAL got = BitmapToRgbImage(bmp, &w, &h, nullptr);
  EXPECT_NE(got, nullptr);
  EXPECT_EQ(LastError(), IMAGE_OK);
  EXPECT_EQ(w, 4);
  GlobalFree(got);
  DeleteObject(bmp);
}

TEST(DeviceBitmap, FailuresAndTheirCodes) {
  const std::vector<BYTE> pic = pattern(2, 2, 0);
  EXPECT_EQ(RgbImageToBitmap(nullptr, 2, 2, nullptr), nullptr);
  EXPECT_EQ(LastError(), IMAGE_ERR_PARAM);
  EXPECT_EQ(RgbImageToBitmap(pic.data(), INT_MAX, INT_MAX, nullptr), nullptr);
  EXPECT_EQ(LastError(), IMAGE_ERR_MEMORY);
  EXPECT_EQ(RgbImageToBitmap(pic.data(), 2, -2, nullptr), nullptr);
  EXPECT_EQ(LastError(), IMAGE_ERR_MEMORY);

  // Made under the default screen, so the failures below come from the other arguments or from the
  // screen's missing capability.
  HBITMAP bmp = RgbImageToBitmap(pic.data(), 2, 2, nullptr);
  ASSERT_NE(bmp, nullptr);
  ImageWorker worker;
  EXPECT_EQ(worker.BitmapToPackedDib(bmp, BI_BITFIELDS, nullptr), nullptr);
  EXPECT_EQ(worker.m_nError, IMAGE_ERR_BITFIELDS);
  EXPECT_EQ(worker.PackedDibToBitmap(nullptr, nullptr), nullptr);
  EXPECT_EQ(worker.m_nError, IMAGE_ERR_PARAM);
  {
    ScreenScope screen(32, platform::kDefaultRasterCaps & ~RC_DI_BITMAP);
    // Nonzero start values show that a failed call sets both sizes to 0.
    int w = 5, h = 5;
    EXPECT_EQ(BitmapToRgbImage(bmp, &w, &h, nullptr), nullptr);
    EXPECT_EQ(LastError(), IMAGE_ERR_RASTER_CAPS);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
  }
  int w, h;
  // A null bitmap gets the code for a failed GetDIBits, whereas a null size pointer is a parameter
  // error.
  EXPECT_EQ(BitmapToRgbImage(nullptr, &w, &h, nullptr), nullptr);
  EXPECT_EQ(LastError(), IMAGE_ERR_GETDIBITS);
  EXPECT_EQ(BitmapToRgbImage(bmp, nullptr, &h, nullptr), nullptr);
  EXPECT_EQ(LastError(), IMAGE_ERR_PARAM);
  DeleteObject(bmp);
}
