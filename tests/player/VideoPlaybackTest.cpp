// A presentation's scripts play a clip made here, in a player window on GStreamer (as
// fast as the clip decodes): they load, seek and play it and read its totals and
// position in the CBK_V variables, and the video's end goes on to the next page, whose
// enter script leaves a mark.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "document/Page.h"
#include "document/PageObject.h"
#include "media/MediaFactory.h"
#include "platform/headless/Headless.h"
#include "platform/services/GStreamerVideoGraph.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/PathView.h"
#include "player/PlayerDlg.h"
#include "script/Script.h"
#include "support/PlayerTestSupport.h"
#include "support/ScriptText.h"
#include "support/VideoClips.h"

using Clock = std::chrono::steady_clock;

namespace {

// The tests run compiled scripts in a real player dialog, with the media factory and the GStreamer
// graphs installed around each test. One test runs a script on a two-page document, checks the
// variables it leaves, then dispatches messages until the second page's enter script has set
// mark$. The other queues answers for the headless file dialog before each run of a script, then
// checks both what was loaded and how the dialogs were set up.
class VideoPlayback : public testing::Test {
 protected:
  void SetUp() override {
    InstallMediaFactory();
    // The platform is given a pointer to a fixture member, so TearDown has to take it back before
    // that member is destroyed.
    platform::SetVideoGraphs(&m_graphs);
  }
  void TearDown() override {
    // The window goes first, while the graphs and the factory it may use are still in place.
    m_dlg.DestroyWindow();
    platform::SetVideoGraphs(nullptr);
    SetObjectHelperFactory(nullptr);
  }
  double Num(const std::string& name) {
    // Starting from -1 keeps a variable that was never written from passing as 0.
    double v = -1;
    m_dlg.m_evaluator.GetNumericVar(name, v);
    return v;
  }

  platform::GStreamerVideoGraphs m_graphs{platform::GStreamerVideoGraphs::Sinks::Unsynchronised};
  testsupport::ScopedPlayerProfile m_profile;
  CPlayerDlg m_dlg;
};

TEST_F(VideoPlayback, ScriptsPlayTheClipAndItsEndGoesToTheNextPage) {
  const std::string clip = testsupport::VideoClip(testsupport::ClipFormat::Mpeg4Avi, 2);
  ASSERT_FALSE(clip.empty());
  docwriter::ObjectRecord video;
  video.kind = 12;
  video.name = "V";
  video.rect = {10, 10, 330, 250};
  video.options = {0, 0, 3, 0, 0, 1000};  // at the end: the next page
  docwriter::ObjectRecord main;
  main.name = "Main";
  main.withFirstScripts = true;
  // The frame format has to come before the rewind: 45 then means frame 45 of 50, which leaves
  // five frames, or 0.2 s of this two-second clip, to play. Read as milliseconds, 45 would land
  // near the start.
  main.scripts[1] = testsupport::ScriptFromText("VideoLoad(\"V\",\"" + platform::UnixToWindows(clip) +
                                                "\")\n"
                                                "VideoParam(\"V\",\"frame\")\n"
                                                "VideoRewind(\"V\",\"45\")\n"
                                                "VideoPlay(\"V\")");
  docwriter::PageRecord first;
  first.name = "First";
  first.objects = {video, main};
  docwriter::PageRecord second;
  second.name = "Second";
  // This runs only when the page is entered, so the mark shows that the page change really took
  // place.
  second.enterScript = testsupport::ScriptFromText("mark$ = 'second page'");
  docwriter::PageManagerRecord pages;
  pages.pages = {first, second};
  docwriter::DocumentHeader h;
  h.pageWidth = 400;
  h.pageHeight = 300;
  ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, pages));
  ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
  if (m_dlg.m_pageManager.m_pCurrentPage == nullptr)
    m_dlg.m_pageManager.m_pCurrentPage = m_dlg.m_pageManager.m_pPages[0].get();
  CPageObject* main_ = m_dlg.FindObject("Main", TRUE);
  ASSERT_NE(main_, nullptr);
  // Runs the script directly, without any input event on Main.
  m_dlg.ExecuteScript(&main_->m_scripts[1]);

  // These values are read before the loop below dispatches any message. Fifty frames in two
  // seconds make 25 a second.
  EXPECT_EQ(Num("CBK_VTotalSec"), 2);
  EXPECT_EQ(Num("CBK_VTotalFrames"), 50);
  EXPECT_EQ(Num("CBK_VFrame"), 45);
  std::string name;
  m_dlg.m_evaluator.GetStringVar("CBK_VName", name);
  EXPECT_EQ(name, "Mpeg4Avi-2s");
  // The scripts read the window's settings: the frame format the script chose, and the
  // loop and sound the object gave.
  const std::pair<const char*, double> params[] = {
      {"frame", 1}, {"time", 0}, {"loop", 0}, {"mute", 0}, {"fullscreen", 0}, {"other", 0}};
  for (const auto& [key, value] : params)
    EXPECT_EQ(m_dlg.m_evaluator.Evaluate(std::string("getvideoparam(V,") + key + ")"), value) << key;

  // The limit turns a video end that never arrives into a failed check instead of a hang.
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  std::string mark;
  while (Clock::now() < deadline) {
    MSG msg;
    // PeekMessage returns at once when the queue is empty, so the mark and the deadline are
    // checked again; a blocking GetMessage could wait past both.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (m_dlg.m_evaluator.GetStringVar("mark$", mark) && !mark.empty()) break;
    // A short rest lets playback go on without this loop taking a whole processor.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(mark, "second page");
  EXPECT_EQ(m_dlg.m_pageManager.GetCurrentPage()->m_strName, "Second");
  // The page change closed the video.
  CPageObject* v = m_dlg.FindObject("First::V", TRUE);
  // The object itself must still be found, by its page-qualified name now that Second is current;
  // only its window is gone.
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->m_pVideoWnd);
}

