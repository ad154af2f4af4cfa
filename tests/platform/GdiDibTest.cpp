// DIBs: reading bitmaps out as DIBs, drawing DIBs of every depth (checked against
// ImageMagick's decodes of the BMP Suite), DIB sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/GdiCanvas.h"
#include "platform/win32/Gdi.h"

namespace {

using zvrtest::GdiCanvas;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

struct Ppm {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  COLORREF At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
};

// A binary PPM with maxval 255, as ImageMagick writes it.
Ppm ReadPpm(const std::string& path) {
  const std::vector<uint8_t> d = ReadFile(path);
  Ppm p;
  std::string header(d.begin(), d.begin() + std::min<size_t>(d.size(), 32));
  int maxval = 0, consumed = 0;
  if (std::sscanf(header.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &consumed) == 3 && maxval == 255) {
    const size_t start = static_cast<size_t>(consumed) + 1;
    p.rgb.assign(d.begin() + static_cast<long>(start), d.end());
  }
  return p;
}

// A BMP file as a packed DIB (header, colour table, bits) in aligned memory.
struct BmpFile {
  explicit BmpFile(const std::vector<uint8_t>& file) {
    if (file.size() < 54) return;
    std::memcpy(&offBits, file.data() + 10, 4);
    dib.resize((file.size() - 14 + 3) / 4);
    std::memcpy(dib.data(), file.data() + 14, file.size() - 14);
  }
  bool ok() const { return !dib.empty() && offBits >= 54; }
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(dib.data()); }
  const void* bits() const { return reinterpret_cast<const uint8_t*>(dib.data()) + (offBits - 14); }
  std::vector<uint32_t> dib;
  DWORD offBits = 0;
};

const std::string kData = ZVR_TEST_DATA;

TEST(GdiDib, StretchDIBitsDrawsEveryDepthAsImageMagickDecodesIt) {
  for (const char* name : {"pal1", "pal4", "pal8", "pal8topdown", "rgb16", "rgb16-565", "rgb24", "rgb32"}) {
    BmpFile bmp{ReadFile(kData + "/bmpsuite/g/" + name + ".bmp")};
    const Ppm ref = ReadPpm(kData + "/reference/bmpsuite/" + name + ".ppm");
    ASSERT_TRUE(bmp.ok()) << name;
    ASSERT_EQ(ref.width, 127) << name;
    ASSERT_EQ(ref.height, 64) << name;
    // 1:1, and twice the size with COLORONCOLOR: each pixel a 2 x 2 block.
    GdiCanvas one(127, 64), two(254, 128);
    EXPECT_EQ(StretchDIBits(one.dc(), 0, 0, 127, 64, 0, 0, 127, 64, bmp.bits(), bmp.info(), DIB_RGB_COLORS, SRCCOPY), 64)
        << name;
    SetStretchBltMode(two.dc(), COLORONCOLOR);
    EXPECT_EQ(StretchDIBits(two.dc(), 0, 0, 254, 128, 0, 0, 127, 64, bmp.bits(), bmp.info(), DIB_RGB_COLORS, SRCCOPY), 64)
        << name;
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 127; ++x) {
        const COLORREF c = ref.At(x, y);
        wrong += one.At(x, y) != c;
        wrong += two.At(2 * x, 2 * y) != c || two.At(2 * x + 1, 2 * y + 1) != c;
      }
    EXPECT_EQ(wrong, 0) << name;
  }
}

TEST(GdiDib, BottomUpSourceRectanglesCountFromTheBottom) {
  BmpFile bmp{ReadFile(kData + "/bmpsuite/g/rgb24.bmp")};
  BmpFile td{ReadFile(kData + "/bmpsuite/g/pal8topdown.bmp")};
  const Ppm ref = ReadPpm(kData + "/reference/bmpsuite/rgb24.ppm");
  const Ppm ref8 = ReadPpm(kData + "/reference/bmpsuite/pal8topdown.ppm");
  GdiCanvas c(127, 10), d(127, 10);
  // Rows 0..9 of a bottom-up DIB are the bottom ten rows of the picture; of a top-down
  // one, the top ten.
  StretchDIBits(c.dc(), 0, 0, 127, 10, 0, 0, 127, 10, bmp.bits(), bmp.info(), DIB_RGB_COLORS, SRCCOPY);
  StretchDIBits(d.dc(), 0, 0, 127, 10, 0, 0, 127, 10, td.bits(), td.info(), DIB_RGB_COLORS, SRCCOPY);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 127; x += 7) {
      EXPECT_EQ(c.At(x, y), ref.At(x, 54 + y));
      EXPECT_EQ(d.At(x, y), ref8.At(x, y));
    }
}

