// The video commands of scripts in a headless player window, on a video object whose
// window is a fake that records what it is told: how each command turns its text into
// the window's values, and that only a video object takes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/ObjectKind.h"
#include "document/PageObject.h"
#include "player/PlayerDlg.h"
#include "script/CmdTable.h"
#include "script/Script.h"
#include "support/PlayerTestSupport.h"

using docwriter::ObjectRecord;

namespace {

struct FakeVideo : IVideoWindow {
  explicit FakeVideo(std::vector<std::string>* log) : m_pLog(log) {}
  BOOL HasWindow() const override { return TRUE; }
  void SetVisibleRegion(HRGN, int, int) override {}
  BOOL ShowsStill() const override { return FALSE; }
  BOOL GetShapeRegion(HRGN) const override { return FALSE; }
  int GetPlaybackState() const override { return kPaused; }
  BOOL HasGraph() const override { return TRUE; }
  // An empty path still leaves its separating space, so a load without a name is logged as "load
  // grab" with two spaces.
  int Load(const std::string& path, BOOL bGrab) override {
    m_pLog->push_back("load " + path + (bGrab ? " grab" : ""));
    return 0;
  }
  void Play() override { m_pLog->push_back("play"); }
  void TogglePause() override { m_pLog->push_back("pause"); }
  void Stop() override { m_pLog->push_back("stop"); }
  // The unit comes from the last SetTimeFormat call, so the same number is logged as ms or as
  // frames.
  void Seek(int64_t v, BOOL bRelative, BOOL bStep) override {
    m_pLog->push_back(std::string(bRelative ? "seek by " : "seek to ") + std::to_string(v) + (bStep ? " step" : "") +
                      (m_bFrames ? " frames" : " ms"));
  }
  void SetRate(double r) override { m_pLog->push_back("rate " + std::to_string(r)); }
  void ChangeRate(double d) override { m_pLog->push_back("rate by " + std::to_string(d)); }
  void SetSize(int w, int h) override { m_pLog->push_back("size " + std::to_string(w) + "x" + std::to_string(h)); }
  void SetFullScreen(BOOL b) override {
    // Kept so that IsFullScreen gives the current state, which a bare "fullscreen" needs in order
    // to toggle.
    m_bFull = b;
    m_pLog->push_back(std::string("fullscreen ") + (b ? "on" : "off"));
  }
  BOOL IsFullScreen() const override { return m_bFull; }
  void SetLoop(BOOL b) override { m_pLog->push_back(std::string("loop ") + (b ? "on" : "off")); }
  void SetMute(BOOL b) override { m_pLog->push_back(std::string("mute ") + (b ? "on" : "off")); }
  void SetTimeFormat(BOOL b) override {
    m_bFrames = b;
    m_pLog->push_back(b ? "format frames" : "format time");
  }
  void BeginClose() override { m_pLog->push_back("close"); }
  std::vector<std::string>* m_pLog;
  BOOL m_bFull = FALSE;
  BOOL m_bFrames = FALSE;
};

class VideoCommands : public testing::Test {
 protected:
  void SetUp() override {
    ObjectRecord video;
    video.name = "V";
    video.kind = OBJ_VIDEO;
    video.rect = {10, 10, 110, 90};
    ObjectRecord text;
    text.name = "T";
    text.rect = {0, 0, 10, 10};
    docwriter::PageManagerRecord m;
    docwriter::PageRecord p;
    p.name = "Intro";
    p.objects = {video, text};
    m.pages = {p};
    docwriter::DocumentHeader h;
    h.pageWidth = 200;
    h.pageHeight = 100;
    ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, m));
    ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
    // The page is set by hand only when creating the dialog has not made one current.
    if (m_dlg.m_pageManager.m_pCurrentPage == nullptr)
      m_dlg.m_pageManager.m_pCurrentPage = m_dlg.m_pageManager.m_pPages[0].get();
    m_pVideo = m_dlg.FindObject("V", TRUE);
    ASSERT_NE(m_pVideo, nullptr);
    // Installed after the dialog exists, because V is looked up through it; the object owns the
    // fake, which writes into the fixture's log.
    m_pVideo->m_pVideoWnd = std::make_unique<FakeVideo>(&m_log);
    m_dlg.m_evaluator.SetStringVar("where$", "Z:\\show\\clip.avi");
  }

  // Runs one command line on the target.
  void Run(int type, const std::string& argument, const std::string& target = "V") {
    CScript script;
    auto* line = new CScriptLine;
    line->m_nType = type;
    line->m_strTarget = target;
    line->m_strArgument = argument;
    // The count stays 2 for every command, even when the text is empty.
    line->m_nArgCount = 2;
    script.AddLine(line);
    m_dlg.ExecuteScript(&script);
  }

  testsupport::ScopedPlayerProfile m_profile;
  CPlayerDlg m_dlg;
  CPageObject* m_pVideo = nullptr;
  std::vector<std::string> m_log;
};

