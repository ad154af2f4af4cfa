// Reading the document header: version gates, signature, envelope, backdrop
// picture, damaged documents, and opening documents from disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/Limits.h"
#include "document/LoadBudget.h"
#include "imaging/ImageLib.h"
#include "imaging/ImageTestUtil.h"
#include "platform/framework/Archive.h"
#include "platform/headless/Headless.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"
#include "player/PlayerApp.h"
#include "script/PathMacros.h"
#include "player/BackdropDlg.h"
#include "player/PlayerDlg.h"
#include "docwriter/ArchiveWriter.h"
#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/HeadlessTest.h"
#include "support/TempDir.h"

namespace hl = platform::headless;
using docwriter::Bytes;
using docwriter::DocumentHeader;

namespace {

constexpr int32_t kSentinel = 0x5E471E1;
const char kNewerVersion[] = "This file is corrupted or it was created for new version of ZVR player.";
const char kEnvelopeFailed[] = "Uncompression failed (Secure layer)";

// Counts the closing calls a document load makes.
class RecordingDlg : public CPlayerDlg {
 public:
  void OnOK() override { ++m_nOk; }
  void OnCancel() override { ++m_nCancel; }
  int m_nOk = 0;
  int m_nCancel = 0;
};

// The header around an empty page manager's record.
Bytes Document(const DocumentHeader& h) { return docwriter::WriteDocument(h); }

Bytes WithSentinel(Bytes doc) {
  docwriter::ArchiveWriter w;
  w.Bytes(doc).Int(kSentinel);
  return w.bytes();
}

// Reads the bytes as the embedded document image is read; returns the bytes left unread.
uint64_t LoadImage(CPlayerDlg& dlg, const Bytes& doc) {
  CMemFile file(doc.data(), doc.size());
  CArchive ar(&file, CArchive::load, 4096);
  dlg.Serialize(ar);
  return ar.BytesLeft();
}

// A header whose every field differs from the constructor's default, ignored fields included.
DocumentHeader DistinctHeader(int version) {
  DocumentHeader h;
  h.version = version;
  h.dragByBackground = 0;
  h.backdropPictureMode = 2;
  h.backdropColor = 0x123456;
  h.backdropPictureWidth = 7;
  h.backdropPictureHeight = 9;
  h.zOrder = 1;
  h.taskbarNotTopmost = 1;
  h.lockTaskSwitch = 1;
  h.backdropPicturePresent = 1;  // the backdrop is off: no image block follows
  h.title = "Show";
  h.caption = 0;
  h.frame = 1;
  h.appFlag = 1;
  h.shapedWindow = 1;
  h.ignoredString1 = "skip me";
  h.ignoredInt1 = 11;
  h.pageWidth = 640;
  h.pageHeight = 480;
  h.paletteFallbackMode = 2;
  h.paletteFallbackDoc = "<SrcDir>\\low.zvd";
  h.paletteFallbackPage = "Intro";
  h.ignoredStrings3 = {"a", "bb", "ccc"};
  h.ignoredInt2 = 12;
  h.zOrderAgain = 0;
  h.rememberPosition = 1;
  h.profileSection = "Show1";
  h.noPalette = 0;
  h.noBackgroundFill = 1;
  h.ignoredInt3 = 13;
  h.ignoredInt4 = 14;
  h.changeDisplayMode = 1;
  h.displayMode = 3;
  h.priority = 2;
  h.ignoredList1 = {1, 2, 3};
  h.ignoredList2 = {4};
  h.ignoredStrings6 = {"1", "22", "", "4444", "5", "666666"};
  h.minimizeBox = 0;
  h.silentFlashInstall = 1;
  h.keptInt = 77;
  h.ignoredInt5 = 15;
  h.ignoredInt6 = 16;
  return h;
}

struct MemberExpectation {
  const char* member;
  int firstVersion;  // the field is in documents of this version and later
  std::function<std::string(const CPlayerDlg&)> get;
  std::string written;   // the value DistinctHeader gives it
  std::string fallback;  // the constructor's default
};

std::string S(long long v) { return std::to_string(v); }

const std::vector<MemberExpectation>& MemberExpectations() {
  static const std::vector<MemberExpectation> table = {
      {"m_bDragByBackground", 8, [](const CPlayerDlg& d) { return S(d.m_bDragByBackground); }, "0", "1"},
      {"m_nBackdropPictureMode", 8, [](const CPlayerDlg& d) { return S(d.m_nBackdropPictureMode); }, "2", "0"},
      {"m_crBackdrop", 8, [](const CPlayerDlg& d) { return S(d.m_crBackdrop); }, S(0x123456), "0"},
      {"m_nBackdropPictureWidth", 8, [](const CPlayerDlg& d) { return S(d.m_nBackdropPictureWidth); }, "7", "0"},
      {"m_nBackdropPictureHeight", 8, [](const CPlayerDlg& d) { return S(d.m_nBackdropPictureHeight); }, "9", "0"},
      {"m_bTaskbarNotTopmost", 10, [](const CPlayerDlg& d) { return S(d.m_bTaskbarNotTopmost); }, "1", "0"},
      {"m_bLockTaskSwitch", 8, [](const CPlayerDlg& d) { return S(d.m_bLockTaskSwitch); }, "1", "0"},
      {"m_strTitle", 0, [](const CPlayerDlg& d) { return d.m_strTitle; }, "Show", "Untitled"},
      {"m_bFrame", 0, [](const CPlayerDlg& d) { return S(d.m_bFrame); }, "1", "0"},
      {"m_bDocFlag", 0, [](const CPlayerDlg&) { return S(theApp.m_bDocFlag); }, "1", "0"},
      {"m_bShapedWindow", 0, [](const CPlayerDlg& d) { return S(d.m_bShapedWindow); }, "1", "0"},
      {"m_nPageWidth", 0, [](const CPlayerDlg& d) { return S(d.m_nPageWidth); }, "640", "100"},
      {"m_nPageHeight", 0, [](const CPlayerDlg& d) { return S(d.m_nPageHeight); }, "480", "100"},
      {"m_nPaletteFallbackMode", 0, [](const CPlayerDlg& d) { return S(d.m_nPaletteFallbackMode); }, "2", "0"},
      {"m_strPaletteFallbackDoc", 0, [](const CPlayerDlg& d) { return d.m_strPaletteFallbackDoc; },
       "<SrcDir>\\low.zvd", ""},
      {"m_strPaletteFallbackPage", 0, [](const CPlayerDlg& d) { return d.m_strPaletteFallbackPage; }, "Intro", ""},
      {"m_bRememberPosition", 5, [](const CPlayerDlg& d) { return S(d.m_bRememberPosition); }, "1", "0"},
      {"m_strProfileSection", 5, [](const CPlayerDlg& d) { return d.m_strProfileSection; }, "Show1", "ZVR"},
      {"m_bNoPalette", 6, [](const CPlayerDlg& d) { return S(d.m_bNoPalette); }, "0", "1"},
      {"m_bNoBackgroundFill", 9, [](const CPlayerDlg& d) { return S(d.m_bNoBackgroundFill); }, "1", "0"},
      {"m_bChangeDisplayMode", 13, [](const CPlayerDlg& d) { return S(d.m_bChangeDisplayMode); }, "1", "0"},
      {"m_nDisplayMode", 13, [](const CPlayerDlg& d) { return S(d.m_nDisplayMode); }, "3", "0"},
      {"m_nPriority", 13, [](const CPlayerDlg& d) { return S(d.m_nPriority); }, "2", "1"},
      {"m_bMinimizeBox", 18, [](const CPlayerDlg& d) { return S(d.m_bMinimizeBox); }, "0", "1"},
      {"m_bSilentFlashInstall", 19, [](const CPlayerDlg& d) { return S(d.m_bSilentFlashInstall); }, "1", "0"},
      {"m_nKeptSetting", 19, [](const CPlayerDlg& d) { return S(d.m_nKeptSetting); }, "77", "0"},
  };
  return table;
}

class HeaderGateTest : public testing::TestWithParam<int> {};

// Every field is read exactly from the version that has it: a gate one version
// off reads a value into the wrong member or leaves the reader short of (or
// past) the sentinel behind the document.
TEST_P(HeaderGateTest, ReadsExactlyTheFieldsOfItsVersion) {
  const int version = GetParam();
  theApp.m_bDocFlag = 0;
  RecordingDlg dlg;
  const Bytes doc = WithSentinel(Document(DistinctHeader(version)));
  ASSERT_EQ(LoadImage(dlg, doc), 4u) << "the reader stopped short of or ran past the document's end";
  EXPECT_EQ(std::memcmp(doc.data() + doc.size() - 4, &kSentinel, 4), 0);
  EXPECT_EQ(theApp.m_nDocVersion, version);
  EXPECT_FALSE(dlg.m_bLoadFailed);
  EXPECT_EQ(dlg.m_nOk + dlg.m_nCancel, 0);
  EXPECT_FALSE(dlg.m_bForceDisplayMode);
  for (const MemberExpectation& e : MemberExpectations())
    EXPECT_EQ(e.get(dlg), version >= e.firstVersion ? e.written : e.fallback) << e.member;
  // The first z-order field (1 here) is replaced by the second (0), which comes earlier.
  EXPECT_EQ(dlg.m_nZOrderMode, 0);
  EXPECT_FALSE(dlg.m_bDesktopMode);
  EXPECT_FALSE(dlg.m_pBackdropPixels);
}

// The versions on both sides of every gate of the header.
INSTANTIATE_TEST_SUITE_P(Versions, HeaderGateTest,
                         testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22,
                                         23, 24, 25, 26, 27));

