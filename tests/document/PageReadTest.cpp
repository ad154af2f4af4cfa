/*
 * Checks how a page reads itself from an archive. Most tests fill a PageRecord, let the writer
 * turn it into bytes, read these into a CPage and compare the fields; some damage the bytes or
 * declare false lengths in between. Fields that follow a variable block are checked as well, since
 * they come out wrong when the reader takes too many or too few bytes. Bad input ends in one of
 * three ways: a message box after which reading goes on, a message box with CLoadAbortedException,
 * or CArchiveException when the data runs out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "docwriter/RecordWriter.h"
#include "document/DocumentHost.h"
#include "document/Page.h"
#include "imaging/ImageTestUtil.h"
#include "platform/headless/Headless.h"
#include "platform/win32/MessageBox.h"
#include "support/DocumentTest.h"

using namespace testsupport;
using namespace docwriter;
using platform::headless::ExpectMessageBox;

namespace {

// Identifies a script by the target of its first line. A script without lines gives an empty
// string, which is how the version tests recognise one that was not read.
std::string Mark(const CScript& s) { return s.GetCount() ? s.GetLine(0)->m_strTarget : std::string(); }

// A page with values that can be told from those left when a field is absent: stretch 0 and invert
// 1, for instance, are the opposite of what a page keeps when its version has no wipe fields.
PageRecord RichPage() {
  PageRecord p;
  p.name = "Intro";
  p.cursor = 3;
  p.background = Pixels(PixelEncoding::Raw, 2, 2, 9);
  p.color = 0x0000FF;
  p.tile = 1;
  p.objects.resize(2);
  p.objects[0].name = "first";
  p.objects[1].name = "second";
  p.transitionPlugin = "<SrcDir>\\fx.dll";
  p.masterBackground = 1;
  p.transitionType = 12;
  p.transitionDuration = 750;
  p.enterScript = MarkedScript("enter");
  p.exitScript = MarkedScript("exit");
  p.wipe.width = 4;
  p.wipe.height = 2;
  // One byte for each pixel of the 4 x 2 mask; a count other than width times height would make
  // the reader drop it.
  p.wipe.mask = {0, 32, 64, 96, 128, 160, 192, 224};
  p.wipe.packed = true;
  p.stretch = 0;
  p.invert = 1;
  return p;
}

// Reading page records, each with a document host of its own.
class PageRecordRead : public DocumentTest {};
class PageBackgroundRead : public DocumentTest {};
class PageWipeMask : public DocumentTest {};

class PageVersionGates : public DocumentVersionTest {};

// The enter script is present from version 4, the wipe fields from 11 and the exit script from 19.
// The other fields are expected in every version tested, and as they surround the gated ones, a
// gate at the wrong version would shift what follows.
TEST_P(PageVersionGates, ReadsExactlyTheFieldsOfItsVersion) {
  const int v = GetParam();
  CPage page;
  ReadBack(RichPage(), page);
  EXPECT_EQ(page.m_strName, "Intro");
  EXPECT_EQ(page.m_nCursor, 2);
  // 2 x 2 pixels of three bytes make 12, generated from the same seed, 9, that RichPage uses.
  EXPECT_EQ(page.m_pBackgroundPixels, PatternBytes(12, 9));
  EXPECT_EQ(page.m_crBackground, 0x0000FFu);
  ASSERT_EQ(page.m_objects.size(), 2u);
  EXPECT_EQ(page.m_objects[1]->m_strName, "second");
  EXPECT_EQ(page.m_strTransitionPlugin, "<SrcDir>\\fx.dll");
  EXPECT_EQ(page.m_bMasterBackground, 1);
  EXPECT_EQ(page.m_nTransitionType, 12);
  EXPECT_EQ(page.m_nTransitionDuration, 750);
  EXPECT_EQ(Mark(page.GetEnterScript()), v > 3 ? "enter" : "");
  EXPECT_EQ(page.m_pWipeMask, v > 10 ? RichPage().wipe.mask : std::vector<BYTE>{});
  EXPECT_EQ(page.m_nWipeMaskWidth, v > 10 ? 4 : 0);
  EXPECT_EQ(page.m_nWipeMaskStretch, v > 10 ? 0 : 1);
  EXPECT_EQ(page.m_bWipeMaskInvert, v > 10 ? 1 : 0);
  EXPECT_EQ(Mark(page.GetExitScript()), v > 18 ? "exit" : "");
}

// The pairs 3 and 4, 10 and 11, 18 and 19 stand on both sides of each gate; 1 and 27 lie well
// outside them.
INSTANTIATE_TEST_SUITE_P(AroundEveryGate, PageVersionGates, testing::Values(1, 3, 4, 10, 11, 18, 19, 27));

// Stored 3 becomes 2, while 0 and negative values become 0. INT32_MIN is included because
// subtracting one from it would overflow, so the value has to be tested before the subtraction.
TEST_F(PageRecordRead, CursorIsTheStoredValueLessOne) {
  const std::pair<int32_t, int> cases[] = {{0, 0}, {1, 0}, {2, 1}, {17, 16}, {-5, 0}, {INT32_MIN, 0}};
  for (auto [stored, expected] : cases) {
    PageRecord spec;
    spec.cursor = stored;
    CPage page;
    ReadBack(spec, page);
    EXPECT_EQ(page.m_nCursor, expected) << stored;
  }
}

TEST_F(PageRecordRead, DefaultsWithoutPicture) {
  PageRecord spec;
  spec.name = "Plain";
  CPage page;
  ReadBack(spec, page);
  EXPECT_EQ(page.m_bHasBackgroundPicture, 0);
  EXPECT_TRUE(page.m_pBackgroundPixels.empty());
  EXPECT_TRUE(page.m_pWipeMask.empty());
  // The player's folder and drive come from the module path.
  EXPECT_EQ(page.m_strPlayerDir, "Z:\\home\\ana\\show");
  EXPECT_EQ(page.m_strPlayerDrive, "Z:");
}

// ---- background encodings ----

class PageBackgroundEncodings : public DocumentTestWithParam<PixelEncoding> {};

TEST_P(PageBackgroundEncodings, PixelsAndSizeAsStored) {
  PageRecord spec;
  // A width of 3 gives rows of 9 bytes, so the 18 bytes expected below also show that rows are not
  // padded to a multiple of four.
  spec.background = Pixels(GetParam(), 3, 2, 21);
  spec.color = 0x445566;  // the field after the picture
  CPage page;
  ReadBack(spec, page);
  EXPECT_EQ(page.m_bHasBackgroundPicture, 1);
  EXPECT_EQ(page.m_nBackgroundWidth, 3);
  EXPECT_EQ(page.m_nBackgroundHeight, 2);
  EXPECT_EQ(page.m_pBackgroundPixels, PatternBytes(18, 21));
  EXPECT_EQ(page.m_crBackground, 0x445566u);
}

// The last argument names each case after its encoding, so a failing one can be picked out in the
// test output.
INSTANTIATE_TEST_SUITE_P(Every, PageBackgroundEncodings,
                         testing::Values(PixelEncoding::Raw, PixelEncoding::Zlib, PixelEncoding::JpegZero,
                                         PixelEncoding::CompressedZero),
                         [](const auto& info) { return std::string(EncodingName(info.param)); });

TEST_F(PageBackgroundRead, JpegKeepsTheFilesOwnSize) {
  const imgtest::Pnm ref = imgtest::ReadPnm(imgtest::DataPath("jpeg/flower_420.ppm"));
  PageRecord spec;
  PictureRecord jpeg;
  jpeg.encoding = PixelEncoding::Jpeg;
  // The size in the record is not what the page reports: width, height and pixels must all match
  // the decoded reference picture.
  jpeg.width = 640;
  jpeg.height = 480;
  jpeg.jpeg = imgtest::ReadFile(imgtest::DataPath("jpeg/flower_420.jpg"));
  spec.background = jpeg;
  CPage page;
  ReadBack(spec, page);
  EXPECT_EQ(page.m_nBackgroundWidth, ref.width);
  EXPECT_EQ(page.m_nBackgroundHeight, ref.height);
  EXPECT_EQ(page.m_pBackgroundPixels, ref.rgb);
}

// The picture flag stays 1 although there are no pixels, so code using a page cannot take the flag
// as proof of a filled buffer. No message box is expected here, unlike with damaged zlib data.
TEST_F(PageBackgroundRead, UndecodableJpegLeavesNoPixelsSilently) {
  PageRecord spec;
  PictureRecord jpeg;
  jpeg.encoding = PixelEncoding::Jpeg;
  jpeg.width = jpeg.height = 2;
  jpeg.jpeg = {1, 2, 3, 4, 5, 6};
  spec.background = jpeg;
  CPage page;
  ReadBack(spec, page);
  EXPECT_EQ(page.m_bHasBackgroundPicture, 1);
  EXPECT_TRUE(page.m_pBackgroundPixels.empty());
}

TEST_F(PageBackgroundRead, DamagedZlibShowsItsMessageAndReadsOn) {
  PageRecord spec;
  spec.background = Pixels(PixelEncoding::Zlib, 2, 2, 1);
  spec.name = "Damaged";
  ArchiveWriter w = Write(spec);
  // Packing the same pixels again gives the byte sequence to look for, which finds the stream
  // without knowing its offset in the archive.
  const auto packed = Deflate(spec.background->pixels);
  auto& bytes = w.bytes();
  auto it = std::search(bytes.begin(), bytes.end(), packed.begin(), packed.end());
  ASSERT_NE(it, bytes.end());
  // The first byte of a zlib stream names the compression method, and 0 is not a valid one, so
  // inflating fails at once. The length is unchanged, so the fields behind the picture can still
  // be read.
  it[0] = 0;
  CPage page;
  ExpectMessageBox(IDOK, "Uncompress failed");
  ReadBack(w, page);
  EXPECT_EQ(page.m_pBackgroundPixels.size(), 12u);  // the buffer as inflated, of the picture's size
}

struct PageRefusal {
  const char* name;
  PictureRecord picture;
  const char* message;
};

// Found by googletest through the type's namespace, so a failing case is printed by its name and
// not as raw bytes.
void PrintTo(const PageRefusal& c, std::ostream* os) { *os << c.name; }

// Changes only the length that is declared; the pixels in the record stay as they are.
PictureRecord With(PictureRecord p, int32_t length) {
  p.declaredLength = length;
  return p;
}

// Describes a picture without any stored bytes. When no length is given, the choice of one is left
// to the writer.
PictureRecord Sized(PixelEncoding e, int32_t w, int32_t h, std::optional<int32_t> length = {}) {
  PictureRecord p;
  p.encoding = e;
  p.width = w;
  p.height = h;
  p.declaredLength = length;
  return p;
}

// A picture whose stored bytes are fewer than its size asks for.
PictureRecord WithPixels(PictureRecord p, size_t n) {
  p.pixels = PatternBytes(n, 1);
  return p;
}

class PageBackgroundRefusals : public DocumentTestWithParam<PageRefusal> {};

TEST_P(PageBackgroundRefusals, EndTheLoadWithTheirMessage) {
  PageRecord spec;
  spec.background = GetParam().picture;
  ArchiveWriter w = Write(spec);
  // The spare bytes keep the data from running out right after the picture header, which would
  // raise CArchiveException instead of the refusal looked for.
  w.Bytes(PatternBytes(256, 0));
  CPage page;
  ExpectMessageBox(IDOK, GetParam().message);
  EXPECT_THROW(ReadRaw(w, page), CLoadAbortedException);
}

// Sizes computed from width and height are refused with the first message, stored lengths with the
// second. 5000 x 5001 pixels of three bytes are 75,015,000, a little above 75,000,000. 65536 x
// 65536 is 2^32, which becomes 0 in 32 bits and would pass a careless test, and the largest case
// exceeds even a signed 64-bit number once multiplied by three. The last case has a small stored
// length, so it is the picture size alone that is refused.
INSTANTIATE_TEST_SUITE_P(
    Each, PageBackgroundRefusals,
    testing::Values(
        PageRefusal{"RawOverLimit", Sized(PixelEncoding::Raw, 5000, 5001), "ERROR 0: This file cannot be loaded!"},
        PageRefusal{"RawProductWraps", Sized(PixelEncoding::Raw, 65536, 65536), "ERROR 0: This file cannot be loaded!"},
        PageRefusal{"RawProductBeyond64Bits", Sized(PixelEncoding::Raw, 0x7FFFFFFF, 0x7FFFFFFF),
                    "ERROR 0: This file cannot be loaded!"},
        PageRefusal{"RawNegative", Sized(PixelEncoding::Raw, 4, -4), "ERROR 0: This file cannot be loaded!"},
        PageRefusal{"LengthZeroOverLimit", Sized(PixelEncoding::JpegZero, 65536, 65536),
                    "ERROR 0: This file cannot be loaded!"},
        PageRefusal{"EncodedOverLimit", Sized(PixelEncoding::Jpeg, 1, 1, 75000001), "This file is corrupted"},
        PageRefusal{"EncodedNegative", Sized(PixelEncoding::Jpeg, 1, 1, -3), "This file is corrupted"},
        PageRefusal{"CompressedOverLimit", With(Pixels(PixelEncoding::Zlib, 1, 1), 75000001), "This file is corrupted"},
        PageRefusal{"CompressedPictureOverLimit", WithPixels(Sized(PixelEncoding::Zlib, 5000, 5001), 30),
                    "ERROR 0: This file cannot be loaded!"}),
    [](const auto& info) { return std::string(info.param.name); });

// Together with EncodedOverLimit, one byte longer, this fixes the limit as inclusive. The type of
// the exception tells the two outcomes apart.
TEST_F(PageBackgroundRead, EncodedLengthAtTheLimitIsRead) {
  // 75,000,000 passes the test; the data then runs out, which is the archive's error.
  PageRecord spec;
  spec.background = Sized(PixelEncoding::Jpeg, 1, 1, 75000000);
  ArchiveWriter w = Write(spec);
  CPage page;
  EXPECT_THROW(ReadRaw(w, page), CArchiveException);
}

// ---- wipe mask ----

TEST_F(PageWipeMask, RawAndPackedBlocks) {
  // Both forms must give the same nine bytes, one for each pixel of the 3 x 3 mask.
  for (bool packed : {false, true}) {
    PageRecord spec;
    spec.wipe.width = 3;
    spec.wipe.height = 3;
    spec.wipe.mask = PatternBytes(9, 50);
    spec.wipe.packed = packed;
    CPage page;
    ReadBack(spec, page);
    EXPECT_EQ(page.m_pWipeMask, PatternBytes(9, 50)) << packed;
  }
}

TEST_F(PageWipeMask, SizeZeroHasNoPackedSize) {
  PageRecord spec;
  spec.wipe.width = 8;
  spec.wipe.height = 8;
  // The invert flag is stored behind the mask. A reader that expected a packed size here would
  // take the wrong bytes and miss the 1.
  spec.invert = 1;
  ArchiveWriter w = Write(spec);  // the writer puts no packed size after a size of 0
  CPage page;
  ReadBack(w, page);
  EXPECT_TRUE(page.m_pWipeMask.empty());
  EXPECT_EQ(page.m_bWipeMaskInvert, 1);
}

TEST_F(PageWipeMask, DamagedDataShowsItsMessage) {
  PageRecord spec;
  spec.wipe.width = 4;
  spec.wipe.height = 4;
  spec.wipe.mask = PatternBytes(16, 3);
  spec.wipe.packed = true;
  ArchiveWriter w = Write(spec);
  const auto packed = Deflate(spec.wipe.mask);
  auto& bytes = w.bytes();
  auto it = std::search(bytes.begin(), bytes.end(), packed.begin(), packed.end());
  ASSERT_NE(it, bytes.end());
  it[0] = 0;
  CPage page;
  // The text differs from the one for a damaged background, so the two failures can be told apart.
  // The mask keeps its full 4 x 4 = 16 bytes.
  ExpectMessageBox(IDOK, "Uncompression failed (2)");
  ReadBack(w, page);
  EXPECT_EQ(page.m_pWipeMask.size(), 16u);
}

TEST_F(PageWipeMask, MaskOfAnotherSizeThanItsPicturesIsDropped) {
  PageRecord spec;
  spec.wipe.width = 4;
  spec.wipe.height = 4;
  spec.wipe.mask = PatternBytes(10, 3);  // not 16
  // A value other than the default of 1, stored behind the mask: reading 0 shows that the ten
  // bytes were consumed even though the mask was dropped.
  spec.stretch = 0;
  CPage page;
  ReadBack(spec, page);
  EXPECT_TRUE(page.m_pWipeMask.empty());
  EXPECT_EQ(page.m_nWipeMaskStretch, 0);
}

TEST_F(PageWipeMask, SizesTheDataCannotHoldStop) {
  // 1000 is exactly 10 x 100, so it agrees with the picture and fails only because the data holds
  // far fewer bytes. The other two are a negative size and the largest 32-bit one.
  for (int32_t size : {-1, 0x7FFFFFFF, 1000}) {
    PageRecord spec;
    spec.wipe.width = 10;
    spec.wipe.height = 100;
    spec.wipe.mask = PatternBytes(8, 1);
    spec.wipe.declaredSize = size;
    ArchiveWriter w = Write(spec);
    CPage page;
    EXPECT_THROW(ReadRaw(w, page), CArchiveException) << size;
  }
}

// The record is written field by field so that its count can promise objects that do not follow.
// Reading must stop with the archive's own error and leave the object list empty.
TEST_F(PageRecordRead, ObjectCountBeyondTheDataStops) {
  ArchiveWriter w;
  w.String("P").Int(0).String("").Int(0).Int(0).Int(0).Int(0);  // no picture
  w.Int(0).Int(0).Int(0).Int(0x7FFFFFFF);                         // colour, tile, unused, object count
  CPage page;
  EXPECT_THROW(ReadRaw(w, page), CArchiveException);
  EXPECT_TRUE(page.m_objects.empty());
}

}  // namespace
