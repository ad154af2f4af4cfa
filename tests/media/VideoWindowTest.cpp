// The video window driven as the page and the scripts drive it, through the object's
// video commands: on the recording graphs for the states, end modes and what the player
// window is asked, and on GStreamer with clips made here for the totals, the still
// picture, seeks in both time formats and the errors of files that do not play.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "document/ObjectKind.h"
#include "document/PageObject.h"
#include "document/TimerIds.h"
#include "media/MediaFactory.h"
#include "media/VideoWindow.h"
#include "platform/services/GStreamerVideoGraph.h"
#include "platform/services/HeadlessVideoGraph.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"
#include "support/TempDir.h"
#include "support/TestDocumentHost.h"
#include "support/VideoClips.h"

namespace {

using testsupport::TempDir;

// Error codes are negative as int; the cast prints their bit pattern, so E_FAIL reads "80004005".
std::string Hex(int v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(v));
  return text;
}

// The player window: a real (headless) window as the parent, and a log of what the
// video asks of it.
class VideoPlayer : public testsupport::TestPlayerWindow {
 public:
  VideoPlayer() {
    WNDCLASS wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "VideoTestPlayer";
    RegisterClass(&wc);
    // The parent has to be visible itself, because IsWindowVisible is true for a child only when
    // its parents are visible too.
    m_hWnd = CreateWindowEx(0, "VideoTestPlayer", "player", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                            nullptr, nullptr);
  }
  ~VideoPlayer() override { DestroyWindow(m_hWnd); }
  void PublishVideoTotals(CPageObject*, BOOL bBlank) override { log.push_back(bBlank ? "totals blank" : "totals"); }
  void PublishVideoPosition(CPageObject*, BOOL bBlank) override {
    log.push_back(bBlank ? "position blank" : "position");
  }
  void SetCurrentVideo(CPageObject* o) override {
    current = o;
    log.push_back(o ? "current" : "no current");
  }
  // The entry is logged before the callback runs, so the log has it even when the callback closes
  // the video. onAction lets a test play the part of a script.
  void PerformVideoAction(int code, CPageObject* o) override {
    log.push_back("action " + std::to_string(code));
    if (onAction) onAction(code, o);
  }
  void ReportMediaError(int code) override { log.push_back("error " + Hex(code)); }
  // Entering and leaving add up here, so 0 at the end of a test means that each entry was matched
  // by a leave.
  void CountFullScreenVideo(int delta) override { fullScreen += delta; }
  void ForgetPressedObject() override { log.push_back("forget"); }
  std::vector<std::string> log;
  CPageObject* current = nullptr;
  int fullScreen = 0;
  std::function<void(int, CPageObject*)> onAction;
};

// Dispatches until the queue is empty. Tests call it after Complete() or Fail() on a graph, before
// they look at what the window made of the event.
void Drain() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// Works on its own copy, so calls can be nested to drop several entries while the player's log
// stays whole.
std::vector<std::string> Without(std::vector<std::string> log, const std::string& entry) {
  std::erase(log, entry);
  return log;
}

class VideoWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallMediaFactory();
    // The content does not matter to the headless graph, but the file has to exist: a missing one
    // leaves the window without a file.
    dir.WriteFile("clip.avi", "x");
    path = platform::UnixToWindows(dir / "clip.avi");
    video.m_nKind = OBJ_VIDEO;
    video.m_strName = "V";
    // An empty rectangle with only a corner, so the window's size has to come from the video.
    video.m_rect = RECT{10, 20, 10, 20};
    video.m_strText = path;
    video.m_nOption6 = 1000;
  }
  void TearDown() override { SetObjectHelperFactory(nullptr); }

  // Null once the video is closed. Fetch it again after each command or drained event instead of
  // keeping the pointer, as either may destroy the window.
  CVideoWnd* Window() { return static_cast<CVideoWnd*>(video.m_pVideoWnd.get()); }
  platform::HeadlessVideoGraph* Graph() { return platform::DefaultVideoGraphs().Last(); }
  // The type behind arg depends on the code, and the compiler cannot check it: a std::string for
  // 0, an int for 5 and 6, a double for 7 to 9, two ints for 11, a BYTE for 12 to 15 and a BOOL
  // for 16. Codes 9 and 11 write their result back through it.
  int Command(int code, void* arg = nullptr) { return video.VideoCommand(code, &player, arg); }

  TempDir dir;
  std::string path;
  CPageObject video;
  VideoPlayer player;
};