TEST(DocumentHeader, OlderDocumentKeepsTheValuesOfFieldsItLacks) {
  RecordingDlg dlg;
  ASSERT_EQ(LoadImage(dlg, Document(DistinctHeader(27))), 0u);
  DocumentHeader old;
  old.version = 4;
  old.title = "Old";
  ASSERT_EQ(LoadImage(dlg, Document(old)), 0u);
  EXPECT_EQ(dlg.m_strTitle, "Old");
  EXPECT_EQ(dlg.m_bMinimizeBox, 0);
  EXPECT_EQ(dlg.m_nPriority, 2);
  EXPECT_EQ(dlg.m_strProfileSection, "Show1");
  EXPECT_EQ(theApp.m_nDocVersion, 4);
}

// Row 9 decides desktop mode, the later z-order field replaces the mode only, a
// backdrop excludes desktop mode, and a z-order band or a caption always fills
// the background.
TEST(DocumentHeader, ZOrderDesktopModeAndBackgroundFill) {
  struct Case {
    int zOrder, zOrderAgain, backdrop, caption, noBackgroundFill;
    int wantZOrder;
    BOOL wantDesktop, wantNoFill;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 1, 0, FALSE, TRUE},  {2, 0, 0, 0, 1, 0, TRUE, TRUE},   {2, 2, 0, 0, 0, 2, TRUE, FALSE},
      {1, 0, 0, 0, 1, 0, FALSE, TRUE},  {0, 1, 0, 0, 1, 1, FALSE, FALSE}, {2, 0, 1, 0, 1, 0, FALSE, TRUE},
      {0, 0, 0, 1, 1, 0, FALSE, FALSE}, {1, 1, 0, 1, 0, 1, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "z " << c.zOrder << "/" << c.zOrderAgain << " backdrop " << c.backdrop
                                    << " caption " << c.caption << " no fill " << c.noBackgroundFill);
    DocumentHeader h;
    h.zOrder = c.zOrder;
    h.zOrderAgain = c.zOrderAgain;
    h.backdrop = c.backdrop;
    h.caption = c.caption;
    h.noBackgroundFill = c.noBackgroundFill;
    RecordingDlg dlg;
    ASSERT_EQ(LoadImage(dlg, Document(h)), 0u);
    EXPECT_EQ(dlg.m_nZOrderMode, c.wantZOrder);
    EXPECT_EQ(dlg.m_bDesktopMode, c.wantDesktop);
    EXPECT_EQ(dlg.m_bNoBackgroundFill, c.wantNoFill);
  }
}