TEST(GdiDib, StretchDIBitsHonoursTheClipAndRefusesBadHeaders) {
  // A 2 x 2 4-bit DIB, bottom-up: rows are padded to 4 bytes.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[16];
  } info{};
  info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 4, BI_RGB, 0, 0, 0, 3, 0};
  info.colors[1] = RGBQUAD{0, 0, 255, 0};  // red
  info.colors[2] = RGBQUAD{255, 0, 0, 0};  // blue
  const uint8_t bits[8] = {0x12, 0, 0, 0, 0x21, 0, 0, 0};  // bottom row: red blue; top: blue red
  GdiCanvas c(4, 2);
  IntersectClipRect(c.dc(), 0, 0, 3, 2);
  const auto* bi = reinterpret_cast<const BITMAPINFO*>(&info);
  EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 4, 2, 0, 0, 2, 2, bits, bi, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(c.At(2, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.At(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.At(3, 1), RGB(255, 255, 255));  // clipped
  // Index 3 is past the colours used, so black.
  const uint8_t three[8] = {0x33, 0, 0, 0, 0x33, 0, 0, 0};
  StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, three, bi, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 0));

  const struct {
    const char* what;
    void (*spoil)(BITMAPINFOHEADER&);
  } bad[] = {
      {"7 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }},
      {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
      {"zero height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
      {"RLE", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE4; }},
      {"short header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
      {"huge", [](BITMAPINFOHEADER& h) {
         h.biWidth = 1 << 20;
         h.biHeight = 1 << 20;
       }},
  };
  for (const auto& b : bad) {
    auto spoilt = info;
    b.spoil(spoilt.h);
    c.Clear(RGB(255, 255, 255));
    EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, reinterpret_cast<const BITMAPINFO*>(&spoilt),
                            DIB_RGB_COLORS, SRCCOPY),
              0)
        << b.what;
    EXPECT_EQ(c.At(0, 0), RGB(255, 255, 255)) << b.what;
  }
}

TEST(GdiDib, StretchDIBitsUsesTheContextsStretchMode) {
  // A 24-bit DIB of a black and a white pixel shrunk to one pixel.
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const uint8_t bits[8] = {0, 0, 0, 255, 255, 255, 0, 0};
  const struct {
    int mode;
    COLORREF expected;
  } cases[] = {{BLACKONWHITE, RGB(0, 0, 0)}, {COLORONCOLOR, RGB(255, 255, 255)}, {HALFTONE, RGB(128, 128, 128)}};
  for (const auto& c : cases) {
    GdiCanvas canvas(1, 1, RGB(1, 2, 3));
    SetStretchBltMode(canvas.dc(), c.mode);
    EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 1, 1, 0, 0, 2, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(canvas.At(0, 0), c.expected) << c.mode;
  }
}

TEST(GdiDib, GetDIBitsHeaderOnlyCallCompletesTheHeader) {
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 3, 2);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // Depth 0: the bitmap describes itself.
  EXPECT_NE(GetDIBits(screen, bmp, 0, 0, nullptr, &info, DIB_RGB_COLORS), 0);
  EXPECT_EQ(info.bmiHeader.biWidth, 3);
  EXPECT_EQ(info.bmiHeader.biHeight, 2);
  EXPECT_EQ(info.bmiHeader.biBitCount, 32);
  EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);
  // A depth asked for: the image size at that depth, rows padded to 4 bytes.
  const struct {
    WORD bits;
    DWORD size;
  } cases[] = {{24, 24}, {32, 24}, {8, 8}, {4, 8}, {1, 8}, {16, 16}};
  for (const auto& c : cases) {
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 3, 2, 1, c.bits, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint8_t> block(sizeof h + 256 * sizeof(RGBQUAD));
    std::memcpy(block.data(), &h, sizeof h);
    auto* bi = reinterpret_cast<BITMAPINFO*>(block.data());
    EXPECT_NE(GetDIBits(screen, bmp, 0, 2, nullptr, bi, DIB_RGB_COLORS), 0) << c.bits;
    EXPECT_EQ(bi->bmiHeader.biSizeImage, c.size) << c.bits;
  }
  BITMAPINFOHEADER rle{sizeof(BITMAPINFOHEADER), 3, 2, 1, 8, BI_RLE8, 0, 0, 0, 0, 0};
  EXPECT_EQ(GetDIBits(screen, bmp, 0, 2, nullptr, reinterpret_cast<BITMAPINFO*>(&rle), DIB_RGB_COLORS), 0);
  EXPECT_EQ(GetDIBits(screen, reinterpret_cast<HBITMAP>(screen), 0, 2, nullptr, &info, DIB_RGB_COLORS), 0);
  DeleteObject(bmp);
  ReleaseDC(nullptr, screen);
}