TEST_F(VideoCommands, EachCommandGivesTheWindowItsValue) {
  // An empty log means that the command must not reach the window at all.
  struct Case {
    int type;
    std::string argument;
    std::vector<std::string> log;
  };
  // Speeds are thousandths: 2000 gives rate 2.0, and 500,RELATIVE changes it by 0.5. RELATIVE
  // counts only in capitals, 1e12 is held at 2147483647, and 7.9 loses its fraction. A width of 0
  // makes no call. The order matters: the bare "fullscreen" gives off because the case before it
  // turned it on.
  const Case cases[] = {
      {CMD_VIDEOPLAY, "", {"play"}},
      {CMD_VIDEOPAUSE, "", {"pause"}},
      {CMD_VIDEOSTOP, "", {"stop"}},
      {CMD_VIDEOLOAD, "where$", {"load Z:\\show\\clip.avi grab"}},
      // An empty text is a load: the window asks the user.
      {CMD_VIDEOLOAD, "", {"load  grab"}},
      {CMD_VIDEOREWIND, "5000", {"seek to 5000 ms"}},
      {CMD_VIDEOREWIND, "-2000,RELATIVE", {"seek by -2000 ms"}},
      {CMD_VIDEOREWIND, "2500,relative", {"seek to 2500 ms"}},
      {CMD_VIDEOREWIND, "1e12", {"seek to 2147483647 ms"}},
      {CMD_VIDEOREWIND, "7.9", {"seek to 7 ms"}},
      {CMD_VIDEOSPEED, "2000", {"rate 2.000000"}},
      {CMD_VIDEOSPEED, "500,RELATIVE", {"rate by 0.500000"}},
      {CMD_VIDEOSCALE, "320,240", {"size 320x240"}},
      {CMD_VIDEOSCALE, "0,240", {}},
      {CMD_VIDEOPARAM, "LOOP ON  ", {"loop on"}},
      {CMD_VIDEOPARAM, "loop=off", {"loop off"}},
      {CMD_VIDEOPARAM, "loop", {"loop off"}},
      {CMD_VIDEOPARAM, "mute=on", {"mute on"}},
      {CMD_VIDEOPARAM, "fullscreen=on", {"fullscreen on"}},
      {CMD_VIDEOPARAM, "fullscreen", {"fullscreen off"}},
      {CMD_VIDEOPARAM, "time", {"format time"}},
      {CMD_VIDEOPARAM, "frame", {"format frames"}},
      {CMD_VIDEOPARAM, "volume=3", {}},
  };
  for (const Case& c : cases) {
    // Only the log starts afresh; the window keeps its state from case to case.
    m_log.clear();
    Run(c.type, c.argument);
    EXPECT_EQ(m_log, c.log) << c.type << " " << c.argument;
  }
  // After "frame" a rewind counts frames.
  m_log.clear();
  Run(CMD_VIDEOREWIND, "5000");
  EXPECT_EQ(m_log, (std::vector<std::string>{"seek to 5000 frames"}));
  // The scaled object keeps its corner.
  m_pVideo->m_rect = RECT{10, 10, 30, 30};
  // Both parts are worked out as expressions, 100 by 40, so from the corner at 10,10 the right
  // edge becomes 110 and the bottom 50.
  Run(CMD_VIDEOSCALE, "50*2,30+10");
  EXPECT_EQ(m_pVideo->m_rect.left, 10);
  EXPECT_EQ(m_pVideo->m_rect.right, 110);
  EXPECT_EQ(m_pVideo->m_rect.bottom, 50);
}

TEST_F(VideoCommands, FullScreenAloneToggles) {
  // The window starts out of full screen, so the first bare word turns it on and the second, in
  // other letter case, turns it off. The explicit off is passed on even though it changes nothing.
  Run(CMD_VIDEOPARAM, "fullscreen");
  Run(CMD_VIDEOPARAM, "FullScreen");
  Run(CMD_VIDEOPARAM, "fullscreen=off");
  EXPECT_EQ(m_log, (std::vector<std::string>{"fullscreen on", "fullscreen off", "fullscreen off"}));
}

TEST_F(VideoCommands, OnlyAVideoObjectTakesThem) {
  // T gets a window as well, so an empty log shows that the object's kind stops the commands, not
  // a missing window.
  m_dlg.FindObject("T", TRUE)->m_pVideoWnd = std::make_unique<FakeVideo>(&m_log);
  for (int type : {CMD_VIDEOPLAY, CMD_VIDEOREWIND, CMD_VIDEOPARAM, CMD_VIDEOCLOSE}) Run(type, "5000", "T");
  // A target that names no object is passed over without a call.
  Run(CMD_VIDEOPLAY, "", "Nobody");
  EXPECT_TRUE(m_log.empty());
  Run(CMD_VIDEOCLOSE, "");
  // Closing leaves full screen first, though it was never turned on here, and then closes the
  // window; after that the object has let go of the window and is hidden.
  EXPECT_EQ(m_log, (std::vector<std::string>{"fullscreen off", "close"}));
  EXPECT_FALSE(m_pVideo->m_pVideoWnd);
  EXPECT_EQ(m_pVideo->m_bHidden, 1);
}

}  // namespace
