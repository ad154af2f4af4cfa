// Reads arbitrary bytes as a page manager's record under the version of the
// first byte: the reader may refuse, but never crash, hang or take huge memory.
// Every message box is answered as if the user closed it.
//
// With ZVR_FUZZ_WRITE_SEEDS set to a folder, writes seed records of several versions
// there (pages with pictures and scripts, objects, both masters, the window shape and
// embedded files) and exits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/DocumentHost.h"
#include "document/PageManager.h"
#include "platform/framework/Archive.h"
#include "fuzz/FuzzSupport.h"
#include "platform/headless/Headless.h"
#include "docwriter/ArchiveWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/EmfWriter.h"
#include "support/TestDocumentHost.h"

namespace {

// A small metafile: a red square.
std::vector<uint8_t> Picture() {
  testsupport::EmfWriter e(10, 10);
  e.Select(e.Brush(BS_SOLID, RGB(255, 0, 0))).Select(testsupport::EmfWriter::kStock | NULL_PEN);
  e.Poly(testsupport::EmfWriter::kPolygon16, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  return e.Finish();
}

docwriter::PageManagerRecord SeedPages(int version) {
  using namespace testsupport;
  using namespace docwriter;
  PageManagerRecord pm;
  PageRecord page;
  page.name = "Intro";
  page.background = Pixels(PixelEncoding::Zlib, 4, 3);
  page.enterScript = MarkedScript("enter");
  page.exitScript = MarkedScript("exit");
  for (int kind : {1, 2, 3, 14, 30}) {
    ObjectRecord o;
    o.kind = kind;
    o.name = "o" + std::to_string(kind);
    o.rect = {kind, kind, kind + 20, kind + 10};
    o.text = "Text";
    o.slots[0] = Pixels(PixelEncoding::Raw, 2, 2);
    o.scripts[0] = MarkedScript("click");
    o.polygon = {{0, 0}, {10, 2}, {4, 9}};
    if (kind == 14) o.metafile = MetafileRecord{0, 0, 10, 10, 254, Picture()};
    page.objects.push_back(o);
  }
  pm.pages.push_back(page);
  PageRecord second;
  second.name = "End";
  second.firstPageBackground = 1;
  second.wipe = {2, 2, {1, 2, 3, 4}, version >= 11};
  pm.pages.push_back(second);
  pm.masterPage.objects.push_back(page.objects[0]);
  pm.masterLayer.objects.push_back(page.objects[1]);
  pm.polygon = {{0, 0}, {10, 0}, {5, 8}};
  pm.shapeMask = ShapeMaskRecord{3, 2, {255, 0, 255, 0, 255, 0}};
  if (version > 6) pm.files.push_back({10, "notes.txt", PatternBytes(40, 3), version >= 11});
  return pm;
}

void WriteSeeds(const std::string& folder) {
  for (int version : {2, 5, 8, 12, 13, 19, 21, 27}) {
    docwriter::ArchiveWriter w;
    // The first byte selects the version the record is read under.
    w.Byte(static_cast<uint8_t>(version - 1));
    docwriter::WritePageManager(w, SeedPages(version), version);
    fuzzsupport::WriteSeed(folder, "record" + std::to_string(version), w.bytes());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartTarget(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Each input starts afresh: no windows, timers or message boxes of the inputs before.
  platform::headless::Reset();
  static testsupport::TestDocumentHost host;
  host.m_nVersion = 1 + data[0] % 27;
  CMemFile file(data + 1, size - 1);
  CArchive ar(&file, CArchive::load);
  try {
    CPageManager pm;
    pm.Serialize(ar);
  } catch (const CArchiveException&) {
  } catch (const CLoadAbortedException&) {
  }
  return 0;
}
