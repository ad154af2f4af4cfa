// Speed of the image library beside the plain work it wraps. Each paired benchmark
// times both sides in the same iterations and reports their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "imaging/ImageLib.h"
#include "platform/win32/GlobalMemory.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A photo-like 24-bit picture: smooth gradients with a little deterministic noise.
std::vector<BYTE> makePicture(int w, int h) {
  std::vector<BYTE> p(size_t(w) * h * 3);
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int n = int(seed >> 28) - 8;
      BYTE* q = &p[(size_t(y) * w + x) * 3];
      q[0] = BYTE(std::clamp((x * 255) / w + n, 0, 255));
      q[1] = BYTE(std::clamp((y * 255) / h + n, 0, 255));
      q[2] = BYTE(std::clamp(((x + y) * 127) / (w + h) + 64 + n, 0, 255));
    }
  return p;
}

std::vector<BYTE> encodeJpeg(const std::vector<BYTE>& rgb, int w, int h) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(c.next_scanline) * w * 3]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<BYTE> v(out, out + size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return v;
}

// Runs the plain way and ours alternately and reports means and ratio of the two
// sides; the ratio of the fastest runs is less disturbed by other load on the machine.
// Ours returns the picture it made, freed outside the timing.
template <typename Bare, typename Ours>
void compareAlternately(benchmark::State& state, Bare bareRun, Ours oursRun) {
  double ours = 0, bare = 0, oursMin = 1e9, bareMin = 1e9;
  for (auto _ : state) {
    auto t0 = Clock::now();
    bareRun();
    auto t1 = Clock::now();
    HGLOBAL pic = oursRun();
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(pic);
    GlobalFree(pic);
    bare += secondsOf(t0, t1);
    ours += secondsOf(t1, t2);
    bareMin = std::min(bareMin, secondsOf(t0, t1));
    oursMin = std::min(oursMin, secondsOf(t1, t2));
  }
  const double n = double(state.iterations());
  state.counters["ours_ms"] = ours / n * 1e3;
  state.counters["bare_ms"] = bare / n * 1e3;
  state.counters["ratio"] = ours / bare;
  state.counters["ratio_min"] = oursMin / bareMin;
}

const std::vector<BYTE>& bigJpeg() {
  static const std::vector<BYTE> j = encodeJpeg(makePicture(4000, 3000), 4000, 3000);
  return j;
}

// The plain decode: libjpeg's own memory source, every row straight into a scratch
// picture.
void bareJpegDecode(const std::vector<BYTE>& data, std::vector<BYTE>& scratch) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  const size_t row = size_t(d.output_width) * d.output_components;
  scratch.resize(row * d.output_height);
  while (d.output_scanline < d.output_height) {
    JSAMPROW p = &scratch[row * d.output_scanline];
    jpeg_read_scanlines(&d, &p, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
}

void BM_LoadJpegMemoryVsBareDecode(benchmark::State& state) {
  const std::vector<BYTE>& data = bigJpeg();
  std::vector<BYTE> scratch;
  compareAlternately(
      state, [&] { bareJpegDecode(data, scratch); },
      [&] {
        int w = 0, h = 0;
        return LoadJpegMemory(data.data(), UINT(data.size()), &w, &h);
      });
}
BENCHMARK(BM_LoadJpegMemoryVsBareDecode)->Unit(benchmark::kMillisecond)->MinTime(3);

const std::string& bigBmp() {
  static const std::string path = [] {
    const int w = 4000, h = 3000;
    const std::vector<BYTE> rgb = makePicture(w, h);
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    std::vector<BYTE> f(54 + stride * h);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    f[26] = 1;
    f[28] = 24;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const BYTE* s = &rgb[(size_t(h - 1 - y) * w + x) * 3];
        BYTE* d = &f[54 + size_t(y) * stride + size_t(x) * 3];
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
      }
    static const testsupport::TempDir folder;
    const std::string p = folder / "4000x3000.bmp";
    std::FILE* out = std::fopen(p.c_str(), "wb");
    std::fwrite(f.data(), 1, f.size(), out);
    std::fclose(out);
    return p;
  }();
  return path;
}

// The plain work: read the whole file, then swap blue and red of every pixel in one pass.
void bareBmpRead(const std::string& path, std::vector<BYTE>& buf) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  buf.resize(size_t(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  if (std::fread(buf.data(), 1, buf.size(), f) != buf.size()) buf.clear();
  std::fclose(f);
  for (size_t i = 54; i + 3 <= buf.size(); i += 3) std::swap(buf[i], buf[i + 2]);
}

void BM_LoadBmpFileVsReadAndSwap(benchmark::State& state) {
  const std::string& path = bigBmp();
  std::vector<BYTE> buf;
  compareAlternately(
      state,
      [&] {
        bareBmpRead(path, buf);
        benchmark::DoNotOptimize(buf.data());
      },
      [&] {
        int w = 0, h = 0;
        return LoadBmpFile(path.c_str(), &w, &h);
      });
}
BENCHMARK(BM_LoadBmpFileVsReadAndSwap)->Unit(benchmark::kMillisecond)->MinTime(3);

// Destination megapixels per second; tests/bench/pillow_resize.py measures the same
// resize with Pillow's bilinear filter for comparison.
void BM_ResizeRgbImage1024x768To1920x1080(benchmark::State& state) {
  const std::vector<BYTE> src = makePicture(1024, 768);
  std::vector<BYTE> dst(size_t(1920) * 1080 * 3);
  for (auto _ : state) {
    ResizeRgbImage(src.data(), 1024, 768, dst.data(), 1920, 1080);
    benchmark::DoNotOptimize(dst.data());
  }
  state.counters["MPix/s"] =
      benchmark::Counter(1920.0 * 1080.0 / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResizeRgbImage1024x768To1920x1080)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