TEST(DocumentHeader, DisplayModeSwitchAndForceFlag) {
  struct Case {
    int value;
    BOOL wantChange, wantForce;
  };
  RecordingDlg dlg;
  // The same window reads them in turn: the force flag of one document does not
  // outlive the next header read.
  for (const Case& c : {Case{2, TRUE, TRUE}, Case{1, TRUE, FALSE}, Case{5, TRUE, TRUE}, Case{0, FALSE, FALSE}}) {
    DocumentHeader h;
    h.changeDisplayMode = c.value;
    ASSERT_EQ(LoadImage(dlg, Document(h)), 0u);
    EXPECT_EQ(dlg.m_bChangeDisplayMode != 0, c.wantChange != 0) << c.value;
    EXPECT_EQ(dlg.m_bForceDisplayMode, c.wantForce) << c.value;
  }
  DocumentHeader forced;
  forced.changeDisplayMode = 2;
  ASSERT_EQ(LoadImage(dlg, Document(forced)), 0u);
  DocumentHeader old;
  old.version = 12;  // has no display-mode fields
  ASSERT_EQ(LoadImage(dlg, Document(old)), 0u);
  EXPECT_TRUE(dlg.m_bChangeDisplayMode);
  EXPECT_FALSE(dlg.m_bForceDisplayMode);
}

TEST(DocumentHeader, EmptyProfileSectionBecomesZvr) {
  DocumentHeader h;
  h.profileSection = "";
  RecordingDlg dlg;
  dlg.m_strProfileSection = "Other";
  ASSERT_EQ(LoadImage(dlg, Document(h)), 0u);
  EXPECT_EQ(dlg.m_strProfileSection, "ZVR");
}