TEST(GdiDib, GetDIBitsRowOrderAndDepths) {
  GdiCanvas c(2, 3);
  SetPixel(c.dc(), 0, 0, RGB(1, 2, 3));    // top left
  SetPixel(c.dc(), 1, 2, RGB(40, 50, 60));  // bottom right
  const struct {
    WORD bits;
    LONG height;
    size_t topLeft;      // byte offset of the top-left pixel
    size_t bottomRight;  // and of the bottom-right one
  } cases[] = {
      {24, 3, 2 * 8, 0 * 8 + 3},   // bottom-up: the bottom row comes first; stride 8
      {24, -3, 0, 2 * 8 + 3},      // top-down
      {32, 3, 2 * 8, 0 * 8 + 4},   // stride 8
      {32, -3, 0, 2 * 8 + 4},
  };
  for (const auto& k : cases) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, k.height, 1, k.bits, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint8_t> bits(64, 0xEE);
    EXPECT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 3, bits.data(), &info, DIB_RGB_COLORS), 3);
    EXPECT_EQ(bits[k.topLeft], 3);  // blue first
    EXPECT_EQ(bits[k.topLeft + 2], 1);
    EXPECT_EQ(bits[k.bottomRight], 60);
    EXPECT_EQ(bits[k.bottomRight + 2], 40);
    if (k.bits == 32) {
      EXPECT_EQ(bits[k.topLeft + 3], 0);
    }
  }
  // A band of scan lines: line 1 of a bottom-up DIB is the middle row.
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint8_t> band(8, 0xEE);
  SetPixel(c.dc(), 0, 1, RGB(7, 8, 9));
  EXPECT_EQ(GetDIBits(c.dc(), c.bitmap(), 1, 1, band.data(), &info, DIB_RGB_COLORS), 1);
  EXPECT_EQ(band[0], 9);
  EXPECT_EQ(band[2], 7);
  EXPECT_EQ(band[7], 0);  // padding is written as zero
}

TEST(GdiDib, DibBitmapsRoundTripAndSectionsShareTheirMemory) {
  BmpFile bmp{ReadFile(kData + "/bmpsuite/g/rgb24.bmp")};
  HDC screen = GetDC(nullptr);
  HBITMAP h = CreateDIBitmap(screen, &bmp.info()->bmiHeader, CBM_INIT, bmp.bits(), bmp.info(), DIB_RGB_COLORS);
  ASSERT_NE(h, nullptr);
  BITMAPINFO info{};
  info.bmiHeader = bmp.info()->bmiHeader;
  const size_t stride = ((127 * 24 + 31) / 32) * 4;
  std::vector<uint8_t> out(stride * 64);
  EXPECT_EQ(GetDIBits(screen, h, 0, 64, out.data(), &info, DIB_RGB_COLORS), 64);
  for (int y = 0; y < 64; ++y)
    EXPECT_EQ(std::memcmp(out.data() + y * stride, static_cast<const uint8_t*>(bmp.bits()) + y * stride, 127 * 3), 0);
  DeleteObject(h);

  // A bottom-up 32-bit section: its first bytes are the bottom row.
  BITMAPINFO si{};
  si.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* mem = nullptr;
  HBITMAP sec = CreateDIBSection(screen, &si, DIB_RGB_COLORS, &mem, nullptr, 0);
  ASSERT_NE(sec, nullptr);
  ASSERT_NE(mem, nullptr);
  static_cast<uint32_t*>(mem)[0] = 0x00112233;  // bottom-left
  HDC m = CreateCompatibleDC(screen);
  HBITMAP old = SelectObject(m, sec);
  EXPECT_EQ(GetPixel(m, 0, 1), RGB(0x11, 0x22, 0x33));
  SetPixel(m, 1, 0, RGB(0xAA, 0xBB, 0xCC));  // top-right
  EXPECT_EQ(static_cast<uint32_t*>(mem)[3], 0x00AABBCCu);
  DIBSECTION ds{};
  EXPECT_EQ(GetObject(sec, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, mem);
  EXPECT_EQ(ds.dsBmih.biBitCount, 32);
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 8);
  BITMAP bm{};
  EXPECT_EQ(GetObject(sec, sizeof bm, &bm), static_cast<int>(sizeof bm));
  SelectObject(m, old);
  DeleteDC(m);
  DeleteObject(sec);
  // Depths our sections do not keep are refused.
  si.bmiHeader.biBitCount = 24;
  EXPECT_EQ(CreateDIBSection(screen, &si, DIB_RGB_COLORS, &mem, nullptr, 0), nullptr);
  EXPECT_EQ(mem, nullptr);
  ReleaseDC(nullptr, screen);
}

