// MoveTo's own work per step: the move of a 200 x 200 picture over a 1024 x 768 page with
// a background picture, the redraw rectangle, the invalidation and the pumps of the
// step's wait, with the repaint they make. The wait itself runs on the virtual clock,
// so it costs no time here: what is measured is what each 6 ms step spends of its 6 ms,
// which is to stay under a quarter of it (the per_step counter, in seconds). The
// repaint of that area alone is beside it.
#include <benchmark/benchmark.h>

#include "BenchPage.h"
#include "document/Page.h"
#include "document/PageObject.h"
#include "platform/framework/Archive.h"
#include "platform/gdi/WindowFrames.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"
#include "docwriter/DocumentWriter.h"
#include "script/Script.h"

namespace {

constexpr int kSteps = 100;

struct Fixture {
  Fixture() {
    platform::WindowFrames::Install();
    docwriter::DocumentHeader header;
    header.pageWidth = benchpage::kWidth;
    header.pageHeight = benchpage::kHeight;
    docwriter::PageRecord page;
    page.name = "Page";
    page.background = benchpage::Pattern(benchpage::kWidth, benchpage::kHeight, 1);
    docwriter::ObjectRecord ball;
    ball.kind = OBJ_PICTURE;
    ball.name = "Ball";
    ball.rect = {0, 0, 200, 200};
    ball.slots[0] = benchpage::Pattern(200, 200, 2);
    page.objects.push_back(ball);
    docwriter::PageManagerRecord pages;
    pages.pages.push_back(page);
    const docwriter::Bytes doc = docwriter::WriteDocument(header, pages);
    CMemFile file(doc.data(), doc.size());
    CArchive ar(&file, CArchive::load, 4096);
    dlg.m_bStarting = TRUE;
    dlg.Serialize(ar);
    dlg.m_bStarting = FALSE;
    dlg.Create(CPlayerDlg::IDD);
    dlg.ShowWindow(SW_SHOW);
    ::KillTimer(dlg.m_hWnd, IDT_CLOCK);
    platform::PumpPending();
    there.Compile("MoveTo(\"Ball\", \"800,560,100\")");
    back.Compile("MoveTo(\"Ball\", \"0,0,100\")");
  }
  CPlayerDlg dlg;
  CScript there, back;
};

void BM_MoveToStep(benchmark::State& state) {
  Fixture f;
  bool forward = true;
  for (auto _ : state) {
    f.dlg.ExecuteScript(forward ? &f.there : &f.back);
    forward = !forward;
  }
  state.counters["per_step"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSteps, benchmark::Counter::kIsRate |
                                                                               benchmark::Counter::kInvert);
  state.SetLabel("budget per step 0.0015 s");
}
BENCHMARK(BM_MoveToStep)->Unit(benchmark::kMillisecond);

// The repaint of the area one step changes (the object before and after, inflated).
void BM_MoveToStepRepaintAlone(benchmark::State& state) {
  Fixture f;
  const RECT area{-2, -2, 211, 208};
  for (auto _ : state) {
    ::InvalidateRect(f.dlg.m_hWnd, &area, TRUE);
    platform::PumpPending();
  }
}
BENCHMARK(BM_MoveToStepRepaintAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