// Plays one clip to its end under each value of m_nOption3. Mode 0 stays on the ended video, 1
// goes back to stopped, 2 closes the window, and 3 hides it and performs action 3. Mode 4 performs
// 5 and 6 on the way into playing and 8 at the end; larger values such as 7 count as 4.
TEST_F(VideoWindowTest, PlayLoadsTheObjectsFileAndEachEndModeEndsAsItSays) {
  struct Case {
    int option3;
    int stateAfter;  // -1: the window is gone
    std::vector<std::string> actions;
  };
  const Case cases[] = {
      {0, IVideoWindow::kEnded, {}},
      {1, IVideoWindow::kStopped, {}},
      {2, -1, {}},
      {3, IVideoWindow::kEnded, {"action 3"}},
      {4, IVideoWindow::kEnded, {"action 5", "action 6", "action 8"}},
      {7, IVideoWindow::kEnded, {"action 5", "action 6", "action 8"}},
  };
  for (const Case& c : cases) {
    // Dropping the last case's window makes the play command load the file afresh. The hidden flag
    // is set so that the check for 0 below proves that playing cleared it.
    video.m_pVideoWnd.reset();
    video.m_bHidden = 1;
    video.m_nOption3 = c.option3;
    player.log.clear();
    player.m_timers.clear();
    player.m_killedTimers.clear();
    ASSERT_EQ(Command(1), 1) << c.option3;
    ASSERT_TRUE(Window()) << c.option3;
    EXPECT_EQ(Window()->GetEndMode(), c.option3 <= 3 ? c.option3 : 4);
    EXPECT_EQ(Window()->GetPlaybackState(), IVideoWindow::kPlaying) << c.option3;
    EXPECT_EQ(video.m_bHidden, 0) << c.option3;
    EXPECT_TRUE(IsWindowVisible(Window()->GetSafeHwnd())) << c.option3;
    // The window takes the video's own size at its corner.
    EXPECT_EQ(Window()->GetRect().right, 10 + 320) << c.option3;
    EXPECT_EQ(GetDlgCtrlID(Window()->GetSafeHwnd()), CVideoWnd::kControlId);
    EXPECT_EQ(player.current, &video);
    ASSERT_FALSE(player.m_timers.empty());
    EXPECT_EQ(player.m_timers.back(), (std::pair<UINT, UINT>{doctimers::kVideoTime, 500}));
    // Cleared after the start, so that the count below sees only timers killed by the end of the
    // clip.
    player.m_killedTimers.clear();
    Graph()->Complete();
    Drain();
    std::vector<std::string> actions;
    for (const std::string& e : player.log)
      if (e.rfind("action", 0) == 0) actions.push_back(e);
    EXPECT_EQ(actions, c.actions) << c.option3;
    if (c.stateAfter < 0) {
      EXPECT_FALSE(video.m_pVideoWnd) << c.option3;
      // Closing at the end also hides the object again and tells the player that no video is
      // current.
      EXPECT_EQ(video.m_bHidden, 1);
      EXPECT_EQ(player.current, nullptr);
      continue;
    }
    ASSERT_TRUE(Window()) << c.option3;
    EXPECT_EQ(Window()->GetPlaybackState(), c.stateAfter) << c.option3;
    EXPECT_EQ(IsWindowVisible(Window()->GetSafeHwnd()) != 0, c.option3 != 3) << c.option3;
    // Of the modes that keep their window, only mode 1 kills the time timer; mode 2 has already
    // left the loop body.
    const bool killed = std::count(player.m_killedTimers.begin(), player.m_killedTimers.end(), doctimers::kVideoTime);
    EXPECT_EQ(killed, c.option3 == 1) << c.option3;
  }
}

// The expected list, step by step: the first play gives 5 and 6, pausing and resuming give
// nothing, the first stop gives 7 and the second nothing. Loading again, even the same file, lets
// the next play give 5 and 6 once more.
TEST_F(VideoWindowTest, EndScriptsOfModeFourRunOncePerLoadAndStartAndTheStopRunsItsOwn) {
  video.m_nOption3 = 4;
  ASSERT_EQ(Command(1), 1);
  Command(2);  // pause
  EXPECT_EQ(Window()->GetPlaybackState(), IVideoWindow::kPaused);
  Command(2);  // resume: no new start
  EXPECT_EQ(Window()->GetPlaybackState(), IVideoWindow::kPlaying);
  Command(3);
  EXPECT_EQ(Window()->GetPlaybackState(), IVideoWindow::kStopped);
  Command(3);  // stopped already
  std::string load = path;
  Command(0, &load);
  Command(1);
  std::vector<std::string> actions;
  for (const std::string& e : player.log)
    if (e.rfind("action", 0) == 0) actions.push_back(e);
  EXPECT_EQ(actions, (std::vector<std::string>{"action 5", "action 6", "action 7", "action 5", "action 6"}));
}

