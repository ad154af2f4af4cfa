#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ImageTestUtil.h"
#include "platform/headless/Headless.h"
#include "platform/win32/MessageBox.h"

using namespace imgtest;

namespace {

struct Decoded {
  HGLOBAL handle = nullptr;
  int width = -1;
  int height = -1;
  int error = -1;
};

Decoded decodeMemory(const std::vector<BYTE>& data, size_t size) {
  Decoded d;
  d.width = d.height = 99;
  d.handle = LoadJpegMemory(data.data(), static_cast<UINT>(size), &d.width, &d.height);
  d.error = LastError();
  return d;
}
Decoded decodeMemory(const std::vector<BYTE>& data) { return decodeMemory(data, data.size()); }

Decoded decodeFile(const std::string& path) {
  Decoded d;
  d.width = d.height = 99;
  d.handle = LoadJpegFile(path.c_str(), &d.width, &d.height);
  d.error = LastError();
  return d;
}

// Offset of the first marker of the given code after SOI, or npos.
size_t findMarker(const std::vector<BYTE>& j, BYTE code) {
  size_t pos = 2;
  while (pos + 4 <= j.size() && j[pos] == 0xFF) {
    if (j[pos + 1] == code) return pos;
    pos += 2 + (j[pos + 2] << 8 | j[pos + 3]);
  }
  return std::string::npos;
}

}  // namespace

// Pictures that other encoders wrote decode exactly as djpeg decodes them, from a
// file and from memory.
TEST(JpegDecode, MatchesDjpegFromFileAndMemory) {
  const char* names[] = {"flower_420", "flower_444", "flower_420_progressive", "flower_gray", "1x1_exif_xmp",
                         "made_comments"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string jpg = DataPath(std::string("jpeg/") + name + ".jpg");
    const Pnm ref = ReadPnm(DataPath(std::string("jpeg/") + name + ".ppm"));
    ASSERT_FALSE(ref.rgb.empty());

    Decoded f = decodeFile(jpg);
    EXPECT_EQ(f.error, IMAGE_OK);
    EXPECT_EQ(f.width, ref.width);
    EXPECT_EQ(f.height, ref.height);
    EXPECT_EQ(TakePicture(f.handle), ref.rgb);

    Decoded m = decodeMemory(ReadFile(jpg));
    EXPECT_EQ(m.error, IMAGE_OK);
    EXPECT_EQ(m.width, ref.width);
    EXPECT_EQ(m.height, ref.height);
    EXPECT_EQ(TakePicture(m.handle), ref.rgb);
  }
}

TEST(JpegDecode, GrayscaleGivesEqualChannels) {
  Decoded d = decodeFile(DataPath("jpeg/flower_gray.jpg"));
  std::vector<BYTE> px = TakePicture(d.handle);
  ASSERT_EQ(px.size(), size_t(128 * 96 * 3));
  bool allEqual = true, someNonZero = false;
  for (size_t i = 0; i < px.size(); i += 3) {
    allEqual &= px[i] == px[i + 1] && px[i + 1] == px[i + 2];
    someNonZero |= px[i] != 0;
  }
  EXPECT_TRUE(allEqual);
  EXPECT_TRUE(someNonZero);
}

// Four-component pictures are not converted: the picture has its size and stays black.
TEST(JpegDecode, CmykDecodesBlack) {
  Decoded d = decodeFile(DataPath("jpeg/flower_cmyk.jpg"));
  EXPECT_EQ(d.error, IMAGE_OK);
  EXPECT_EQ(d.width, 128);
  EXPECT_EQ(d.height, 96);
  std::vector<BYTE> px = TakePicture(d.handle);
  ASSERT_EQ(px.size(), size_t(128 * 96 * 3));
  EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](BYTE b) { return b == 0; }));
}

