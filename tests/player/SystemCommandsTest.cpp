// The commands on the profile, the clipboard, the window, files, programs, printing and
// speech, run by scripts in a headless player window.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "document/Page.h"
#include "document/PageObject.h"
#include "platform/framework/Profile.h"
#include "platform/headless/Headless.h"
#include "platform/services/Clipboard.h"
#include "platform/services/Programs.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"
#include "player/PlayerDlg.h"
#include "script/PathMacros.h"
#include "support/PlayerTestSupport.h"
#include "support/TempDir.h"

namespace hl = platform::headless;
using docwriter::ObjectRecord;
using testsupport::TempDir;

namespace {

std::string Win(const std::string& unixPath) { return platform::UnixToWindows(unixPath); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The player's own folder (for "<SrcDir>") is a folder of the test's.
class FolderSource : public IPathMacroSource {
 public:
  std::string GetModuleFileName() const override { return m_strModule; }
  // Answers with an empty string whatever the macro, so the module name is the only thing a test
  // supplies through this source.
  std::string GetPathMacroValue(PathMacro) const override { return {}; }
  std::string m_strModule;
};

// Each test drives one player window through Open, Run and the readers Num, Str, Client and Outer.
// The dialog is declared after the clipboard and the macro source, so it is destroyed before them.
class SystemCommands : public testing::Test {
 protected:
  void SetUp() override {
    // With the in-memory clipboard installed, a test can look at the sent text directly in
    // m_strText and can make the clipboard busy for a chosen number of attempts.
    platform::SetClipboard(&m_clipboard);
    m_source.m_strModule = Win(m_dir / "player.exe");
    // The former source has to be fetched before SetPathMacroSource replaces it, because TearDown
    // puts it back. RefreshPathMacros follows each change of the source or of its module name.
    m_pSavedSource = GetPathMacroSource();
    SetPathMacroSource(&m_source);
    RefreshPathMacros();
  }
  // Both globals point at members of the fixture, so they are reset here, before those members are
  // destroyed.
  void TearDown() override {
    platform::SetClipboard(nullptr);
    SetPathMacroSource(m_pSavedSource);
    RefreshPathMacros();
  }

  // A window with a caption (so that its frame differs from its client area) on a page
  // of 200 x 100 holding the objects.
  void Open(std::vector<ObjectRecord> objects = {}) {
    docwriter::PageManagerRecord m;
    docwriter::PageRecord p;
    p.name = "Intro";
    p.objects = std::move(objects);
    m.pages = {p};
    docwriter::DocumentHeader h;
    h.pageWidth = 200;
    h.pageHeight = 100;
    h.caption = 1;
    // The section in which ProfileEntriesKeepTheirKindInTheDocumentsSection later looks for the
    // saved entries.
    h.profileSection = "Quiz";
    // The ASSERT macros return from the function they stand in and so need one that returns void.
    // Run returns a value, which is why it can only use EXPECT.
    ASSERT_TRUE(testsupport::LoadIntoPlayer(m_dlg, h, m));
    ASSERT_TRUE(m_dlg.Create(CPlayerDlg::IDD));
    // When creating the window has not made a page current, the first page is taken, so that
    // scripts have a page to run on.
    if (m_dlg.m_pageManager.m_pCurrentPage == nullptr)
      m_dlg.m_pageManager.m_pCurrentPage = m_dlg.m_pageManager.m_pPages[0].get();
  }
  // Runs the text as the main script of an object "Main" (opening the window first
  // when it is not open yet).
  BOOL Run(const std::string& text, std::vector<ObjectRecord> more = {}) {
    // The extra objects count only in the call that opens the window; a later Run ignores them.
    if (m_dlg.m_hWnd == nullptr) Open(std::move(more));
    // One script object is compiled anew for each Run, while the variables live in the dialog's
    // evaluator. A test can therefore set a variable from C++ and use it in the next script.
    EXPECT_TRUE(m_script.Compile(text)) << text;
    return m_dlg.ExecuteScript(&m_script);
  }
  double Num(const std::string& name) {
    // The lookup's result is not checked. This start value, like "<unset>" in Str, is one that no
    // test expects, so a variable that was not filled in fails the comparison.
    double v = -999;
    m_dlg.m_evaluator.GetNumericVar(name, v);
    return v;
  }
  std::string Str(const std::string& name) {
    std::string s = "<unset>";
    m_dlg.m_evaluator.GetStringVar(name, s);
    return s;
  }
  // A client rectangle starts at 0,0, so its right and bottom are the width and the height.
  RECT Client() {
    RECT r{};
    GetClientRect(m_dlg.m_hWnd, &r);
    return r;
  }
  // The window rectangle is in screen coordinates and includes the frame, so a width here is right
  // minus left.
  RECT Outer() {
    RECT r{};
    GetWindowRect(m_dlg.m_hWnd, &r);
    return r;
  }

  TempDir m_dir;
  testsupport::ScopedPlayerProfile m_profile;
  platform::MemoryClipboard m_clipboard;
  FolderSource m_source;
  IPathMacroSource* m_pSavedSource = nullptr;
  CPlayerDlg m_dlg;
  CScript m_script;
};

// ---- the profile

struct ProfileCase {
  const char* name;
  const char* script;
  const char* variable;  // ends in "$": a string variable
  const char* value;     // its text, or the number written "%g"
};

class ProfileCommands : public SystemCommands, public testing::WithParamInterface<ProfileCase> {};

// The save and the load happen in one script, so a row checks the round trip; how an entry is
// stored is checked separately below.
TEST_P(ProfileCommands, StoreAndReadBack) {
  const ProfileCase& c = GetParam();
  EXPECT_TRUE(Run(c.script));
  const std::string var = c.variable;
  // An element such as "a$[2]" ends in "]" and would miss the first test, hence the search for
  // "$[". Numbers are compared as text with six decimals, so an expected "3" becomes "3.000000".
  if (var.back() == '$' || var.find("$[") != std::string::npos) EXPECT_EQ(Str(var), c.value);
  else EXPECT_EQ(std::to_string(Num(var)), std::to_string(std::stod(c.value)));
}

// Numbers are cut towards zero on saving: 3.7 gives 3 and -3.7 gives -3, not -4. An array index is
// cut as well, so a$[3.9] is a$[3]. A missing entry overwrites the variable with 0 or an empty
// string instead of leaving it alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileCommands,
    testing::Values(
        ProfileCase{"NumberKeepsItsWholePart", "n = 3.7\nSaveVariable(\"k\", \"n\")\nLoadVariable(\"k\", \"m\")", "m", "3"},
        ProfileCase{"NegativeNumber", "n = -3.7\nSaveVariable(\"k\", \"n\")\nLoadVariable(\"k\", \"m\")", "m", "-3"},
        ProfileCase{"Expression", "SaveVariable(\"k\", \"2*3+1\")\nLoadVariable(\"k\", \"m\")", "m", "7"},
        ProfileCase{"String", "s$ = 'Ann Lee'\nSaveVariable(\"k\", \"s$\")\nLoadVariable(\"k\", \"t$\")", "t$", "Ann Lee"},
        ProfileCase{"EmptyEntryIsDefault", "n = 5\nSaveVariable(\"\", \"n\")\nLoadVariable(\"Default\", \"m\")", "m", "5"},
        ProfileCase{"EntryNamedByAVariable", "e$ = 'score'\nn = 9\nSaveVariable(\"e$\", \"n\")\nLoadVariable(\"score\", \"m\")",
                    "m", "9"},
        ProfileCase{"MissingNumberIsZero", "m = 4\nLoadVariable(\"nothing\", \"m\")", "m", "0"},
        ProfileCase{"MissingStringIsEmpty", "t$ = 'x'\nLoadVariable(\"nothing\", \"t$\")", "t$", ""},
        ProfileCase{"IntoAnArrayElementByVariable",
                    "s$ = 'two'\nSaveVariable(\"k\", \"s$\")\ni = 2\nLoadVariable(\"k\", \"a$[i]\")", "a$[2]", "two"},
        ProfileCase{"IntoTheOtherArrayForm", "s$ = 'two'\nSaveVariable(\"k\", \"s$\")\ni = 2\nLoadVariable(\"k\", \"a[i]$\")",
                    "a$[2]", "two"},
        ProfileCase{"IntoAnArrayElementByNumber", "s$ = 'three'\nSaveVariable(\"k\", \"s$\")\nLoadVariable(\"k\", \"a$[3.9]\")",
                    "a$[3]", "three"}),
    [](const testing::TestParamInfo<ProfileCase>& info) { return info.param.name; });

TEST_F(SystemCommands, ProfileEntriesKeepTheirKindInTheDocumentsSection) {
  EXPECT_TRUE(Run("n = 3.7\nSaveVariable(\"num\", \"n\")\ns$ = '3.7'\nSaveVariable(\"str\", \"s$\")"));
  // The integer entry reads as a number; the string entry does not.
  EXPECT_EQ(platform::GetProfileInt("Quiz", "num", -1), 3);
  // The entry exists and its text starts with a digit, yet the default comes back: an entry saved
  // from a string is not converted to a number.
  EXPECT_EQ(platform::GetProfileInt("Quiz", "str", -1), -1);
  EXPECT_EQ(platform::GetProfileString("Quiz", "str"), "3.7");
  // The same entry name in another section is not found, so the section really comes from the
  // document header.
  EXPECT_EQ(platform::GetProfileString("ZVR", "num", "none"), "none");
}

// ---- the clipboard

struct ClipboardCase {
  const char* name;
  const char* script;
  const char* clipboard;  // what it holds afterwards
  // Empty when the row has nothing to read back; then only the clipboard's content is checked.
  const char* variable;
  const char* value;
};

class ClipboardCommand : public SystemCommands, public testing::WithParamInterface<ClipboardCase> {};

TEST_P(ClipboardCommand, SendsAndReads) {
  const ClipboardCase& c = GetParam();
  EXPECT_TRUE(Run(c.script));
  // Taken from the clipboard object itself, so a wrong send can't be hidden by a read that is
  // wrong in the same way.
  EXPECT_EQ(m_clipboard.m_strText, c.clipboard);
  if (c.variable[0] == 0) return;
  const std::string var = c.variable;
  if (var.back() == '$') EXPECT_EQ(Str(var), c.value);
  else EXPECT_DOUBLE_EQ(Num(var), std::stod(c.value));
}

// Any verb other than "send" reads, even "x". A numeric argument is cut to a whole number when
// sent, 12.9 to "12", while text read into a number keeps its fraction: "7.25 apples" gives 7.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipboardCommand,
    testing::Values(
        ClipboardCase{"NumberSentAsWholeNumber", "Clipboard(\" Send \", \"12.9\")\nClipboard(\"get\", \"x$\")", "12", "x$", "12"},
        ClipboardCase{"VerbInAnyCase", "Clipboard(\"SEND\", \"2+2\")\nClipboard(\"read\", \"x\")", "4", "x", "4"},
        ClipboardCase{"StringVariableSent", "s$ = 'hello world'\nClipboard(\"send\", \"s$\")\nClipboard(\"x\", \"t$\")",
                      "hello world", "t$", "hello world"},
        ClipboardCase{"TextReadAsNumberIsAtof", "s$ = '7.25 apples'\nClipboard(\"send\", \"s$\")\nClipboard(\"get\", \"x\")",
                      "7.25 apples", "x", "7.25"},
        ClipboardCase{"NonNumericTextIsZero", "s$ = 'pear'\nClipboard(\"send\", \"s$\")\nx = 5\nClipboard(\"get\", \"x\")",
                      "pear", "x", "0"},
        // The verb is trimmed but "sen d" is no "send": a read.
        ClipboardCase{"OnlyTheWholeVerbSends", "s$ = 'abc'\nClipboard(\"send\", \"s$\")\nClipboard(\"sen d\", \"x$\")", "abc",
                      "x$", "abc"},
        ClipboardCase{"EmptyArgumentDoesNothing", "Clipboard(\"send\", \"\")", "", "", ""}),
    [](const testing::TestParamInfo<ClipboardCase>& info) { return info.param.name; });