// Action 8 is performed while the window is still dealing with the end of the clip, so the window
// is destroyed from within its own handling. Code that runs after the action must not touch the
// window any more.
TEST_F(VideoWindowTest, AnEndScriptThatClosesTheVideoLeavesNothingBehind) {
  video.m_nOption3 = 4;
  // The end script closes the video, as a script's VideoClose does.
  player.onAction = [&](int code, CPageObject* o) {
    if (code == 8) o->VideoCommand(4, &player, nullptr);
  };
  ASSERT_EQ(Command(1), 1);
  Graph()->Complete();
  Drain();
  EXPECT_FALSE(video.m_pVideoWnd);
  // The graph has to go with the window; none may be left alive.
  EXPECT_EQ(Graph(), nullptr);
}

TEST_F(VideoWindowTest, LoopingPlaysAgainFromTheStart) {
  video.m_nOption5 = 1;
  ASSERT_EQ(Command(1), 1);
  // Forgets the calls of the first start, so the list compared below holds just what the loop did:
  // back to position 0, then run, without passing through the ended state.
  platform::DefaultVideoGraphs().m_calls.clear();
  Graph()->Complete();
  Drain();
  EXPECT_EQ(Window()->GetPlaybackState(), IVideoWindow::kPlaying);
  EXPECT_TRUE(Graph()->IsRunning());
  EXPECT_EQ(platform::DefaultVideoGraphs().m_calls, (std::vector<std::string>{"position 0", "run"}));
  // Code 13 with 0 turns looping off while the clip plays, and the next completion then ends it as
  // usual.
  BYTE off = 0;
  Command(13, &off);
  Graph()->Complete();
  Drain();
  EXPECT_EQ(Window()->GetPlaybackState(), IVideoWindow::kEnded);
}