// Data that ends early is completed as if an end-of-image marker followed, as djpeg's
// file reader does; the warning goes to the debugger output.
TEST(JpegDecode, DataCutShortInMemory) {
  struct Case {
    const char* jpg;
    size_t cut;
    const char* ref;
  } cases[] = {{"flower_420.jpg", 2000, "flower_420_cut2000.ppm"},
               {"flower_420_progressive.jpg", 1800, "flower_420_progressive_cut1800.ppm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jpg);
    const std::vector<BYTE> data = ReadFile(DataPath(std::string("jpeg/") + c.jpg));
    ASSERT_GT(data.size(), c.cut);
    const Pnm ref = ReadPnm(DataPath(std::string("jpeg/") + c.ref));
    // A copy of exactly the cut length, so that reading past it is caught by the sanitizer.
    const std::vector<BYTE> cut(data.begin(), data.begin() + static_cast<long>(c.cut));
    DebugCapture capture;
    Decoded d = decodeMemory(cut);
    EXPECT_EQ(d.error, IMAGE_OK);
    EXPECT_EQ(d.width, ref.width);
    EXPECT_EQ(d.height, ref.height);
    EXPECT_EQ(TakePicture(d.handle), ref.rgb);
    EXPECT_NE(capture.Text().find("Premature end of JPEG file\n"), std::string::npos);
  }
}

TEST(JpegDecode, FailuresAndTheirCodes) {
  const std::vector<BYTE> good = ReadFile(DataPath("jpeg/flower_420.jpg"));
  const std::vector<BYTE> notJpeg = ReadFile(DataPath("jpeg/flower_420.ppm"));
  int w = 7, h = 7;

  EXPECT_EQ(LoadJpegFile(nullptr, &w, &h), nullptr);
  EXPECT_EQ(LastError(), IMAGE_ERR_PARAM);
  EXPECT_EQ(LoadJpegFile(DataPath("jpeg/flower_420.jpg").c_str(), nullptr, &h), nullptr);
  EXPECT_EQ(LastError(), IMAGE_ERR_PARAM);
  EXPECT_EQ(LoadJpegMemory(nullptr, 10, &w, &h), nullptr);
  EXPECT_EQ(LastError(), IMAGE_ERR_PARAM);
  EXPECT_EQ(LoadJpegMemory(good.data(), static_cast<UINT>(good.size()), &w, nullptr), nullptr);
  EXPECT_EQ(LastError(), IMAGE_ERR_PARAM);

  Decoded missing = decodeFile(DataPath("jpeg/no-such-file.jpg"));
  EXPECT_EQ(missing.handle, nullptr);
  EXPECT_EQ(missing.error, IMAGE_ERR_OPEN);

  // An empty block: the first fill serves only an end-of-image marker.
  Decoded empty = decodeMemory(good, 0);
  EXPECT_EQ(empty.handle, nullptr);
  EXPECT_EQ(empty.error, IMAGE_ERR_JPEG);
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.height, 0);

  DebugCapture capture;
  Decoded fromFile = decodeFile(DataPath("jpeg/flower_420.ppm"));
  EXPECT_EQ(fromFile.handle, nullptr);
  EXPECT_EQ(fromFile.error, IMAGE_ERR_JPEG);
  EXPECT_EQ(fromFile.width, 0);
  EXPECT_EQ(fromFile.height, 0);
  Decoded fromMemory = decodeMemory(notJpeg);
  EXPECT_EQ(fromMemory.handle, nullptr);
  EXPECT_EQ(fromMemory.error, IMAGE_ERR_JPEG);
  EXPECT_NE(capture.Text().find("Not a JPEG file"), std::string::npos);

  // A failure is followed by a success: the code is back at 0.
  Decoded ok = decodeMemory(good);
  EXPECT_EQ(ok.error, IMAGE_OK);
  GlobalFree(ok.handle);
}

