// The built-ins that the player window answers as its evaluator's owner, in a headless
// player on a document of the test's own: the window, the screen, the system, the page
// objects, the video settings, the song list and the path macros.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/ObjectHelpers.h"
#include "document/ObjectKind.h"
#include "document/PageObject.h"
#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "platform/headless/Headless.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Keys.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"
#include "player/ProcessorInfo.h"
#include "script/PathMacros.h"
#include "support/PlayerTestSupport.h"

namespace hl = platform::headless;
using docwriter::ObjectRecord;
using docwriter::PageManagerRecord;
using docwriter::PageRecord;

namespace {

ObjectRecord Object(int kind, const std::string& name, std::array<int32_t, 4> rect) {
  ObjectRecord o;
  o.kind = kind;
  o.name = name;
  o.rect = rect;
  return o;
}

// A video window whose settings the test chooses.
struct SettingsVideo : IVideoWindow {
  BOOL HasWindow() const override { return TRUE; }
  void SetVisibleRegion(HRGN, int, int) override {}
  BOOL ShowsStill() const override { return TRUE; }
  BOOL GetShapeRegion(HRGN) const override { return FALSE; }
  BOOL IsFullScreen() const override { return m_bFullScreen; }
  BOOL IsLooping() const override { return m_bLoop; }
  BOOL IsMuted() const override { return m_bMute; }
  BOOL UsesMediaTime() const override { return m_bMediaTime; }
  BOOL UsesFrameTime() const override { return !m_bMediaTime; }
  BOOL m_bFullScreen = FALSE, m_bLoop = FALSE, m_bMute = FALSE, m_bMediaTime = TRUE;
};

// The kB value of one line of /proc/meminfo, or -1.
long long MemInfoKb(const std::string& name) {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, name.size() + 1, name + ":") == 0) return std::stoll(line.substr(name.size() + 1));
  }
  return -1;
}

// The value of the first "model name" line of /proc/cpuinfo.
std::string CpuModelName() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 10, "model name") != 0) continue;
    const size_t value = line.find_first_not_of(' ', line.find(':') + 1);
    return value == std::string::npos ? std::string() : line.substr(value);
  }
  return std::string();
}

class OwnerBuiltins : public testing::Test {
 protected:
  // A 200 x 100 window without caption, centred on the 1024 x 768 virtual screen, on a
  // page of a box, a hidden box, pictures with and without a transformed one, and a
  // video object.
  void SetUp() override {
    ObjectRecord box = Object(OBJ_RECTANGLE, "Box", {10, 20, 60, 40});
    ObjectRecord hidden = Object(OBJ_RECTANGLE, "Hidden", {0, 0, 5, 5});
    hidden.hidden = 1;
    hidden.hiddenInitially = 1;
    ObjectRecord picture = Object(OBJ_PICTURE, "Pic", {100, 0, 140, 30});
    picture.stretched = 0;
    picture.view = {-7, -3};
    picture.slots[0] = docwriter::Pixels(docwriter::PixelEncoding::Raw, 90, 30);
    ObjectRecord turned = Object(OBJ_PICTURE, "Turned", {0, 50, 30, 80});
    turned.params[0] = 1;
    turned.slots[0] = docwriter::Pixels(docwriter::PixelEncoding::Raw, 30, 30);
    turned.slots[1] = docwriter::Pixels(docwriter::PixelEncoding::Raw, 12, 9);
    ObjectRecord video = Object(OBJ_VIDEO, "Film", {150, 50, 190, 90});
    PageRecord page;
    page.name = "Intro";
    page.objects = {box, hidden, picture, turned, video};
    PageManagerRecord pages;
    pages.pages = {page};
    docwriter::DocumentHeader h;
    h.pageWidth = 200;
    h.pageHeight = 100;
    ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, pages));
    ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
    platform::PumpPending();
  }

  double Number(const std::string& expression) {
    m_dlg.m_evaluator.Evaluate("n = " + expression);
    EXPECT_FALSE(m_dlg.m_evaluator.HasError()) << expression;
    double v = -999;
    m_dlg.m_evaluator.GetNumericVar("n", v);
    return v;
  }
  std::string Text(const std::string& expression) {
    m_dlg.m_evaluator.Evaluate("s$ = " + expression);
    EXPECT_FALSE(m_dlg.m_evaluator.HasError()) << expression;
    std::string s;
    m_dlg.m_evaluator.GetStringVar("s$", s);
    return s;
  }

  testsupport::ScopedPlayerProfile m_profile;
  CPlayerDlg m_dlg;
};