// The version is what remains of the signature when every product word is taken
// out, read as a leading decimal number.
TEST(DocumentHeader, SignatureGivesTheVersion) {
  struct Case {
    const char* signature;
    int version;
  };
  for (const Case& c : {Case{"ZVRStudio27", 27}, Case{"ZVRStudioZVRStudio27", 27}, Case{"2ZVRStudio7", 27},
                        Case{"ZVRStudio 19xyz", 19}, Case{"ZVRStudio+20", 20}}) {
    DocumentHeader h = DistinctHeader(c.version);
    h.signature = c.signature;
    RecordingDlg dlg;
    ASSERT_EQ(LoadImage(dlg, Document(h)), 0u) << c.signature;
    EXPECT_EQ(theApp.m_nDocVersion, c.version) << c.signature;
    EXPECT_EQ(dlg.m_strTitle, "Show") << c.signature;
  }
}

// Version 0: its message, then OnOK; nothing more is read and the load is not a failure.
TEST(DocumentHeader, VersionZeroClosesWithItsMessage) {
  for (const char* signature : {"ZVRStudio", "ZVRStudioabc", "ZVRStudio-0"}) {
    docwriter::ArchiveWriter w;
    w.String(signature).Int(kSentinel);
    hl::ExpectMessageBox(IDOK, kNewerVersion);
    RecordingDlg dlg;
    dlg.m_bQuietOpen = 1;  // does not silence this message
    EXPECT_EQ(LoadImage(dlg, w.bytes()), 4u) << signature;
    EXPECT_EQ(theApp.m_nDocVersion, 0);
    EXPECT_FALSE(dlg.m_bLoadFailed);
    EXPECT_EQ(dlg.m_nOk, 1);
    EXPECT_EQ(dlg.m_nCancel, 0);
  }
}

// Not a document: the message names the file (the memory image has no name); it
// is silent while opening quietly; outside start-up the presentation closes.
TEST(DocumentHeader, WrongSignatureFailsTheLoad) {
  struct Case {
    Bytes bytes;
    const char* what;
  };
  docwriter::ArchiveWriter other, lower, longString;
  other.String("ZVRPlayer27").Int(0);
  lower.String("zvrstudio27").Int(0);
  longString.Byte(40).Bytes("ZVRStudio27", 11);  // the string runs past the end
  const Case cases[] = {{other.bytes(), "another product"},
                        {lower.bytes(), "product word in lower case"},
                        {longString.bytes(), "unreadable signature"},
                        {Bytes(), "empty file"}};
  for (const Case& c : cases) {
    for (BYTE quiet : {0, 1}) {
      for (BYTE starting : {0, 1}) {
        SCOPED_TRACE(testing::Message() << c.what << " quiet " << int(quiet) << " starting " << int(starting));
        if (!quiet) hl::ExpectMessageBox(IDOK, "The file  is not a ZVD file!");
        const int oldVersion = theApp.m_nDocVersion = 21;
        RecordingDlg dlg;
        dlg.m_bQuietOpen = quiet;
        dlg.m_bStarting = starting;
        LoadImage(dlg, c.bytes);
        EXPECT_TRUE(dlg.m_bLoadFailed);
        EXPECT_EQ(dlg.m_nCancel, starting ? 0 : 1);
        EXPECT_EQ(dlg.m_nOk, 0);
        EXPECT_EQ(theApp.m_nDocVersion, oldVersion);
        testsupport::CheckHeadlessExpectations();
      }
    }
  }
}

// Cut anywhere after the signature, a document fails as one without a
// signature does.
TEST(DocumentHeader, TruncatedDocumentFailsLikeAForeignOne) {
  DocumentHeader h = DistinctHeader(27);
  h.backdrop = 1;
  h.backdropPictureWidth = 2;
  h.backdropPictureHeight = 2;
  h.backdropImageBlock = docwriter::RawImageBlock(Bytes(12, 0x80));
  const Bytes doc = Document(h);
  const size_t signatureEnd = 1 + std::strlen("ZVRStudio27");
  for (size_t cut = signatureEnd; cut < doc.size(); ++cut) {
    RecordingDlg dlg;
    dlg.m_bQuietOpen = 1;
    LoadImage(dlg, Bytes(doc.begin(), doc.begin() + static_cast<long>(cut)));
    EXPECT_TRUE(dlg.m_bLoadFailed) << cut;
    EXPECT_EQ(dlg.m_nCancel, 1) << cut;
  }
  // Not quiet and starting: the message, and nothing closes.
  hl::ExpectMessageBox(IDOK, "The file  is not a ZVD file!");
  RecordingDlg dlg;
  dlg.m_bStarting = 1;
  LoadImage(dlg, Bytes(doc.begin(), doc.begin() + static_cast<long>(doc.size() / 2)));
  EXPECT_TRUE(dlg.m_bLoadFailed);
  EXPECT_EQ(dlg.m_nCancel, 0);
}

