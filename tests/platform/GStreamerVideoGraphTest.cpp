// The video graphs on GStreamer with clips its encoders made here, played as fast as
// they decode (nothing waits for the clock): the totals, the picture after seeks and
// steps, rates, volume, the end of the stream as an event, and the results of files
// that do not play.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/services/GStreamerVideoGraph.h"
#include "support/TempDir.h"
#include "support/VideoClips.h"
#include "TestWindows.h"

using namespace platform;
using testsupport::ClipFormat;
using testsupport::ClipInfo;
using testsupport::TempDir;

namespace {

constexpr UINT kNotify = WM_USER + 7;
constexpr int64_t kUnitsPerFrame = 400000;  // 40 ms at 25 frames a second

std::unique_ptr<VideoGraph> OpenClip(const std::string& path, HRESULT* hr) {
  static GStreamerVideoGraphs graphs(GStreamerVideoGraphs::Sinks::Unsynchronised);
  return graphs.Open(path, hr);
}

int ShownFrame(VideoGraph& graph) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (graph.GetCurrentImage(pixels, &w, &h) != kS_OK) return -2;
  return testsupport::ReadFrameNumber(pixels.data(), w, h, w * 4);
}

// The events posted to the notify window until `code` came (or a few seconds passed:
// the clip plays as fast as it decodes).
bool WaitForEvent(VideoGraph& graph, long code, long* param = nullptr) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    testwindows::Drain();
    long c = 0, p = 0;
    while (graph.GetEvent(&c, &p)) {
      if (param != nullptr) *param = p;
      if (c == code) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class GStreamerVideoGraphTest : public ::testing::TestWithParam<ClipInfo> {
 protected:
  void SetUp() override { ASSERT_TRUE(GStreamerVideoGraphs::Available()); }
};

TEST_P(GStreamerVideoGraphTest, TotalsSeeksStepsAndRate) {
  const std::string path = testsupport::VideoClip(GetParam().format, 10);
  ASSERT_FALSE(path.empty());
  HRESULT hr = kE_FAIL;
  std::unique_ptr<VideoGraph> graph = OpenClip(path, &hr);
  ASSERT_TRUE(graph);
  EXPECT_EQ(hr, kS_OK);
  EXPECT_TRUE(graph->HasVideo());
  EXPECT_EQ(graph->VideoSize().cx, 640);
  EXPECT_EQ(graph->VideoSize().cy, 480);
  EXPECT_DOUBLE_EQ(graph->FrameRate(), 25.0);
  EXPECT_NEAR(static_cast<double>(graph->Duration()), 1e8, 1e6);
  // The frame count is the container's when it gives one, else the length at 25 a second.
  EXPECT_NEAR(static_cast<double>(graph->FrameCount()), 250, 1);
  EXPECT_EQ(graph->HasAudio(), GetParam().audio);
  // Frame 0 is cued after the open.
  EXPECT_EQ(ShownFrame(*graph), 0);

  if (GetParam().exactSeeks) {
    for (int frame : {100, 249, 0, 37}) {
      ASSERT_EQ(graph->SetPosition(frame * kUnitsPerFrame), kS_OK);
      EXPECT_EQ(ShownFrame(*graph), frame) << "seek to frame " << frame;
      int64_t at = -1;
      ASSERT_EQ(graph->GetPosition(&at), kS_OK);
      EXPECT_EQ(at, frame * kUnitsPerFrame) << frame;
    }
    ASSERT_EQ(graph->SetPosition(40000000), kS_OK);  // 4000 ms
    EXPECT_EQ(ShownFrame(*graph), 100);
  } else {
    ASSERT_EQ(graph->SetPosition(40000000), kS_OK);
  }
  const int at = ShownFrame(*graph);
  ASSERT_GE(at, 0);
  ASSERT_EQ(graph->Step(1), kS_OK);
  EXPECT_EQ(ShownFrame(*graph), at + 1);
  ASSERT_EQ(graph->Step(1), kS_OK);
  EXPECT_EQ(ShownFrame(*graph), at + 2);
  if (GetParam().exactSeeks) {
    ASSERT_EQ(graph->Step(-1), kS_OK);
    EXPECT_EQ(ShownFrame(*graph), at + 1);
  }

  EXPECT_EQ(graph->SetRate(2.0), kS_OK);
  double rate = 0;
  graph->GetRate(&rate);
  EXPECT_EQ(rate, 2.0);
  for (double refused : {0.0, -1.0}) {
    EXPECT_EQ(graph->SetRate(refused), kE_INVALIDARG) << refused;
    graph->GetRate(&rate);
    EXPECT_EQ(rate, 2.0) << refused;
  }

  long volume = 1;
  if (GetParam().audio) {
    EXPECT_EQ(graph->SetVolume(kVolumeSilent), kS_OK);
    EXPECT_EQ(graph->GetVolume(&volume), kS_OK);
    EXPECT_EQ(volume, kVolumeSilent);
  } else {
    EXPECT_EQ(graph->SetVolume(kVolumeSilent), kE_NOTIMPL);
    EXPECT_EQ(graph->GetVolume(&volume), kE_NOTIMPL);
  }
}

TEST_P(GStreamerVideoGraphTest, TheEndOfTheStreamIsPostedAndPlayingAgainFromTheStartShowsEveryFrame) {
  const std::string path = testsupport::VideoClip(GetParam().format, 2);
  ASSERT_FALSE(path.empty());
  HRESULT hr = kE_FAIL;
  std::unique_ptr<VideoGraph> graph = OpenClip(path, &hr);
  ASSERT_TRUE(graph);
  std::vector<testwindows::Seen> seen;
  HWND window = testwindows::Make(testwindows::Logging(&seen, {kNotify}));
  graph->SetNotifyWindow(window, kNotify);
  VideoOutput output;
  graph->SetOutput(&output);
  ASSERT_EQ(graph->Run(), kS_OK);
  ASSERT_TRUE(WaitForEvent(*graph, kEC_COMPLETE));
  EXPECT_FALSE(seen.empty());
  // Every picture reached the output (the first, cued one twice at most).
  EXPECT_GE(output.Presented(), 50u);
  EXPECT_EQ(ShownFrame(*graph), 49);
  // Looping is a seek to the start while playing: the stream ends once more.
  ASSERT_EQ(graph->SetPosition(0), kS_OK);
  ASSERT_TRUE(WaitForEvent(*graph, kEC_COMPLETE));
  graph->SetNotifyWindow(nullptr, 0);
  graph->SetOutput(nullptr);
  DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Formats, GStreamerVideoGraphTest, ::testing::ValuesIn(testsupport::AllClipFormats()),
                         [](const ::testing::TestParamInfo<ClipInfo>& info) { return std::string(info.param.name); });

TEST(GStreamerVideoGraphFiles, FilesThatDoNotPlayAndSoundAlone) {
  ASSERT_TRUE(GStreamerVideoGraphs::Available());
  TempDir dir;
  dir.WriteFile("notes.avi", "This is a text file and no video at all.\n");
  // The MJPEG clip with its FourCC changed to one no decoder takes.
  const std::string mjpeg = testsupport::VideoClip(ClipFormat::MjpegAvi, 2);
  ASSERT_FALSE(mjpeg.empty());
  std::string bytes = TempDir::ReadFile(mjpeg);
  for (size_t at = bytes.find("MJPG"); at != std::string::npos; at = bytes.find("MJPG", at)) bytes.replace(at, 4, "ZQ9X");
  dir.WriteFile("odd.avi", bytes);
  dir.WriteFile("cut.avi", TempDir::ReadFile(mjpeg).substr(0, 3000));
  struct Case {
    std::string path;
    HRESULT hr;
    bool video;
  };
  const Case cases[] = {
      {dir / "missing.avi", kE_FAIL, false},
      {dir / "notes.avi", kVFW_E_UNKNOWN_FILE_TYPE, false},
      {dir / "odd.avi", kVFW_E_UNSUPPORTED_STREAM, false},
      {"/usr/share/sounds/alsa/Front_Center.wav", kS_OK, false},
  };
  for (const Case& c : cases) {
    HRESULT hr = 12345;
    std::unique_ptr<VideoGraph> graph = OpenClip(c.path, &hr);
    EXPECT_EQ(hr, c.hr) << c.path;
    EXPECT_EQ(graph != nullptr, c.hr >= 0) << c.path;
    if (graph) {
      EXPECT_FALSE(graph->HasVideo()) << c.path;
      EXPECT_TRUE(graph->HasAudio()) << c.path;
      EXPECT_EQ(graph->FrameCount(), 0) << c.path;
      EXPECT_GT(graph->Duration(), 10000000) << c.path;  // over a second
      std::vector<uint32_t> pixels;
      int w = 0, h = 0;
      EXPECT_EQ(graph->GetCurrentImage(pixels, &w, &h), kE_NOINTERFACE);
      EXPECT_EQ(graph->Step(1), kE_NOINTERFACE);
    }
  }
  // A file cut short opens or fails, but never hangs.
  HRESULT hr = kS_OK;
  std::unique_ptr<VideoGraph> cut = OpenClip(dir / "cut.avi", &hr);
  EXPECT_EQ(cut != nullptr, hr >= 0);
}

}  // namespace
