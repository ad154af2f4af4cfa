// Running other programs from the player: the options of a start, the self-launch
// arguments, the five modes against a service that records what it was asked, and
// /bin/sh programs for real through an object's release action.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "document/ObjectKind.h"
#include "document/RenderTestUtil.h"
#include "platform/headless/Headless.h"
#include "platform/services/Programs.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"
#include "player/ParamList.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "player/RunProgram.h"
#include "player/SelfLaunch.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestDocumentHost.h"

namespace hl = platform::headless;
using testsupport::TempDir;

namespace {

// RunProgram is given Windows paths, while the tests build their files under Unix paths.
std::string Win(const std::string& unixPath) { return platform::UnixToWindows(unixPath); }

std::string Script(const TempDir& dir, const std::string& name, const std::string& body) {
  dir.WriteFile(name, "#!/bin/sh\n" + body);
  // The execute permission is what makes the file a program to start rather than a document to
  // open. The path returned is the Unix one, which callers pass through Win for RunProgram and
  // compare directly with argv.
  chmod((dir / name).c_str(), 0755);
  return dir / name;
}

// Macros are marked, so that a test sees what was expanded.
std::string Expand(const std::string& text) {
  std::string out = text;
  // The marker is 8 characters long. The loop ends because the replacement does not contain the
  // marker again; a replacement that did would keep it running forever.
  for (size_t at; (at = out.find("<SrcDir>")) != std::string::npos;) out.replace(at, 8, "Z:\\show");
  return out;
}

int Start(const std::string& program, const std::string& options, int mode) {
  return RunProgram(program, options, mode, Expand, nullptr);
}

// Puts a recording service in place of the real one, so nothing is started. A test sets the exit
// code, spawn error or open result before calling Start, then reads what was asked from m_spawns
// and m_opened.
class Recorded : public testing::Test {
 protected:
  void SetUp() override { platform::SetPrograms(&m_programs); }
  // The registered service is a member of this fixture, so it is withdrawn before the fixture is
  // destroyed.
  void TearDown() override { platform::SetPrograms(nullptr); }
  platform::RecordingPrograms m_programs;
  TempDir m_dir;
};

}  // namespace

