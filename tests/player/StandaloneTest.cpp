// Reading the stand-alone file: the trailer, the embedded or named document, the
// presentation's mutex, and what start-up makes of all of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/Headless.h"
#include "platform/services/HandOff.h"
#include "platform/services/NamedMutex.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Threads.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "docwriter/DocumentWriter.h"
#include "support/HeadlessTest.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace hl = platform::headless;
using docwriter::Bytes;
using docwriter::DocumentHeader;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// Stand-alone files are put together byte by byte, made the executable that theApp reports, and
// opened either directly through OpenStandalone or through the whole of InitInstance. The results
// are read from the dialog, the recorded message boxes, g_dwMutexError and the message queue. An
// expected message box has to be announced before the call that shows it. theApp and the headless
// records outlive a single case, so the fixtures and loops put them back between uses.
const char kNoMarker[] = "Corrupted Stand Alone file (1)";
const char kNoDocument[] = "Corrupted Stand Alone file (2)";

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The version is a parameter so that a test can write a document the player refuses, as with
// version 0.
std::string Document(const std::string& title, int version = 27) {
  DocumentHeader h;
  h.version = version;
  h.title = title;
  return Str(docwriter::WriteDocument(h));
}

// Lowest byte first, whatever the byte order of the machine: 149 gives 95 00 00 00 in hexadecimal.
std::string Le32(uint32_t n) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((n >> (8 * i)) & 0xFF);
  return s;
}

// A stand-alone file put together by hand: executable bytes, document, the 11-byte
// one-instance field, the 38-byte mutex field, the marker and N (by default the
// document's length plus 49).
std::string Standalone(const std::string& doc, const std::string& instanceField = std::string(11, '\0'),
                       const std::string& mutexField = std::string(38, '\0'), std::optional<uint32_t> n = {}) {
  EXPECT_EQ(instanceField.size(), 11u);
  EXPECT_EQ(mutexField.size(), 38u);
  // The literal is split because E and F are hexadecimal digits and would otherwise join the \x7f
  // escape. N counts back from the marker over both fields and the document: with a 100-byte
  // document the marker is at 21 + 100 + 49 = 170, N is 149, and 170 - 149 = 21 is where the
  // document starts. The 14 bytes of marker and N are not counted.
  return std::string("\x7f" "ELF player code here", 21) + doc + instanceField + mutexField + "STANDALONE" +
         Le32(n.value_or(static_cast<uint32_t>(doc.size() + 49)));
}

// The name may have at most 38 characters; a longer one would make the unsigned subtraction wrap
// round. At exactly 38 no NUL is added.
std::string MutexField(const std::string& name) { return name + std::string(38 - name.size(), '\0'); }

class StandaloneTest : public ::testing::Test {
 protected:
  void TearDown() override { theApp.SetModuleFileName(""); }

  // Makes the file the player's executable for this test.
  void UseExecutable(const std::string& bytes) {
    m_dir.WriteFile("show.exe", bytes);
    theApp.SetModuleFileName(m_dir / "show.exe");
  }
  // As start-up calls it.
  BOOL Open(CPlayerDlg& dlg, const std::string& docPath = {}) {
    dlg.m_bStarting = TRUE;
    dlg.m_bQuietOpen = TRUE;
    return dlg.OpenStandalone(docPath);
  }
  std::string WinPath(const std::string& rel) const { return platform::UnixToWindows(m_dir / rel); }

  TempDir m_dir;
  TempDir m_runtime;
  // Declared after m_runtime because its initializer reads that folder's path, and members are
  // initialized in the order of declaration. On destruction the variable is put back before the
  // folder goes.
  ScopedEnv m_env{"XDG_RUNTIME_DIR", m_runtime.path().c_str()};
};