// A hostile count of an ignored int list is refused against the bytes left.
TEST(DocumentHeader, HugeIgnoredListIsATruncation) {
  DocumentHeader h;
  h.ignoredList1 = {0x71717171};
  Bytes doc = Document(h);
  const Bytes countAndValue = {1, 0, 0, 0, 0x71, 0x71, 0x71, 0x71};
  auto it = std::search(doc.begin(), doc.end(), countAndValue.begin(), countAndValue.end());
  ASSERT_NE(it, doc.end());
  const Bytes huge = {0xFF, 0xFF, 0xFF, 0x7F};
  std::copy(huge.begin(), huge.end(), it);
  RecordingDlg dlg;
  dlg.m_bQuietOpen = 1;
  LoadImage(dlg, doc);
  EXPECT_TRUE(dlg.m_bLoadFailed);
}

// A record reader that refuses a block it cannot step over has shown its own
// message; the load then fails without a second one.
TEST(DocumentHeader, RefusedPageRecordFailsTheLoadWithItsOwnMessage) {
  docwriter::PageManagerRecord pages;
  docwriter::PageRecord page;
  docwriter::PictureRecord background;
  background.encoding = docwriter::PixelEncoding::Jpeg;
  background.width = background.height = 4;
  background.jpeg = Bytes(16, 0);
  background.declaredLength = 75000001;
  page.background = background;
  pages.pages.push_back(page);
  for (BYTE starting : {0, 1}) {
    hl::ExpectMessageBox(IDOK, "This file is corrupted");
    RecordingDlg dlg;
    dlg.m_bStarting = starting;
    LoadImage(dlg, docwriter::WriteDocument(DocumentHeader(), pages));
    EXPECT_TRUE(dlg.m_bLoadFailed);
    EXPECT_EQ(dlg.m_nCancel, starting ? 0 : 1);
    testsupport::CheckHeadlessExpectations();
  }
}

class EnvelopeTest : public testing::TestWithParam<bool> {};