// A load without a name asks the user for the file: the "Open Video" dialog, whose
// answer plays; cancelled, nothing is loaded.
TEST_F(VideoPlayback, ALoadWithoutANameOpensTheChosenFile) {
  const std::string clip = testsupport::VideoClip(testsupport::ClipFormat::Mpeg4Avi, 2);
  ASSERT_FALSE(clip.empty());
  docwriter::ObjectRecord video;
  video.kind = 12;
  video.name = "V";
  video.rect = {10, 10, 330, 250};
  docwriter::PageRecord page;
  page.name = "First";
  page.objects = {video};
  docwriter::PageManagerRecord pages;
  pages.pages = {page};
  docwriter::DocumentHeader h;
  h.pageWidth = 400;
  h.pageHeight = 300;
  ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, pages));
  ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
  if (m_dlg.m_pageManager.m_pCurrentPage == nullptr)
    m_dlg.m_pageManager.m_pCurrentPage = m_dlg.m_pageManager.m_pPages[0].get();

  CScript script;
  ASSERT_TRUE(script.Compile("VideoLoad(\"V\",\"\")"));
  // An empty optional stands for cancelling. The answer must be queued before the script runs,
  // since the dialog is answered during that call.
  platform::headless::ExpectFileDialog(std::nullopt);
  m_dlg.ExecuteScript(&script);
  std::string name;
  // Fails only if the variable exists and holds text; a missing or an empty one both count as
  // nothing loaded.
  EXPECT_FALSE(m_dlg.m_evaluator.GetStringVar("CBK_VName", name) && !name.empty()) << name;

  // The same compiled script runs again, so only the dialog's answer differs.
  platform::headless::ExpectFileDialog(platform::UnixToWindows(clip));
  m_dlg.ExecuteScript(&script);
  m_dlg.m_evaluator.GetStringVar("CBK_VName", name);
  EXPECT_EQ(name, "Mpeg4Avi-2s");
  EXPECT_EQ(Num("CBK_VTotalSec"), 2);

  const std::vector<platform::headless::DialogRecord>& shown = platform::headless::ShownDialogs();
  // The cancelled dialog is recorded too, which makes two.
  ASSERT_EQ(shown.size(), 2u);
  for (const platform::headless::DialogRecord& d : shown) {
    EXPECT_EQ(d.kind, platform::headless::DialogKind::Open);
    EXPECT_EQ(d.title, "Open Video");
    EXPECT_TRUE(d.mustExist);
    // An assertion, because entries 0 and 5 are read below.
    ASSERT_EQ(d.filters.size(), 6u);
    EXPECT_EQ(d.filters[0].description, "Video Files (*.avi; *.qt; *.mov; *.mpg; *.mpeg; *.m1v; *.asf; *.wmv)");
    // One pattern for each of the eight extensions named in the description.
    EXPECT_EQ(d.filters[0].patterns.size(), 8u);
    EXPECT_EQ(d.filters[5].description, "All Files (*.*)");
  }
}

}  // namespace
