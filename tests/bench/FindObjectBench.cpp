// Finding an object by a plain name, as every script line finds its target: the player
// window's resolver on a page of 1,000 objects against one std::unordered_map lookup of
// the same names, timed in the same iterations. "ratio" = the resolver's time / the
// map's; the argument is the place of the object looked for (-1: all 1,000 names in a
// shuffled order), so that the times of the places can be set side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/Page.h"
#include "player/PlayerDlg.h"
#include "support/PlayerTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kObjects = 1000;
// Lookups timed together, so that the clock's own cost does not count.
constexpr int kBatch = 1000;

std::string NameAt(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "Button %04d", i);
  return name;
}

// The player window with one page of kObjects objects, and a map of the same names.
struct Presentation {
  Presentation() {
    docwriter::PageRecord page;
    page.name = "Menu";
    for (int i = 0; i < kObjects; ++i) {
      docwriter::ObjectRecord o;
      o.name = NameAt(i);
      o.rect = {i % 100, i / 100, i % 100 + 10, i / 100 + 10};
      page.objects.push_back(o);
    }
    docwriter::PageManagerRecord pages;
    pages.pages = {page};
    docwriter::DocumentHeader header;
    loaded = testsupport::LoadIntoPlayer(dlg, header, pages);
    for (const auto& o : dlg.m_pageManager.GetCurrentPage()->m_objects) map.emplace(o->m_strName, o.get());
  }
  CPlayerDlg dlg;
  bool loaded = false;
  std::unordered_map<std::string, CPageObject*> map;
};

Presentation& Shared() {
  static Presentation p;
  return p;
}

void BM_FindObjectPlainNameVsUnorderedMap(benchmark::State& state) {
  Presentation& p = Shared();
  if (!p.loaded) {
    state.SkipWithError("the presentation could not be read");
    return;
  }
  std::vector<std::string> names;
  if (state.range(0) >= 0) {
    names.assign(kBatch, NameAt(static_cast<int>(state.range(0))));
  } else {
    for (int i = 0; i < kObjects; ++i) names.push_back(NameAt(i));
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
  }
  if (p.dlg.FindObject(names[0], TRUE) != p.map.at(names[0])) {
    state.SkipWithError("the resolver found another object");
    return;
  }

  double ours = 0, reference = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    for (const std::string& name : names) benchmark::DoNotOptimize(p.dlg.FindObject(name, TRUE));
    const auto b = Clock::now();
    for (const std::string& name : names) benchmark::DoNotOptimize(p.map.find(name));
    const auto c = Clock::now();
    const double o = std::chrono::duration<double>(b - a).count();
    ours += o;
    reference += std::chrono::duration<double>(c - b).count();
    state.SetIterationTime(o);
  }
  const double lookups = static_cast<double>(state.iterations()) * static_cast<double>(names.size());
  state.counters["ns_per_find"] = ours / lookups * 1e9;
  state.counters["map_ns"] = reference / lookups * 1e9;
  state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_FindObjectPlainNameVsUnorderedMap)
    ->Arg(0)
    ->Arg(kObjects / 2)
    ->Arg(kObjects - 1)
    ->Arg(-1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