TEST(RunOptions, TheFirstWordsPartsAreOptions) {
  // The first word is split at its commas: in "WAIT,TOP(2000) -x" WAIT sets the wait, TOP(2000)
  // sets top mode 1 with timeout 2000, and "-x" is left as parameters. If the first part is no
  // option, the whole text becomes the parameters, yet the later parts still count: "foo,WAIT -x"
  // waits and passes everything on.
  const struct {
    const char* text;
    // MINIMIZE depends on waiting, whichever comes first: with WAIT it gives SW_SHOWMINIMIZED,
    // without it SW_SHOWMINNOACTIVE.
    int show;
    bool wait;
    // 0 for no top option, 1 for a word starting with TOP, 2 for TOPMOST.
    int top;
    // -1 means that no number was given, which differs from the 0 that empty brackets produce.
    int timeout;
    // Only the one blank that ends the option word is removed, so a second blank stays in front of
    // the parameters.
    const char* parameters;
  } cases[] = {
      {"", SW_SHOW, false, 0, -1, ""},
      {"WAIT,TOP(2000) -x", SW_SHOW, true, 1, 2000, "-x"},
      {"-x -y", SW_SHOW, false, 0, -1, "-x -y"},
      {"foo,WAIT -x", SW_SHOW, true, 0, -1, "foo,WAIT -x"},
      {",WAIT x", SW_SHOW, true, 0, -1, ",WAIT x"},
      {"wait", SW_SHOW, true, 0, -1, ""},
      {"Hide a", SW_HIDE, false, 0, -1, "a"},
      {"maximize", SW_SHOWMAXIMIZED, false, 0, -1, ""},
      {"MINIMIZE", SW_SHOWMINNOACTIVE, false, 0, -1, ""},
      {"MINIMIZE,WAIT", SW_SHOWMINIMIZED, true, 0, -1, ""},
      {"wait,Minimize", SW_SHOWMINIMIZED, true, 0, -1, ""},
      // Only in capitals: a lower-case word is no option, and the whole text is the parameters.
      {"topmost x", SW_SHOW, false, 0, -1, "topmost x"},
      {"WAIT,topmost", SW_SHOW, true, 0, -1, ""},
      {"TOPMOST(500)", SW_SHOW, false, 2, 500, ""},
      {"TOPMOST", SW_SHOW, false, 2, -1, ""},
      {"TOPx(12y)", SW_SHOW, false, 1, 12, ""},
      {"TOP()", SW_SHOW, false, 1, 0, ""},
      // Three parts at most; the parameters keep their blanks.
      {"TOP,HIDE,WAIT,MAXIMIZE  a  b", SW_HIDE, true, 1, -1, " a  b"},
      {"HIDE,x,y,WAIT", SW_HIDE, false, 0, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const RunOptions o = ParseRunOptions(c.text);
    EXPECT_EQ(o.nShowCmd, c.show);
    EXPECT_EQ(o.bWait != FALSE, c.wait);
    EXPECT_EQ(o.nTopMode, c.top);
    EXPECT_EQ(o.nIdleTimeout, c.timeout);
    EXPECT_EQ(o.strParameters, c.parameters);
  }
}

// What the new player's start-up reads from the arguments mode 5 gives it: the line the
// platform makes of them, split and parsed as start-up splits and parses it.
TEST(SelfLaunch, ArgumentsAreParsedBackByStartUp) {
  const struct {
    const char* document;
    const char* argument;
    // How many parameters start-up sees: two when there is an argument, one when there is only a
    // document.
    size_t count;
    const char* firstParameter;
    bool newWindow;
    const char* page;
  } cases[] = {
      {"Z:\\my shows\\a \"b\".zvd", "NEW_WINDOW", 2, "Z:\\my shows\\a \"b\".zvd", true, ""},
      {"C:\\x.zvd", "new_window,  Page Two", 2, "C:\\x.zvd", true, "Page Two"},
      {"x.zvd", "", 1, "x.zvd", false, ""},
      // An empty document still comes first: the command line cannot carry an empty
      // parameter, so it arrives as a name no file has, and the embedded document is read.
      {"", "NEW_WINDOW,Intro", 2, "\"", true, "Intro"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.document) + " | " + c.argument);
    const std::vector<std::string> args = SelfLaunchArguments(c.document, c.argument);
    CParamList params;
    // Joining and parsing must undo each other, including the quoting: the first document has both
    // a blank and quotes in its name and must come back as one parameter.
    params.Parse(platform::JoinArguments(args).c_str());
    ASSERT_EQ(static_cast<size_t>(params.GetCount()), c.count);
    EXPECT_STREQ(params.Get(0), c.firstParameter);
    // With a document alone there is no second parameter, and the empty text put in its place must
    // parse to no self-launch at all.
    const std::optional<SelfLaunch> launch = ParseSelfLaunch(params.Get(1) != nullptr ? params.Get(1) : "");
    EXPECT_EQ(launch.has_value(), c.count == 2);
    if (launch) {
      EXPECT_EQ(launch->bNewWindow, c.newWindow);
      EXPECT_EQ(launch->strStartPage, c.page);
    }
  }
  // With neither document nor argument nothing is passed, unlike an empty document with an
  // argument, which still needs its place in front.
  EXPECT_TRUE(SelfLaunchArguments("", "").empty());
}

TEST_F(Recorded, ModeFiveStartsThePlayerItselfWithTheDocumentAndTheArgumentUnexpanded) {
  EXPECT_EQ(Start("<SrcDir>\\b.zvd", "NEW_WINDOW,<SrcDir>", 5), 0);
  ASSERT_EQ(m_programs.m_spawns.size(), 1u);
  const platform::SpawnRequest& s = m_programs.m_spawns[0];
  // On Linux this link names the running executable, whatever path it was started by.
  EXPECT_EQ(s.file, "/proc/self/exe");
  ASSERT_EQ(s.argv.size(), 3u);
  EXPECT_FALSE(s.argv[0].empty());
  EXPECT_EQ(s.argv[1], "Z:\\show\\b.zvd");
  // The document before it was expanded, but the macro in the argument arrives as written.
  EXPECT_EQ(s.argv[2], "VUDA|SA:NEW_WINDOW,<SrcDir>");

  // Its failure names the quoted parameters.
  m_programs.m_nSpawnError = ENOENT;
  // The message names what was passed after expansion, and the start still returns 0.
  hl::ExpectMessageBox(IDOK, "The specified file was not found.\n\"Z:\\show\\b.zvd\" \"VUDA|SA:NEW_WINDOW\"");
  EXPECT_EQ(Start("<SrcDir>\\b.zvd", "NEW_WINDOW", 5), 0);
}

TEST_F(Recorded, OtherModesDoNothing) {
  // The values just outside modes 1 to 5, and a negative one. The folder exists, so a missing path
  // cannot be the reason that nothing happens.
  for (int mode : {0, 6, -1}) EXPECT_EQ(Start(Win(m_dir.path()), "WAIT", mode), 0);
  EXPECT_TRUE(m_programs.m_spawns.empty());
  EXPECT_TRUE(m_programs.m_opened.empty());
}

TEST_F(Recorded, ModeOneExpandsBothTextsAndWaitsOnlyWhenAsked) {
  const std::string tool = Script(m_dir, "tool", "");
  m_programs.m_nExitCode = 7;
  // The service would report 7, but without WAIT the exit code is not taken and the result is 0.
  EXPECT_EQ(Start(Win(tool), "-a <SrcDir>", 1), 0);
  EXPECT_EQ(Start(Win(tool), "WAIT \"<SrcDir>\\a b\" c", 1), 7);
  ASSERT_EQ(m_programs.m_spawns.size(), 2u);
  EXPECT_EQ(m_programs.m_spawns[0].argv, (std::vector<std::string>{tool, "-a", "Z:\\show"}));
  // The macro is expanded inside the quotes and the blank after it does not split the argument.
  EXPECT_EQ(m_programs.m_spawns[1].argv, (std::vector<std::string>{tool, "Z:\\show\\a b", "c"}));
  // It starts in the program's own folder.
  EXPECT_EQ(m_programs.m_spawns[1].folder, m_dir.path());
}

TEST_F(Recorded, WaitingKeepsThePlayersOwnMessagesAndAQuitAndDropsTheRest) {
  const std::string tool = Script(m_dir, "tool", "");
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "RunProgramTestWindow";
  RegisterClass(&wc);
  HWND hWnd = CreateWindowEx(0, wc.lpszClassName, "w", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hWnd, nullptr);
  // A mix of messages to keep and to drop: WM_COMMAND and WM_USER + 1 must be gone after the wait,
  // the other five must survive. The mouse press below must be dropped too.
  const UINT posted[] = {WM_COMMAND, 0x8C5, WM_USER + 1, 0x8C6, WM_DELETE_ATOM, WM_APPLY_WINDOW_POS, g_uActivateMessage};
  for (UINT m : posted) PostMessage(hWnd, m, 0, 0);
  hl::MouseInput(hWnd, WM_LBUTTONDOWN, 1, 1, MK_LBUTTON);
  PostQuitMessage(0);
  EXPECT_EQ(Start(Win(tool), "WAIT", 1), 0);
  std::vector<UINT> left;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) left.push_back(msg.message);
  // The kept messages come out in the order they were posted, with the quit last, so the main loop
  // still ends after the wait.
  EXPECT_EQ(left, (std::vector<UINT>{0x8C5, 0x8C6, WM_DELETE_ATOM, WM_APPLY_WINDOW_POS, g_uActivateMessage,
                                     static_cast<UINT>(WM_QUIT)}));
  DestroyWindow(hWnd);
}

TEST_F(Recorded, ModesTwoToFourGoToTheDesktopsHandler) {
  // The blank and the '#' in the name have to be encoded in a file URL; a bare '#' would start a
  // fragment and cut the name short.
  m_dir.WriteFile("docs/my file #1.txt", "text");
  const std::string doc = m_dir / "docs/my file #1.txt";
  const std::string docs = "file://" + m_dir.path() + "/docs";
  Start(Win(doc), "ignored", 3);
  Start(Win(m_dir / "docs"), "", 2);
  // Mode 2 opens a folder: given a file, it opens the folder that holds it, so this call and the
  // one before record the same URL.
  Start(Win(doc), "", 2);
  // A web address is handed over unchanged, its '?' and '#' unencoded, whereas a folder in the
  // same mode becomes a file URL.
  Start("https://example.org/a?b=1#c", "", 4);
  Start(Win(m_dir / "docs"), "", 4);
  EXPECT_EQ(m_programs.m_opened,
            (std::vector<std::string>{docs + "/my%20file%20%231.txt", docs, docs, "https://example.org/a?b=1#c", docs}));
  // A program named there starts with the parameters.
  const std::string tool = Script(m_dir, "tool", "");
  // An executable file in mode 3 is spawned and not opened, and only then do the parameters
  // matter; the document above was opened without them.
  Start(Win(tool), "-x \"y z\"", 3);
  ASSERT_EQ(m_programs.m_spawns.size(), 1u);
  EXPECT_EQ(m_programs.m_spawns[0].argv, (std::vector<std::string>{tool, "-x", "y z"}));
  EXPECT_TRUE(hl::ShownMessageBoxes().empty());
}

