// Reading a list file of the largest size taken (1,048,575 bytes, an extended M3U of
// short entries) into the song list, against reading the same file into a string and
// splitting its lines with std::string::find, in the same iterations. "ratio" = the
// load's time / the plain split's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/ListFile.h"
#include "platform/win32/PathView.h"
#include "player/PlayerDlg.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ListFile {
  ListFile() {
    std::string text = "#EXTM3U\r\n";
    for (int i = 0; text.size() < listfile::kMaxListFileSize - 64; ++i)
      text += "#EXTINF:" + std::to_string(i % 600) + ",Track " + std::to_string(i) + "\r\nmusic\\track" +
              std::to_string(i) + ".mp3\r\n";
    text.resize(listfile::kMaxListFileSize, '\n');
    dir.WriteFile("big.m3u", text);
    windowsPath = platform::UnixToWindows(dir / "big.m3u");
  }
  testsupport::TempDir dir;
  std::string windowsPath;
};

void BM_LoadSongListVsReadAndFind(benchmark::State& state) {
  static ListFile file;
  CPlayerDlg dlg;
  dlg.LoadSongList(file.windowsPath, "");
  if (dlg.m_songList.size() < 10000) {
    state.SkipWithError("the list was not read");
    return;
  }
  double ours = 0, reference = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    dlg.LoadSongList(file.windowsPath, "");
    const auto b = Clock::now();
    std::ifstream in(file.dir / "big.m3u", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
    }
    const auto c = Clock::now();
    benchmark::DoNotOptimize(lines.data());
    const double o = std::chrono::duration<double>(b - a).count();
    ours += o;
    reference += std::chrono::duration<double>(c - b).count();
    state.SetIterationTime(o);
  }
  state.counters["entries"] = static_cast<double>(dlg.m_songList.size());
  state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_LoadSongListVsReadAndFind)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