// 24-bit rows are read in blocks of four pixels with a tail, straight into a colour
// bitmap at least as wide, else through a row of their own; every width lands the same.
TEST(GdiDib, SetDIBitsReadsTwentyFourBitRowsOfEveryWidth) {
  HDC screen = GetDC(nullptr);
  HDC m = CreateCompatibleDC(screen);
  for (int w = 1; w <= 40; ++w) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    const int h = 2;
    const size_t stride = ((size_t(w) * 24 + 31) / 32) * 4;
    std::vector<uint8_t> bits(stride * h);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i * 37 + w);
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    for (int bitmapWidth : {w, w + 3, std::max(1, w - 1)}) {
      HBITMAP bmp = CreateCompatibleBitmap(screen, bitmapWidth, h);
      ASSERT_EQ(SetDIBits(screen, bmp, 0, h, bits.data(), &info, DIB_RGB_COLORS), h);
      HBITMAP old = SelectObject(m, bmp);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < std::min(w, bitmapWidth); ++x) {
          const uint8_t* p = bits.data() + size_t(h - 1 - y) * stride + size_t(x) * 3;
          ASSERT_EQ(GetPixel(m, x, y), RGB(p[2], p[1], p[0])) << x << "," << y << " in " << bitmapWidth;
        }
      SelectObject(m, old);
      DeleteObject(bmp);
    }
  }
  DeleteDC(m);
  ReleaseDC(nullptr, screen);
}

TEST(GdiDib, SetDIBitsToDeviceDrawsABandOfScanLines) {
  BmpFile bmp{ReadFile(kData + "/bmpsuite/g/rgb32.bmp")};
  const Ppm ref = ReadPpm(kData + "/reference/bmpsuite/rgb32.ppm");
  GdiCanvas c(130, 70);
  // The whole picture at (2, 3).
  EXPECT_EQ(SetDIBitsToDevice(c.dc(), 2, 3, 127, 64, 0, 0, 0, 64, bmp.bits(), bmp.info(), DIB_RGB_COLORS), 64);
  for (int y = 0; y < 64; y += 5)
    for (int x = 0; x < 127; x += 3) EXPECT_EQ(c.At(x + 2, y + 3), ref.At(x, y));
  // Only scan lines 10..19 (from the bottom) handed over: picture rows 44..53.
  c.Clear(RGB(255, 255, 255));
  const size_t stride = 127 * 4;
  const auto* band = static_cast<const uint8_t*>(bmp.bits()) + 10 * stride;
  EXPECT_EQ(SetDIBitsToDevice(c.dc(), 0, 0, 127, 64, 0, 0, 10, 10, band, bmp.info(), DIB_RGB_COLORS), 10);
  EXPECT_EQ(c.At(5, 43), RGB(255, 255, 255));
  EXPECT_EQ(c.At(5, 44), ref.At(5, 44));
  EXPECT_EQ(c.At(100, 53), ref.At(100, 53));
  EXPECT_EQ(c.At(5, 54), RGB(255, 255, 255));
}

}  // namespace