struct NumberCase {
  const char* expression;
  double value;
};

TEST_F(OwnerBuiltins, WindowScreenAndSystem) {
  const NumberCase cases[] = {
      {"pubwidth()", 200},       {"pubheight()", 100},       {"clientwidth()", 200},
      {"clientheight()", 100},   {"pubx()", 412},            {"puby()", 334},
      {"screenwidth()", 1024},   {"screenheight()", 768},    {"workareawidth()", 1024},
      {"workareaheight()", 768}, {"screencolors()", 32},     {"isminimized()", 0},
      {"usingwinnt()", 1},       {"mouselbutton()", 0},      {"mouserbutton()", 0},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(Number(c.expression), c.value) << c.expression;
  EXPECT_EQ(Text("winver()"), "5.01.2600");

  // The pointer in client coordinates, and the buttons as they are held.
  ASSERT_TRUE(SetCursorPos(412 + 33, 334 + 44));
  EXPECT_EQ(Number("mousex()"), 33);
  EXPECT_EQ(Number("mousey()"), 44);
  hl::SetKeyState(VK_LBUTTON, true);
  hl::SetKeyState(VK_MBUTTON, true);
  EXPECT_EQ(Number("mouselbutton()"), 1);
  EXPECT_EQ(Number("mousembutton()"), 1);
  EXPECT_EQ(Number("mouserbutton()"), 0);
  hl::SetKeyState(VK_LBUTTON, false);
  hl::SetKeyState(VK_MBUTTON, false);

  m_dlg.ShowWindow(SW_MINIMIZE);
  EXPECT_EQ(Number("isminimized()"), 1);
}

TEST_F(OwnerBuiltins, ObjectQueries) {
  m_dlg.m_evaluator.SetStringVar("which$", "Box");
  const NumberCase cases[] = {
      {"isvisible(Box)", 1},
      {"isvisible(Hidden)", 0},
      {"isvisible(Nothing)", -1},
      {"isvisible(which$)", 1},  // a string variable's text names the object
      {"objectx(Box)", 10},
      {"objecty(Box)", 20},
      {"objectwidth(Box)", 50},
      {"objectheight(Box)", 20},
      {"objectx(Nothing)", 0},
      {"objectwidth(Nothing)", 0},
      {"imagewidth(Pic)", 90},
      {"imageheight(Pic)", 30},
      {"imagescrollx(Pic)", -7},
      {"imagescrolly(Pic)", -3},
      {"imagewidth(Turned)", 12},   // the transformed picture while it shows
      {"imageheight(Turned)", 9},
      {"imagewidth(Box)", 0},       // no picture
      {"imagescrollx(Nothing)", 0},
      {"scrollbarsize(Turned)", 0}, // stretched: no bars
      {"scrollbarsize(Box)", 0},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(Number(c.expression), c.value) << c.expression;
  // The picture wider than its object has a horizontal bar, as thick as the system's.
  CPageObject* pic = m_dlg.FindObject("Pic", TRUE);
  ASSERT_NE(pic, nullptr);
  ASSERT_NE(pic->m_pHScroll, nullptr);
  EXPECT_EQ(Number("scrollbarsize(Pic)"), GetSystemMetrics(SM_CYHSCROLL));
}

TEST_F(OwnerBuiltins, VideoSettings) {
  // Without a video window every key gives 0.
  EXPECT_EQ(Number("getvideoparam(Film,time)"), 0);
  CPageObject* film = m_dlg.FindObject("Film", TRUE);
  ASSERT_NE(film, nullptr);
  auto owned = std::make_unique<SettingsVideo>();
  SettingsVideo& video = *owned;
  film->m_pVideoWnd = std::move(owned);
  video.m_bLoop = TRUE;
  video.m_bMute = TRUE;
  m_dlg.m_evaluator.SetStringVar("k$", " LOOP ");
  const NumberCase cases[] = {
      {"getvideoparam(Film,fullscreen)", 0}, {"getvideoparam(Film,loop)", 1},  {"getvideoparam(Film,Mute)", 1},
      {"getvideoparam(Film,time)", 1},       {"getvideoparam(Film,frame)", 0}, {"getvideoparam(Film,k$)", 1},
      {"getvideoparam(Film,rate)", 0},       {"getvideoparam(Box,loop)", 0},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(Number(c.expression), c.value) << c.expression;
  video.m_bMediaTime = FALSE;
  video.m_bFullScreen = TRUE;
  EXPECT_EQ(Number("getvideoparam(Film,time)"), 0);
  EXPECT_EQ(Number("getvideoparam(Film,frame)"), 1);
  EXPECT_EQ(Number("getvideoparam(Film,fullscreen)"), 1);
}

TEST_F(OwnerBuiltins, MemoryAgreesWithTheKernel) {
  const std::string memory = Text("getmemory()");
  int total = -1, available = -1;
  ASSERT_EQ(std::sscanf(memory.c_str(), "%d/%d", &total, &available), 2) << memory;
  EXPECT_EQ(total, static_cast<int>(MemInfoKb("MemTotal") >> 10));
  // What is free moves while the test runs; it stays within a few hundred MiB.
  const long long kernelAvailable = MemInfoKb("MemAvailable") >> 10;
  EXPECT_NEAR(available, kernelAvailable, 512);
  EXPECT_GT(available, 0);
  EXPECT_LE(available, total);
}

TEST_F(OwnerBuiltins, ProcessorFromTheWindowProcessorInformation) {
  EXPECT_EQ(Text("proctype()"), m_dlg.m_processorInfo.GetName());
  EXPECT_EQ(Number("procfreq()"), m_dlg.m_processorInfo.GetMHz());
#if defined(__x86_64__) || defined(__i386__)
  const std::string model = CpuModelName();
  const bool earlyIntel = m_dlg.m_processorInfo.m_nVendor == VENDOR_INTEL && m_dlg.m_processorInfo.m_nFamily < 15;
  if (!model.empty() && !earlyIntel) {
    std::string name = Text("proctype()");
    while (!name.empty() && name.back() == ' ') name.pop_back();
    EXPECT_EQ(name, model);
  }
#endif
}

TEST_F(OwnerBuiltins, SongListAndPathMacros) {
  m_dlg.m_songList = {"C:\\a.mp3", "C:\\b.mp3"};
  m_dlg.m_evaluator.SetNumericVar("i", 2);
  EXPECT_EQ(Text("<List>1"), "C:\\a.mp3");
  EXPECT_EQ(Text("<List>i"), "C:\\b.mp3");
  EXPECT_EQ(Text("<List>3"), "");
  const std::string temp = Text("'<Temp>x.txt'");
  EXPECT_EQ(temp, ExpandPathMacros("<Temp>x.txt"));
  EXPECT_EQ(temp.find("<Temp>"), std::string::npos);
  // The file built-ins reach files through the macros too.
  EXPECT_EQ(Number("strtofile('<Temp>owner.txt','seen',0,0)"), 1);
  EXPECT_EQ(Text("strfromfile('<Temp>owner.txt',1,1)"), "seen");
  if (auto unixPath = platform::WindowsToUnix(ExpandPathMacros("<Temp>owner.txt"))) std::remove(unixPath->c_str());
}

// Before the window sets itself up the evaluator has no owner: the same built-ins give
// their empty results, all but the screen's colour depth.
TEST(OwnerBuiltinsBeforeTheWindow, GiveEmptyResultsButTheScreensDepth) {
  testsupport::ScopedPlayerProfile profile;
  CPlayerDlg dlg;
  const struct {
    const char* expression;
    double value;
  } cases[] = {{"pubwidth()", 0}, {"screenwidth()", 0}, {"len('abc')", 0}, {"screencolors()", 32}};
  for (const auto& c : cases) {
    dlg.m_evaluator.Evaluate(std::string("n = ") + c.expression);
    double v = -1;
    dlg.m_evaluator.GetNumericVar("n", v);
    EXPECT_EQ(v, c.value) << c.expression;
  }
  platform::SetVirtualScreen(800, 600, 16, platform::kDefaultRasterCaps);
  dlg.m_evaluator.Evaluate("n = screencolors()");
  double v = -1;
  dlg.m_evaluator.GetNumericVar("n", v);
  EXPECT_EQ(v, 16);
  platform::SetVirtualScreen(1024, 768, 32, platform::kDefaultRasterCaps);
}

}  // namespace
