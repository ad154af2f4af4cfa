// Speed of a picture turned by any angle beside a plain resize of the same picture to the
// turned placement's size: each is one bilinear pass over the target, so the turn should
// cost no more than twice the resize. Both run alternately in the same iterations; the
// ratio of their means and of their fastest runs is reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "docwriter/RecordWriter.h"
#include "document/PageObject.h"
#include "imaging/ImageLib.h"
#include "platform/framework/Archive.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsOf(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A stretched picture object of 1024 x 768, read from its record as a document gives it.
std::unique_ptr<CPageObject> Picture1024x768() {
  docwriter::ObjectRecord o;
  o.kind = OBJ_PICTURE;
  o.name = "Photo";
  o.rect = {0, 0, 1024, 768};
  o.slots[0] = docwriter::Pixels(docwriter::PixelEncoding::Raw, 1024, 768);
  docwriter::ArchiveWriter w;
  docwriter::WriteObject(w, o, 27);
  auto object = std::make_unique<CPageObject>();
  CMemFile file(w.bytes().data(), w.size());
  CArchive ar(&file, CArchive::load);
  object->Serialize(ar);
  return object;
}

void BM_RotateImageTo45VsResizeToThePlacement(benchmark::State& state) {
  std::unique_ptr<CPageObject> o = Picture1024x768();
  o->SetImageOrigin(512, 384);
  const RECT placement = o->GetRotatedPlacement(1024, 768, 45).rcPlacement;
  const int w = placement.right - placement.left, h = placement.bottom - placement.top;
  std::vector<BYTE> resized(size_t(w) * h * 3);
  const ImageSlot& stored = o->m_images[0];
  double turn = 0, resize = 0, turnMin = 1e9, resizeMin = 1e9;
  for (auto _ : state) {
    // From 0 each time, so that every iteration makes the turned picture again.
    o->RotateImageTo(0);
    auto t0 = Clock::now();
    ResizeRgbImage(stored.m_bits.data(), 1024, 768, resized.data(), w, h);
    auto t1 = Clock::now();
    o->RotateImageTo(45);
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(resized.data());
    benchmark::DoNotOptimize(o->m_images[1].m_bits.data());
    resize += SecondsOf(t0, t1);
    turn += SecondsOf(t1, t2);
    resizeMin = std::min(resizeMin, SecondsOf(t0, t1));
    turnMin = std::min(turnMin, SecondsOf(t1, t2));
  }
  const double n = double(state.iterations());
  state.counters["turn_ms"] = turn / n * 1e3;
  state.counters["resize_ms"] = resize / n * 1e3;
  state.counters["ratio"] = turn / resize;
  state.counters["ratio_min"] = turnMin / resizeMin;
  state.counters["placement_w"] = w;
  state.counters["placement_h"] = h;
}
BENCHMARK(BM_RotateImageTo45VsResizeToThePlacement)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
