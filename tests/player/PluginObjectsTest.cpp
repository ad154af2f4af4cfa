// Plug-in objects with the sample plug-in: where the host looks for the file and what it
// refuses, the order of the set-up calls, the routing to the object or the exports, the
// mouse, the script commands, and the pixels the plug-in paints into the page.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/ObjectKind.h"
#include "document/DocumentHost.h"
#include "document/Page.h"
#include "document/PageObject.h"
#include "media/MediaFactory.h"
#include "media/PluginHost.h"
#include "platform/services/SharedLibrary.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/PathView.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "support/PlayerTestSupport.h"
#include "support/TempDir.h"

using docwriter::ObjectRecord;

namespace {

using LogFn = const char* (*)();
using ResetFn = void (*)(int);

// The presentation's folder "show" (mode 0700, as the test's own folder is), and the
// sample's builds copied where each case wants them.
class PluginFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_dir / std::string("show"));
    chmod((m_dir / std::string("show")).c_str(), 0700);
  }
  void Place(const std::string& rel, const char* build = ZVR_SAMPLE_PLUGIN) {
    const std::string to = m_dir / rel;
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(build, to, std::filesystem::copy_options::overwrite_existing);
    chmod(to.c_str(), 0700);
  }
  std::string Win(const std::string& rel) { return platform::UnixToWindows(m_dir / rel); }
  // The sample's call log of the copy at rel, cleared by Reset (which also sets the mouse
  // interest the next load gets).
  std::string Log(const std::string& rel) {
    Open(rel);
    return reinterpret_cast<LogFn>(m_lib.Find("SampleLog"))();
  }
  void Reset(const std::string& rel, int capture) {
    Open(rel);
    reinterpret_cast<ResetFn>(m_lib.Find("SampleReset"))(capture);
  }
  void Open(const std::string& rel) {
    if (m_lib.IsLoaded() && m_lib.Path() == std::filesystem::canonical(m_dir / rel).string()) return;
    ASSERT_TRUE(m_lib.Load(Win(rel), Win("show"))) << rel;
  }

  testsupport::TempDir m_dir;
  platform::SharedLibrary m_lib;  // the test's own hold on a copy, for its log
};

