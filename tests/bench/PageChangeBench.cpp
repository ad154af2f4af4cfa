// Page change speed: the player window going back and forth between two pages of 50
// objects without a transition (the old page stopped, its exit script, the new page
// started and activated, the whole window repainted), beside the repaint alone. The
// argument 1 gives both pages a 1024 x 768 background picture, whose device bitmap the
// page left gives up, and the repaint after each change draws the new page's (taken back
// from the bitmaps kept aside for the pages left last); with 0 the pages have a plain
// background.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchPage.h"
#include "document/PageManager.h"
#include "platform/framework/Archive.h"
#include "platform/gdi/WindowFrames.h"
#include "player/PlayerDlg.h"
#include "docwriter/DocumentWriter.h"
#include "support/ScriptText.h"

namespace {

// The player window on the two pages, its window made and painted once.
struct Fixture {
  explicit Fixture(bool backgroundPicture) {
    platform::WindowFrames::Install();
    docwriter::DocumentHeader header;
    header.pageWidth = benchpage::kWidth;
    header.pageHeight = benchpage::kHeight;
    docwriter::PageManagerRecord pages;
    for (unsigned seed : {1u, 2u}) {
      docwriter::PageRecord page = benchpage::FiftyObjectPage(seed == 1 ? "A" : "B", seed);
      page.exitScript = testsupport::ScriptFromText("left = left + 1");
      if (!backgroundPicture) page.background.reset();
      pages.pages.push_back(page);
    }
    const docwriter::Bytes doc = docwriter::WriteDocument(header, pages);
    CMemFile file(doc.data(), doc.size());
    CArchive ar(&file, CArchive::load, 4096);
    dlg.m_bStarting = TRUE;
    dlg.Serialize(ar);
    dlg.m_bStarting = FALSE;
    dlg.Create(CPlayerDlg::IDD);
    dlg.Invalidate(FALSE);
    dlg.UpdateWindow();
  }
  CPlayerDlg dlg;
};

void BM_WindowRepaint(benchmark::State& state) {
  Fixture f(state.range(0) != 0);
  for (auto _ : state) {
    f.dlg.Invalidate(FALSE);
    f.dlg.UpdateWindow();
  }
}
BENCHMARK(BM_WindowRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GotoPageAndRepaint(benchmark::State& state) {
  Fixture f(state.range(0) != 0);
  bool forward = true;
  for (auto _ : state) {
    f.dlg.GotoPage(0, -1, -1, forward ? PAGE_NEXT : PAGE_PREVIOUS, "");
    f.dlg.UpdateWindow();
    forward = !forward;
  }
}
BENCHMARK(BM_GotoPageAndRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