TEST_F(SystemCommands, ClipboardTextEndsAtItsFirstZeroByte) {
  // Opened first, since Run would otherwise load the document only after the variable has been
  // set.
  Open();
  // The length is given because a string built from the bare literal would end at the zero byte:
  // a, b, zero, c and d make 5.
  m_dlg.m_evaluator.SetStringVar("s$", std::string("ab\0cd", 5));
  EXPECT_TRUE(Run("Clipboard(\"send\", \"s$\")"));
  EXPECT_EQ(m_clipboard.m_strText, "ab");
  // Text another program left with a zero byte in it, and bytes above 127.
  m_clipboard.m_strText = std::string("x\xE9\x81y\0z", 6);
  EXPECT_TRUE(Run("Clipboard(\"get\", \"t$\")"));
  // Only the zero byte ends the text. The two bytes above 127 arrive unchanged, and the z behind
  // the zero is dropped.
  EXPECT_EQ(Str("t$"), "x\xE9\x81y");
}

// A clipboard without text differs from one whose text is no number: x stays 3 here, while reading
// "pear" into it gives 0.
TEST_F(SystemCommands, ClipboardWithoutTextLeavesTheVariable) {
  EXPECT_TRUE(Run("t$ = 'kept'\nx = 3\nClipboard(\"get\", \"t$\")\nClipboard(\"get\", \"x\")"));
  EXPECT_EQ(Str("t$"), "kept");
  EXPECT_EQ(Num("x"), 3);
}

