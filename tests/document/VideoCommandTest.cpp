// The object's video commands over a fake video window that logs what it is told: when
// the window is made, and each code's gates and order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "document/ObjectHelpers.h"
#include "document/ObjectKind.h"
#include "document/PageObject.h"
#include "document/TimerIds.h"
#include "support/TestDocumentHost.h"

namespace {

using Log = std::vector<std::string>;

// Edges in the order left, top, right, bottom, not a size: "10,20,110,100" is a rectangle 100 wide
// and 80 high at (10, 20).
std::string Str(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The calls that act on the window add a line to the log, while the queries and SetVisibleRegion
// stay silent, so an expected log lists effects in their order and not how often the object
// looked. The tests set the state fields directly to put the window into a situation.
struct LoggingVideo : IVideoWindow {
  explicit LoggingVideo(Log* log) : m_pLog(log) {}
  BOOL HasWindow() const override { return TRUE; }
  void SetVisibleRegion(HRGN, int, int) override {}
  void Show(BOOL b) override { m_pLog->push_back(b ? "show" : "hide"); }
  BOOL ShowsStill() const override { return FALSE; }
  BOOL GetShapeRegion(HRGN) const override { return FALSE; }
  int GetPlaybackState() const override { return m_nState; }
  BOOL HasGraph() const override { return m_bGraph; }
  // A result other than 0 leaves state, graph and rectangle as they were. Success cues the file
  // and gives the rectangle 64 x 48 from its top-left corner, so one collapsed to 10,20,10,20
  // becomes 10,20,74,68.
  int Load(const std::string& path, BOOL bGrab) override {
    m_pLog->push_back("load " + path + (bGrab ? " grab" : ""));
    if (m_nLoadResult == 0) {
      m_nState = kCued;
      m_bGraph = TRUE;
      m_rect.right = m_rect.left + 64;
      m_rect.bottom = m_rect.top + 48;
    }
    return m_nLoadResult;
  }
  // Needs a graph as well, so there is no picture before a load; m_bPicture FALSE then stands for
  // a file with sound alone.
  BOOL HasPicture() const override { return m_bGraph && m_bPicture; }
  void Play() override {
    m_pLog->push_back("play");
    m_nState = kPlaying;
  }
  // Logged only: the playback state stays as it was, unlike after Play and Stop.
  void TogglePause() override { m_pLog->push_back("pause"); }
  // The state changes too, which lets a second stop command find the video stopped already.
  void Stop() override {
    m_pLog->push_back("stop");
    m_nState = kStopped;
  }
  void Seek(int64_t v, BOOL rel, BOOL step) override {
    m_pLog->push_back("seek " + std::to_string(v) + (rel ? " by" : " to") + (step ? " step" : ""));
  }
  void SetSize(int w, int h) override { m_pLog->push_back("size " + std::to_string(w) + "x" + std::to_string(h)); }
  // Fixed, whatever SetSize was told, and unlike the object's 100 x 80, so a test can tell which
  // of the two sizes was answered.
  SIZE GetWindowSize() const override { return SIZE{64, 48}; }
  void SetFullScreen(BOOL b) override { m_pLog->push_back(b ? "full screen" : "no full screen"); }
  RECT GetRect() const override { return m_rect; }
  void SetRect(const RECT& r) override {
    m_rect = r;
    m_pLog->push_back("rect " + Str(r));
  }
  int GetEndMode() const override { return m_nEndMode; }
  void BeginClose() override { m_pLog->push_back("closing"); }
  // Not owned: the log belongs to the fixture and must outlive the window.
  Log* m_pLog;
  int m_nState = kNoFile;
  BOOL m_bGraph = FALSE;
  BOOL m_bPicture = TRUE;
  int m_nLoadResult = 0;
  int m_nEndMode = 0;
  RECT m_rect{0, 0, 0, 0};
};

// Registers itself for its own lifetime, so objects get their video windows from here as long as
// the factory exists. The other helpers are not needed and come back null.
struct VideoFactory : IObjectHelperFactory {
  explicit VideoFactory(Log* log) : m_pLog(log) { SetObjectHelperFactory(this); }
  ~VideoFactory() override { SetObjectHelperFactory(nullptr); }
  std::unique_ptr<IScrollTextBox> CreateScrollTextBox() override { return nullptr; }
  std::unique_ptr<ITextField> CreateTextField(const std::string&) override { return nullptr; }
  std::unique_ptr<IEffectGenerator> CreateEffect(const EffectSetup&) override { return nullptr; }
  std::unique_ptr<IVideoWindow> CreateVideoWindow(CPageObject& o, IPlayerWindow*) override {
    m_pLog->push_back("create " + o.m_strName);
    auto video = std::make_unique<LoggingVideo>(m_pLog);
    // Set directly and not through SetRect, so that making the window logs nothing but its
    // "create" line.
    video->m_rect = o.m_rect;
    // The caller gets the ownership; this pointer dangles once the object drops its window, until
    // the next one is made.
    last = video.get();
    return video;
  }
  Log* m_pLog;
  LoggingVideo* last = nullptr;
};

// A player window that logs the video's calls into the same log; its expressions are
// sums of two numbers written "a+b".
struct Player : testsupport::TestPlayerWindow {
  explicit Player(Log* log) : m_pLog(log) {}
  // The prefix shows in the log whether a path went through the player: playing loads "expanded
  // clip.avi", the load command its argument "a.avi" unchanged.
  std::string ExpandPathMacros(const std::string& path) override { return "expanded " + path; }
  void InvalidateRect(const RECT& r, BOOL) override { m_pLog->push_back("invalidate " + Str(r)); }
  void TakeFocus() override { m_pLog->push_back("focus"); }
  void KillTimer(UINT id) override { m_pLog->push_back("kill " + std::to_string(id)); }
  void PublishVideoTotals(CPageObject*, BOOL blank) override { m_pLog->push_back(blank ? "totals blank" : "totals"); }
  void PublishVideoPosition(CPageObject*, BOOL blank) override {
    m_pLog->push_back(blank ? "position blank" : "position");
  }
  void SetCurrentVideo(CPageObject* o) override { m_pLog->push_back(o ? "current" : "no current"); }
  void PerformVideoAction(int code, CPageObject*) override { m_pLog->push_back("action " + std::to_string(code)); }
  // Splits at the first plus: "30+20" gives 50. Text without a plus is read as one number.
  double EvaluateExpression(const std::string& text) override {
    const size_t plus = text.find('+');
    return plus == std::string::npos ? std::atof(text.c_str())
                                     : std::atof(text.substr(0, plus).c_str()) + std::atof(text.substr(plus + 1).c_str());
  }
  void UpdateNow() override { m_pLog->push_back("update"); }
  Log* m_pLog;
};

// The order of the members matters: the log comes first because factory and player keep its
// address, and the object comes last so that it is destroyed first, its window going while log and
// factory still exist.
class VideoCommand : public testing::Test {
 protected:
  void SetUp() override {
    o.m_nKind = OBJ_VIDEO;
    o.m_strName = "V";
    o.m_strText = "clip.avi";
    o.m_rect = RECT{10, 20, 110, 100};
  }
  // Makes the window (through a command that does nothing to it) and clears the log.
  LoggingVideo& Made() {
    // Makes a window only if the object has none. Without a reset before it, the same window comes
    // back with its fields as last set.
    o.VideoCommand(17, &player, nullptr);
    log.clear();
    return *factory.last;
  }
  Log log;
  VideoFactory factory{&log};
  Player player{&log};
  CPageObject o;
};

TEST_F(VideoCommand, TheFirstCommandWithAPlayerWindowMakesTheWindow) {
  EXPECT_EQ(o.VideoCommand(1, nullptr, nullptr), 0);
  EXPECT_TRUE(log.empty());
  // The return value tells whether the code is known, not whether a window was made: the "create
  // V" below comes from this call.
  EXPECT_EQ(o.VideoCommand(18, &player, nullptr), 0);  // made, but no such code
  EXPECT_EQ(log.front(), "create V");
  EXPECT_EQ(o.VideoCommand(17, &player, nullptr), 1);
  CPageObject text;
  text.m_nKind = OBJ_TEXT;
  EXPECT_EQ(text.VideoCommand(1, &player, nullptr), 0);
  EXPECT_FALSE(text.m_pVideoWnd);
}

TEST_F(VideoCommand, LoadCollapsesToTheCornerAndPublishesOnlyWhatLoaded) {
  for (int result : {0, -1}) {
    LoggingVideo& v = Made();
    v.m_nLoadResult = result;
    std::string path = "a.avi";
    o.m_rect = RECT{10, 20, 110, 100};
    // The window is collapsed to its corner before loading, and the object takes over its
    // rectangle afterwards: 64 x 48 after success, still empty after a failure. The old area is
    // repainted either way.
    o.VideoCommand(0, &player, &path);
    const Log loaded = {"rect 10,20,10,20", "load a.avi grab", "totals", "invalidate 10,20,110,100"};
    const Log failed = {"rect 10,20,10,20", "load a.avi grab", "invalidate 10,20,110,100"};
    EXPECT_EQ(log, result == 0 ? loaded : failed) << result;
    EXPECT_EQ(Str(o.m_rect), result == 0 ? "10,20,74,68" : "10,20,10,20");
    // The next round needs a new window, without the graph and state this load left.
    o.m_pVideoWnd.reset();
  }
  // A video that was playing plays again and shows; the old and new rectangles are
  // repainted.
  o.m_rect = RECT{10, 20, 110, 100};
  LoggingVideo& v = Made();
  // The fake's Load sets the state to cued, so the "play" expected below can come only from a
  // state read before loading.
  v.m_nState = IVideoWindow::kPlaying;
  v.m_bGraph = TRUE;
  std::string path = "b.avi";
  o.VideoCommand(0, &player, &path);
  EXPECT_EQ(log, (Log{"rect 10,20,10,20", "load b.avi grab", "totals", "play", "show", "invalidate 10,20,110,100"}));
}

// A file is loaded only when there is no graph, and without the grab that the load command asks
// for. Totals, focus or full screen, and showing need a picture; an ended video is stopped before
// it plays again.
TEST_F(VideoCommand, PlayLoadsTheObjectsFileThenPlaysAndShows) {
  struct Case {
    const char* name;
    int state;
    BOOL graph;
    int option2;
    BOOL picture;
    Log log;
  };
  const Case cases[] = {
      {"first play", IVideoWindow::kNoFile, FALSE, 0, TRUE,
       {"load expanded clip.avi", "totals", "current", "position", "play", "focus", "show"}},
      {"full screen", IVideoWindow::kNoFile, FALSE, 1, TRUE,
       {"load expanded clip.avi", "totals", "current", "position", "play", "full screen", "show"}},
      {"sound alone", IVideoWindow::kNoFile, FALSE, 0, FALSE, {"load expanded clip.avi", "current", "position", "play"}},
      {"ended", IVideoWindow::kEnded, TRUE, 0, TRUE, {"stop", "current", "position", "play", "focus", "show"}},
      {"playing", IVideoWindow::kPlaying, TRUE, 0, TRUE, {}},
      {"closing", IVideoWindow::kClosing, TRUE, 0, TRUE, {}},
  };
  for (const Case& c : cases) {
    o.m_pVideoWnd.reset();
    o.m_nOption2 = c.option2;
    // Starts hidden, so that the check at the end sees whether playing showed the object. It stays
    // 1 for sound alone and where the command did nothing.
    o.m_bHidden = 1;
    LoggingVideo& v = Made();
    v.m_nState = c.state;
    v.m_bGraph = c.graph;
    v.m_bPicture = c.picture;
    EXPECT_EQ(o.VideoCommand(1, &player, nullptr), 1);
    EXPECT_EQ(log, c.log) << c.name;
    EXPECT_EQ(o.m_bHidden, c.log.empty() || !c.picture ? 1 : 0) << c.name;
  }
}

TEST_F(VideoCommand, StopRunsTheStopScriptOfEndModeFourOnly) {
  for (int mode : {0, 4}) {
    o.m_pVideoWnd.reset();
    LoggingVideo& v = Made();
    v.m_nEndMode = mode;
    v.m_nState = IVideoWindow::kPlaying;
    v.m_bGraph = TRUE;
    o.VideoCommand(3, &player, nullptr);
    EXPECT_EQ(log, mode == 4 ? (Log{"stop", "action 7"}) : (Log{"stop"})) << mode;
    log.clear();
    // Neither the stop nor the action of mode 4 may come a second time.
    o.VideoCommand(3, &player, nullptr);  // stopped already
    EXPECT_TRUE(log.empty()) << mode;
  }
}

// The order is part of the test: full screen is left before the window closes and hides, and the
// player's displays are blanked only after the update. The object then has no window and is
// hidden.
TEST_F(VideoCommand, CloseLeavesFullScreenAndTellsThePlayer) {
  Made();
  EXPECT_EQ(o.VideoCommand(4, &player, nullptr), 1);
  EXPECT_EQ(log, (Log{"no full screen", "closing", "hide", "update", "totals blank", "position blank", "no current",
                      "kill " + std::to_string(doctimers::kVideoTime)}));
  EXPECT_FALSE(o.m_pVideoWnd);
  EXPECT_EQ(o.m_bHidden, 1);
}

// Each part is evaluated by the player if there is one: "30+20" is 50, but 30 without a player.
// Empty parts are skipped, and a zero or missing size changes nothing. The edges stop at
// 1073741823, so the width of the last case is 1073741823 - 10 = 1073741813.
TEST_F(VideoCommand, SizeFromTextAndTheSizeAsked) {
  struct Case {
    std::string text;
    bool player;
    int state;
    std::string rect;
    Log log;
  };
  const Case cases[] = {
      {"30+20,40", true, IVideoWindow::kCued, "10,20,60,60",
       {"invalidate 10,20,110,100", "rect 10,20,60,60", "size 50x40"}},
      {"30+20,40", false, IVideoWindow::kCued, "10,20,40,60", {"rect 10,20,40,60", "size 30x40"}},
      {"0,40", true, IVideoWindow::kCued, "10,20,110,100", {}},
      {"50", true, IVideoWindow::kCued, "10,20,110,100", {}},
      {",,50,,40", true, IVideoWindow::kCued, "10,20,60,60",
       {"invalidate 10,20,110,100", "rect 10,20,60,60", "size 50x40"}},
      // Without a file the still picture is fitted, the window only placed.
      {"50,40", true, IVideoWindow::kNoFile, "10,20,60,60", {"invalidate 10,20,110,100", "rect 10,20,60,60"}},
      {"2000000000,2000000000", false, IVideoWindow::kCued, "10,20,1073741823,1073741823",
       {"rect 10,20,1073741823,1073741823", "size 1073741813x1073741803"}},
  };
  for (const Case& c : cases) {
    o.m_rect = RECT{10, 20, 110, 100};
    // Only the first case makes a window and the others reuse it, so the state has to be set each
    // time.
    LoggingVideo& v = Made();
    v.m_nState = c.state;
    std::string text = c.text;
    o.VideoCommand(10, c.player ? &player : nullptr, &text);
    EXPECT_EQ(Str(o.m_rect), c.rect) << c.text;
    EXPECT_EQ(log, c.log) << c.text;
  }
  // The last argument is untyped in use: a string for codes 0 and 10, two ints to fill in for code
  // 11. Without a file the answer is the object's size, 110 - 10 by 100 - 20, otherwise the
  // window's own.
  int size[2] = {0, 0};
  o.m_rect = RECT{10, 20, 110, 100};
  factory.last->m_nState = IVideoWindow::kNoFile;
  o.VideoCommand(11, nullptr, size);
  EXPECT_EQ(size[0], 100);
  EXPECT_EQ(size[1], 80);
  factory.last->m_nState = IVideoWindow::kPaused;
  o.VideoCommand(11, nullptr, size);
  EXPECT_EQ(size[0], 64);
  EXPECT_EQ(size[1], 48);
}

}  // namespace