// A header whose size cannot be allocated is refused before any memory is taken.
TEST(JpegDecode, HugeDeclaredSizeIsRefused) {
  std::vector<BYTE> j = ReadFile(DataPath("jpeg/flower_444.jpg"));
  const size_t sof = findMarker(j, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  // Height at +5, width at +7: 65000 x 65000 pixels, far beyond a block.
  j[sof + 5] = 0xFD;
  j[sof + 6] = 0xE8;
  j[sof + 7] = 0xFD;
  j[sof + 8] = 0xE8;
  Decoded d = decodeMemory(j);
  EXPECT_EQ(d.handle, nullptr);
  EXPECT_EQ(d.error, IMAGE_ERR_MEMORY);
}

TEST(JpegDecode, CommentsOfTheLastDecode) {
  ImageThreadState* state = GetImageThreadState();
  Decoded d = decodeFile(DataPath("jpeg/made_comments.jpg"));
  GlobalFree(d.handle);
  // In file order, each cut at its first zero byte.
  EXPECT_EQ(state->m_jpegComments, (std::vector<std::string>{"first comment", "second"}));

  d = decodeMemory(ReadFile(DataPath("jpeg/flower_420.jpg")));
  GlobalFree(d.handle);
  EXPECT_TRUE(state->m_jpegComments.empty());

  d = decodeMemory(ReadFile(DataPath("jpeg/made_comments.jpg")));
  GlobalFree(d.handle);
  EXPECT_EQ(state->m_jpegComments.size(), 2u);
  // A decode that fails still starts with an empty list.
  d = decodeFile(DataPath("jpeg/flower_420.ppm"));
  EXPECT_TRUE(state->m_jpegComments.empty());
}

TEST(JpegDecode, DensityOfTheLastDecode) {
  ImageThreadState* state = GetImageThreadState();
  Decoded d = decodeFile(DataPath("jpeg/1x1_exif_xmp.jpg"));
  GlobalFree(d.handle);
  EXPECT_EQ(state->m_nDensityUnit, 1);
  EXPECT_EQ(state->m_nDensityX, 300);
  EXPECT_EQ(state->m_nDensityY, 300);

  // A decode that fails before its header keeps the old values.
  d = decodeFile(DataPath("jpeg/flower_420.ppm"));
  EXPECT_EQ(state->m_nDensityX, 300);

  // Without a JFIF segment the density is libjpeg's default.
  std::vector<BYTE> j = ReadFile(DataPath("jpeg/flower_420.jpg"));
  const size_t app0 = findMarker(j, 0xE0);
  ASSERT_NE(app0, std::string::npos);
  j.erase(j.begin() + static_cast<long>(app0), j.begin() + static_cast<long>(app0 + 2 + (j[app0 + 2] << 8 | j[app0 + 3])));
  d = decodeMemory(j);
  EXPECT_EQ(d.error, IMAGE_OK);
  GlobalFree(d.handle);
  EXPECT_EQ(state->m_nDensityUnit, 0);
  EXPECT_EQ(state->m_nDensityX, 1);
  EXPECT_EQ(state->m_nDensityY, 1);
}

namespace {
std::vector<std::pair<int, int>> g_calls;
int g_cancelAt = -1;
BOOL recordProgress(int done, int total) {
  g_calls.emplace_back(done, total);
  return done != g_cancelAt;
}
}  // namespace

TEST(JpegDecode, ProgressReportsEveryRowAndCancels) {
  ProgressScope scope(recordProgress);
  g_calls.clear();
  g_cancelAt = -1;
  Decoded d = decodeFile(DataPath("jpeg/flower_444.jpg"));
  ASSERT_NE(d.handle, nullptr);
  GlobalFree(d.handle);
  ASSERT_EQ(g_calls.size(), 96u);
  for (int i = 0; i < 96; ++i) EXPECT_EQ(g_calls[i], std::make_pair(i, 96));

  g_calls.clear();
  g_cancelAt = 40;
  d = decodeMemory(ReadFile(DataPath("jpeg/flower_444.jpg")));
  EXPECT_EQ(d.handle, nullptr);
  EXPECT_EQ(d.error, IMAGE_ERR_CANCELLED);
  EXPECT_EQ(g_calls.size(), 41u);
  EXPECT_EQ(GetImageThreadState()->m_nCallDepth, 0);
}

// With the per-thread message-box flag on, a fatal decoder error is also shown
// in a box; with it off (the default) only the debugger output gets it.
TEST(JpegDecode, FatalErrorsReachAMessageBoxWhenAsked) {
  const std::vector<BYTE> notJpeg = ReadFile(DataPath("jpeg/flower_420.ppm"));
  ImageThreadState* state = GetImageThreadState();
  state->m_bMessageBox = 1;
  platform::headless::ExpectMessageBox(IDOK);
  Decoded d = decodeMemory(notJpeg);
  state->m_bMessageBox = 0;
  EXPECT_EQ(d.handle, nullptr);
  ASSERT_EQ(platform::headless::ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(platform::headless::ShownMessageBoxes()[0].caption, "JPEG Fatal Error");
  EXPECT_NE(platform::headless::ShownMessageBoxes()[0].text.find("Not a JPEG file"), std::string::npos);
}