TEST_F(VideoWindowTest, ClosingAFullScreenVideoLeavesFullScreenFirst) {
  video.m_nOption2 = 1;  // plays full screen
  ASSERT_EQ(Command(1), 1);
  EXPECT_TRUE(Window()->IsFullScreen());
  EXPECT_EQ(player.fullScreen, 1);
  // The handle is kept because the window object is gone after the close, when the test still has
  // to ask whether the full-screen window exists.
  HWND full = Window()->GetFullScreenWindow();
  ASSERT_NE(full, nullptr);
  RECT r;
  GetWindowRect(full, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  // The page stop closes every video without a player window of its own.
  EXPECT_EQ(video.VideoCommand(4, nullptr, nullptr), 1);
  EXPECT_FALSE(video.m_pVideoWnd);
  EXPECT_EQ(player.fullScreen, 0);
  EXPECT_FALSE(IsWindow(full));
}

// Only the release leaves full screen; the press is swallowed. The player is then asked to forget
// its pressed object, so that the release does not complete a click on something underneath.
TEST_F(VideoWindowTest, AReleaseOnTheFullScreenPictureLeavesFullScreenAndIsNoClick) {
  ASSERT_EQ(Command(1), 1);
  BYTE on = 1;
  Command(12, &on);
  HWND full = Window()->GetFullScreenWindow();
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(SendMessage(full, WM_LBUTTONDOWN, 0, 0), 0);
  EXPECT_TRUE(Window()->IsFullScreen());
  SendMessage(full, WM_LBUTTONUP, 0, 0);
  EXPECT_FALSE(Window()->IsFullScreen());
  EXPECT_EQ(player.fullScreen, 0);
  EXPECT_EQ(player.log.back(), "forget");
  // A release on the window in its place is no click either, and leaves nothing.
  EXPECT_EQ(SendMessage(Window()->GetSafeHwnd(), WM_LBUTTONUP, 0, 0), 0);
  EXPECT_EQ(player.fullScreen, 0);
}

TEST_F(VideoWindowTest, SoundAloneStaysHiddenAndHasNoEvents) {
  platform::HeadlessVideoGraphs::Media sound;
  // A size of 0 by 0 is how the recorded media says that it has no picture.
  sound.size = SIZE{0, 0};
  // The media are looked up by Unix path, although the object itself holds the Windows form.
  platform::DefaultVideoGraphs().m_media[dir / "clip.avi"] = sound;
  video.m_nOption3 = 4;
  ASSERT_EQ(Command(1), 1);
  EXPECT_FALSE(Window()->HasPicture());
  EXPECT_FALSE(IsWindowVisible(Window()->GetSafeHwnd()));
  VideoInfo info;
  EXPECT_TRUE(video.GetVideoInfo(info, TRUE));
  EXPECT_EQ(info.nSeconds, 10u);
  EXPECT_EQ(info.nFrames, 0u);
  Graph()->Complete();
  Drain();
  // The completion is ignored for sound alone: the state stays at playing, and no action 8 appears
  // in the log although mode 4 is set.
  EXPECT_EQ(Window()->GetPlaybackState(), IVideoWindow::kPlaying);
  EXPECT_EQ(Without(Without(player.log, "action 5"), "action 6"),
            (std::vector<std::string>{"current", "position"}));
}

TEST_F(VideoWindowTest, MissingFilesChangeNothingAndErrorsWhilePlayingAreReported) {
  std::string missing = platform::UnixToWindows(dir / "none.avi");
  // The 1 says that the command was carried out, not that a file was opened. A missing file shows
  // only in the state, with no error and no totals sent to the player.
  ASSERT_EQ(Command(0, &missing), 1);
  EXPECT_EQ(Window()->GetPlaybackState(), IVideoWindow::kNoFile);
  EXPECT_TRUE(player.log.empty());
  // An empty name asks the player window for a file; none chosen is a missing file too.
  std::string none;
  Command(0, &none);
  EXPECT_EQ(Window()->GetPlaybackState(), IVideoWindow::kNoFile);
  // With no file in the window, play falls back on the object's own file, which does exist, so
  // there is a graph that can fail.
  ASSERT_EQ(Command(1), 1);
  Graph()->Fail(platform::kE_FAIL);
  Drain();
  EXPECT_EQ(player.log.back(), "error 80004005");
  EXPECT_EQ(Window()->GetPlaybackState(), IVideoWindow::kStopped);
}

TEST_F(VideoWindowTest, APathLongerThanTheOldLimitIsKeptWhole) {
  std::string folder;
  // Six folders of 60 letters and a slash make 366 characters before the file name, while each
  // single name stays within what a file system allows.
  for (int i = 0; i < 6; ++i) folder += std::string(60, static_cast<char>('a' + i)) + "/";
  dir.WriteFile(folder + "clip.avi", "x");
  const std::string longPath = platform::UnixToWindows(dir / (folder + "clip.avi"));
  ASSERT_GT(longPath.size(), 300u);
  std::string load = longPath;
  ASSERT_EQ(Command(0, &load), 1);
  EXPECT_EQ(Window()->GetFile(), longPath);
  EXPECT_EQ(Window()->GetPlaybackState(), IVideoWindow::kCued);
  // The graph is opened with the Unix path, while GetFile() gives back the Windows path just as it
  // was passed in.
  EXPECT_EQ(platform::DefaultVideoGraphs().m_calls.front(), "open " + dir / (folder + "clip.avi"));
  VideoInfo info;
  ASSERT_TRUE(video.GetVideoInfo(info, TRUE));
  // The name in the info is the file's without its folder and extension.
  EXPECT_EQ(info.strName, "clip");
}

// Positions reach the graph in units of 100 ns, so milliseconds are multiplied by 10000: 5000
// becomes 50000000. Code 6 moves relative to the current place, 5 s less 2 s giving 30000000. A
// negative target becomes 0, and the largest int gives 21474836470000, which needs 64-bit
// arithmetic.
TEST_F(VideoWindowTest, SeeksAndRatesFromScriptsSaturate) {
  ASSERT_EQ(Command(1), 1);
  Command(2);
  auto& calls = platform::DefaultVideoGraphs().m_calls;
  struct Case {
    int code;
    int value;
    std::string call;
  };
  const Case cases[] = {
      {5, 5000, "position 50000000"},
      {6, -2000, "position 30000000"},  // from 5 s
      {5, -20, "position 0"},
      {5, 2147483647, "position 21474836470000"},
  };
  for (const Case& c : cases) {
    // The table is const and Command takes a plain void pointer, so each value is passed through a
    // copy.
    int v = c.value;
    calls.clear();
    Command(c.code, &v);
    ASSERT_FALSE(calls.empty()) << c.value;
    EXPECT_EQ(calls.front(), c.call) << c.value;
  }
  BYTE frames = 1;
  Command(15, &frames);
  EXPECT_TRUE(Window()->IsFrameFormat());
  // At 25 frames a second frame 100 lies at 4 s, which is 40000000 units.
  int frame = 100;
  calls.clear();
  Command(5, &frame);
  EXPECT_EQ(calls.front(), "position 40000000");
  // A rate of 0 is refused with E_INVALIDARG (80070057), and reading the rate back shows that the
  // old 1.0 still stands.
  double rate = 0.0;
  player.log.clear();
  Command(7, &rate);
  EXPECT_EQ(player.log, (std::vector<std::string>{"error 80070057"}));
  Command(9, &rate);
  EXPECT_EQ(rate, 1.0);
  // Code 8 adds to the rate where 7 sets it, so 0.5 on top of 1.0 reads back as 1.5.
  rate = 0.5;
  Command(8, &rate);
  Command(9, &rate);
  EXPECT_EQ(rate, 1.5);
}

// ---- on GStreamer ----

class VideoWindowClips : public VideoWindowTest, public ::testing::WithParamInterface<testsupport::ClipInfo> {
 protected:
  // The base sets up the object and its path first; then the GStreamer source replaces the
  // headless one for every graph made from here on. Graph() of the base still looks at the
  // headless source, so these tests go through Window()->Graph().
  void SetUp() override {
    VideoWindowTest::SetUp();
    ASSERT_TRUE(platform::GStreamerVideoGraphs::Available());
    platform::SetVideoGraphs(&graphs);
  }
  // The order matters: the window goes first because its graph came from graphs, then the default
  // source is put back before the graphs member is destroyed.
  void TearDown() override {
    video.m_pVideoWnd.reset();
    platform::SetVideoGraphs(nullptr);
    VideoWindowTest::TearDown();
  }
  // The clips carry their frame number in the picture itself, so this tells which frame is really
  // shown and not just which one the position claims. Without a window, a graph or an image it
  // gives -2.
  int ShownFrame() {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!Window() || !Window()->Graph() || Window()->Graph()->GetCurrentImage(pixels, &w, &h) != 0) return -2;
    return testsupport::ReadFrameNumber(pixels.data(), w, h, w * 4);
  }
  platform::GStreamerVideoGraphs graphs{platform::GStreamerVideoGraphs::Sinks::Unsynchronised};
};

