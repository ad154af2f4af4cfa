// Page drawing speed: a 1024 x 768 page with a picture background and 50 objects
// (texts, shapes, pictures plain, keyed and blended, push and bitmap buttons) drawn
// whole, and drawn again for small repaint boxes, beside one copy of the finished
// 1024 x 768 frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchPage.h"
#include "document/PageManager.h"
#include "platform/framework/Archive.h"
#include "platform/win32/Gdi.h"
#include "docwriter/ArchiveWriter.h"
#include "docwriter/RecordWriter.h"

namespace {

using benchpage::kHeight;
using benchpage::kWidth;

// The one page of the benchmark.
docwriter::PageManagerRecord Page() {
  docwriter::PageManagerRecord spec;
  spec.pages.push_back(benchpage::FiftyObjectPage("Bench"));
  return spec;
}

struct Fixture {
  Fixture() {
    docwriter::ArchiveWriter w;
    docwriter::WritePageManager(w, Page(), 27);
    CMemFile file(w.bytes().data(), w.size());
    CArchive ar(&file, CArchive::load);
    pm.Serialize(ar);
    pm.m_nPageWidth = kWidth;
    pm.m_nPageHeight = kHeight;
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    pm.Draw(dc, nullptr, 0, TRUE, FALSE);  // makes the background bitmap and measures the texts
  }
  ~Fixture() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  CPageManager pm;
  HDC dc;
  HBITMAP bitmap;
  HBITMAP old;
};

void BM_FrameCopy(benchmark::State& state) {
  Fixture f;
  HDC screen = GetDC(nullptr);
  HDC target = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
  ReleaseDC(nullptr, screen);
  HBITMAP old = SelectObject(target, bitmap);
  for (auto _ : state) BitBlt(target, 0, 0, kWidth, kHeight, f.dc, 0, 0, SRCCOPY);
  SelectObject(target, old);
  DeleteObject(bitmap);
  DeleteDC(target);
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) f.pm.Draw(f.dc, nullptr, 0, TRUE, FALSE);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

// A square repaint box of the given side over the middle of the page, where texts,
// pictures and buttons meet.
void BM_BoxRepaint(benchmark::State& state) {
  Fixture f;
  const int side = static_cast<int>(state.range(0));
  const int x = 430 - side / 2, y = 380 - side / 2;
  HRGN box = CreateRectRgn(x, y, x + side, y + side);
  for (auto _ : state) {
    SelectClipRgn(f.dc, box);
    f.pm.Draw(f.dc, nullptr, 0, TRUE, FALSE);
  }
  SelectClipRgn(f.dc, nullptr);
  DeleteObject(box);
  state.counters["pixels"] = static_cast<double>(side) * side;
}
BENCHMARK(BM_BoxRepaint)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

}  // namespace