// The envelope carries the whole document again: the inner version replaces the
// outer one, and nothing after the envelope is read.
TEST_P(EnvelopeTest, RoundTrip) {
  const bool compress = GetParam();
  for (int innerVersion : {16, 27}) {
    for (int outerVersion : {13, 27}) {
      Bytes inner = Document(DistinctHeader(innerVersion));
      RecordingDlg dlg;
      ASSERT_EQ(LoadImage(dlg, WithSentinel(docwriter::WriteEnvelope(outerVersion, inner, compress))), 4u);
      EXPECT_FALSE(dlg.m_bLoadFailed);
      EXPECT_EQ(theApp.m_nDocVersion, innerVersion);
      EXPECT_EQ(dlg.m_strTitle, "Show");
      EXPECT_EQ(dlg.m_nPageWidth, 640);
      EXPECT_EQ(dlg.m_nPriority, 2);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CompressedAndRaw, EnvelopeTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "zlib" : "raw"; });

TEST(Envelope, UnpackedSizeZeroEndsTheLoad) {
  docwriter::ArchiveWriter w;
  w.String("ZVRStudio27").Int(1).Dword(0).Int(kSentinel);
  RecordingDlg dlg;
  EXPECT_EQ(LoadImage(dlg, w.bytes()), 4u);
  EXPECT_FALSE(dlg.m_bLoadFailed);
  EXPECT_EQ(dlg.m_strTitle, "Untitled");
}

// Every damaged envelope ends the load with its message, before memory is taken
// for sizes the bytes cannot back.
TEST(Envelope, DamagedEnvelopeEndsTheLoadWithItsMessage) {
  const Bytes inner = Document(DistinctHeader(27));
  const uint32_t innerSize = static_cast<uint32_t>(inner.size());
  const uint32_t packedSize = static_cast<uint32_t>(docwriter::Deflate(inner).size());
  Bytes garbled = docwriter::WriteEnvelope(27, inner, true);
  garbled[garbled.size() - packedSize / 2] ^= 0x5A;
  garbled[garbled.size() - packedSize / 2 + 1] ^= 0xA5;
  struct Case {
    const char* what;
    Bytes doc;
  };
  const Case cases[] = {
      {"garbled zlib data", garbled},
      {"unpacked size too large", docwriter::WriteEnvelope(27, inner, true, {innerSize + 1, {}})},
      {"unpacked size too small", docwriter::WriteEnvelope(27, inner, true, {innerSize - 1, {}})},
      {"packed size past the end", docwriter::WriteEnvelope(27, inner, true, {{}, packedSize + 1})},
      {"unpacked size no packed data can reach", docwriter::WriteEnvelope(27, inner, true, {0xFFFFFFF0u, {}})},
      {"raw size past the end", docwriter::WriteEnvelope(27, inner, false, {innerSize + 1, {}})},
      {"raw size of 4 GB", docwriter::WriteEnvelope(27, inner, false, {0xFFFFFFFFu, {}})},
      {"envelope inside an envelope",
       docwriter::WriteEnvelope(27, docwriter::WriteEnvelope(27, inner, true), true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hl::ExpectMessageBox(IDOK, kEnvelopeFailed);
    RecordingDlg dlg;
    dlg.m_bQuietOpen = 1;  // does not silence this message
    LoadImage(dlg, c.doc);
    EXPECT_TRUE(dlg.m_bLoadFailed);
    EXPECT_EQ(dlg.m_nCancel, 1);
    EXPECT_EQ(dlg.m_strTitle, "Untitled");
    testsupport::CheckHeadlessExpectations();
  }
}

// The page-manager record of a document of count copies of one empty page.
Bytes ManyEmptyPages(int32_t count) {
  docwriter::ArchiveWriter page;
  docwriter::PageRecord empty;
  empty.name.clear();
  docwriter::WritePage(page, empty, 27);
  docwriter::ArchiveWriter rest;
  docwriter::WritePageManager(rest, docwriter::PageManagerRecord(), 27);
  docwriter::ArchiveWriter w;
  w.Int(count);
  w.bytes().reserve(4 + size_t(count) * page.size() + rest.size());
  for (int32_t i = 0; i < count; ++i) w.Bytes(page.bytes());
  // The empty manager's record without its page count of 0.
  w.Bytes(rest.bytes().data() + 4, rest.size() - 4);
  return w.bytes();
}

// A few hundred kilobytes of envelope that inflate to 700,000 empty pages: the load
// ends with the out-of-memory report like any failed load, having kept little more
// than the envelope's contents, whether or not the player is starting.
TEST(LoadBudget, HostileEnvelopeEndsOutOfMemoryWithinTheBudget) {
  const Bytes inner = docwriter::WriteDocument(DocumentHeader(), ManyEmptyPages(700000));
  const Bytes doc = docwriter::WriteEnvelope(27, inner, true);
  EXPECT_LT(doc.size(), 1u << 20);
  for (BYTE starting : {0, 1}) {
    SCOPED_TRACE(starting ? "starting" : "running");
    hl::ExpectMessageBox(IDOK, "Out of memory.");
    RecordingDlg dlg;
    dlg.m_bStarting = starting;
    LoadImage(dlg, doc);
    EXPECT_TRUE(dlg.m_bLoadFailed);
    EXPECT_EQ(dlg.m_nCancel, starting ? 0 : 1);
    EXPECT_TRUE(dlg.m_pageManager.m_pPages.empty());
    const CLoadBudget::Figures f = CLoadBudget::LastLoad();
    EXPECT_TRUE(f.exceeded);
    EXPECT_EQ(f.limit, doclimits::kLoadBudgetBytes);
    EXPECT_LE(f.peak, f.limit);
    EXPECT_LT(f.peak, inner.size() + (1u << 20)) << "pages were made";
    testsupport::CheckHeadlessExpectations();
  }
}

// A document that fits its budget loads; under a budget smaller than its pictures the
// same document ends with the out-of-memory report and fails the load, the envelope's
// contents counted with the rest.
TEST(LoadBudget, DocumentPastItsBudgetFailsTheLoad) {
  docwriter::PageManagerRecord pages;
  for (int i = 0; i < 20; ++i) {
    docwriter::PageRecord page;
    page.background = docwriter::Pixels(docwriter::PixelEncoding::Zlib, 64, 64);
    pages.pages.push_back(page);
  }
  const Bytes plain = docwriter::WriteDocument(DocumentHeader(), pages);
  for (const Bytes& doc : {plain, docwriter::WriteEnvelope(27, plain, true)}) {
    RecordingDlg loaded;
    LoadImage(loaded, doc);
    EXPECT_FALSE(loaded.m_bLoadFailed);
    EXPECT_EQ(loaded.m_pageManager.m_pPages.size(), 20u);
    const uint64_t peak = CLoadBudget::LastLoad().peak;
    EXPECT_GT(peak, 20u * 64 * 64 * 3);

    const uint64_t old = CLoadBudget::SetLimit(peak / 2);
    hl::ExpectMessageBox(IDOK, "Out of memory.");
    RecordingDlg dlg;
    LoadImage(dlg, doc);
    CLoadBudget::SetLimit(old);
    EXPECT_TRUE(dlg.m_bLoadFailed);
    EXPECT_EQ(dlg.m_nCancel, 1);
    EXPECT_LT(dlg.m_pageManager.m_pPages.size(), 20u);
    EXPECT_LE(CLoadBudget::LastLoad().peak, peak / 2);
    testsupport::CheckHeadlessExpectations();
  }
}

// A header with the backdrop on and its picture present, then the title.
DocumentHeader BackdropHeader(int width, int height, Bytes block) {
  DocumentHeader h;
  h.backdrop = 1;
  h.backdropPicturePresent = 1;
  h.backdropColor = 0x00FF00;
  h.backdropPictureMode = 1;
  h.backdropPictureWidth = width;
  h.backdropPictureHeight = height;
  h.backdropImageBlock = std::move(block);
  h.title = "After the picture";
  return h;
}

// The picture the backdrop window was given, as 24-bit pixels.
Bytes BackdropPicture(const CPlayerDlg& dlg) {
  if (!dlg.m_pBackdropDlg || dlg.m_pBackdropDlg->m_hPicture == nullptr) return {};
  int width = 0, height = 0;
  HGLOBAL hImage = BitmapToRgbImage(dlg.m_pBackdropDlg->m_hPicture, &width, &height, nullptr);
  if (hImage == nullptr) return {};
  const auto* p = static_cast<const uint8_t*>(GlobalLock(hImage));
  Bytes pixels(p, p + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  GlobalUnlock(hImage);
  GlobalFree(hImage);
  return pixels;
}

TEST(BackdropPicture, JpegIsDecodedAndReplacesTheSize) {
  const Bytes jpeg = imgtest::ReadFile(imgtest::DataPath("jpeg/flower_444.jpg"));
  const imgtest::Pnm want = imgtest::ReadPnm(imgtest::DataPath("jpeg/flower_444.ppm"));  // djpeg's output
  RecordingDlg dlg;
  ASSERT_EQ(LoadImage(dlg, Document(BackdropHeader(1, 1, docwriter::JpegImageBlock(jpeg)))), 0u);
  // The pixels went into the backdrop's bitmap.
  EXPECT_FALSE(dlg.m_pBackdropPixels);
  EXPECT_EQ(dlg.m_nBackdropPictureWidth, want.width);
  EXPECT_EQ(dlg.m_nBackdropPictureHeight, want.height);
  EXPECT_EQ(BackdropPicture(dlg), want.rgb);
  EXPECT_EQ(dlg.m_strTitle, "After the picture");
  EXPECT_EQ(dlg.m_crBackdrop, 0x00FF00u);
}

TEST(BackdropPicture, RawPixelsOfTheHeaderSize) {
  Bytes rgb;
  for (int i = 0; i < 3 * 2 * 3; ++i) rgb.push_back(static_cast<uint8_t>(i * 13));
  RecordingDlg dlg;
  ASSERT_EQ(LoadImage(dlg, Document(BackdropHeader(3, 2, docwriter::RawImageBlock(rgb)))), 0u);
  EXPECT_FALSE(dlg.m_pBackdropPixels);
  EXPECT_EQ(BackdropPicture(dlg), rgb);
  EXPECT_EQ(dlg.m_strTitle, "After the picture");
}

// Refused blocks show their message and leave no picture; reading goes on right
// after the block's length.
TEST(BackdropPicture, RefusedBlocksGoOnAfterTheLength) {
  struct Case {
    const char* what;
    int width, height;
    uint32_t length;
    const char* message;
  };
  const Case cases[] = {
      {"encoded block over the limit", 4, 4, 75000001u, "This file is corrupted"},
      {"encoded block of 4 GB", 4, 4, 0xFFFFFFFFu, "This file is corrupted"},
      {"raw picture over the limit", 5000, 5001, 0, "ERROR 0: This file cannot be loaded!"},
      {"raw picture whose product overflows 32 bits", 65536, 65536, 0, "ERROR 0: This file cannot be loaded!"},
      {"raw picture of negative width", -4, 4, 0, "ERROR 0: This file cannot be loaded!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    docwriter::ArchiveWriter block;
    block.Dword(c.length);
    hl::ExpectMessageBox(IDOK, c.message);
    RecordingDlg dlg;
    ASSERT_EQ(LoadImage(dlg, Document(BackdropHeader(c.width, c.height, block.bytes()))), 0u);
    EXPECT_FALSE(dlg.m_pBackdropPixels);
    EXPECT_EQ(dlg.m_strTitle, "After the picture");
    EXPECT_FALSE(dlg.m_bLoadFailed);
    testsupport::CheckHeadlessExpectations();
  }
}

TEST(BackdropPicture, UndecodableJpegLeavesNoPicture) {
  Bytes notJpeg(200, 0x33);
  RecordingDlg dlg;
  ASSERT_EQ(LoadImage(dlg, Document(BackdropHeader(8, 8, docwriter::JpegImageBlock(notJpeg)))), 0u);
  EXPECT_FALSE(dlg.m_pBackdropPixels);
  EXPECT_EQ(dlg.m_strTitle, "After the picture");
}

TEST(BackdropPicture, BlockOnlyWithBackdropOnAndPicturePresent) {
  for (auto [backdrop, present] : {std::pair{0, 1}, std::pair{1, 0}}) {
    DocumentHeader h = BackdropHeader(3, 2, docwriter::RawImageBlock(Bytes(18, 1)));
    h.backdrop = backdrop;
    h.backdropPicturePresent = present;
    RecordingDlg dlg;
    ASSERT_EQ(LoadImage(dlg, Document(h)), 0u);
    EXPECT_FALSE(dlg.m_pBackdropPixels);
    EXPECT_EQ(dlg.m_strTitle, "After the picture");
  }
}

class OpenDocumentFileTest : public testing::Test {
 protected:
  testsupport::TempDir m_dir;
  std::string WinPath(const std::string& name) { return platform::UnixToWindows(m_dir / name); }
};

TEST_F(OpenDocumentFileTest, ReadsADocumentNamedByAWindowsPath) {
  const Bytes doc = Document(DistinctHeader(27));
  m_dir.WriteFile("Shows/Demo.zvd", std::string(doc.begin(), doc.end()));
  RecordingDlg dlg;
  g_bInterruptWait = FALSE;
  // Names are matched without regard to case.
  EXPECT_TRUE(dlg.OpenDocumentFile(WinPath("shows\\DEMO.ZVD")));
  EXPECT_TRUE(g_bInterruptWait);
  EXPECT_EQ(dlg.m_strTitle, "Show");
}

TEST_F(OpenDocumentFileTest, MissingFile) {
  const std::string path = WinPath("none.zvd");
  for (BYTE quiet : {0, 1}) {
    if (!quiet) hl::ExpectMessageBox(IDOK, "Cannot find the file\n" + path);
    RecordingDlg dlg;
    dlg.m_bQuietOpen = quiet;
    g_bInterruptWait = FALSE;
    EXPECT_FALSE(dlg.OpenDocumentFile(path));
    EXPECT_FALSE(g_bInterruptWait);  // nothing was started
    EXPECT_EQ(dlg.m_nCancel, 0);
    testsupport::CheckHeadlessExpectations();
  }
  // A folder is no file to open.
  m_dir.MakeDir("folder.zvd");
  RecordingDlg dlg;
  dlg.m_bQuietOpen = 1;
  EXPECT_FALSE(dlg.OpenDocumentFile(WinPath("folder.zvd")));
}

TEST_F(OpenDocumentFileTest, NotADocument) {
  m_dir.WriteFile("notes.zvd", "Just some text that is no document.");
  const std::string path = WinPath("notes.zvd");
  for (BYTE quiet : {0, 1}) {
    if (!quiet) hl::ExpectMessageBox(IDOK, "The file " + path + " is not a ZVD file!");
    RecordingDlg dlg;
    dlg.m_bQuietOpen = quiet;
    EXPECT_FALSE(dlg.OpenDocumentFile(path));
    EXPECT_TRUE(dlg.m_bLoadFailed);
    EXPECT_EQ(dlg.m_nCancel, 1);
    testsupport::CheckHeadlessExpectations();
  }
}

TEST(PlayerApp, VersionAndFoldersBeforeAnyDocument) {
  {
    CPlayerApp app;
    EXPECT_EQ(app.m_nDocVersion, 27);
    EXPECT_EQ(GetDocumentHost(), &app);
    EXPECT_EQ(GetDocVersion(), 27);
    std::string temp;
    ASSERT_GT(app.GetSpecialFolder(temp, CPlayerApp::kTempFolder), 0u);
    EXPECT_EQ(temp, app.m_strTempDir);
    EXPECT_EQ(temp.rfind("Z:\\", 0), 0u) << temp;
    EXPECT_NE(temp.back(), '\\');
    EXPECT_EQ(app.m_strPlayerTempDir.rfind(temp + "\\ZVRPlayer", 0), 0u) << app.m_strPlayerTempDir;
    EXPECT_TRUE(platform::WindowsFolderExists(app.m_strPlayerTempDir));
    EXPECT_EQ(platform::UnixToWindows(app.GetPlayerTempFolder()), app.m_strPlayerTempDir);
    std::string none = "x";
    EXPECT_EQ(app.GetSpecialFolder(none, 4), 0u);
    EXPECT_TRUE(none.empty());
  }
  // The second application object took both places over; the process's own takes them back.
  SetDocumentHost(&theApp);
  SetPathMacroSource(&theApp);
}

}  // namespace
