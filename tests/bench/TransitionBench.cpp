// Speed of the transition effects at 1024 x 768: one step (or frame) of each type timed
// against one full-frame BitBlt in the same run ("ratio" = the step's time / the copy's),
// the tables each type prepares against the same copy, and the allocations made while
// stepping ("allocs", expected 0: every table is made before the first tick).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "platform/win32/Gdi.h"
#include "player/Transition.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Counts every allocation of the benchmark program. (GCC takes the free of what this
// new gave for a mismatch once it inlines the standard library's calls.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 1024, kH = 768;

struct MemoryContext {
  HDC dc;
  HBITMAP bmp, old;
  MemoryContext() {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, kW, kH);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
  }
  ~MemoryContext() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

void Setup(CTransitionWnd& wnd, int type) {
  wnd.m_nWidth = kW;
  wnd.m_nHeight = kH;
  wnd.m_nType = type;
  for (CDIBSection* dib : {&wnd.m_dibBefore, &wnd.m_dibAfter, &wnd.m_dibOutput}) dib->Create(kW, kH);
  for (DWORD i = 0; i < wnd.m_dibAfter.GetByteSize(); ++i) wnd.m_dibAfter.GetBits()[i] = static_cast<BYTE>(i * 7);
  std::vector<BYTE> mask(64 * 48);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<BYTE>(i * 13);
  wnd.SetMask(mask, 64, 48, type == 1 ? 1 : 0, 0);
}

void BM_TransitionStep(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  CTransitionWnd wnd;
  Setup(wnd, type);
  wnd.m_nSteps = 20;
  if (!wnd.PrepareEffect()) {
    state.SkipWithError("no tables");
    return;
  }
  MemoryContext src, dst;
  PatBlt(src.dc, 0, 0, kW, kH, WHITENESS);
  double tOurs = 0, tRef = 0;
  long allocs = 0;
  int k = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    const long before = g_allocations.load(std::memory_order_relaxed);
    if (type <= CTransitionWnd::TRANSITION_CROSS_FADE) {
      wnd.m_nStepsLeft = wnd.m_nSteps - (k % (wnd.m_nSteps + 1));
      wnd.StepEffect();
    } else {
      wnd.RenderFrame(static_cast<double>(k % 100 + 1) / 100.0);
    }
    allocs += g_allocations.load(std::memory_order_relaxed) - before;
    const auto b = Clock::now();
    BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY);
    const auto c = Clock::now();
    const double o = std::chrono::duration<double>(b - a).count();
    tOurs += o;
    tRef += std::chrono::duration<double>(c - b).count();
    state.SetIterationTime(o);
    ++k;
  }
  state.counters["ratio"] = tOurs / tRef;
  state.counters["step_ms"] = tOurs * 1000.0 / static_cast<double>(state.iterations());
  state.counters["allocs"] = static_cast<double>(allocs);
}
BENCHMARK(BM_TransitionStep)->DenseRange(1, 17)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TransitionPrepare(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  CTransitionWnd wnd;
  Setup(wnd, type);
  MemoryContext src, dst;
  double tOurs = 0, tRef = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    wnd.PrepareEffect();
    const auto b = Clock::now();
    BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY);
    const auto c = Clock::now();
    const double o = std::chrono::duration<double>(b - a).count();
    tOurs += o;
    tRef += std::chrono::duration<double>(c - b).count();
    state.SetIterationTime(o);
  }
  state.counters["ratio"] = tOurs / tRef;
}
BENCHMARK(BM_TransitionPrepare)->DenseRange(13, 17)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
