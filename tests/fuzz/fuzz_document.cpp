// Reads arbitrary bytes as a document, the way the document image of a
// stand-alone presentation is read (a memory archive and the player window's
// Serialize), with every message box answered as if the user closed it.
//
// With ZVR_FUZZ_WRITE_SEEDS set to a folder, writes seed documents of several
// versions there (header, envelope, pages, objects, scripts, embedded files)
// and exits.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/framework/Archive.h"
#include "fuzz/FuzzSupport.h"
#include "platform/headless/Headless.h"
#include "platform/win32/PathView.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/TempDir.h"

namespace {

using docwriter::Bytes;

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

docwriter::PageManagerRecord SeedPages(int version) {
  using namespace testsupport;
  using namespace docwriter;
  PageManagerRecord pm;
  PageRecord page;
  page.name = "Intro";
  page.background = Pixels(PixelEncoding::Zlib, 4, 3);
  page.enterScript = MarkedScript("enter");
  ObjectRecord button;
  button.name = "Next";
  button.kind = 2;
  button.text = "Go on";
  button.slots[0] = Pixels(PixelEncoding::Raw, 2, 2);
  button.scripts[0] = MarkedScript("click");
  page.objects.push_back(button);
  pm.pages.push_back(page);
  PageRecord second;
  second.name = "End";
  pm.pages.push_back(second);
  pm.polygon = {{0, 0}, {10, 0}, {5, 8}};
  if (version > 6) pm.files.push_back({10, "notes.txt", PatternBytes(40, 3), true});
  return pm;
}

void WriteSeeds(const std::string& folder) {
  int n = 0;
  auto put = [&](const Bytes& doc) { fuzzsupport::WriteSeed(folder, "seed" + std::to_string(n++), doc); };
  const Bytes jpeg = ReadFile(std::string(ZVR_TEST_DATA) + "/jpeg/made_comments.jpg");
  for (int version : {2, 5, 8, 12, 13, 19, 21, 27}) {
    docwriter::DocumentHeader h;
    h.version = version;
    h.title = "Seed";
    h.ignoredList1 = {1, 2};
    put(docwriter::WriteDocument(h));
    put(docwriter::WriteDocument(h, SeedPages(version)));
    h.backdrop = 1;
    h.backdropPicturePresent = 1;
    h.backdropPictureWidth = 2;
    h.backdropPictureHeight = 2;
    h.backdropImageBlock = docwriter::RawImageBlock(Bytes(12, 0x40));
    put(docwriter::WriteDocument(h));
    if (version == 27 && !jpeg.empty()) {
      h.backdropImageBlock = docwriter::JpegImageBlock(jpeg);
      put(docwriter::WriteDocument(h));
    }
  }
  docwriter::DocumentHeader inner;
  inner.version = 19;
  const Bytes innerDoc = docwriter::WriteDocument(inner, SeedPages(19));
  put(docwriter::WriteEnvelope(27, innerDoc, true));
  put(docwriter::WriteEnvelope(13, innerDoc, false));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartTarget(WriteSeeds);
  // Embedded files go to a folder of this run's own, removed at exit.
  static testsupport::TempDir extracted;
  theApp.m_strPlayerTempDir = platform::UnixToWindows(extracted.path());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::headless::Reset();
  CPlayerDlg dlg;
  dlg.m_bStarting = 1;
  CMemFile file(data, size);
  CArchive ar(&file, CArchive::load, 4096);
  dlg.Serialize(ar);
  return 0;
}