struct SearchCase {
  const char* name;
  std::vector<std::string> placed;  // under the test folder
  std::string file;                 // as the page names it; "<dir>" the test folder
  const char* loadedFrom;           // under the test folder; empty: none
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class ObjectPluginSearch : public PluginFiles, public testing::WithParamInterface<SearchCase> {};

TEST_P(ObjectPluginSearch, LooksInThePlacesInOrderAndOnlyInsideTheFolder) {
  const SearchCase& c = GetParam();
  for (const std::string& p : c.placed) Place(p);
  std::string file = c.file;
  if (const size_t at = file.find("<dir>"); at != std::string::npos) file.replace(at, 5, Win(""));
  CPluginHost host;
  const BOOL loaded = host.Load(file, Win("show"));
  ASSERT_EQ(loaded != FALSE, *c.loadedFrom != '\0');
  EXPECT_EQ(host.IsLoaded(), loaded);
  if (*c.loadedFrom) {
    EXPECT_EQ(host.GetLoadedPath(), std::filesystem::canonical(m_dir / c.loadedFrom).string());
  } else {
    // Nothing loaded: the defaults stay.
    EXPECT_EQ(host.GetType(), -1);
    EXPECT_EQ(host.GetShortInfo(), "Unknown");
    EXPECT_EQ(host.GetData(), 0);
    EXPECT_EQ(host.GetFile(), "");
    host.SetData(3);
    host.MouseDown(1, 1);
    host.CallExport("Ping");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ObjectPluginSearch,
    testing::Values(
        SearchCase{"BareDllInTheFolder", {"show/x.so"}, "x.dll", "show/x.so"},
        SearchCase{"BareNameInTheFolder", {"show/x.so"}, "x", "show/x.so"},
        SearchCase{"PluginsFolder", {"show/Plugins/x.so"}, "x.dll", "show/Plugins/x.so"},
        SearchCase{"RelativeFolderThenTheFolder", {"show/x.so"}, "sub\\x.dll", "show/x.so"},
        SearchCase{"RelativeFolderThenPlugins", {"show/Plugins/x.so"}, "sub\\x.dll", "show/Plugins/x.so"},
        SearchCase{"OwnPathInsideTheFolder", {"show/sub/x.so", "show/x.so"}, "<dir>\\show\\sub\\x.dll",
                   "show/sub/x.so"},
        SearchCase{"OutsideRefusedThenTheFolder", {"other/x.so", "show/x.so"}, "<dir>\\other\\x.dll",
                   "show/x.so"},
        SearchCase{"OutsideOnly", {"other/x.so"}, "<dir>\\other\\x.dll", ""},
        SearchCase{"Missing", {}, "x.dll", ""}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(PluginFiles, RefusesLinksOutWritableFilesAndWindowsLibraries) {
  Place("other/x.so");
  std::filesystem::create_symlink(m_dir / std::string("other/x.so"), m_dir / std::string("show/link.so"));
  Place("show/open.so");
  chmod((m_dir / std::string("show/open.so")).c_str(), 0702);
  Place("show/group.so");
  chmod((m_dir / std::string("show/group.so")).c_str(), 0720);
  std::ofstream(m_dir / std::string("show/mz.so"), std::ios::binary) << "MZ\x90 a Windows library";
  chmod((m_dir / std::string("show/mz.so")).c_str(), 0700);
  for (const char* name : {"link.dll", "open.dll", "group.dll", "mz.dll"}) {
    CPluginHost host;
    EXPECT_FALSE(host.Load(name, Win("show"))) << name;
  }
}

// The routing: an object's slots, else the exports, else nothing; the description and
// the mouse interest as each build gives them.
TEST_F(PluginFiles, RoutesToTheObjectOrTheExports) {
  struct Case {
    const char* build;
    int capture;
    BOOL object;
    int captureSeen;
    const char* loadLog;
    const char* callLog;
  };
  const Case cases[] = {
      // The object answers from its slot 19.
      {ZVR_SAMPLE_PLUGIN, 2, TRUE, 2, "CreateObject;CaptureMouse;",
       "SetData(5);GetData;SetFile(f);GetFile;MouseDown(1,2);MouseUp(1,2);MouseMove(3,4);RMouseDown(5,6);"
       "RMouseUp(5,6);Ping;"},
      // No "CreateObject": its "CaptureMouse" export.
      {ZVR_SAMPLE_PLUGIN_EXPORTS, 1, FALSE, 1, "CaptureMouse;",
       "SetData(5);GetData;SetFile(f);GetFile;MouseDown(1,2);MouseUp(1,2);MouseMove(3,4);RMouseDown(5,6);"
       "RMouseUp(5,6);Ping;"},
      // A "CreateObject" that gives none: its "CaptureMouse" is never asked.
      {ZVR_SAMPLE_PLUGIN_NONE, 2, FALSE, 0, "CreateObject;",
       "SetData(5);GetData;SetFile(f);GetFile;MouseDown(1,2);MouseUp(1,2);MouseMove(3,4);RMouseDown(5,6);"
       "RMouseUp(5,6);Ping;"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string rel = "show/p" + std::to_string(n++) + ".so";
    Place(rel, c.build);
    Reset(rel, c.capture);
    auto host = std::make_unique<CPluginHost>();
    ASSERT_TRUE(host->Load(rel.substr(5), Win("show")));
    EXPECT_EQ(host->HasObject(), c.object) << rel;
    EXPECT_EQ(host->GetCaptureMouse(), c.captureSeen) << rel;
    EXPECT_EQ(host->GetType(), 7);
    EXPECT_EQ(host->GetInfo(), "Sample plug-in");
    EXPECT_EQ(host->GetCopyright(), "");  // a null text reads as empty
    EXPECT_EQ(host->GetShortInfo(), "Sample");
    EXPECT_EQ(Log(rel), c.loadLog) << rel;
    Reset(rel, 0);
    host->SetData(5);
    EXPECT_EQ(host->GetData(), 5);
    host->SetFile("f");
    EXPECT_EQ(host->GetFile(), "f");
    host->MouseDown(1, 2);
    host->MouseUp(1, 2);
    host->MouseMove(3, 4);
    host->RMouseDown(5, 6);
    host->RMouseUp(5, 6);
    host->CallExport("Ping");
    // Not the plug-in's own: reached only through its dependencies.
    host->CallExport("exit");
    host->CallExport("system");
    host->CallExport("Nope");
    EXPECT_EQ(Log(rel), c.callLog) << rel;
    // The object-only calls reach nothing without an object.
    Reset(rel, 0);
    host->FinishSetup(0);
    EXPECT_EQ(host->GetName(), c.object ? "PluginTarget" : "");
    Reset(rel, 0);
    host.reset();
    // The object goes with its host, told to free itself.
    EXPECT_EQ(Log(rel), c.object ? "Delete(1,-1);" : "") << rel;
  }
}

// ---- in the player

class PluginPage : public PluginFiles {
 protected:
  void SetUp() override {
    PluginFiles::SetUp();
    Place("show/x.so");
    Reset("show/x.so", 1);
    InstallMediaFactory();
    theApp.SetModuleFileName(m_dir / std::string("show/player.exe"));
    ObjectRecord plugin;
    plugin.kind = OBJ_PLUGIN;
    plugin.name = "plug";
    plugin.rect = {10, 20, 50, 60};
    plugin.text = "x.dll";
    plugin.actionParams[0] = "first";
    plugin.actionParams[1] = "Hello";
    ObjectRecord target;
    target.kind = OBJ_RECTANGLE;
    target.name = "PluginTarget";
    target.rect = {100, 10, 140, 30};
    target.hidden = 1;
    ObjectRecord main;
    main.name = "Main";
    main.withFirstScripts = true;
    docwriter::PageRecord page;
    page.name = "Intro";
    page.objects = {plugin, target, main};
    docwriter::PageManagerRecord pages;
    pages.pages = {page};
    docwriter::DocumentHeader h;
    h.pageWidth = 200;
    h.pageHeight = 100;
    ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, pages));
    ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
  }
  void TearDown() override { theApp.SetModuleFileName(""); }
  void Run(const std::string& text) {
    CPageObject* main = m_dlg.FindObject("Main", TRUE);
    ASSERT_NE(main, nullptr);
    main->m_scripts[1].RemoveAll();
    ASSERT_TRUE(main->m_scripts[1].Compile(text)) << text;
    m_dlg.ExecuteScript(&main->m_scripts[1]);
  }
  CPageObject* Plug() { return m_dlg.FindObject("plug", TRUE); }

  testsupport::ScopedPlayerProfile m_profile;
  CPlayerDlg m_dlg;
};

TEST_F(PluginPage, SetsTheObjectUpInOrderWhenTheDocumentIsRead) {
  CPageObject* plug = Plug();
  ASSERT_NE(plug, nullptr);
  ASSERT_TRUE(plug->m_pPlugin) << "no host";
  ASSERT_TRUE(plug->m_pPlugin->IsLoaded()) << plug->m_pPlugin->GetDllPath() << " " << (GetDocumentHost() ? GetDocumentHost()->GetModuleFileName() : "none");
  const std::string folder = Win("show");
  const std::string log = Log("show/x.so");
  const std::string setup = "CreateObject;CaptureMouse;SetParentWindow(window);GetName;SetTargetRect;"
                            "SetImage1(null,0,0);SetImage2(null,0,0);SetImage3(null,0,0);SetIntString(first);"
                            "SetString(Hello);SetPath(" + folder + ");SetPlacement(40,40,10,20,0,0);FinishSetup(0);";
  EXPECT_EQ(log.substr(0, setup.size()), setup);

  // A picture slot that holds every pixel goes over; one shorter than its size as none.
  plug->m_images[0] = ImageSlot{std::vector<BYTE>(2 * 2 * 3, 0x80), 2, 2};
  plug->m_images[1] = ImageSlot{std::vector<BYTE>(5, 0x80), 2, 2};
  Reset("show/x.so", 0);
  ASSERT_FALSE(plug->SetupPlugin(&m_dlg) == FALSE);
  // The old object goes first, still able to read its target's rectangle.
  EXPECT_EQ(Log("show/x.so").substr(0, 90).find("Delete(1,40);CreateObject;"), 0u) << Log("show/x.so");
  EXPECT_NE(Log("show/x.so").find("SetImage1(data,2,2);SetImage2(null,0,0);"), std::string::npos);
}

TEST_F(PluginPage, ScriptCommandsReachTheCurrentPagesPlugin) {
  m_dlg.m_evaluator.SetNumericVar("x", 7);
  m_dlg.m_evaluator.SetStringVar("s$", "text");
  struct Case {
    const char* script;
    const char* log;
  };
  const Case cases[] = {
      // The value, then the export named like the argument.
      {"PluginSet(\"plug\", \"x\")", "SetData(7);x;"},
      {"PluginSet(\"plug\", \"x + 1\")", "SetData(8);"},
      {"PluginSet(\"plug\", \"s$\")", "SetFile(text);"},
      {"PluginGet(\"plug\", \"n\")", "GetData;"},
      {"PluginGet(\"plug\", \"t$\")", "GetFile;"},
      {"PluginRun(\"plug\", \"Ping\")", "Ping;"},
      {"PluginRun(\"plug\", \"Nope\")", ""},
      {"PluginRun(\"plug\", \"exit\")", ""},
      {"PluginRun(\"plug\", \"system\")", ""},
      {"PluginRun(\"PLUG\", \"Ping\")", ""},        // the name as written
      {"PluginRun(\"Intro::plug\", \"Ping\")", ""},  // no page prefix
      {"PluginRun(\"PluginTarget\", \"Ping\")", ""},  // not a plug-in
      {"PluginRun(\"plug\", \"\")", ""},
  };
  for (const Case& c : cases) {
    Reset("show/x.so", 0);
    Run(c.script);
    EXPECT_EQ(Log("show/x.so"), c.log) << c.script;
  }
  double n = 0;
  ASSERT_TRUE(m_dlg.m_evaluator.GetNumericVar("n", n));
  EXPECT_EQ(n, 8);
  std::string t;
  ASSERT_TRUE(m_dlg.m_evaluator.GetStringVar("t$", t));
  EXPECT_EQ(t, "text");
  // "<File>" is the file last chosen, both ways.
  theApp.m_strChosenFile = "C:\\a.txt";
  Run("PluginSet(\"plug\", \"<File>\")");
  theApp.m_strChosenFile.clear();
  Run("PluginGet(\"plug\", \"<File>\")");
  EXPECT_EQ(theApp.m_strChosenFile, "C:\\a.txt");
  theApp.m_strChosenFile.clear();
}

TEST_F(PluginPage, PaintsIntoThePageAndTurnsOnAPress) {
  CPageObject* plug = Plug();
  ASSERT_NE(plug, nullptr);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 200, 100);
  HGDIOBJ old = SelectObject(dc, ToGdiObj(bmp));
  auto paint = [&] {
    RECT all{0, 0, 200, 100};
    platform::FillSolidRect(dc, &all, RGB(255, 255, 255));
    plug->Draw(dc, nullptr, 0, FALSE);
  };
  Run("PluginSet(\"plug\", \"255\")");  // red
  paint();
  EXPECT_EQ(GetPixel(dc, 45, 55), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 9, 55), RGB(255, 255, 255));  // nothing outside its rectangle
  // Its text in black near its corner.
  bool black = false;
  for (int y = 22; y < 36; ++y)
    for (int x = 12; x < 48; ++x) black = black || GetPixel(dc, x, y) == RGB(0, 0, 0);
  EXPECT_TRUE(black);
  // The hidden target's frame, where the target now is.
  EXPECT_EQ(GetPixel(dc, 100, 20), RGB(255, 0, 0));
  Run("MoveObject(\"PluginTarget\", \"120,50\")");
  paint();
  EXPECT_EQ(GetPixel(dc, 120, 60), RGB(255, 0, 0));
  // A press (interest 1) recolours it.
  plug->m_pPlugin->MouseDown(3, 3);
  paint();
  EXPECT_EQ(GetPixel(dc, 45, 55), RGB(0, 255, 255));
  SelectObject(dc, old);
  DeleteObject(ToGdiObj(bmp));
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

}  // namespace

namespace {

// A Windows library beside the presentation cannot load: the host stays, unloaded, and
// the object shows "Can't find " with the name it gave, over the page as it was.
TEST_F(PluginPage, AFileThatCannotLoadShowsCantFindAndItsName) {
  std::ofstream(m_dir / std::string("show/mz.so"), std::ios::binary) << "MZ\x90 a Windows library";
  chmod((m_dir / std::string("show/mz.so")).c_str(), 0700);
  CPageObject* plug = Plug();
  ASSERT_NE(plug, nullptr);
  plug->m_strText = "mz.dll";
  EXPECT_FALSE(plug->SetupPlugin(&m_dlg));
  ASSERT_TRUE(plug->m_pPlugin);
  EXPECT_FALSE(plug->m_pPlugin->IsLoaded());
  EXPECT_EQ(plug->m_pPlugin->GetDllPath(), "mz.dll");
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 200, 100);
  HGDIOBJ old = SelectObject(dc, ToGdiObj(bmp));
  RECT all{0, 0, 200, 100};
  platform::FillSolidRect(dc, &all, RGB(255, 255, 255));
  plug->Draw(dc, nullptr, 0, FALSE);
  int black = 0;
  for (int y = 20; y < 60; ++y)
    for (int x = 10; x < 50; ++x) black += GetPixel(dc, x, y) == RGB(0, 0, 0);
  EXPECT_GT(black, 10);
  EXPECT_EQ(GetPixel(dc, 11, 21), RGB(255, 255, 255));  // no background fill
  SelectObject(dc, old);
  DeleteObject(ToGdiObj(bmp));
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

}  // namespace

namespace {

// The plug-in on the second page frames an object of the first, whose rectangle it
// reads as its object goes: when the player and its pages go, the plug-in goes first
// (a read of the freed page is what the sanitized build reports).
TEST_F(PluginFiles, ThePluginGoesBeforeThePageThatLendsItsTarget) {
  Place("show/x.so");
  Reset("show/x.so", 0);
  InstallMediaFactory();
  theApp.SetModuleFileName(m_dir / std::string("show/player.exe"));
  {
    ObjectRecord target;
    target.kind = OBJ_RECTANGLE;
    target.name = "PluginTarget";
    target.rect = {100, 10, 140, 30};
    ObjectRecord plugin;
    plugin.kind = OBJ_PLUGIN;
    plugin.name = "plug";
    plugin.rect = {10, 20, 50, 60};
    plugin.text = "x.dll";
    docwriter::PageRecord one, two;
    one.name = "One";
    one.objects = {target};
    two.name = "Two";
    two.objects = {plugin};
    docwriter::PageManagerRecord pages;
    pages.pages = {one, two};
    docwriter::DocumentHeader h;
    h.pageWidth = 200;
    h.pageHeight = 100;
    testsupport::ScopedPlayerProfile profile;
    CPlayerDlg dlg;
    ASSERT_TRUE(testsupport::LoadIntoPlayer(dlg, h, pages));
    ASSERT_TRUE(dlg.Create(CPlayerDlg::IDD));
    ASSERT_NE(Log("show/x.so").find("SetTargetRect"), std::string::npos);
  }
  theApp.SetModuleFileName("");
  EXPECT_NE(Log("show/x.so").find("Delete(1,40);"), std::string::npos) << Log("show/x.so");
}

}  // namespace