// A busy clipboard is tried again after at least 101 ms each time, at most 10 times.
TEST_F(SystemCommands, BusyClipboardIsRetriedTenTimesThenGivenUp) {
  // The first attempt comes on top of the ten retries. With 10 busy answers the 11th attempt
  // succeeds; with 11 it fails too, and 50 makes no further difference.
  const struct {
    int busy;
    int attempts;
    bool sent;
  } rows[] = {{0, 1, true}, {1, 2, true}, {10, 11, true}, {11, 11, false}, {50, 11, false}};
  Open();
  for (const auto& row : rows) {
    // Assigning a fresh value resets text and counters but keeps the object's address, so the
    // pointer installed in SetUp stays valid.
    m_clipboard = platform::MemoryClipboard();
    m_clipboard.m_nBusyAttempts = row.busy;
    const DWORD start = GetTickCount();
    // The run succeeds in the rows that give up as well: a clipboard that stays busy does not stop
    // the script.
    EXPECT_TRUE(Run("Clipboard(\"send\", \"42\")")) << row.busy;
    const DWORD waited = GetTickCount() - start;
    EXPECT_EQ(m_clipboard.m_nAttempts, row.attempts) << row.busy;
    EXPECT_EQ(m_clipboard.m_strText, row.sent ? "42" : "") << row.busy;
    // Each retry costs at least 101 ms and is allowed 120, plus 10 ms for the rest. Ten retries
    // must take from 1010 to below 1210 ms, and a first attempt that succeeds must take less than
    // 10.
    EXPECT_GE(waited, static_cast<DWORD>(101 * (row.attempts - 1))) << row.busy;
    EXPECT_LT(waited, static_cast<DWORD>(120 * (row.attempts - 1) + 10)) << row.busy;
  }
  EXPECT_TRUE(hl::ShownMessageBoxes().empty());
}

