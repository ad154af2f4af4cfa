// The bound on a picture's pixel count: a small file that declares a huge picture is
// refused as an allocation failure by every decoder, before any row is decoded.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ImageTestUtil.h"
#include "imaging/ImageWorker.h"
#include "imaging/Limits.h"

using namespace imgtest;

namespace {

int g_rowsReported = 0;
BOOL countRows(int, int) {
  ++g_rowsReported;
  return TRUE;
}

void put16(std::vector<BYTE>& v, size_t at, unsigned x) {
  v[at] = BYTE(x);
  v[at + 1] = BYTE(x >> 8);
}
void put32(std::vector<BYTE>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = BYTE(x >> (8 * i));
}

// A real JPEG whose frame header (SOF0 or SOF2) is patched to declare width x height.
std::vector<BYTE> jpegDeclaring(const std::string& name, BYTE sofCode, unsigned width, unsigned height) {
  std::vector<BYTE> j = ReadFile(DataPath("jpeg/" + name));
  size_t pos = 2;
  while (pos + 4 <= j.size() && j[pos] == 0xFF && j[pos + 1] != sofCode) pos += 2 + (j[pos + 2] << 8 | j[pos + 3]);
  EXPECT_TRUE(pos + 9 <= j.size() && j[pos + 1] == sofCode) << name;
  if (pos + 9 > j.size()) return {};
  // The frame header: length, precision, then height and width, big-endian.
  j[pos + 5] = BYTE(height >> 8);
  j[pos + 6] = BYTE(height);
  j[pos + 7] = BYTE(width >> 8);
  j[pos + 8] = BYTE(width);
  return j;
}

// A BMP file of the given depth and compression declaring width x height, with the
// pixel data given (far less than the size asks for).
std::vector<BYTE> bmpDeclaring(int32_t width, int32_t height, int bits, uint32_t compression,
                               const std::vector<BYTE>& data) {
  const size_t table = bits <= 8 ? 4 * 4 : 0;
  std::vector<BYTE> f(54 + table, 0);
  f[0] = 'B';
  f[1] = 'M';
  put32(f, 2, uint32_t(f.size() + data.size()));
  put32(f, 10, uint32_t(54 + table));
  put32(f, 14, 40);
  put32(f, 18, uint32_t(width));
  put32(f, 22, uint32_t(height));
  put16(f, 26, 1);
  put16(f, 28, unsigned(bits));
  put32(f, 30, compression);
  put32(f, 46, table / 4);
  if (table) put32(f, 54 + 4, 0xFF0000);
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

}  // namespace

TEST(PictureBound, SizeCheckAtTheBoundary) {
  // Exactly the bound passes, in any shape; one pixel more does not.
  EXPECT_TRUE(PictureSizeAllowed(imaginglimits::kMaxPicturePixels, 1));
  EXPECT_TRUE(PictureSizeAllowed(1, imaginglimits::kMaxPicturePixels));
  EXPECT_TRUE(PictureSizeAllowed(imaginglimits::kMaxPicturePixels / 2, 2));
  EXPECT_EQ(RgbImageBytes(imaginglimits::kMaxPicturePixels, 1), imaginglimits::kMaxPicturePixels * 3);
  EXPECT_FALSE(PictureSizeAllowed(imaginglimits::kMaxPicturePixels + 1, 1));
  EXPECT_FALSE(PictureSizeAllowed(imaginglimits::kMaxPicturePixels / 2 + 1, 2));
  EXPECT_FALSE(PictureSizeAllowed(20000, 20000));
  EXPECT_EQ(RgbImageBytes(20000, 20000), -1);
  EXPECT_EQ(RgbImageBytes(imaginglimits::kMaxPicturePixels + 1, 1), -1);
  // Sides beyond 32 bits and negative sides never wrap into an allowed size.
  EXPECT_FALSE(PictureSizeAllowed(int64_t(1) << 40, int64_t(1) << 40));
  EXPECT_FALSE(PictureSizeAllowed(-1, 1));
  EXPECT_FALSE(PictureSizeAllowed(1, -1));
  EXPECT_TRUE(PictureSizeAllowed(0, int64_t(1) << 40));
  // 1024 x 768, the largest page a presentation shows, is nowhere near it.
  EXPECT_EQ(RgbImageBytes(1024, 768), 1024 * 768 * 3);
}

// An 801-byte-style JPEG or a 1 KB RLE BMP declaring 20000 x 20000 pixels (1.2 GB of
// picture) fails with code 1, gives no picture and decodes no row.
TEST(PictureBound, EveryDecoderRefusesAHugeDeclaredPicture) {
  ProgressScope progress(countRows);
  const std::string dir = ::testing::TempDir();
  // Run-length data that would reach the end of the bitmap at once: a run, then end of bitmap.
  const std::vector<BYTE> rle = {2, 1, 0, 1};
  struct Case {
    const char* name;
    std::function<HGLOBAL(int*, int*)> decode;
  };
  const std::vector<BYTE> baseline = jpegDeclaring("flower_444.jpg", 0xC0, 20000, 20000);
  const std::vector<BYTE> progressive = jpegDeclaring("flower_420_progressive.jpg", 0xC2, 20000, 20000);
  ASSERT_FALSE(baseline.empty());
  ASSERT_FALSE(progressive.empty());
  auto fromFile = [&](const char* name, const std::vector<BYTE>& bytes, auto loader) {
    const std::string path = dir + "bound_" + name;
    WriteFile(path, bytes);
    return [path, loader](int* w, int* h) { return loader(path.c_str(), w, h); };
  };
  auto fromMemory = [](const std::vector<BYTE>& bytes) {
    return [&bytes](int* w, int* h) { return LoadJpegMemory(bytes.data(), UINT(bytes.size()), w, h); };
  };
  BITMAPINFOHEADER dib{};
  dib.biSize = sizeof dib;
  dib.biWidth = 20000;
  dib.biHeight = 20000;
  dib.biPlanes = 1;
  dib.biBitCount = 24;
  const BYTE bits[4] = {};
  const Case cases[] = {
      {"jpegMemory", fromMemory(baseline)},
      {"progressiveJpegMemory", fromMemory(progressive)},
      {"jpegFile", fromFile("baseline.jpg", baseline, LoadJpegFile)},
      {"progressiveJpegFile", fromFile("progressive.jpg", progressive, LoadJpegFile)},
      {"bmp24", fromFile("rgb.bmp", bmpDeclaring(20000, 20000, 24, BI_RGB, {1, 2, 3, 0}), LoadBmpFile)},
      {"bmp24TopDown", fromFile("topdown.bmp", bmpDeclaring(20000, -20000, 24, BI_RGB, {1, 2, 3, 0}), LoadBmpFile)},
      {"rle8", fromFile("rle8.bmp", bmpDeclaring(20000, 20000, 8, BI_RLE8, rle), LoadBmpFile)},
      {"rle4", fromFile("rle4.bmp", bmpDeclaring(20000, 20000, 4, BI_RLE4, rle), LoadBmpFile)},
      {"dib", [&](int* w, int* h) {
         *w = int(dib.biWidth);
         *h = int(dib.biHeight);
         return DibToRgbImage(bits, &dib, nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_rowsReported = 0;
    int width = -1, height = -1;
    HGLOBAL picture = c.decode(&width, &height);
    EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(LastError(), IMAGE_ERR_MEMORY);
    EXPECT_EQ(g_rowsReported, 0) << "rows were decoded";
    if (std::string(c.name) != "dib") {
      EXPECT_EQ(width, 0);
      EXPECT_EQ(height, 0);
    }
    GlobalFree(picture);
  }

  // The same files at a small declared size decode (the bound, not the data, refused them).
  g_rowsReported = 0;
  const std::vector<BYTE> small = jpegDeclaring("flower_444.jpg", 0xC0, 128, 96);
  int w = 0, h = 0;
  HGLOBAL ok = LoadJpegMemory(small.data(), UINT(small.size()), &w, &h);
  EXPECT_NE(ok, nullptr);
  EXPECT_EQ(w, 128);
  EXPECT_GT(g_rowsReported, 0);
  GlobalFree(ok);
  const std::string path = dir + "bound_rle8_small.bmp";
  WriteFile(path, bmpDeclaring(2, 1, 8, BI_RLE8, rle));
  ok = LoadBmpFile(path.c_str(), &w, &h);
  EXPECT_NE(ok, nullptr);
  EXPECT_EQ(LastError(), IMAGE_OK);
  GlobalFree(ok);
}
