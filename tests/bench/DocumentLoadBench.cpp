// Loading a 200-page document whose pages have 1024x768 JPEG backgrounds,
// against decoding the same 200 JPEGs alone, measured side by side in the same
// iterations; the target is a ratio of at most 1.15.
//
// Two decode baselines: "decode_kept_ms" keeps the 200 pictures until all are
// decoded, as the document keeps its 200 backgrounds (the ratio "ratio"), and
// "decode_freed_ms" frees each picture at once, so every decode reuses the
// memory of the one before (the ratio "ratio_vs_freed"). Fresh memory costs
// page faults that the second baseline never pays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/ImageLib.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/PathView.h"
#include "player/PlayerDlg.h"
#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/TempDir.h"

namespace {

constexpr int kPages = 200;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_LoadDocumentAgainstDecodingItsJpegs(benchmark::State& state) {
  std::ifstream in(std::string(ZVR_TEST_DATA) + "/bench/flower_1024x768.jpg", std::ios::binary);
  const docwriter::Bytes jpeg{std::istreambuf_iterator<char>(in), {}};
  if (jpeg.empty()) {
    state.SkipWithError("benchmark picture missing");
    return;
  }
  docwriter::PageManagerRecord pages;
  for (int i = 0; i < kPages; ++i) {
    docwriter::PageRecord page;
    page.name = "Page " + std::to_string(i + 1);
    docwriter::PictureRecord background;
    background.encoding = docwriter::PixelEncoding::Jpeg;
    background.width = 1024;
    background.height = 768;
    background.jpeg = jpeg;
    page.background = background;
    pages.pages.push_back(page);
  }
  const docwriter::Bytes doc = docwriter::WriteDocument(docwriter::DocumentHeader(), pages);
  testsupport::TempDir dir;
  dir.WriteFile("show.zvd", std::string(doc.begin(), doc.end()));
  const std::string path = platform::UnixToWindows(dir / "show.zvd");

  double freed = 0, kept = 0, load = 0;
  std::vector<HGLOBAL> pictures;
  pictures.reserve(kPages);
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < kPages; ++i) {
      int width = 0, height = 0;
      HGLOBAL picture = LoadJpegMemory(jpeg.data(), static_cast<UINT>(jpeg.size()), &width, &height);
      benchmark::DoNotOptimize(picture);
      GlobalFree(picture);
    }
    const Clock::time_point t1 = Clock::now();
    for (int i = 0; i < kPages; ++i) {
      int width = 0, height = 0;
      pictures.push_back(LoadJpegMemory(jpeg.data(), static_cast<UINT>(jpeg.size()), &width, &height));
    }
    const Clock::time_point t2 = Clock::now();
    for (HGLOBAL picture : pictures) GlobalFree(picture);
    pictures.clear();
    CPlayerDlg dlg;
    dlg.m_bStarting = 1;
    const Clock::time_point t3 = Clock::now();
    const BOOL loaded = dlg.OpenDocumentFile(path);
    const Clock::time_point t4 = Clock::now();
    if (!loaded || dlg.m_pageManager.m_pPages.size() != kPages) {
      state.SkipWithError("the document did not load");
      return;
    }
    freed += Seconds(t0, t1);
    kept += Seconds(t1, t2);
    load += Seconds(t3, t4);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["decode_freed_ms"] = freed / n * 1000;
  state.counters["decode_kept_ms"] = kept / n * 1000;
  state.counters["load_ms"] = load / n * 1000;
  state.counters["ratio"] = load / kept;
  state.counters["ratio_vs_freed"] = load / freed;
}

BENCHMARK(BM_LoadDocumentAgainstDecodingItsJpegs)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