TEST_F(StandaloneTest, TrailerTable) {
  const std::string doc = Document("Embedded");
  struct Case {
    const char* name;
    std::string file;
    BOOL loaded;
    const char* message;  // null: none
    BYTE oneInstance;
    std::string mutexName;
  };
  // The wrong values of N sit right at the edges. With a 100-byte document the marker is at 170:
  // an N of 171 would start the document one byte before the file, and 148 starts it at 22, one
  // byte past its signature. The marker case cuts off the last 14 bytes and writes a marker whose
  // last letter differs. ONEINSTANCE counts only in capitals; other text in that field means
  // several instances.
  const std::vector<Case> cases = {
      {"several instances", Standalone(doc, "MULTIPLE...", MutexField("Show")), TRUE, nullptr, 0, "Show"},
      {"one instance", Standalone(doc, "ONEINSTANCE", MutexField("Show")), TRUE, nullptr, 1, "Show"},
      {"one instance in lower case", Standalone(doc, "oneinstance", MutexField("Show")), TRUE, nullptr, 0, "Show"},
      {"38-character name without NUL", Standalone(doc, "ONEINSTANCE", std::string(38, 'M')), TRUE, nullptr, 1,
       std::string(38, 'M')},
      {"no marker", Standalone(doc).substr(0, Standalone(doc).size() - 14) + "STANDALONF" + Le32(0), FALSE, kNoMarker,
       0, ""},
      {"N is 0", Standalone(doc, std::string(11, '\0'), std::string(38, '\0'), 0u), FALSE, kNoDocument, 0, ""},
      {"N larger than the file", Standalone(doc, std::string(11, '\0'), std::string(38, '\0'), 0x7FFFFFFFu), FALSE,
       kNoDocument, 0, ""},
      {"N one byte short of the file", Standalone(doc, std::string(11, '\0'), std::string(38, '\0'),
                                                  static_cast<uint32_t>(21 + doc.size() + 49 + 1)),
       FALSE, kNoDocument, 0, ""},
      {"N one byte too small", Standalone(doc, std::string(11, '\0'), std::string(38, '\0'),
                                          static_cast<uint32_t>(doc.size() + 48)),
       FALSE, kNoDocument, 0, ""},
      {"no document, only a trailer", Standalone("", std::string(11, '\0'), std::string(38, '\0')), FALSE,
       kNoDocument, 0, ""},
      // The signature is right but what follows it is cut: nothing can be shown.
      {"damaged embedded document", Standalone(doc.substr(0, 40)), FALSE, kNoDocument, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseExecutable(c.file);
    if (c.message) hl::ExpectMessageBox(IDOK, c.message);
    CPlayerDlg dlg;
    EXPECT_EQ(Open(dlg), c.loaded);
    if (c.loaded) {
      EXPECT_EQ(dlg.m_strTitle, "Embedded");
    }
    // This compares pointers, which works because the cases store the constant itself. Without a
    // marker the trailer fields are not checked; with a missing document they must be 0 and empty.
    if (c.loaded || c.message == kNoDocument) {
      EXPECT_EQ(dlg.m_bOneInstance, c.oneInstance);
      EXPECT_EQ(std::string(dlg.m_szMutexName), c.mutexName);
    }
    // The checks come before the reset, which clears the records so that the next case counts its
    // own boxes from zero.
    testsupport::CheckHeadlessExpectations();
    EXPECT_EQ(hl::ShownMessageBoxes().size(), c.message ? 1u : 0u);
    hl::Reset();
  }
}

TEST_F(StandaloneTest, EveryCutOfTheFileEndsWithItsMessage) {
  const std::string whole = Standalone(Document("Embedded"), "ONEINSTANCE", MutexField("Cut"));
  // Stops one short of the whole file, which would load. Even the longest cut lacks the last byte
  // of N, so the marker is no longer 14 bytes from the end.
  for (size_t length = 0; length < whole.size(); ++length) {
    UseExecutable(whole.substr(0, length));
    CPlayerDlg dlg;
    hl::Reset();
    // No text is given because either message may come, depending on the cut; the text is checked
    // below.
    hl::ExpectMessageBox(IDOK);
    EXPECT_FALSE(Open(dlg)) << length;
    ASSERT_EQ(hl::ShownMessageBoxes().size(), 1u) << length;
    const std::string& text = hl::ShownMessageBoxes()[0].text;
    EXPECT_TRUE(text == kNoMarker || text == kNoDocument) << length << ": " << text;
  }
}

TEST_F(StandaloneTest, VersionZeroEmbeddedDocumentRunsEmpty) {
  UseExecutable(Standalone(Document("Ignored", 0)));
  hl::ExpectMessageBox(IDOK, "This file is corrupted or it was created for new version of ZVR player.");
  CPlayerDlg dlg;
  // Unlike a damaged document, which makes Open fail, version 0 is reported and the player goes on
  // with an empty document, so the title is not the one written in the file.
  EXPECT_TRUE(Open(dlg));
  EXPECT_EQ(dlg.m_strTitle, "Untitled");
}

TEST_F(StandaloneTest, OwnExecutableThatCannotBeOpened) {
  theApp.SetModuleFileName(m_dir / "missing.exe");
  // The path is shown in its Windows form even though a Unix path was set, followed by the
  // system's own text for the error.
  hl::ExpectMessageBox(IDOK, "Cannot Open " + WinPath("missing.exe") + "\n" + std::strerror(ENOENT));
  CPlayerDlg dlg;
  EXPECT_FALSE(Open(dlg));
}

TEST_F(StandaloneTest, NamedDocumentReplacesTheEmbeddedOneOrFallsBackSilently) {
  UseExecutable(Standalone(Document("Embedded")));
  m_dir.WriteFile("named.zvd", Document("Named"));
  m_dir.WriteFile("notes.txt", "not a document at all");
  m_dir.WriteFile("empty.zvd", "");
  struct Case {
    std::string path;
    std::string title;
  };
  // The upper-case path must find the lower-case file. A missing file, one that is not a document
  // and an empty one all lead back to the embedded document, with no message box announced.
  const std::vector<Case> cases = {
      {WinPath("named.zvd"), "Named"},
      {m_dir / "named.zvd", "Named"},  // as a Unix path on the command line
      {WinPath("NAMED.ZVD"), "Named"},
      {WinPath("missing.zvd"), "Embedded"},
      {WinPath("notes.txt"), "Embedded"},
      {WinPath("empty.zvd"), "Embedded"},
      {"", "Embedded"},
  };
  for (const Case& c : cases) {
    CPlayerDlg dlg;
    EXPECT_TRUE(Open(dlg, c.path)) << c.path;
    EXPECT_EQ(dlg.m_strTitle, c.title) << c.path;
    // A named document that failed must leave no trace here once the embedded one is loaded.
    EXPECT_FALSE(dlg.m_bLoadFailed) << c.path;
  }
}

TEST_F(StandaloneTest, ARunningSingleInstanceIsHandedOverUnlessANewWindowIsAsked) {
  const std::string name = "Show 2004";
  // Held by the test itself, this mutex plays the part of a player that is already running.
  auto running = platform::NamedMutex::Open(name);
  ASSERT_TRUE(running);
  struct Case {
    const char* name;
    std::string instanceField;
    BYTE newWindow;
    BOOL loaded;
  };
  const std::vector<Case> cases = {
      {"one instance: hand over", "ONEINSTANCE", 0, FALSE},
      {"one instance, new window", "ONEINSTANCE", 1, TRUE},
      {"several instances", "SEVERAL....", 0, TRUE},
  };
  for (const Case& c : cases) {
    UseExecutable(Standalone(Document("Embedded"), c.instanceField, MutexField(name)));
    m_dir.WriteFile("named.zvd", Document("Named"));
    CPlayerDlg dlg;
    // Set before Open, which decides during the call whether to hand over.
    dlg.m_bNewWindow = c.newWindow;
    EXPECT_EQ(Open(dlg, WinPath("named.zvd")), c.loaded) << c.name;
    // The mutex is found to exist in all three cases. Handing over also needs the one-instance
    // field and no request for a new window.
    EXPECT_EQ(g_dwMutexError, static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << c.name;
    // Nothing is read when this start hands over.
    EXPECT_EQ(dlg.m_strTitle, c.loaded ? "Named" : "Untitled") << c.name;
  }
  // The mutex stays with the process whatever it did.
  running.reset();
  EXPECT_TRUE(platform::NamedMutex::IsHeld(name));

  // A name not used before in this test is needed for ERROR_SUCCESS, as the earlier one is still
  // held.
  UseExecutable(Standalone(Document("Embedded"), "ONEINSTANCE", MutexField("Alone")));
  CPlayerDlg first;
  EXPECT_TRUE(Open(first));
  EXPECT_EQ(g_dwMutexError, static_cast<DWORD>(ERROR_SUCCESS));
}

// Start-up as the framework runs it, with the dialog ended from the idle loop once its
// window is up.
class InitInstanceTest : public StandaloneTest {
 protected:
  void TearDown() override {
    // The pointer leads into m_strLine, which dies with the fixture, so it is moved to a literal
    // first.
    theApp.m_lpCmdLine = "";
    StandaloneTest::TearDown();
  }
  // InitInstance does not return while the dialog runs, so the test's work is done from the idle
  // handler: it waits for the window, calls whileRunning once and ends the dialog. If no window
  // comes up, the callback is not called, which tests use to prove that none was shown. Returns
  // the result of InitInstance.
  BOOL Run(const std::string& commandLine, std::function<void(CPlayerDlg&)> whileRunning = {}) {
    m_strLine = commandLine;
    // The application keeps only a pointer, so the text is held in a member that outlives the
    // call.
    theApp.m_lpCmdLine = m_strLine.c_str();
    m_nIdle = 0;
    hl::SetIdleHandler([this, whileRunning] {
      auto* dlg = dynamic_cast<CPlayerDlg*>(theApp.m_pMainWnd);
      // The counter is reached only once the window exists, so idle calls before that do not use
      // up the single turn.
      if (dlg == nullptr || dlg->m_hWnd == nullptr || m_nIdle++ > 0) return false;
      if (whileRunning) whileRunning(*dlg);
      dlg->EndDialog(IDOK);
      // The loop looks at the end once it has a message to take.
      dlg->PostMessage(WM_USER);
      return true;
    });
    const BOOL result = theApp.InitInstance();
    // The handler captures this fixture and must not stay behind after the run.
    hl::SetIdleHandler(nullptr);
    return result;
  }
  // Takes messages off the queue up to and including the first WM_QUIT and drops the others, so a
  // second call would report only a further one.
  bool QuitPosted() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
      if (msg.message == WM_QUIT) return true;
    return false;
  }
  static std::string Var(CPlayerDlg& dlg, const std::string& name) {
    std::string text;
    // The marker text tells a variable that does not exist from one holding an empty string.
    return dlg.m_evaluator.GetStringVar(name, text) ? text : "<none>";
  }

  std::string m_strLine;
  int m_nIdle = 0;
};

TEST_F(InitInstanceTest, CommandLineVariablesAfterAStart) {
  UseExecutable(Standalone(Document("Embedded"), "ONEINSTANCE", MutexField("Vars")));
  m_dir.WriteFile("named.zvd", Document("Named"));
  struct Case {
    std::string line;
    std::vector<std::string> vars;  // CmdLineParam$[0], [1]...
    std::string title;
    BYTE newWindow;
    std::string startPage;
  };
  const std::string named = WinPath("named.zvd");
  // The first entry is the number of parameters, with the document path as number 1. A self-launch
  // argument cuts the list down to that path, so the count is 1 although extra follows. NEW_WINDOW
  // is taken as a flag and the space before Intro is dropped from the page name.
  const std::vector<Case> cases = {
      {"", {"0"}, "Embedded", 0, ""},
      {"\"" + named + "\" alpha \"b c\"", {"3", named, "alpha", "b c"}, "Named", 0, ""},
      {"missing.zvd x", {"2", "missing.zvd", "x"}, "Embedded", 0, ""},
      // After a self-launch argument only the document path is left.
      {"\"" + named + "\" \"VUDA|SA:NEW_WINDOW, Intro\" extra", {"1", named}, "Named", 1, "Intro"},
      {"\"" + named + "\" VUDA|SA:Chapter", {"1", named}, "Named", 0, "Chapter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> vars;
    bool listening = false;
    std::string title, startPage;
    // Neither 0 nor 1, so a callback that did not run fails the comparison.
    BYTE newWindow = 9;
    EXPECT_FALSE(Run(c.line, [&](CPlayerDlg& dlg) {
      EXPECT_EQ(theApp.m_pPlayerDlg, &dlg);
      vars.push_back(Var(dlg, "CmdLineParam$[0]"));
      // Reads one index past the expected list: for three parameters it goes up to [4], which must
      // not exist. This catches parameters left over beyond the count.
      for (size_t i = 1; i < c.vars.size() + 1; ++i) vars.push_back(Var(dlg, "CmdLineParam$[" + std::to_string(i) + "]"));
      // Sampled while the window is up, because listening must have stopped by the time
      // InitInstance returns.
      listening = platform::HandOffListener::IsListening();
      title = dlg.m_strTitle;
      newWindow = dlg.m_bNewWindow;
      startPage = dlg.m_strStartPage;
    }));
    std::vector<std::string> expected = c.vars;
    expected.push_back("<none>");
    EXPECT_EQ(vars, expected);
    EXPECT_TRUE(listening);
    EXPECT_FALSE(platform::HandOffListener::IsListening());
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(newWindow, c.newWindow);
    EXPECT_EQ(startPage, c.startPage);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    hl::Reset();
  }
  EXPECT_STREQ(theApp.m_pszAppName, "ZVR Player");
  EXPECT_STREQ(theApp.m_pszRegistryKey, "Velmorandix");
}

TEST_F(InitInstanceTest, SecondStartHandsOverAndEndsWithoutAWindow) {
  UseExecutable(Standalone(Document("Embedded"), "ONEINSTANCE", MutexField("Handing")));
  auto running = platform::NamedMutex::Open("Handing");
  ASSERT_TRUE(running);
  bool windowRan = false;
  // FALSE is also the result after an ordinary window, so the flag and the posted WM_QUIT are what
  // show that this start ended by handing over.
  EXPECT_FALSE(Run("doc.zvd", [&](CPlayerDlg&) { windowRan = true; }));
  EXPECT_FALSE(windowRan);
  EXPECT_TRUE(QuitPosted());
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);

  // Asked for a new window, it runs beside the running one.
  EXPECT_FALSE(Run("doc.zvd VUDA|SA:new_window", [&](CPlayerDlg&) { windowRan = true; }));
  // The flag was still false after the first start, so it can only come from this one. The option
  // is accepted in lower case, unlike the one-instance field of the trailer.
  EXPECT_TRUE(windowRan);
}

TEST_F(InitInstanceTest, BrokenStandaloneEndsTheLoopAtOnce) {
  UseExecutable("not a stand-alone presentation");
  hl::ExpectMessageBox(IDOK, kNoMarker);
  bool windowRan = false;
  // Here the result is TRUE, so the caller would go on to the message loop; the WM_QUIT already
  // waiting in the queue is what ends it.
  EXPECT_TRUE(Run("", [&](CPlayerDlg&) { windowRan = true; }));
  EXPECT_FALSE(windowRan);
  EXPECT_TRUE(QuitPosted());
}

}  // namespace
