// Speed and memory of the GIF decoder, the effects and the panorama beside their
// yardsticks: the reference GIF reader on the same bytes, one blit or one copy of a frame
// of the same size. Each paired benchmark times both sides in the same iterations and
// reports their ratio.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "media/EffectGenerator.h"
#include "media/GifDecoder.h"
#include "media/PanoramaWnd.h"
#include "platform/win32/Gdi.h"
#include "support/GdiCanvas.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times both sides alternately; counters ours_ms, base_ms and ratio.
void Pair(benchmark::State& state, const std::function<void()>& base, const std::function<void()>& ours) {
  double b = 0, o = 0;
  int n = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    base();
    auto t1 = Clock::now();
    ours();
    auto t2 = Clock::now();
    b += std::chrono::duration<double>(t1 - t0).count();
    o += std::chrono::duration<double>(t2 - t1).count();
    ++n;
  }
  state.counters["ours_ms"] = o / n * 1e3;
  state.counters["base_ms"] = b / n * 1e3;
  state.counters["ratio"] = o / b;
}

// A 100-frame 640 x 480 animation made by ImageMagick, as an object carries it.
const std::vector<uint8_t>& Animation() {
  static const std::vector<uint8_t> bytes = [] {
    testsupport::TempDir dir;
    const std::string out = dir / "a.gif";
    const std::string cmd = "convert -size 640x480 plasma:fractal plasma:fractal plasma:fractal plasma:fractal "
                            "-duplicate 24,0-3 -delay 10 " + out;
    if (std::system(cmd.c_str()) != 0) std::abort();
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> b{0, 0, 0, 0};
    b.insert(b.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return b;
  }();
  return bytes;
}

void Slurp(const std::vector<uint8_t>& object) {
  struct Src {
    const uint8_t* p;
    size_t n, pos;
  } src{object.data() + 4, object.size() - 4, 0};
  int error = 0;
  GifFileType* g = DGifOpen(
      &src,
      [](GifFileType* gf, GifByteType* out, int n) -> int {
        auto* s = static_cast<Src*>(gf->UserData);
        const size_t k = std::min<size_t>(size_t(n), s->n - s->pos);
        std::memcpy(out, s->p + s->pos, k);
        s->pos += k;
        return int(k);
      },
      &error);
  if (!g || DGifSlurp(g) != GIF_OK) std::abort();
  benchmark::DoNotOptimize(g->ImageCount);
  DGifCloseFile(g, &error);
}

void BM_GifLoadVsReferenceSlurp(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Animation();
  Pair(state, [&] { Slurp(bytes); },
       [&] {
         CGifDecoder d;
         if (!d.Load(bytes.data(), bytes.size()) || d.GetFrameCount() != 100) std::abort();
       });
}
BENCHMARK(BM_GifLoadVsReferenceSlurp)->Unit(benchmark::kMillisecond)->MinTime(2);

// After a load the decoder holds the bytes once and its 8-bit frames: the heap's growth
// over their sum.
void BM_GifHeldMemory(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Animation();
  double ratio = 0;
  for (auto _ : state) {
    std::vector<uint8_t> copy = bytes;
    const size_t before = mallinfo2().uordblks;
    CGifDecoder d;
    d.Load(std::move(copy));
    const size_t after = mallinfo2().uordblks;
    size_t sum = bytes.size();
    for (int i = 0; i < d.GetFrameCount(); ++i) sum += d.GetFrameDib(i)->size();
    // The copy moved in was counted before the load.
    ratio = double(after - before + bytes.size()) / double(sum);
  }
  state.counters["held_over_sum"] = ratio;
}
BENCHMARK(BM_GifHeldMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GifComposeKeyedVsBlit(benchmark::State& state) {
  static const std::vector<uint8_t>& bytes = Animation();
  CGifDecoder d;
  d.Load(bytes.data(), bytes.size());
  d.SetOption(0);
  zvrtest::GdiCanvas target(640, 480), source(640, 480);
  Pair(state, [&] { BitBlt(target.dc(), 0, 0, 640, 480, source.dc(), 0, 0, SRCCOPY); },
       [&] { d.ComposeFrame(target.dc(), 0, 0, 1, TRUE, RGB(255, 0, 255)); });
}
BENCHMARK(BM_GifComposeKeyedVsBlit)->Unit(benchmark::kMillisecond)->MinTime(1);

std::vector<BYTE> Photo(int w, int h) {
  std::vector<BYTE> p(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* q = &p[(size_t(y) * w + x) * 3];
      q[0] = BYTE(x * 255 / w), q[1] = BYTE(y * 255 / h), q[2] = BYTE((x ^ y) & 255);
    }
  return p;
}

// One step of an effect at 640 x 480 beside one copy of a 640 x 480 frame.
void BM_EffectStepVsFrameCopy(benchmark::State& state) {
  const int kind = int(state.range(0)), palette = int(state.range(1));
  static const std::vector<BYTE> photo = Photo(640, 480);
  CEffectGenerator e;
  e.m_nWidth = 640;
  e.m_nHeight = 480;
  e.m_nPalette = palette;
  const int params[9] = {3, 5, 2, 7, 1, 2, 3, 4, 0};
  std::memcpy(e.m_nParam, params, sizeof params);
  e.SetPicture(photo.data(), 640, 480);
  e.InitEffect(kind);
  // The yardstick: one 640 x 480 frame copied into a context, as each tick draws it.
  CDIBSection frame;
  frame.Create(640, 480);
  zvrtest::GdiCanvas canvas(640, 480);
  Pair(state, [&] { frame.Draw(canvas.dc(), 0, 0); },
       [&] {
         e.StepEffect();
         if (kind == 4 && palette < 3) e.DrawFrame(canvas.dc(), RECT{0, 0, 640, 480});
       });
}
BENCHMARK(BM_EffectStepVsFrameCopy)
    ->ArgNames({"kind", "palette"})
    ->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({4, 0})->Args({4, 3})->Args({5, 0})->Args({6, 0})
    ->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_PanoramaRenderVsFrameCopy(benchmark::State& state) {
  static const std::vector<BYTE> photo = Photo(4000, 1000);
  CPanoramaWnd p;
  p.m_nViewWidth = 800;
  p.m_nViewHeight = 600;
  p.SetPicture(photo.data(), 4000, 1000, 80, 0);
  zvrtest::GdiCanvas canvas(800, 600);
  CDIBSection frame;
  frame.Create(800, 600);
  Pair(state, [&] { frame.Draw(canvas.dc(), 0, 0); },
       [&] {
         p.m_nPan = (p.m_nPan + 37) % 4000;
         p.RenderView(canvas.dc());
       });
}
BENCHMARK(BM_PanoramaRenderVsFrameCopy)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace
