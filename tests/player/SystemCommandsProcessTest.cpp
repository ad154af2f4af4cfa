// The profile, clipboard, window, copy, program, printing and speech commands in real
// players: each row is a stand-alone presentation whose page-enter script runs the
// commands and writes what it then sees into a file; message boxes are read from the
// lines a display-less player writes on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "docwriter/DocumentWriter.h"
#include "platform/win32/PathView.h"
#include "player/PlayerDlg.h"
#include "support/ChildProcess.h"
#include "support/PlayerTestSupport.h"
#include "support/ScriptText.h"
#include "support/TempDir.h"

using testsupport::Child;
using testsupport::Clock;
using testsupport::TempDir;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces every "@" in a script by the Windows path of the test's folder.
std::string InFolder(std::string text, const std::string& folder) {
  const std::string win = platform::UnixToWindows(folder);
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, win);
  return text;
}

struct ProcessCase {
  const char* name;
  // The page-enter script; it ends by writing t$ into @\out.txt.
  const char* script;
  const char* written;
  // A line the player writes on standard error for a message box ("@" as above), or empty.
  const char* box;
};

class SystemCommandsProcess : public testing::TestWithParam<ProcessCase> {
 protected:
  void SetUp() override {
    m_dir.MakeDir("tmp");
    m_dir.WriteFile("source.txt", "copied text");
    m_dir.WriteFile("exit5.sh", "#!/bin/sh\nexit 5\n");
    chmod((m_dir / "exit5.sh").c_str(), 0755);
  }
  std::vector<std::string> Env() const {
    return {"ZVR_HEADLESS=1", "XDG_RUNTIME_DIR=" + m_runtime.path(), "TMPDIR=" + (m_dir / "tmp"),
            "XDG_DATA_HOME=" + (m_dir / "data"), "XDG_CONFIG_HOME=" + (m_dir / "config")};
  }
  // The stand-alone presentation of one page with the enter script.
  std::string Build(const std::string& script) {
    docwriter::DocumentHeader h;
    h.title = "Commands";
    h.pageWidth = 200;
    h.pageHeight = 100;
    h.caption = 1;
    docwriter::PageManagerRecord m;
    docwriter::PageRecord p;
    p.name = "Only";
    p.enterScript = testsupport::ScriptFromText(script);
    // An object for the commands that act on one.
    docwriter::ObjectRecord note;
    note.name = "Note";
    note.rect = {0, 0, 50, 20};
    note.text = "a note";
    p.objects = {note};
    m.pages = {p};
    const docwriter::Bytes doc = docwriter::WriteDocument(h, m);
    m_dir.WriteFile("show.zvd", std::string(doc.begin(), doc.end()));
    const std::string out = m_dir / "show";
    Child build(ZVR_STANDALONE_TOOL, {"--player", ZVR_PLAYER_EXE, "--document", m_dir / "show.zvd", "-o", out}, {});
    EXPECT_EQ(build.Wait(), 0) << build.Stderr();
    return out;
  }

  TempDir m_dir;
  TempDir m_runtime;
};

// Runs the presentation until the file its enter script writes is there (the player
// runs on after its script); returns the player's standard error so far.
std::string RunUntilWritten(const std::string& presentation, const std::vector<std::string>& env,
                            const std::string& folder, const std::string& out) {
  Child player(presentation, {}, env, folder);
  const Clock::time_point deadline = Clock::now() + Child::kTimeout;
  struct stat st;
  while (stat(out.c_str(), &st) != 0 && Clock::now() < deadline && player.Running())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The file is written in one go; its writer's boxes are on their way.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return player.Stderr();
}

TEST_P(SystemCommandsProcess, EnterScriptSeesTheEffect) {
  const ProcessCase& c = GetParam();
  const std::string out = m_dir / "out.txt";
  const std::string script =
      InFolder(std::string(c.script) + "\nr = strtofile('@\\out.txt', t$, 0, 0)", m_dir.path());
  const std::string stderrText = RunUntilWritten(Build(script), Env(), m_dir.path(), out);
  EXPECT_EQ(ReadAll(out), c.written) << stderrText;
  if (c.box[0] != 0) {
    const std::string line = "message box: ZVR Player: " + InFolder(c.box, m_dir.path()) + "\n";
    EXPECT_NE(stderrText.find(line), std::string::npos) << stderrText;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemCommandsProcess,
    testing::Values(
        ProcessCase{"LoadVariableAfterSaveVariable",
                    "n = 41.9\nSaveVariable(\"best\", \"n\")\ns$ = 'Ann'\nSaveVariable(\"who\", \"s$\")\n"
                    "LoadVariable(\"best\", \"m\")\nLoadVariable(\"who\", \"w$\")\nt$ = w$ + ' ' + char(m)",
                    "Ann 41", ""},
        ProcessCase{"ClipboardReadAfterSend",
                    "s$ = 'on the clipboard'\nClipboard(\" Send \", \"s$\")\nClipboard(\"get\", \"t$\")",
                    "on the clipboard", ""},
        ProcessCase{"CopyThenReadTheCopy",
                    "SysCommand(\"copyfile\", \"@\\source.txt,@\\new folder\\copy.txt\")\n"
                    "t$ = strfromfile('@\\new folder\\copy.txt', 1, -1)",
                    "copied text", ""},
        ProcessCase{"CopyOntoItselfIsRefused",
                    "SysCommand(\"copyfile\", \"@\\source.txt,@\\SOURCE.TXT\")\nt$ = strfromfile('@\\source.txt', 1, -1)",
                    "copied text", "Can't copy\\n@\\SOURCE.TXT"},
        ProcessCase{"ClientWidthAfterResize",
                    "SysCommand(\"resizewindow\", \"321,123\")\nw = clientwidth()\nh = clientheight()\nt$ = char(w) + 'x' + char(h)", "321x123",
                    ""},
        ProcessCase{"ExitCodeOfRunWithWait", "Run(\"@\\exit5.sh\", \"WAIT\")\nt$ = 'code ' + char(CBK_ReturnVal)", "code 5", ""},
        // The headless print dialog, with nobody to answer it, is cancelled.
        ProcessCase{"PrintWithTheDialogCancelled", "PrintText(\"Note\", \"\")\nPrintPage(\"\")\nt$ = 'printed'",
                    "printed", ""},
        ProcessCase{"SpeechWithoutAnEngine", "InitTTS()\nSay(\"hello\")\nt$ = 'spoken'", "spoken",
                    "You don't have Text-to-Speech engine Installed.\\nThe TTS features will be disabled."}),
    [](const testing::TestParamInfo<ProcessCase>& info) { return info.param.name; });

}  // namespace