TEST_F(SystemCommands, ClipboardWaitEndsTheRunOnAQuitOrAStop) {
  Open();
  // Far more busy answers than the command makes attempts, so the read can't succeed and only the
  // quit or the stop can end the run early.
  m_clipboard.m_nBusyAttempts = 100;
  // Posted before the script starts, so it is already waiting when the read first pauses; hence
  // the single attempt expected below.
  PostQuitMessage(0);
  EXPECT_FALSE(Run("t$ = 'before'\nClipboard(\"get\", \"t$\")\nt$ = 'after'"));
  EXPECT_EQ(Str("t$"), "before");
  EXPECT_EQ(m_dlg.m_bScriptRunning, 0);
  EXPECT_EQ(m_clipboard.m_nAttempts, 1);
  MSG msg;
  // PM_REMOVE also takes the quit out of the queue. Left there, it would end the second half of
  // the test before its timer fires.
  EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit stays for the loops outside";

  // Something the pump dispatches stops every script while the read waits.
  m_clipboard = platform::MemoryClipboard();
  m_clipboard.m_nBusyAttempts = 100;
  // The timer callback must be a plain function pointer, so its lambda can't capture m_dlg; a
  // static variable can be used without a capture.
  static CPlayerDlg* s_pDlg;
  s_pDlg = &m_dlg;
  // A timer without a window gets its id from the system, not from the 0 passed here. The callback
  // receives that id and kills the timer with it, so it fires once.
  SetTimer(nullptr, 0, 250, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    s_pDlg->StopScripts();
  });
  EXPECT_FALSE(Run("t$ = 'before'\nClipboard(\"get\", \"t$\")\nt$ = 'after'"));
  EXPECT_EQ(Str("t$"), "before");
  EXPECT_EQ(m_dlg.m_bScriptRunning, 0);
  // Attempts fall at about 0, 101 and 202 ms, before the timer fires at 250. A fourth near 303 ms
  // is allowed, depending on when the wait notices the stop.
  EXPECT_GE(m_clipboard.m_nAttempts, 3);
  EXPECT_LE(m_clipboard.m_nAttempts, 4);
}

// ---- the window

struct WindowCase {
  const char* name;
  const char* script;
  // The client size and the window's top-left corner afterwards; -1: as before.
  int clientWidth, clientHeight, left, top;
};

class WindowCommands : public SystemCommands, public testing::WithParamInterface<WindowCase> {};

