/*
 * Builds page object records in memory, reads them into CPageObject and checks what arrives, which
 * fixes the format's rules: which version stores which field, how older records are converted, and
 * which input is refused. A test fills an ObjectRecord, turns it into archive bytes and reads
 * those back, either in one call or by way of an ArchiveWriter when the bytes have to be damaged
 * in between. The version lives in the fixture's host, so it must be set before the record is
 * written or read. Expected message boxes are likewise announced before the read that raises them.
 * The font tests work on the process-wide profile instead and put it back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "docwriter/RecordWriter.h"
#include "document/DocumentHost.h"
#include "document/PageObject.h"
#include "imaging/ImageTestUtil.h"
#include "platform/framework/Profile.h"
#include "platform/headless/Headless.h"
#include "platform/win32/MessageBox.h"
#include "support/DocumentTest.h"
#include "support/TempDir.h"
#include "support/TestDocumentHost.h"

using namespace testsupport;
using namespace docwriter;
using testsupport::TempDir;
using platform::headless::ExpectMessageBox;

namespace {

// Finds the byte pattern in the written bytes and sets the byte at offset from its start.
void PatchAt(ArchiveWriter& w, const std::vector<uint8_t>& pattern, size_t offset, uint8_t value) {
  auto& bytes = w.bytes();
  // The search stops at the first match, so a pattern has to be distinctive enough not to occur
  // earlier in the record; otherwise another field is changed.
  auto it = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  // A failed ASSERT returns from this helper only. The calling test carries on with unpatched
  // bytes and is still reported as failed.
  ASSERT_NE(it, bytes.end());
  it[static_cast<std::ptrdiff_t>(offset)] = value;
}

std::string Mark(const CScript& s) { return s.GetCount() ? s.GetLine(0)->m_strTarget : std::string(); }

// An object that fills every gated field with a value other than its default.
ObjectRecord RichObject(int32_t kind) {
  ObjectRecord o;
  o.kind = kind;
  o.name = "rich";
  o.withFirstScripts = true;
  // Each script carries its own mark, s0 to s5, so a script read into the wrong slot shows up as a
  // wrong name and not just as a count.
  for (int i = 0; i < 6; ++i) o.scripts[i] = MarkedScript("s" + std::to_string(i));
  o.secondTarget = "second";
  o.secondAction = 9;
  o.slots[2] = Pixels(PixelEncoding::Raw, 2, 1, 40);
  o.savedMask = Pixels(PixelEncoding::Zlib, 1, 2, 90);
  o.polygon = {{1, 2}, {3, 4}};
  o.basePolygon = {{5, 6}};
  o.baseSize = {70, 80};
  o.gifTimerId = 42;
  o.gif = {1, 2, 3, 4, 'G', 'I', 'F'};
  o.tooltipFlag = 1;
  o.tooltip = "tip";
  // The default of this flag is 1, so 0 is the value that proves it was read; the gate test
  // expects 1 again below version 23.
  o.stretched = 0;
  o.view = {11, 12};
  o.scrollBars = 0;
  o.dragScroll = 0;
  o.zoomed = 0;
  o.zoom = 250;
  o.keepAspect = 7;  // any non-zero byte is a set flag
  o.opaque = 1;
  o.background = 0x123456;
  o.centered = 1;
  return o;
}

// Reading object records, each with a document host of its own.
class ObjectRecordRead : public DocumentTest {};
class ObjectPicture : public DocumentTest {};
class ObjectFixups : public DocumentTest {};

class ObjectVersionGates : public DocumentVersionTest {};

// Every gated field is checked against two values: the one RichObject wrote if the version stores
// it, and the one a new object has if not. A gate that is off by one also shifts the bytes of the
// fields after it, so failures further down may have their cause in an earlier field.
TEST_P(ObjectVersionGates, ReadsExactlyTheFieldsOfItsVersion) {
  const int v = GetParam();
  CPageObject o;
  ReadBack(RichObject(OBJ_ANIMATED_GIF), o);

  EXPECT_EQ(o.m_nKind, OBJ_ANIMATED_GIF);
  EXPECT_EQ(o.m_strSecondTarget, v > 1 ? "second" : "");
  EXPECT_EQ(o.m_nSecondAction, v > 1 ? 9 : 0);
  // The six scripts arrive in three steps: 0 to 2 from version 4, 3 and 4 from version 15, and 5
  // from version 16.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Mark(o.m_scripts[i]), v > 3 ? "s" + std::to_string(i) : "") << i;
  EXPECT_EQ(o.m_nTimerId, v > 6 ? 42 : 10);
  EXPECT_EQ(o.m_pGif, nullptr);  // without a factory the GIF bytes are stepped over
  EXPECT_EQ(o.m_strTooltip, v > 11 ? "tip" : "");
  EXPECT_EQ(o.m_bHasTooltip, v > 11 ? 1 : 0);
  EXPECT_EQ(Mark(o.m_scripts[3]), v > 14 ? "s3" : "");
  EXPECT_EQ(Mark(o.m_scripts[4]), v > 14 ? "s4" : "");
  EXPECT_EQ(Mark(o.m_scripts[5]), v > 15 ? "s5" : "");
  // Slot 3 comes from the record from version 21; a GIF does not copy its mask.
  EXPECT_EQ(o.m_images[3].m_nWidth, v > 20 ? 1 : 0);
  // The saved mask is 1 x 2 pixels at three bytes each, hence 6 bytes counted from the seed 90.
  EXPECT_EQ(o.m_images[3].m_bits, v > 20 ? PatternBytes(6, 90) : std::vector<BYTE>{});
  EXPECT_EQ(o.m_ptsBase.size(), v > 21 ? 1u : 0u);
  EXPECT_EQ(o.m_sizeBase.cx, v > 21 ? 70 : 0);
  EXPECT_EQ(o.m_bStretched, v > 22 ? 0 : 1);
  EXPECT_EQ(o.m_ptView.y, v > 22 ? 12 : 0);
  EXPECT_EQ(o.m_nZoom, v > 22 ? 250 : 100);
  // The record holds 7 here, and the reader reduces it to 1.
  EXPECT_EQ(o.m_bKeepAspect, v > 22 ? 1 : 0);
  EXPECT_EQ(o.m_clrBackground, v > 22 ? 0x123456u : 0xC0C0C0u);
  EXPECT_EQ(o.m_bCentered, v > 23 ? 1 : 0);
  // The polygon has no gate: its two points are expected in every version, unlike the base polygon
  // above.
  EXPECT_EQ(o.m_ptsPolygon.size(), 2u);
  EXPECT_EQ(o.m_bNaturalKnown, 0);
}

// The values stand on both sides of each gate tested above, such as 3 and 4 for the first scripts
// or 22 and 23 for the view settings. A new gate needs its own pair here, or the test cannot tell
// where it lies.
INSTANTIATE_TEST_SUITE_P(AroundEveryGate, ObjectVersionGates,
                         testing::Values(1, 2, 3, 4, 6, 7, 11, 12, 14, 15, 16, 20, 21, 22, 23, 24, 27));

TEST_F(ObjectRecordRead, NegativeKindAtVersionThreeCarriesNoScripts) {
  host.m_nVersion = 3;
  // RichObject fills all six scripts, so an empty script 0 after reading comes from the version
  // and not from an empty spec.
  ObjectRecord spec = RichObject(OBJ_TEXT);
  CPageObject o;
  ReadBack(spec, o);
  EXPECT_EQ(o.m_nKind, OBJ_TEXT);
  EXPECT_EQ(o.m_scripts[0].GetCount(), 0u);
}

// The slot is filled in the spec although a copy does not store it. The polygon and the text
// arriving unharmed show that writer and reader agree on leaving the block out.
TEST_F(ObjectRecordRead, CopyHasNoImageBlock) {
  ObjectRecord spec;
  spec.copy = 1;
  spec.slots[0] = Pixels(PixelEncoding::Raw, 2, 2);  // not written for a copy
  spec.polygon = {{9, 9}};
  spec.text = "original";
  CPageObject o;
  ReadBack(spec, o);
  EXPECT_EQ(o.m_bCopy, 1);
  EXPECT_FALSE(o.m_images[0].HasBuffer());
  ASSERT_EQ(o.m_ptsPolygon.size(), 1u);
  EXPECT_EQ(o.m_strText, "original");
}

TEST_F(ObjectRecordRead, SavedMaskGateAtTwentyOne) {
  // Up to version 20 a picture (and a video) copies slot 2 into slot 3; later
  // versions store slot 3, whose width of 600000 is an ordinary width.
  for (int v : {20, 21}) {
    host.m_nVersion = v;
    ObjectRecord spec;
    spec.kind = OBJ_PICTURE;
    spec.slots[2] = Pixels(PixelEncoding::Raw, 2, 1, 5);
    spec.savedMask = Pixels(PixelEncoding::EncodedRaw, 1, 1, 77);
    CPageObject o;
    ReadBack(spec, o);
    // The two sources differ in size and seed, so the result tells which was used: version 20
    // gives the 6 bytes of the 2 x 1 slot 2 from seed 5, version 21 the 3 bytes of the stored 1 x
    // 1 mask from seed 77.
    EXPECT_EQ(o.m_images[3].m_bits, v == 20 ? PatternBytes(6, 5) : PatternBytes(3, 77)) << v;
  }
}

TEST_F(ObjectRecordRead, FlagsColoursOffsetsAndFont) {
  ObjectRecord spec;
  spec.flags = {1, 0, 1};
  spec.colors = {0x010203, 0x040506, 0x070809};
  spec.offsets = {1, 2, 3, 4};
  spec.font = {-13, 5, 900, 900, 700};
  // These are the eight single-byte members of LOGFONT in their declared order. The character set
  // is the fourth (2) and pitch and family the last (34), so checking those two catches a shift
  // within the run.
  spec.fontBytes = {1, 1, 1, 2, 3, 4, 5, 34};
  spec.faceName = "Liberation Sans";
  spec.members = {"one", "two"};
  spec.opacity = 0.25;
  CPageObject o;
  ReadBack(spec, o);
  EXPECT_EQ(o.m_nFlag3, 1);
  EXPECT_EQ(o.m_clr2, 0x040506u);
  EXPECT_EQ(o.m_ptPressedOffset.y, 4);
  EXPECT_EQ(o.m_logFont.lfHeight, -13);
  EXPECT_EQ(o.m_logFont.lfWeight, 700);
  EXPECT_EQ(o.m_logFont.lfCharSet, 2);
  EXPECT_EQ(o.m_logFont.lfPitchAndFamily, 34);
  EXPECT_STREQ(o.m_logFont.lfFaceName, "Liberation Sans");
  EXPECT_EQ(o.m_members, (std::vector<std::string>{"one", "two"}));
  EXPECT_DOUBLE_EQ(o.m_dOpacity, 0.25);
}

TEST_F(ObjectRecordRead, FaceNameOfThirtyTwoCharactersKeepsTheDefault) {
  // lfFaceName has room for 32 characters including the terminator. A name of 31 therefore just
  // fits, while one of 32 is dropped as a whole rather than cut.
  for (size_t len : {31u, 32u}) {
    ObjectRecord spec;
    spec.faceName = std::string(len, 'F');
    CPageObject o;
    ReadBack(spec, o);
    EXPECT_STREQ(o.m_logFont.lfFaceName, len == 31 ? spec.faceName.c_str() : "Arial") << len;
  }
}

// The profile of the process, pointed at a folder of the test's own for its duration.
class ProfileFont : public testing::Test {
 protected:
  // The folder has to be redirected before any object is created, because a new CPageObject takes
  // its font from the profile.
  void SetUp() override {
    auto& p = platform::AppProfile();
    p.SetRegistryKey("Velmorandix");
    p.SetApplicationName("ZVR Player");
    p.SetConfigFolder(m_dir.path());
  }
  // The profile outlives the test, so its name and folder are cleared here, while m_dir still
  // exists; the member is destroyed only after TearDown.
  void TearDown() override {
    platform::AppProfile().SetApplicationName("");
    platform::AppProfile().SetConfigFolder("");
  }
  TempDir m_dir;
};

TEST_F(ProfileFont, NewObjectsTakeTheDefaultFontFromTheProfile) {
  // Nothing has been written to the fresh folder yet, so these are the built-in values used when
  // the profile has no entry.
  LOGFONT lf;
  CPageObject::LoadDefaultFont(lf);
  EXPECT_EQ(lf.lfHeight, 20);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfPitchAndFamily, 32);
  EXPECT_STREQ(lf.lfFaceName, "Arial");

  ASSERT_TRUE(platform::WriteProfileInt("Font", "Height", -16));
  ASSERT_TRUE(platform::WriteProfileInt("Font", "Width", 7));
  ASSERT_TRUE(platform::WriteProfileInt("Font", "Escape", 450));
  ASSERT_TRUE(platform::WriteProfileInt("Font", "Orient", 900));
  ASSERT_TRUE(platform::WriteProfileInt("Font", "Weight", 700));
  ASSERT_TRUE(platform::WriteProfileInt("Font", "Italic", 1));
  ASSERT_TRUE(platform::WriteProfileString("Font", "Name", "Liberation Serif"));
  // The object must be created after the writes, since the constructor is what picks up the
  // profile's font.
  CPageObject o;
  EXPECT_EQ(o.m_logFont.lfHeight, -16);
  EXPECT_EQ(o.m_logFont.lfWidth, 7);
  EXPECT_EQ(o.m_logFont.lfEscapement, 450);
  EXPECT_EQ(o.m_logFont.lfOrientation, 900);
  EXPECT_EQ(o.m_logFont.lfWeight, 700);
  EXPECT_EQ(o.m_logFont.lfItalic, 1);
  // No underline entry was written, so this member keeps its built-in value next to the ones that
  // were replaced.
  EXPECT_EQ(o.m_logFont.lfUnderline, 0);
  EXPECT_STREQ(o.m_logFont.lfFaceName, "Liberation Serif");

  // A record's face name that does not fit leaves the profile's in force.
  TestDocumentHost host;
  ObjectRecord spec;
  spec.faceName = std::string(32, 'F');
  ArchiveWriter w;
  WriteObject(w, spec, 27);
  CPageObject read;
  ReadBack(w, read);
  EXPECT_STREQ(read.m_logFont.lfFaceName, "Liberation Serif");
}

// The profile and the record treat a long name differently: here 40 characters are cut to the
// first 31, whereas a record's name that does not fit is ignored.
TEST_F(ProfileFont, LongProfileFaceNameIsCutToThirtyOneCharacters) {
  const std::string face(40, 'N');
  ASSERT_TRUE(platform::WriteProfileString("Font", "Name", face));
  CPageObject o;
  EXPECT_EQ(std::string(o.m_logFont.lfFaceName), face.substr(0, 31));
}

TEST_F(ObjectRecordRead, MetafileRecord) {
  ObjectRecord spec;
  spec.kind = OBJ_METAFILE;
  spec.metafile = MetafileRecord{-10, -20, 300, 400, 1440, {1, 2, 3, 4, 5}};
  CPageObject o;
  ReadBack(spec, o);
  ASSERT_TRUE(o.m_pMetafile);
  EXPECT_EQ(o.m_pMetafile->GetLeft(), -10);
  EXPECT_EQ(o.m_pMetafile->GetTop(), -20);
  EXPECT_EQ(o.m_pMetafile->GetRight(), 300);
  EXPECT_EQ(o.m_pMetafile->GetBottom(), 400);
  EXPECT_EQ(o.m_pMetafile->GetUnitsPerInch(), 1440);
  // Five bytes are no enhanced metafile: the record is read past, without a picture.
  EXPECT_FALSE(o.m_pMetafile->HasPicture());

  // With no bytes at all the object still gets a metafile holder, just without a picture, so
  // callers have to ask HasPicture and not only test the pointer.
  spec.metafile->emf.clear();
  CPageObject none;
  ReadBack(spec, none);
  ASSERT_TRUE(none.m_pMetafile);
  EXPECT_FALSE(none.m_pMetafile->HasPicture());
}

// ---- picture encodings ----

struct EncodingCase {
  const char* name;
  PixelEncoding encoding;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name in
// failures instead of the raw bytes of the struct.
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class ObjectPictureEncodings : public DocumentTestWithParam<EncodingCase> {};

// Two slots are filled in a row because the second can only be right if the first consumed exactly
// its own bytes. At three bytes a pixel, 3 x 2 gives 18 bytes and 1 x 1 gives 3; the unfilled slot
// 2 must stay without a buffer.
TEST_P(ObjectPictureEncodings, SlotHoldsThePixelsStored) {
  ObjectRecord spec;
  spec.kind = OBJ_PICTURE;
  spec.slots[0] = Pixels(GetParam().encoding, 3, 2, 11);
  spec.slots[1] = Pixels(GetParam().encoding, 1, 1, 200);
  CPageObject o;
  ReadBack(spec, o);
  EXPECT_EQ(o.m_images[0].m_nWidth, 3);
  EXPECT_EQ(o.m_images[0].m_nHeight, 2);
  EXPECT_EQ(o.m_images[0].m_bits, PatternBytes(18, 11));
  EXPECT_EQ(o.m_images[1].m_bits, PatternBytes(3, 200));
  EXPECT_FALSE(o.m_images[2].HasBuffer());
}

// The last argument names each test after its encoding. GoogleTest requires such names to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Every, ObjectPictureEncodings,
                         testing::Values(EncodingCase{"Raw", PixelEncoding::Raw}, EncodingCase{"Zlib", PixelEncoding::Zlib},
                                         EncodingCase{"ZlibStored", PixelEncoding::ZlibStored},
                                         EncodingCase{"JpegZero", PixelEncoding::JpegZero},
                                         EncodingCase{"EncodedRaw", PixelEncoding::EncodedRaw}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectPicture, JpegDecodesToTheFilesOwnSize) {
  const imgtest::Pnm ref = imgtest::ReadPnm(imgtest::DataPath("jpeg/flower_444.ppm"));
  ObjectRecord spec;
  spec.kind = OBJ_PICTURE;
  PictureRecord jpeg;
  jpeg.encoding = PixelEncoding::Jpeg;
  jpeg.width = 1;  // the stored size gives way to the file's
  jpeg.height = 1;
  jpeg.jpeg = imgtest::ReadFile(imgtest::DataPath("jpeg/flower_444.jpg"));
  spec.slots[0] = jpeg;
  CPageObject o;
  ReadBack(spec, o);
  EXPECT_EQ(o.m_images[0].m_nWidth, ref.width);
  EXPECT_EQ(o.m_images[0].m_nHeight, ref.height);
  // The comparison is exact to the byte, so a decoder that rounds differently from the one behind
  // the reference PPM fails here even if the picture looks the same.
  EXPECT_EQ(o.m_images[0].m_bits, ref.rgb);
}

TEST_F(ObjectPicture, JpegThatDoesNotDecodeLeavesTheSlotEmptySilently) {
  ObjectRecord spec;
  PictureRecord bad;
  bad.encoding = PixelEncoding::Jpeg;
  bad.width = bad.height = 4;
  // The data opens with the JPEG start marker FF D8 and then breaks off into bytes that form no
  // valid segment, so the failure happens inside the decoder.
  bad.jpeg = {0xFF, 0xD8, 0x00, 0x11, 0x22};
  spec.slots[0] = bad;
  CPageObject o;
  ReadBack(spec, o);
  EXPECT_FALSE(o.m_images[0].HasBuffer());
  // The stored width of 4 is not kept: a slot without pixels also reports no size.
  EXPECT_EQ(o.m_images[0].m_nWidth, 0);
}

TEST_F(ObjectPicture, DamagedZlibDataKeepsASlotOfTheRightSize) {
  ObjectRecord spec;
  const PictureRecord zl = Pixels(PixelEncoding::Zlib, 2, 1, 3);
  spec.slots[0] = zl;
  ArchiveWriter w = Write(spec);
  // Spoil the zlib header of the stored stream in place.
  PatchAt(w, Deflate(zl.pixels), 0, 0x00);
  CPageObject o;
  // Damaged data is reported but does not end the load. The slot keeps its 2 x 1 x 3 = 6 bytes, so
  // code relying on the buffer matching the size still can.
  ExpectMessageBox(IDOK, "Uncompress failed");
  ReadBack(w, o);
  EXPECT_EQ(o.m_images[0].m_bits.size(), 6u);
}

TEST_F(ObjectPicture, OldVideoMaskIsWidenedAndInverted) {
  host.m_nVersion = 22;
  ObjectRecord spec;
  spec.kind = OBJ_VIDEO;
  PictureRecord mask = Pixels(PixelEncoding::Raw, 3, 1);
  // Before version 23 only the first width x height bytes count. Each is inverted and repeated for
  // the three channels: 0 becomes 255, 128 becomes 127 and 255 becomes 0, while the bytes 1 to 6
  // are ignored.
  mask.pixels = {0, 128, 255, 1, 2, 3, 4, 5, 6};  // one byte a pixel in the first three
  spec.slots[2] = mask;
  CPageObject o;
  ReadBack(spec, o);
  EXPECT_EQ(o.m_images[2].m_bits, (std::vector<BYTE>{255, 255, 255, 127, 127, 127, 0, 0, 0}));
  // From version 23 the mask is stored as it is used.
  host.m_nVersion = 23;
  CPageObject o23;
  ReadBack(spec, o23);
  EXPECT_EQ(o23.m_images[2].m_bits, mask.pixels);
}

// ---- fix-ups ----

TEST_F(ObjectFixups, VideoBeforeTwentyTwoMovesItsSettings) {
  // 21 and 22 enclose the move of the settings, 26 and 27 the change in mask handling. Version 22
  // and 26 thus have the new settings but still the old mask rule.
  for (int v : {21, 22, 26, 27}) {
    host.m_nVersion = v;
    ObjectRecord spec;
    spec.kind = OBJ_VIDEO;
    // All source values differ, so each target can be traced: for version 21 the fourth, second
    // and first parameters go to options 6, 5 and 4, and the mask value 6 goes to option 2.
    spec.params = {1, 2, 3, 4, 5};
    spec.useMask = 6;
    spec.opacity = 0.5;
    spec.withFirstScripts = true;
    spec.scripts[1] = MarkedScript("main");
    spec.slots[2] = Pixels(PixelEncoding::Raw, 1, 1, 50);
    CPageObject o;
    ReadBack(spec, o);
    SCOPED_TRACE(v);
    if (v < 22) {
      EXPECT_EQ(o.m_nOption6, 4);
      EXPECT_EQ(o.m_nOption5, 2);
      EXPECT_EQ(o.m_nOption4, 1);
      EXPECT_EQ(o.m_nOption2, 6);
      // The stored 0.5 is discarded for these versions and the object becomes fully opaque; the
      // parameters are cleared once they have been moved.
      EXPECT_DOUBLE_EQ(o.m_dOpacity, 1.0);
      EXPECT_EQ(o.m_nParam1, 0);
      EXPECT_EQ(Mark(o.m_scripts[3]), "main");
      EXPECT_EQ(o.m_scripts[1].GetCount(), 0u);
    } else {
      EXPECT_EQ(o.m_nOption6, 0);
      EXPECT_EQ(o.m_nParam1, 1);
      EXPECT_DOUBLE_EQ(o.m_dOpacity, 0.5);
      EXPECT_EQ(Mark(o.m_scripts[1]), "main");
    }
    // Before 27 a video with a mask keeps a copy of it and draws through it.
    EXPECT_EQ(o.m_bUseMask, v < 27 ? 1 : 6);
    // The spec sets no saved mask, so a buffer in slot 3 can only be the copy of slot 2 made while
    // reading.
    EXPECT_EQ(o.m_images[3].HasBuffer(), v < 27);
  }
}

// The stored 1 still moves to option 2, but the flag itself follows the presence of a mask picture
// in slot 2, and there is none.
TEST_F(ObjectFixups, OldVideoWithoutMaskDoesNotUseOne) {
  host.m_nVersion = 21;
  ObjectRecord spec;
  spec.kind = OBJ_VIDEO;
  spec.useMask = 1;
  CPageObject o;
  ReadBack(spec, o);
  EXPECT_EQ(o.m_bUseMask, 0);
  EXPECT_EQ(o.m_nOption2, 1);
}

struct RectCase {
  int version;
  RECT expected;
};

void PrintTo(const RectCase& c, std::ostream* os) { *os << "version " << c.version; }

class LineFixups : public DocumentTestWithParam<RectCase> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so the version is already in
  // place when the test body writes its record.
  LineFixups() { host.m_nVersion = GetParam().version; }
};

TEST_P(LineFixups, RectangleFollowsTheVersion) {
  ObjectRecord spec;
  spec.kind = OBJ_LINE;
  spec.rect = {10, 20, 110, 70};
  CPageObject o;
  ReadBack(spec, o);
  const RECT& e = GetParam().expected;
  EXPECT_EQ(o.m_rect.left, e.left);
  EXPECT_EQ(o.m_rect.top, e.top);
  EXPECT_EQ(o.m_rect.right, e.right);
  EXPECT_EQ(o.m_rect.bottom, e.bottom);
}

// The stored rectangle is 10, 20, 110, 70. Up to version 24 left and top move in by 4 and right
// and bottom by 3, version 25 only adds 1 to right and bottom, and from 26 it is taken as stored.
INSTANTIATE_TEST_SUITE_P(AroundTwentyFiveAndSix, LineFixups,
                         testing::Values(RectCase{20, {14, 24, 107, 67}}, RectCase{24, {14, 24, 107, 67}},
                                         RectCase{25, {10, 20, 111, 71}}, RectCase{26, {10, 20, 110, 70}}),
                         [](const auto& info) { return "V" + std::to_string(info.param.version); });

// Two separate conversions are checked, each with the version where it stops. Push buttons before
// 24 lose their stored third and fourth colours to fixed ones, and list boxes before 25 get option
// 6 set. The text object at 23 shows that the colour change depends on the kind as well.
TEST_F(ObjectFixups, PushButtonAndListBoxDefaults) {
  struct Case {
    int version;
    int kind;
    COLORREF clr3, clr4;
    int option6;
  } cases[] = {
      {23, OBJ_PUSH_BUTTON, 0x800000, 0xFFFFFF, 0},
      {24, OBJ_PUSH_BUTTON, 0x111111, 0x222222, 0},
      {24, OBJ_LIST_BOX, 0x111111, 0x222222, 1},
      {25, OBJ_LIST_BOX, 0x111111, 0x222222, 0},
      {23, OBJ_TEXT, 0x111111, 0x222222, 0},
  };
  for (const Case& c : cases) {
    host.m_nVersion = c.version;
    ObjectRecord spec;
    spec.kind = c.kind;
    spec.colors[2] = 0x111111;
    spec.clr4 = 0x222222;
    CPageObject o;
    ReadBack(spec, o);
    EXPECT_EQ(o.m_clr3, c.clr3) << c.version << " kind " << c.kind;
    EXPECT_EQ(o.m_clr4, c.clr4) << c.version << " kind " << c.kind;
    EXPECT_EQ(o.m_nOption6, c.option6) << c.version << " kind " << c.kind;
  }
}

// ---- bad input ----

struct RefusalCase {
  const char* name;
  PictureRecord picture;
  const char* message;
};

// Changes only the length the record claims, not the data it carries, so the two can contradict
// each other. The picture is taken by value, which leaves the caller's untouched.
PictureRecord With(PictureRecord p, std::optional<int32_t> length) {
  p.declaredLength = length;
  return p;
}

// Leaves the pixel data empty: the huge sizes below cost no memory, and the reader has to refuse
// them from the numbers alone.
PictureRecord Sized(PixelEncoding e, int32_t w, int32_t h) {
  PictureRecord p;
  p.encoding = e;
  p.width = w;
  p.height = h;
  return p;
}

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class ObjectPictureRefusals : public DocumentTestWithParam<RefusalCase> {};

TEST_P(ObjectPictureRefusals, EndTheLoadWithTheirMessage) {
  ObjectRecord spec;
  spec.slots[0] = GetParam().picture;
  ArchiveWriter w = Write(spec);
  w.Bytes(PatternBytes(64, 0));  // what follows must not be read as the rest of the record
  CPageObject o;
  ExpectMessageBox(IDOK, GetParam().message);
  // The type matters: a refusal announced by a message box ends in CLoadAbortedException, while
  // plain lack of data ends in CArchiveException, as the last tests expect.
  EXPECT_THROW(ReadRaw(w, o), CLoadAbortedException);
}

// The limit is 75,000,000 bytes, and 5000 x 5001 x 3 = 75,015,000 lies just above it. The largest
// sizes multiply to about 1.4e19, beyond a signed 64-bit integer, so the check cannot simply
// multiply and compare. Negative values need their own check because they would pass an upper
// limit.
INSTANTIATE_TEST_SUITE_P(
    Each, ObjectPictureRefusals,
    testing::Values(
        RefusalCase{"RawOverLimit", Sized(PixelEncoding::Raw, 5000, 5001), "ERROR 0: This file cannot be loaded!"},
        // 65536 x 65536 x 3 wraps to 0 in 32 bits.
        RefusalCase{"RawProductWraps", Sized(PixelEncoding::Raw, 65536, 65536), "ERROR 0: This file cannot be loaded!"},
        RefusalCase{"RawProductBeyond64Bits", Sized(PixelEncoding::Raw, 0x7FFFFFFF, 0x7FFFFFFF),
                    "ERROR 0: This file cannot be loaded!"},
        RefusalCase{"RawNegativeWidth", Sized(PixelEncoding::Raw, -2, 3), "ERROR 0: This file cannot be loaded!"},
        RefusalCase{"EncodedRawWraps", Sized(PixelEncoding::EncodedRaw, 65536, 65536),
                    "ERROR 0: This file cannot be loaded!"},
        RefusalCase{"JpegZeroOverLimit", Sized(PixelEncoding::JpegZero, 5000, 5001),
                    "ERROR 0: This file cannot be loaded!"},
        RefusalCase{"ZlibSizeOverLimit", With(Pixels(PixelEncoding::Zlib, 1, 1), 75000001), "This file is corrupted"},
        RefusalCase{"ZlibSizeNegative", With(Pixels(PixelEncoding::Zlib, 1, 1), -1), "This file is corrupted"},
        RefusalCase{"JpegLengthOverLimit", With(Sized(PixelEncoding::Jpeg, 1, 1), 75000001), "This file is corrupted"},
        RefusalCase{"UnknownFormat", Sized(PixelEncoding::UnknownFormat, 1, 1), "Error 1001: Corrupted File"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectPicture, ZlibSizeOtherThanTheSlotIsRefusedAndSkipped) {
  // 75,000,000 is within the limit, so the block is read (and stepped over,
  // since it cannot be the 2 x 1 slot's picture); the record goes on.
  for (int32_t size : {5, 7, 75000000}) {
    ObjectRecord spec;
    spec.slots[0] = With(Pixels(PixelEncoding::Zlib, 2, 1), size);
    spec.slots[1] = Pixels(PixelEncoding::Raw, 1, 1, 33);
    spec.text = "after";
    ArchiveWriter w = Write(spec);
    CPageObject o;
    ExpectMessageBox(IDOK, "Uncompress failed");
    ReadBack(w, o);
    EXPECT_FALSE(o.m_images[0].HasBuffer()) << size;
    EXPECT_EQ(o.m_images[1].m_bits, PatternBytes(3, 33));
    EXPECT_EQ(o.m_strText, "after");
  }
}

// Only the counts are false here. No message box is expected, because the reader notices that the
// data cannot hold so many entries and throws CArchiveException.
TEST_F(ObjectRecordRead, CountsBeyondTheDataStopBeforeAllocating) {
  struct Case {
    const char* name;
    std::function<void(ObjectRecord&)> spoil;
  } cases[] = {
      {"members", [](ObjectRecord& o) { o.memberCountOverride = 1000000000; }},
      {"polygon", [](ObjectRecord& o) { o.polygonCountOverride = 0x7FFFFFFF; }},
  };
  for (const Case& c : cases) {
    ObjectRecord spec;
    c.spoil(spec);
    ArchiveWriter w = Write(spec);
    CPageObject o;
    EXPECT_THROW(ReadRaw(w, o), CArchiveException) << c.name;
  }
}

TEST_F(ObjectRecordRead, LengthsBeyondTheDataStop) {
  // The GIF length follows the (unique) timer id; the metafile's byte count
  // precedes its bytes. Each is made to run past the end of the data.
  ObjectRecord gif;
  gif.kind = OBJ_ANIMATED_GIF;
  gif.gifTimerId = 0x0BADF00D;
  gif.gif = {7, 7, 7};
  ArchiveWriter g = Write(gif);
  // The pattern is the timer id in little-endian order followed by the length 3. Offset 7 is the
  // top byte of that length, which becomes 0x7F000003, still positive but far beyond the data.
  PatchAt(g, {0x0D, 0xF0, 0xAD, 0x0B, 3, 0, 0, 0}, 7, 0x7F);

  ObjectRecord meta;
  meta.kind = OBJ_METAFILE;
  meta.metafile = MetafileRecord{0, 0, 1, 1, 0, {0xE1, 0xE2, 0xE3}};
  ArchiveWriter m = Write(meta);
  // Offset 3 is the top byte of the count. Setting it to 0x80 sets the sign bit, so 3 turns into
  // 0x80000003. The marked bytes E1 E2 E3 keep the pattern from matching elsewhere.
  PatchAt(m, {3, 0, 0, 0, 0xE1, 0xE2, 0xE3}, 3, 0x80);  // a negative count

  for (ArchiveWriter* w : {&g, &m}) {
    CPageObject o;
    EXPECT_THROW(ReadRaw(*w, o), CArchiveException);
  }
}

}  // namespace
