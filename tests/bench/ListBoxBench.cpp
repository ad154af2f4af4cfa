// Sorting a list box of 100,000 items by name against std::sort of the same texts with
// the same comparison (case-insensitive, byte by byte), in the same iterations. "ratio" =
// the list's time / the plain sort's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "document/ListBoxItems.h"
#include "platform/win32/Crt.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> Names() {
  std::vector<std::string> names;
  platform::CrtSrand(7);
  for (int i = 0; i < 100000; ++i)
    names.push_back((i % 3 ? "Track " : "track ") + std::to_string(platform::CrtRand() * 40000 + platform::CrtRand()));
  return names;
}

void BM_SortByNameVsStdSort(benchmark::State& state) {
  const std::vector<std::string> names = Names();
  double ours = 0, reference = 0;
  for (auto _ : state) {
    CListBoxItems list;
    for (const std::string& n : names) list.AddItem(n, "C:\\music\\" + n + ".mp3", "unkn.");
    std::vector<std::string> texts = names;
    const auto a = Clock::now();
    list.Sort(1);
    const auto b = Clock::now();
    std::sort(texts.begin(), texts.end(), [](const std::string& x, const std::string& y) {
      // The texts are ASCII: the case is folded character by character, as a C
      // library's case-insensitive comparison does, without building strings.
      return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
        return std::tolower(static_cast<unsigned char>(p)) < std::tolower(static_cast<unsigned char>(q));
      });
    });
    const auto c = Clock::now();
    benchmark::DoNotOptimize(texts.data());
    if (list.RowItem(0) == nullptr) state.SkipWithError("the list is empty");
    const double o = std::chrono::duration<double>(b - a).count();
    ours += o;
    reference += std::chrono::duration<double>(c - b).count();
    state.SetIterationTime(o);
  }
  state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_SortByNameVsStdSort)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