TEST_P(WindowCommands, SizeAndPlace) {
  const WindowCase& c = GetParam();
  Open();
  // A start corner of 30,40 differs from every corner the rows ask for. A top that becomes 0 can
  // thus be told from one that was kept. The two zero sizes are ignored because of SWP_NOSIZE.
  SetWindowPos(m_dlg.m_hWnd, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const RECT outer0 = Outer(), client0 = Client();
  // Without a frame the test could not tell a command that sizes the client area from one that
  // sizes the whole window.
  ASSERT_GT(outer0.right - outer0.left, client0.right) << "the window has a frame";
  EXPECT_TRUE(Run(c.script));
  const RECT outer = Outer(), client = Client();
  EXPECT_EQ(client.right, c.clientWidth < 0 ? client0.right : c.clientWidth);
  EXPECT_EQ(client.bottom, c.clientHeight < 0 ? client0.bottom : c.clientHeight);
  EXPECT_EQ(outer.left, c.left < 0 ? outer0.left : c.left);
  EXPECT_EQ(outer.top, c.top < 0 ? outer0.top : c.top);
  // The frame stays what it was.
  EXPECT_EQ((outer.right - outer.left) - client.right, (outer0.right - outer0.left) - client0.right);
}

// The two verbs treat a part without a usable value differently: resizing keeps the old size for
// zero, negative or absent parts, while moving takes an empty part as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowCommands,
    testing::Values(WindowCase{"ResizeSetsTheClientArea", "SysCommand(\"resizewindow\", \"800,600\")", 800, 600, -1, -1},
                    WindowCase{"VerbInAnyCase", "SysCommand(\"ResizeWindow\", \"320,240\")", 320, 240, -1, -1},
                    WindowCase{"ZeroWidthKeepsTheWidth", "SysCommand(\"resizewindow\", \"0,600\")", -1, 600, -1, -1},
                    WindowCase{"NegativeKeepsIt", "SysCommand(\"resizewindow\", \"-5,-7\")", -1, -1, -1, -1},
                    WindowCase{"OnePartOnlyTheWidth", "SysCommand(\"resizewindow\", \"300\")", 300, -1, -1, -1},
                    WindowCase{"Expressions", "w = 150\nSysCommand(\"resizewindow\", \"w*2,w\")", 300, 150, -1, -1},
                    WindowCase{"MoveSetsTheCorner", "SysCommand(\"movewindow\", \"10,10\")", -1, -1, 10, 10},
                    WindowCase{"MoveEmptyPartIsZero", "SysCommand(\"movewindow\", \"15,\")", -1, -1, 15, 0},
                    WindowCase{"BlanksAroundTheVerbMakeNoVerb", "SysCommand(\" movewindow\", \"10,10\")", -1, -1, -1, -1},
                    WindowCase{"UnknownVerb", "SysCommand(\"shake\", \"10,10\")", -1, -1, -1, -1}),
    [](const testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

TEST_F(SystemCommands, HugeSizesAreCapped) {
  Open();
  EXPECT_TRUE(Run("SysCommand(\"resizewindow\", \"1e12,99999999999\")"));
  const RECT outer = Outer();
  // Both requested sizes exceed a 32-bit integer. The lower bound catches a conversion that wraps
  // to a small or negative width; the upper one shows that the limit holds for the window with its
  // frame.
  EXPECT_GT(outer.right - outer.left, 30000);
  EXPECT_LE(outer.right - outer.left, 32767);
  EXPECT_LE(outer.bottom - outer.top, 32767);
}

TEST_F(SystemCommands, CentreAndTopmost) {
  Open();
  // Moving to the corner first makes sure that centring has something to change.
  EXPECT_TRUE(Run("SysCommand(\"movewindow\", \"0,0\")\nSysCommand(\"centerwindow\", \"\")"));
  const RECT outer = Outer();
  const int w = outer.right - outer.left, h = outer.bottom - outer.top;
  // The halves are taken separately, which can differ by one from halving the difference: with a
  // screen of 1024 and a width of 205 this gives 512 - 102 = 410, not 409.
  EXPECT_EQ(outer.left, GetSystemMetrics(SM_CXSCREEN) / 2 - w / 2);
  EXPECT_EQ(outer.top, GetSystemMetrics(SM_CYSCREEN) / 2 - h / 2);

  EXPECT_TRUE(Run("SysCommand(\"alwaysontop\", \"\")"));
  EXPECT_NE(GetWindowLong(m_dlg.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // Becoming topmost changes the stacking order only; the window stays where centring put it.
  EXPECT_EQ(Outer().left, outer.left);
  EXPECT_TRUE(Run("SysCommand(\"NotAlwaysOnTop\", \"\")"));
  EXPECT_EQ(GetWindowLong(m_dlg.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

// A start position still waiting for its message is forgotten by a move or a centring,
// so the message that follows does not undo them.
TEST_F(SystemCommands, MoveAndCentreForgetTheDeferredStartPosition) {
  for (const char* script : {"SysCommand(\"movewindow\", \"10,20\")", "SysCommand(\"centerwindow\", \"\")"}) {
    CPlayerDlg& dlg = m_dlg;
    if (dlg.m_hWnd == nullptr) Open();
    // The record lacks SWP_NOMOVE, so applying it would send the window to 0,0. That is the move
    // the checks below would notice.
    dlg.m_pDeferredPos = std::make_unique<WindowPosRecord>(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    PostMessage(dlg.m_hWnd, WM_APPLY_WINDOW_POS, 0, 0);
    EXPECT_TRUE(Run(script));
    // Read before the queue is emptied, so it holds the place the script chose, to be compared
    // with the place after the posted message was handled.
    const RECT after = Outer();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    EXPECT_EQ(dlg.m_pDeferredPos, nullptr) << script;
    EXPECT_EQ(Outer().left, after.left) << script;
    EXPECT_EQ(Outer().top, after.top) << script;
    // If the script had left the window at 0, the deferred move to 0,0 would go unseen and the
    // comparisons above would prove nothing.
    EXPECT_NE(after.left, 0) << script;
  }
}

TEST_F(SystemCommands, MinimizeAndRestore) {
  Open();
  EXPECT_TRUE(Run("Minimize()"));
  EXPECT_TRUE(IsIconic(m_dlg.m_hWnd));
  EXPECT_TRUE(Run("Restore()"));
  EXPECT_FALSE(IsIconic(m_dlg.m_hWnd));
}

// ---- copying files

TEST_F(SystemCommands, CopyFileCreatesTheFoldersAndOverwrites) {
  m_dir.WriteFile("a.txt", "first");
  m_dir.WriteFile("b.txt", "second one");
  // Neither "new" nor "deeper" exists yet, so the first copy has to create both.
  const std::string target = Win(m_dir / "new/deeper/c.txt");
  m_dlg.m_evaluator.SetStringVar("dst$", target);
  Open();
  m_dlg.m_evaluator.SetStringVar("dst$", target);
  // One argument holds a literal path and a variable, parted by the comma; each part is resolved
  // on its own.
  EXPECT_TRUE(Run("SysCommand(\"copyfile\", \"" + Win(m_dir / "a.txt") + ",dst$\")"));
  EXPECT_EQ(ReadAll(m_dir / "new/deeper/c.txt"), "first");
  // An existing target is replaced; the name is matched without regard to case.
  EXPECT_TRUE(Run("SysCommand(\"COPYFILE\", \"" + Win(m_dir / "b.txt") + "," + Win(m_dir / "NEW/Deeper/C.TXT") + "\")"));
  // Read under the first spelling: the second copy must have reached the existing file, not made a
  // new C.TXT beside it.
  EXPECT_EQ(ReadAll(m_dir / "new/deeper/c.txt"), "second one");
  // Nothing else is left in the folder.
  int entries = 0;
  // A regular file counts 1 and anything else 100, so a total of 1 means exactly one file and no
  // stray folder.
  for (const auto& e : std::filesystem::directory_iterator(m_dir / "new/deeper")) entries += e.is_regular_file() ? 1 : 100;
  EXPECT_EQ(entries, 1);
  EXPECT_TRUE(hl::ShownMessageBoxes().empty());
}

struct RefusedCopy {
  const char* name;
  // Runs after old.txt is written, so it can link to that file or add a special source.
  std::function<void(const TempDir&)> prepare;
  const char* source;
  const char* target;  // relative to the folder; empty: no target given
  const char* targetAfter;  // what the target holds afterwards ("-": it does not exist)
  // File names on disk are case-sensitive here, so for the target "OLD.TXT" the file to check is
  // still old.txt.
  const char* targetFile = nullptr;  // the target's file, when its name is written otherwise
};

class CopyFileRefused : public SystemCommands, public testing::WithParamInterface<RefusedCopy> {};

TEST_P(CopyFileRefused, ShowsCantCopyAndKeepsTheTarget) {
  const RefusedCopy& c = GetParam();
  m_dir.WriteFile("old.txt", "old");
  c.prepare(m_dir);
  const std::string target = c.target[0] != 0 ? Win(m_dir / c.target) : std::string();
  // A source starting with "/" is a path of its own, as /proc/self/mem is; others lie in the
  // test's folder.
  const std::string source = c.source[0] == '/' ? Win(c.source) : Win(m_dir / c.source);
  const std::string argument = source + (c.target[0] != 0 ? "," + target : std::string());
  // The box names the target, not the source. Without a target the text ends right after the line
  // break.
  hl::ExpectMessageBox(IDOK, "Can't copy\n" + target);
  // The assignment behind the command shows that a refused copy doesn't end the script.
  EXPECT_TRUE(Run("SysCommand(\"copyfile\", \"" + argument + "\")\nafter = 1"));
  EXPECT_EQ(Num("after"), 1);
  if (c.target[0] == 0) return;
  const std::string file = m_dir / (c.targetFile != nullptr ? c.targetFile : c.target);
  if (std::string(c.targetAfter) == "-") EXPECT_FALSE(std::filesystem::exists(file));
  else EXPECT_EQ(ReadAll(file), c.targetAfter);
  // No temporary copy is left behind.
  for (const auto& e : std::filesystem::directory_iterator(m_dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".copy-"), std::string::npos) << e.path();
}

// The first three rows reach one file by different names, where opening the target for writing
// could empty the source. The fifo has no writer, so a plain blocking open for reading would hang
// instead of failing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyFileRefused,
    testing::Values(
        RefusedCopy{"OntoItself", [](const TempDir&) {}, "old.txt", "old.txt", "old"},
        RefusedCopy{"OntoItselfInAnotherCase", [](const TempDir&) {}, "old.txt", "OLD.TXT", "old", "old.txt"},
        RefusedCopy{"OntoALinkToItself",
                    [](const TempDir& d) { symlink((d / "old.txt").c_str(), (d / "link.txt").c_str()); }, "old.txt",
                    "link.txt", "old"},
        RefusedCopy{"MissingSource", [](const TempDir&) {}, "none.txt", "old.txt", "old"},
        RefusedCopy{"FolderSource", [](const TempDir& d) { mkdir((d / "sub").c_str(), 0700); }, "sub", "copy.txt", "-"},
        RefusedCopy{"FifoSource", [](const TempDir& d) { mkfifo((d / "fifo").c_str(), 0600); }, "fifo", "copy.txt", "-"},
        // A source that fails while it is read (a regular file whose first bytes cannot
        // be read): the old target stays whole.
        RefusedCopy{"ReadFailsMidway", [](const TempDir&) {}, "/proc/self/mem", "old.txt", "old"},
        RefusedCopy{"NoTarget", [](const TempDir&) {}, "old.txt", "", ""}),
    [](const testing::TestParamInfo<RefusedCopy>& info) { return info.param.name; });

// ---- programs

TEST_F(SystemCommands, RunPutsTheExitCodeInCbkReturnVal) {
  platform::RecordingPrograms programs;
  programs.m_nExitCode = 7;
  // The object is local, so the pointer is cleared right after the run, before an ASSERT can leave
  // the function with it still installed.
  platform::SetPrograms(&programs);
  m_dir.WriteFile("tool", "#!/bin/sh\n");
  chmod((m_dir / "tool").c_str(), 0755);
  ObjectRecord shown;
  // An object named like the result variable, to show that the exit code also replaces the text
  // displayed on the page, from "x" to "7".
  shown.name = "CBK_ReturnVal";
  shown.rect = {20, 20, 80, 40};
  shown.text = "x";
  // WAIT is taken off the arguments and only "-v" reaches the program. The second Run has no
  // program name: it starts nothing and leaves the exit code at 7.
  EXPECT_TRUE(Run("p$ = '" + Win(m_dir / "tool") + "'\nRun(\"p$\", \"WAIT -v\")\nRun(\"\", \"WAIT\")", {shown}));
  platform::SetPrograms(nullptr);
  ASSERT_EQ(programs.m_spawns.size(), 1u);
  EXPECT_EQ(programs.m_spawns[0].argv, (std::vector<std::string>{m_dir / "tool", "-v"}));
  EXPECT_EQ(Num("CBK_ReturnVal"), 7);
  EXPECT_EQ(m_dlg.FindObject("CBK_ReturnVal", TRUE)->m_strText, "7");
}

// ---- printing and speech without their services

TEST_F(SystemCommands, PrintingWithTheDialogCancelled) {
  ObjectRecord text;
  text.name = "Note";
  text.rect = {0, 20, 50, 40};
  text.text = "hello";
  // The headless print dialog with no answer queued is cancelled: nothing is printed
  // and nothing is said.
  EXPECT_TRUE(Run("PrintPage(\"\")\nPrintPage(\"50\")\nPrintRect(\"Note\", \"200\")\nPrintText(\"Note\", \"FONT_FROM_OBJECT\")\n"
                  "PrintText(\"Nobody\", \"\")\nafter = 1",
                  {text}));
  // The last assignment is reached only if every command before it returned, including the one for
  // "Nobody", which is no object on the page.
  EXPECT_EQ(Num("after"), 1);
  EXPECT_TRUE(hl::ShownMessageBoxes().empty());
}

TEST_F(SystemCommands, SpeechWithoutAnEngine) {
  ObjectRecord text;
  text.name = "Note";
  text.rect = {0, 20, 50, 40};
  text.text = "hello";
  // Only the first InitTTS reports the missing engine; speech stays off afterwards.
  hl::ExpectMessageBox(IDOK, "You don't have Text-to-Speech engine Installed.\nThe TTS features will be disabled.");
  EXPECT_TRUE(Run("Say(\"hello\")\nInitTTS()\nInitTTS()\nSay(\"hello\")\nSpeakText(\"Note\")\nStopTTS()\nPauseTTS()\n"
                  "ResumeTTS()\nPitchTTS(\"p = 100\")\nSpeedTTS(\"200\")\nafter = 1",
                  {text}));
  EXPECT_EQ(Num("after"), 1);
  EXPECT_EQ(Num("p"), 100) << "the pitch's expression is evaluated";
  // Neither the Say before the first InitTTS nor the commands after it add a box.
  EXPECT_EQ(hl::ShownMessageBoxes().size(), 1u);
  EXPECT_FALSE(m_dlg.m_bTtsEnabled);
  EXPECT_FALSE(m_dlg.IsTtsEngineInstalled());
}

// Shared by the three expectations below, down to the two blanks at its end.
constexpr const char* kTtsQuestion =
    "Your system needs to be updated with the latest Text-to-Speech control.\nDo you want to update your system? "
    "(Recomended)  ";

// The three rounds use the same window and the same recorder, so the spawns checked at the end are
// those of the whole test.
TEST_F(SystemCommands, InstallTtsAsksAndLooksForItsInstallers) {
  platform::RecordingPrograms programs;
  platform::SetPrograms(&programs);
  // No: nothing more.
  hl::ExpectMessageBox(IDNO, kTtsQuestion);
  EXPECT_TRUE(Run("InstallTTS()"));
  EXPECT_EQ(hl::ShownMessageBoxes().size(), 1u);

  // Yes without installers: both are reported missing.
  const std::string tts = Win(m_dir.path()) + "\\TTS\\";
  // The expectations follow the order of the boxes: the question, then the first installer, then
  // the second. A missing first installer doesn't keep the second from being looked for.
  hl::ExpectMessageBox(IDYES, kTtsQuestion);
  hl::ExpectMessageBox(IDOK, "Cannot find API\n" + tts + "Spchapi.exe");
  hl::ExpectMessageBox(IDOK, "Cannot find TTS engine\n" + tts + "msttss22L.exe");
  EXPECT_TRUE(Run("InstallTTS()"));

  // Yes with the first only, in a folder whose name has a blank: it runs with "/Q" as
  // an argument of its own; the second is still reported.
  std::filesystem::create_directories(m_dir / "my show/TTS");
  // Written in lower case although the messages say "Spchapi.exe": the installer is found without
  // regard to case and started under its name on disk.
  m_dir.WriteFile("my show/TTS/spchapi.exe", "#!/bin/sh\n");
  chmod((m_dir / "my show/TTS/spchapi.exe").c_str(), 0755);
  // The installers are looked for beside the player, so moving the module name and refreshing the
  // macros moves the search to the new folder.
  m_source.m_strModule = Win(m_dir / "my show/player.exe");
  RefreshPathMacros();
  const std::string tts2 = Win(m_dir / "my show") + "\\TTS\\";
  hl::ExpectMessageBox(IDYES, kTtsQuestion);
  hl::ExpectMessageBox(IDOK, "Cannot find TTS engine\n" + tts2 + "msttss22L.exe");
  EXPECT_TRUE(Run("InstallTTS()"));
  platform::SetPrograms(nullptr);
  // Just one start in three rounds: the refusal and the round without installers started nothing.
  ASSERT_EQ(programs.m_spawns.size(), 1u);
  EXPECT_EQ(programs.m_spawns[0].argv, (std::vector<std::string>{m_dir / "my show/TTS/spchapi.exe", "/Q"}));
}

}  // namespace
