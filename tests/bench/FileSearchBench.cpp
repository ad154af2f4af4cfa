// The file search that fills the song list, over a tree of 10,000 files (100 folders of
// 100, half of them taken), against std::filesystem::recursive_directory_iterator
// collecting the path of every file over the same tree, in the same iterations.
// "ratio" = the search's time / the iterator's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/PathView.h"
#include "player/PlayerDlg.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

// Creates the files on disk in its constructor. Odd numbers get "mp3", which makes 50 matches in
// each folder and 5,000 in all; the files are empty, as only their names matter to the search.
struct Tree {
  Tree() {
    for (int f = 0; f < kFolders; ++f) {
      char folder[32];
      std::snprintf(folder, sizeof folder, "album %03d", f);
      dir.MakeDir(folder);
      for (int i = 0; i < kFilesPerFolder; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/track %03d.%s", folder, i, i % 2 ? "mp3" : "txt");
        dir.WriteFile(name, "");
      }
    }
    // The search takes the Windows form of the path, while the iterator uses dir.path() directly.
    windowsPath = platform::UnixToWindows(dir.path());
  }
  testsupport::TempDir dir;
  std::string windowsPath;
};

// The tree is built on the first call and then kept, so repeated runs of the benchmark function do
// not write 10,000 files again.
Tree& Shared() {
  static Tree t;
  return t;
}

void BM_SearchForFilesVsRecursiveDirectoryIterator(benchmark::State& state) {
  Tree& tree = Shared();
  CPlayerDlg dlg;
  // This untimed search proves that the result is complete, and it also touches the folders once
  // before either side is timed.
  dlg.SearchForFiles(tree.windowsPath, "mp3");
  if (dlg.m_songList.size() != static_cast<size_t>(kFolders * kFilesPerFolder / 2)) {
    state.SkipWithError("the search did not find every taken file");
    return;
  }
  double ours = 0, reference = 0;
  size_t seen = 0;
  for (auto _ : state) {
    // Emptied before the clock starts, so freeing the old entries is not charged to the search.
    dlg.m_songList.clear();
    const auto a = Clock::now();
    dlg.SearchForFiles(tree.windowsPath, "mp3");
    const auto b = Clock::now();
    std::vector<std::string> files;
    // The folders are visited too but not collected, so files ends up with 10,000 paths, against
    // 5,000 songs.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.dir.path()))
      if (entry.is_regular_file()) files.push_back(entry.path().string());
    const auto c = Clock::now();
    seen = files.size();
    benchmark::DoNotOptimize(files.data());
    const double o = std::chrono::duration<double>(b - a).count();
    ours += o;
    reference += std::chrono::duration<double>(c - b).count();
    // With UseManualTime the library reports just this value, which leaves the iterator's pass out
    // of the benchmark's time.
    state.SetIterationTime(o);
  }
  state.counters["files"] = static_cast<double>(seen);
  // Seconds summed over the iterations become milliseconds for one pass.
  state.counters["iterator_ms"] = reference / static_cast<double>(state.iterations()) * 1e3;
  state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_SearchForFilesVsRecursiveDirectoryIterator)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
