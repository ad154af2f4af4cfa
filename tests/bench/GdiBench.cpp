// Speed of the drawing layer against the plain memory operations and pixman doing the
// same work. Each benchmark times both in the same run, alternating, and reports
// "ratio" = our time / the reference's time.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/win32/Gdi.h"

namespace {

using Clock = std::chrono::steady_clock;

// A frame is 1024 * 768 = 786,432 pixels, so 3,145,728 bytes at the four bytes a pixel the
// reference buffers use.
constexpr int kW = 1024, kH = 768;

// Owns a memory context with its own bitmap selected for its whole life. The bitmap is made from
// the screen context because one made from a fresh memory context would be monochrome.
struct MemoryContext {
  HDC dc;
  HBITMAP bmp, old;
  MemoryContext(int w, int h) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
  }
  ~MemoryContext() {
    // The bitmap has to leave the context first, since GDI does not delete a bitmap that is still
    // selected.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

// Runs both callables once per iteration. The middle clock reading ends our interval and starts
// the reference's, so nothing goes untimed between them.
template <class Ours, class Reference>
void Compare(benchmark::State& state, Ours ours, Reference reference) {
  double tOurs = 0, tRef = 0;
  for (auto _ : state) {
    auto a = Clock::now();
    ours();
    auto b = Clock::now();
    reference();
    auto c = Clock::now();
    const double o = std::chrono::duration<double>(b - a).count();
    tOurs += o;
    tRef += std::chrono::duration<double>(c - b).count();
    // Only our side becomes the benchmark's reported time, which is why the registrations need
    // UseManualTime.
    state.SetIterationTime(o);
  }
  // A ratio of totals, not a mean of ratios: 2 ms against 4 ms gives 0.5, and below 1 we are
  // faster.
  state.counters["ratio"] = tOurs / tRef;
  state.counters["ref_ms"] = tRef * 1000.0 / static_cast<double>(state.iterations());
}

void BM_BitBltSrcCopyVsMemcpy(benchmark::State& state) {
  MemoryContext src(kW, kH), dst(kW, kH);
  PatBlt(src.dc, 0, 0, kW, kH, WHITENESS);
  // Both vectors are written on construction, so first-touch page costs fall outside the timing.
  std::vector<uint32_t> a(static_cast<size_t>(kW) * kH, 1u), b(a.size());
  Compare(
      state, [&] { BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY); },
      [&] {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::ClobberMemory();
      });
}

void BM_FillRectVsMemset(benchmark::State& state) {
  MemoryContext dst(kW, kH);
  HBRUSH brush = CreateSolidBrush(RGB(12, 34, 56));
  const RECT r{0, 0, kW, kH};
  std::vector<uint32_t> b(static_cast<size_t>(kW) * kH);
  Compare(
      state, [&] { FillRect(dst.dc, &r, brush); },
      [&] {
        std::memset(b.data(), 0x5A, b.size() * 4);
        benchmark::ClobberMemory();
      });
  DeleteObject(brush);
}

// StretchDIBits of a bottom-up 640x480 picture onto the full frame against pixman's
// nearest-neighbour scaling of the same bytes read in the same format.
void StretchVsPixman(benchmark::State& state, const std::vector<uint8_t>& pixels, WORD bits, int stride,
                     pixman_format_code_t format) {
  constexpr int sw = 640, sh = 480;
  BITMAPINFO info{};
  // A positive height marks the rows as bottom-up: the first row in memory is the lowest of the
  // picture.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), sw, sh, 1, bits, BI_RGB, 0, 0, 0, 0, 0};
  MemoryContext dst(kW, kH);
  // This mode drops or repeats pixels without blending, the counterpart of pixman's nearest
  // filter.
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  // pixman: the same bottom-up picture (negative stride) scaled to the same size.
  auto* bottom = const_cast<uint8_t*>(pixels.data() + size_t(sh - 1) * stride);
  // Starts at the last row in memory, the picture's top, and steps backwards. Pixman does not copy
  // the bits, so the pixels must outlive the image.
  pixman_image_t* src = pixman_image_create_bits(format, sw, sh, reinterpret_cast<uint32_t*>(bottom), -stride);
  std::vector<uint32_t> out(static_cast<size_t>(kW) * kH);
  pixman_image_t* dimg = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, out.data(), kW * 4);
  pixman_transform_t t;
  // Pixman's transform maps destination to source, hence 640 / 1024 = 0.625 and 480 / 768 = 0.625
  // rather than the enlargement factor.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(double(sw) / kW), pixman_double_to_fixed(double(sh) / kH));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  Compare(
      state,
      [&] { StretchDIBits(dst.dc, 0, 0, kW, kH, 0, 0, sw, sh, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY); },
      [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dimg, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
      });
  pixman_image_unref(src);
  pixman_image_unref(dimg);
}

void BM_StretchDIBitsVsPixmanNearest(benchmark::State& state) {
  constexpr int sw = 640, sh = 480;
  std::vector<uint8_t> pixels(static_cast<size_t>(sw) * sh * 4);
  for (size_t i = 0; i < pixels.size() / 4; ++i) {
    // The multiplication wraps at 32 bits to scatter the colours, and the mask clears the unused
    // top byte: pixel 1 becomes 0x3779B1.
    const uint32_t v = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    std::memcpy(&pixels[i * 4], &v, 4);
  }
  StretchVsPixman(state, pixels, 32, sw * 4, PIXMAN_x8r8g8b8);
}

void BM_StretchDIBits24VsPixmanNearest(benchmark::State& state) {
  // The image library's pictures are 24-bit; pixman reads r8g8b8 the same way.
  constexpr int sw = 640, sh = 480;
  // DIB rows are padded to four bytes: (15360 + 31) / 32 = 480 words, or 1920 bytes, so this width
  // needs no padding.
  const int stride = ((sw * 24 + 31) / 32) * 4;
  std::vector<uint8_t> pixels(static_cast<size_t>(stride) * sh);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 131u);
  StretchVsPixman(state, pixels, 24, stride, PIXMAN_r8g8b8);
}

}  // namespace

BENCHMARK(BM_BitBltSrcCopyVsMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillRectVsMemset)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchDIBitsVsPixmanNearest)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchDIBits24VsPixmanNearest)->UseManualTime()->Unit(benchmark::kMicrosecond);
