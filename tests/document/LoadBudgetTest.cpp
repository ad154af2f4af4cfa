// The memory budget of a load and the bounds on counts: what a document keeps is
// counted as it is made, a load that would pass its budget or a bound ends with the
// out-of-memory report, and a document just inside every bound still loads.
#include <gtest/gtest.h>
#include <malloc.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ReadBack.h"
#include "document/Limits.h"
#include "document/LoadBudget.h"
#include "document/PageManager.h"
#include "imaging/ImageTestUtil.h"
#include "platform/headless/Headless.h"
#include "platform/win32/MessageBox.h"
#include "script/Limits.h"
#include "docwriter/RecordWriter.h"
#include "support/HeadlessTest.h"
#include "support/TestDocumentHost.h"

using namespace testsupport;
using namespace docwriter;
using platform::headless::ExpectMessageBox;

namespace {

constexpr char kOutOfMemory[] = "Out of memory.";

#if defined(__SANITIZE_ADDRESS__)
#define ZVR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZVR_TEST_ASAN 1
#endif
#endif

// Bytes the C heap has handed out and not taken back (the sanitizer's heap does not say).
size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Sets the budget of the loads a test makes, and puts the player's back.
class BudgetLimit {
 public:
  explicit BudgetLimit(uint64_t bytes) : m_old(CLoadBudget::SetLimit(bytes)) {}
  ~BudgetLimit() { CLoadBudget::SetLimit(m_old); }
  BudgetLimit(const BudgetLimit&) = delete;
  BudgetLimit& operator=(const BudgetLimit&) = delete;

 private:
  uint64_t m_old;
};

ArchiveWriter Record(const PageManagerRecord& spec) {
  ArchiveWriter w;
  WritePageManager(w, spec, kCurrentDocVersion);
  return w;
}

// Reads the record; true when it loaded, false when it ended with the out-of-memory
// report (which the test expects once).
bool Loads(CPageManager& pm, const ArchiveWriter& record) {
  try {
    testsupport::ReadBack(record, pm);
    return true;
  } catch (const CLoadOutOfMemoryException&) {
    return false;
  }
}

// A command line with a target and an argument.
ScriptLineRecord Line(const std::string& target, const std::string& argument = "") {
  ScriptLineRecord line;
  line.type = 1;
  line.target = target;
  line.argument = argument;
  return line;
}

// A document with something of every kind a load keeps: pictures of each encoding,
// objects with strings, polygons, members and scripts, a wipe mask, a window shape, a
// sound kept in memory and a file written out.
PageManagerRecord EveryKind() {
  PageManagerRecord m;
  for (PixelEncoding e : {PixelEncoding::Raw, PixelEncoding::Zlib, PixelEncoding::Jpeg}) {
    PageRecord p;
    p.name = std::string("a page named at some length, ") + EncodingName(e);
    if (e == PixelEncoding::Jpeg) {
      PictureRecord jpeg;
      jpeg.encoding = PixelEncoding::Jpeg;
      jpeg.width = jpeg.height = 1;
      jpeg.jpeg = imgtest::ReadFile(imgtest::DataPath("jpeg/flower_444.jpg"));
      p.background = jpeg;
    } else {
      p.background = Pixels(e, 64, 32);
    }
    p.enterScript = ScriptRecord(30, Line("an object with a long name", "an argument of some length"));
    p.wipe.width = 16;
    p.wipe.height = 16;
    p.wipe.mask = PatternBytes(256, 3);
    p.wipe.packed = true;
    ObjectRecord o;
    o.kind = 3;
    o.name = "a picture object with a long name";
    o.text = std::string(200, 't');
    o.slots[0] = Pixels(PixelEncoding::Zlib, 40, 30);
    o.polygon = {{0, 0}, {10, 0}, {5, 8}};
    o.members = {"first member with a long name", "second"};
    o.scripts[1] = MarkedScript("main");
    p.objects = {o, ObjectRecord()};
    m.pages.push_back(p);
  }
  m.polygon = {{0, 0}, {100, 0}, {50, 80}};
  m.shapeMask = ShapeMaskRecord{8, 8, PatternBytes(64, 1)};
  m.files = {EmbeddedFileRecord{1, "tune.wav", PatternBytes(5000, 2), true}};
  return m;
}

// Bytes of the pictures and buffers a loaded manager holds.
uint64_t BufferBytes(const CPageManager& pm) {
  uint64_t bytes = pm.m_pShapeMask.size();
  auto page = [&](const CPage& p) {
    bytes += p.m_pBackgroundPixels.size() + p.m_pWipeMask.size();
    for (const auto& o : p.m_objects)
      for (const ImageSlot& slot : o->m_images) bytes += slot.m_bits.size();
  };
  for (const auto& p : pm.m_pPages) page(*p);
  page(*pm.m_pMasterPage);
  page(*pm.m_pMasterLayer);
  return bytes;
}

}  // namespace

// Every buffer and record kept is counted, close to what the heap gives the load; a
// budget of exactly the load's peak lets it load, one byte less ends it with the report.
TEST(LoadBudget, CountsWhatTheLoadKeepsAndEndsOneByteShortOfIt) {
  TestDocumentHost host;
  const ArchiveWriter record = Record(EveryKind());
  CPageManager pm;
  const size_t heapBefore = HeapInUse();
  ASSERT_TRUE(Loads(pm, record));
  const size_t heapAfter = HeapInUse();
  const CLoadBudget::Figures full = CLoadBudget::LastLoad();
  EXPECT_FALSE(full.exceeded);
  EXPECT_EQ(full.limit, doclimits::kLoadBudgetBytes);
  ASSERT_EQ(pm.m_pPages.size(), 3u);
  ASSERT_EQ(pm.m_embeddedFiles.m_items.size(), 1u);
  // The pictures and buffers, the sound, and at least the objects that hold them.
  const uint64_t buffers = BufferBytes(pm) + 5000;
  const uint64_t records = 5 * sizeof(CPage) + 6 * sizeof(CPageObject);
  EXPECT_GE(full.kept, buffers + records);
#ifndef ZVR_TEST_ASAN
  const double heap = double(heapAfter) - double(heapBefore);
  EXPECT_NEAR(double(full.kept), heap, 0.1 * heap) << "heap taken by the load: " << heap;
#else
  (void)heapBefore;
  (void)heapAfter;
#endif
  // The JPEG's picture from the library was counted while it lived, then given back.
  EXPECT_GT(full.peak, full.kept);

  {
    BudgetLimit limit(full.peak);
    CPageManager again;
    EXPECT_TRUE(Loads(again, record));
    EXPECT_EQ(CLoadBudget::LastLoad().peak, full.peak);
  }
  {
    BudgetLimit limit(full.peak - 1);
    ExpectMessageBox(IDOK, kOutOfMemory);
    CPageManager again;
    EXPECT_FALSE(Loads(again, record));
    const CLoadBudget::Figures cut = CLoadBudget::LastLoad();
    EXPECT_TRUE(cut.exceeded);
    EXPECT_LE(cut.peak, cut.limit);
  }
  // Nothing is counted outside a load.
  EXPECT_EQ(CLoadBudget::Current().limit, 0u);
  CPage outside;
  EXPECT_EQ(CLoadBudget::Current().kept, 0u);
}

// A file written to the temporary folder is counted while its bytes are held, and given
// back once they are freed; a sound stays counted.
TEST(LoadBudget, WrittenFilesLeaveTheBudgetSoundsStay) {
  TestDocumentHost host;
  const std::vector<uint8_t> bytes = PatternBytes(1 << 20, 7);
  auto figures = [&](int kind) {
    PageManagerRecord m;
    m.files = {EmbeddedFileRecord{kind, "setup.bin", bytes, true}};
    CPageManager pm;
    EXPECT_TRUE(Loads(pm, Record(m)));
    EXPECT_EQ(host.TempFiles().size(), kind == 10 ? 1u : 0u);
    return CLoadBudget::LastLoad();
  };
  const CLoadBudget::Figures written = figures(10);
  const CLoadBudget::Figures sound = figures(1);
  EXPECT_LT(written.kept, 64u * 1024);
  EXPECT_GE(written.peak, bytes.size());
  EXPECT_GE(sound.kept, bytes.size());
}

// A budget too small for a document of many empty pages ends the load as the next
// page would pass it, long before the last page, and never counts more than it allows.
TEST(LoadBudget, ManyPagesEndWhereTheBudgetRunsOut) {
  TestDocumentHost host;
  PageManagerRecord m;
  m.pages.assign(5000, PageRecord());
  const ArchiveWriter record = Record(m);
  BudgetLimit limit(1 << 20);
  ExpectMessageBox(IDOK, kOutOfMemory);
  CPageManager pm;
  EXPECT_FALSE(Loads(pm, record));
  const CLoadBudget::Figures f = CLoadBudget::LastLoad();
  EXPECT_TRUE(f.exceeded);
  EXPECT_LE(f.peak, uint64_t(1) << 20);
  EXPECT_GT(f.peak, (uint64_t(1) << 20) - 4096) << "stopped well before the budget ran out";
  EXPECT_GT(pm.m_pPages.size(), 0u);
  EXPECT_LT(pm.m_pPages.size(), 1000u);
}