// Takes a ten-second clip of 250 frames through load, seeks and a single step. Formats without
// exact seeks get a tolerance of one second or 25 frames for the totals, and their positions after
// a seek are not compared.
TEST_P(VideoWindowClips, TotalsStillAndPositionsInBothFormats) {
  const std::string clip = testsupport::VideoClip(GetParam().format, 10);
  ASSERT_FALSE(clip.empty());
  std::string load = platform::UnixToWindows(clip);
  ASSERT_EQ(Command(0, &load), 1);
  EXPECT_EQ(player.log, (std::vector<std::string>{"totals"}));
  ASSERT_EQ(Window()->GetPlaybackState(), IVideoWindow::kCued);
  EXPECT_TRUE(Window()->ShowsStill());
  VideoInfo info;
  ASSERT_TRUE(video.GetVideoInfo(info, TRUE));
  EXPECT_EQ(info.strName, std::string(GetParam().name) + "-10s");
  EXPECT_NEAR(info.nSeconds, 10, GetParam().exactSeeks ? 0 : 1);
  EXPECT_NEAR(info.nFrames, 250, GetParam().exactSeeks ? 1 : 25);
  // The still is frame 0, and the object's rectangle the video's own size.
  const ImageSlot& still = video.m_images[0];
  ASSERT_EQ(still.m_nWidth, 640);
  ASSERT_EQ(still.m_nHeight, 480);
  std::vector<uint32_t> bgrx(640 * 480);
  // The still has three bytes a pixel and no gaps between rows. The first byte goes to bits 16 to
  // 23 and the third to the lowest, which gives the 32-bit layout that the frame reader takes.
  for (size_t i = 0; i < bgrx.size(); ++i)
    bgrx[i] = still.m_bits[i * 3 + 2] | still.m_bits[i * 3 + 1] << 8 | still.m_bits[i * 3] << 16;
  // (GStreamer shows the system stream's first pictures late: there it is the picture cued.)
  const int cued = ShownFrame();
  EXPECT_EQ(testsupport::ReadFrameNumber(bgrx.data(), 640, 480, 640 * 4), GetParam().exactSeeks ? 0 : cued);
  EXPECT_EQ(video.m_rect.right - video.m_rect.left, 640);
  EXPECT_EQ(video.m_rect.bottom - video.m_rect.top, 480);
  int size[2] = {0, 0};
  Command(11, size);
  EXPECT_EQ(size[0], 640);
  EXPECT_EQ(size[1], 480);

  int ms = 4000;
  Command(5, &ms);
  // FALSE asks for the position where TRUE asked for the totals. Only the field of the current
  // format is filled: frames are 0 while seeking by time, and seconds are 0 after the change to
  // frames.
  ASSERT_TRUE(video.GetVideoInfo(info, FALSE));
  EXPECT_EQ(info.nFrames, 0u);
  if (GetParam().exactSeeks) {
    EXPECT_EQ(info.nSeconds, 4u);
    // 4 s at 25 frames a second is frame 100.
    EXPECT_EQ(ShownFrame(), 100);
  }
  BYTE frames = 1;
  Command(15, &frames);
  int frame = 200;
  Command(5, &frame);
  ASSERT_TRUE(video.GetVideoInfo(info, FALSE));
  if (GetParam().exactSeeks) {
    EXPECT_EQ(info.nFrames, 200u);
    EXPECT_EQ(ShownFrame(), 200);
  }
  EXPECT_EQ(info.nSeconds, 0u);
  BOOL forward = TRUE;
  // The step is measured from the frame really shown, so the check also holds for formats whose
  // seek did not land exactly on 200.
  const int before = ShownFrame();
  Command(16, &forward);
  EXPECT_EQ(ShownFrame(), before + 1);
  EXPECT_EQ(Window()->GetPlaybackState(), IVideoWindow::kPaused);
  // Mute does nothing to a file without sound.
  BYTE on = 1;
  Command(14, &on);
  EXPECT_EQ(Window()->IsMuted(), GetParam().audio ? TRUE : FALSE);
  // Still the single entry from the load: seeking, changing the format, stepping and muting a cued
  // video publish nothing.
  EXPECT_EQ(player.log, (std::vector<std::string>{"totals"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoWindowClips, ::testing::ValuesIn(testsupport::AllClipFormats()),
                         [](const ::testing::TestParamInfo<testsupport::ClipInfo>& info) {
                           // The name becomes part of the test's name, so it has to be unique and
                           // made of letters, digits and underscores, as GoogleTest demands.
                           return std::string(info.param.name);
                         });

TEST_F(VideoWindowTest, FilesThatDoNotPlayReportTheirErrors) {
  platform::GStreamerVideoGraphs graphs(platform::GStreamerVideoGraphs::Sinks::Unsynchronised);
  platform::SetVideoGraphs(&graphs);
  dir.WriteFile("notes.avi", "No video in here.\n");
  std::string bytes = TempDir::ReadFile(testsupport::VideoClip(testsupport::ClipFormat::MjpegAvi, 2));
  // Replaces the codec code wherever it occurs with one that no decoder knows. The new code is
  // also four bytes long, so the offsets and sizes inside the AVI stay right and only the decoding
  // can fail.
  for (size_t at = bytes.find("MJPG"); at != std::string::npos; at = bytes.find("MJPG", at)) bytes.replace(at, 4, "ZQ9X");
  dir.WriteFile("odd.avi", bytes);
  const std::pair<std::string, std::string> cases[] = {
      {"notes.avi", "error 80040240"},
      {"odd.avi", "error 80040265"},
  };
  for (const auto& [name, error] : cases) {
    player.log.clear();
    std::string load = platform::UnixToWindows(dir / name);
    ASSERT_EQ(Command(0, &load), 1);
    // The load returns 0 all the same: the totals go out, the window has no file.
    EXPECT_EQ(player.log, (std::vector<std::string>{error, "totals"})) << name;
    EXPECT_EQ(Window()->GetPlaybackState(), IVideoWindow::kNoFile) << name;
    EXPECT_FALSE(Window()->HasGraph());
  }
  // The window must let go of its graph before the local graphs object ends with this function.
  video.m_pVideoWnd.reset();
  platform::SetVideoGraphs(nullptr);
}

}  // namespace
