// Video playing speed: a 10-s clip (MPEG-4 part 2, then MJPEG, both in AVI) played in
// real time through a video window, its pictures copied into the window, beside the
// same decoding alone (filesrc, decodebin, a synchronised fakesink) in the same run.
// Reported: the processor time of each over the clip's length (percent of one core),
// the window's extra, the worst lateness of a picture against its time and how many
// came more than 40 ms late. On a display (DISPLAY set, as under xvfb-run) the window
// is an X window; without one the headless backend on the real clock stands in.
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "media/VideoWindow.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/headless/Headless.h"
#include "platform/services/GStreamerVideoGraph.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"
#include "support/TestDocumentHost.h"
#include "support/VideoClips.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

bool OnDisplay() {
  static const bool display = [] {
    if (std::getenv("DISPLAY") != nullptr && platform::gtk::GtkBackend::Start()) return true;
    platform::headless::UseRealClock(true);
    return false;
  }();
  return display;
}

// The decoding alone, to its end.
double DecodeOnly(const std::string& path) {
  gst_init(nullptr, nullptr);
  const std::string description = "filesrc location=\"" + path + "\" ! decodebin ! fakesink sync=true";
  GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
  if (pipeline == nullptr) return 0;
  const double start = CpuSeconds();
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* msg = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND,
                                               static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  if (msg != nullptr) gst_message_unref(msg);
  const double used = CpuSeconds() - start;
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return used;
}

class Player : public testsupport::TestPlayerWindow {
 public:
  Player() {
    WNDCLASS wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "VideoBenchPlayer";
    RegisterClass(&wc);
    m_hWnd = CreateWindowEx(0, "VideoBenchPlayer", "Video bench", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                            nullptr, nullptr, nullptr);
  }
  ~Player() override { DestroyWindow(m_hWnd); }
};

void BM_VideoWindow(benchmark::State& state) {
  const auto format = state.range(0) == 0 ? testsupport::ClipFormat::Mpeg4Avi : testsupport::ClipFormat::MjpegAvi;
  const std::string path = testsupport::VideoClip(format, 10);
  if (path.empty()) {
    state.SkipWithError("the clip could not be made");
    return;
  }
  const bool display = OnDisplay();
  platform::GStreamerVideoGraphs graphs(platform::GStreamerVideoGraphs::Sinks::Synchronised);
  platform::SetVideoGraphs(&graphs);
  double window = 0, alone = 0, seconds = 0;
  platform::VideoGraphTimings timings;
  unsigned painted = 0;
  for (auto _ : state) {
    alone = DecodeOnly(path);
    Player player;
    CVideoWnd video(nullptr, &player, CVideoWnd::Settings{});
    video.Create(player.m_hWnd, RECT{0, 0, 640, 480});
    video.Load(path, FALSE);
    video.Show(TRUE);
    const auto wall = std::chrono::steady_clock::now();
    const double start = CpuSeconds();
    video.Play();
    const auto deadline = wall + std::chrono::seconds(30);
    while (video.GetPlaybackState() == IVideoWindow::kPlaying && std::chrono::steady_clock::now() < deadline) {
      MSG msg;
      if (GetMessage(&msg, nullptr, 0, 0) <= 0) break;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    window = CpuSeconds() - start;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    if (video.Graph() != nullptr) timings = platform::GetVideoGraphTimings(*video.Graph());
    painted = video.Output().Painted();
  }
  platform::SetVideoGraphs(nullptr);
  state.SetLabel(display ? "X window" : "headless window");
  state.counters["window_cpu_%"] = 100 * window / 10.0;
  state.counters["decode_only_cpu_%"] = 100 * alone / 10.0;
  state.counters["extra_cpu_%"] = 100 * (window - alone) / 10.0;
  state.counters["play_s"] = seconds;
  state.counters["frames"] = timings.frames;
  state.counters["painted"] = painted;
  state.counters["worst_late_ms"] = timings.worstLateness / 1e6;
  state.counters["late_over_40ms"] = timings.late;
}
BENCHMARK(BM_VideoWindow)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