// Each bound: a document with exactly that many loads, one more ends the load with the
// out-of-memory report.
TEST(LoadBudget, EachBoundAllowsItsCountAndNoMore) {
  TestDocumentHost host;
  struct Case {
    const char* name;
    int64_t bound;
    std::function<void(PageManagerRecord&, int)> fill;
    std::function<size_t(const CPageManager&)> count;
  };
  auto firstPage = [](PageManagerRecord& m) -> PageRecord& {
    m.pages.resize(1);
    return m.pages[0];
  };
  auto firstObject = [firstPage](PageManagerRecord& m) -> ObjectRecord& {
    PageRecord& p = firstPage(m);
    p.objects.resize(1);
    return p.objects[0];
  };
  auto object = [](const CPageManager& pm) -> const CPageObject& { return *pm.m_pPages.at(0)->m_objects.at(0); };
  const Case cases[] = {
      {"pages", doclimits::kMaxPages, [](PageManagerRecord& m, int n) { m.pages.assign(n, PageRecord()); },
       [](const CPageManager& pm) { return pm.m_pPages.size(); }},
      {"objects", doclimits::kMaxObjectsPerPage,
       [firstPage](PageManagerRecord& m, int n) { firstPage(m).objects.assign(n, ObjectRecord()); },
       [](const CPageManager& pm) { return pm.m_pPages.at(0)->m_objects.size(); }},
      {"master layer objects", doclimits::kMaxObjectsPerPage,
       [](PageManagerRecord& m, int n) { m.masterLayer.objects.assign(n, ObjectRecord()); },
       [](const CPageManager& pm) { return pm.m_pMasterLayer->m_objects.size(); }},
      {"window shape points", doclimits::kMaxPolygonPoints,
       [](PageManagerRecord& m, int n) { m.polygon.assign(n, {1, 2}); },
       [](const CPageManager& pm) { return pm.m_shapePolygon.size(); }},
      {"object polygon points", doclimits::kMaxPolygonPoints,
       [firstObject](PageManagerRecord& m, int n) { firstObject(m).polygon.assign(n, {3, 4}); },
       [object](const CPageManager& pm) { return object(pm).m_ptsPolygon.size(); }},
      {"base polygon points", doclimits::kMaxPolygonPoints,
       [firstObject](PageManagerRecord& m, int n) { firstObject(m).basePolygon.assign(n, {5, 6}); },
       [object](const CPageManager& pm) { return object(pm).m_ptsBase.size(); }},
      {"group members", doclimits::kMaxGroupMembers,
       [firstObject](PageManagerRecord& m, int n) {
         ObjectRecord& o = firstObject(m);
         o.kind = 10;
         o.members.assign(n, "member");
       },
       [object](const CPageManager& pm) { return object(pm).m_members.size(); }},
      {"embedded files", doclimits::kMaxEmbeddedFiles,
       [](PageManagerRecord& m, int n) { m.files.assign(n, EmbeddedFileRecord{1, "a.wav", {}, false}); },
       [](const CPageManager& pm) { return pm.m_embeddedFiles.m_items.size(); }},
      {"page script lines", scriptlimits::kMaxScriptLines,
       [firstPage](PageManagerRecord& m, int n) { firstPage(m).enterScript.assign(n, Line("x")); },
       [](const CPageManager& pm) { return pm.m_pPages.at(0)->GetEnterScript().GetCount(); }},
      {"object script lines", scriptlimits::kMaxScriptLines,
       [firstObject](PageManagerRecord& m, int n) { firstObject(m).scripts[4].assign(n, Line("y")); },
       [object](const CPageManager& pm) { return object(pm).m_scripts[4].GetCount(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int64_t n : {c.bound, c.bound + 1}) {
      PageManagerRecord m;
      c.fill(m, static_cast<int>(n));
      const ArchiveWriter record = Record(m);
      const bool within = n <= c.bound;
      if (!within) ExpectMessageBox(IDOK, kOutOfMemory);
      CPageManager pm;
      EXPECT_EQ(Loads(pm, record), within) << n;
      if (within) {
        EXPECT_EQ(c.count(pm), static_cast<size_t>(n));
      }
      CheckHeadlessExpectations();
    }
  }
}