TEST_F(Recorded, FailedHandOversShowTheShellsMessage) {
  m_dir.WriteFile("a.zvrunknown", "x");
  const std::string missing = Win(m_dir / "missing.txt");
  const std::string noFolder = Win(m_dir / "none/missing.txt");
  const struct {
    std::string path;
    int mode;
    // What the service answers when asked to open; 31 leads to the message about a missing
    // association. The rows with 0 fail because the file, its folder or the drive does not exist.
    DWORD openResult;
    std::string message;
  } cases[] = {
      {missing, 3, 0, "The specified file was not found.\n" + missing},
      {noFolder, 4, 0, "The specified path was not found.\n" + noFolder},
      {noFolder, 2, 0, "The specified path was not found.\n" + noFolder},
      {"Q:\\x.txt", 3, 0, "The specified path was not found.\nQ:\\x.txt"},
      {Win(m_dir / "a.zvrunknown"), 3, 31, "There is no application associated with the given filename extension."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    m_programs.m_nOpenResult = c.openResult;
    hl::ExpectMessageBox(IDOK, c.message);
    EXPECT_EQ(Start(c.path, "", c.mode), 0);
    ASSERT_FALSE(hl::ShownMessageBoxes().empty());
    // The stop icon sets these messages apart from mode 1's failures, which carry the information
    // icon.
    EXPECT_EQ(hl::ShownMessageBoxes().back().type & MB_ICONMASK, MB_ICONSTOP);
  }
}

TEST_F(Recorded, AProgramThatCannotStartIsReportedAsAnError) {
  m_dir.WriteFile("setup.exe", "MZ");
  const std::string setup = Win(m_dir / "setup.exe");
  {
    // The narrowed PATH applies to this block only, so that the search for Wine does not depend on
    // the caller's environment.
    testsupport::ScopedEnv path("PATH", "/usr/bin:/bin");
    hl::ExpectMessageBox(IDOK, "This Windows program cannot start here without Wine:\n" + setup);
    EXPECT_EQ(Start(setup, "WAIT", 1), 0);
  }
  hl::ExpectMessageBox(IDOK);
  EXPECT_EQ(Start(Win(m_dir / "missing.exe"), "WAIT", 1), 0);
  // Both failures were found before the service was asked to start anything.
  EXPECT_TRUE(m_programs.m_spawns.empty());
  for (const hl::MessageBoxRecord& box : hl::ShownMessageBoxes()) {
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_FALSE(box.text.empty());
  }
}

// ---- /bin/sh programs for real, through the release action of an object ----

namespace {

// Connects an object's action to the real RunProgram and to the loaded pages. Until pm is set,
// FindObject finds nothing.
struct Player : testsupport::TestPlayerWindow {
  CPageObject* FindObject(const std::string& name, BOOL) override { return pm ? pm->FindObject(name) : nullptr; }
  int RunProgram(const std::string& program, const std::string& parameters, int mode) override {
    // The leading :: is needed because this member hides the free function of the same name.
    return ::RunProgram(program, parameters, mode, Expand, nullptr);
  }
  CPageManager* pm = nullptr;
};

}  // namespace

TEST(RunProgramAction, WaitBringsTheExitCodeIntoReturnVal) {
  TempDir dir;
  // The pause keeps the program running after it has been started, so 7 can arrive only if the
  // player really waited. The blank in the file name tests that the path stays whole.
  const std::string slow = Script(dir, "exit seven.sh", "sleep 0.2\nexit 7\n");
  docwriter::ObjectRecord button = rendertest::Object(OBJ_RECTANGLE, {0, 0, 10, 10}, "Run");
  button.clickable = 1;
  button.action = 1;
  button.actionParams[0] = Win(slow);
  button.actionParams[1] = "WAIT";
  std::unique_ptr<CPageManager> pm =
      rendertest::Load(rendertest::OnePage({button, rendertest::Object(OBJ_TEXT, {0, 20, 30, 30}, "CBK_ReturnVal")}));
  Player player;
  player.pm = pm.get();
  int code = 0;
  std::string result;
  // The point (5, 5) lies inside the button's 10 x 10 rectangle, so the release runs its action.
  pm->GetCurrentPage()->OnLButtonUp(&player, 5, 5, &code, &result);
  ASSERT_EQ(player.m_numbers.size(), 1u);
  EXPECT_EQ(player.m_numbers[0].first, "CBK_ReturnVal");
  EXPECT_EQ(player.m_numbers[0].second, 7.0);
  // The number 7.0 is shown without decimals in the object of that name.
  EXPECT_EQ(pm->FindObject("CBK_ReturnVal")->m_strText, "7");
}

TEST(RunProgramAction, AMissingProgramShowsTheSystemsText) {
  TempDir dir;
  hl::ExpectMessageBox(IDOK);
  EXPECT_EQ(::RunProgram(Win(dir / "nothing here.exe"), "WAIT", 1, Expand, nullptr), 0);
  ASSERT_EQ(hl::ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(hl::ShownMessageBoxes()[0].caption, "Error");
  // This is the C library's text for ENOENT, not the shell-style message that modes 2 to 4 show
  // for a missing file.
  EXPECT_EQ(hl::ShownMessageBoxes()[0].text, "No such file or directory");
}
