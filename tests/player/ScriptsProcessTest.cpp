// Scripts in a real player process without a display: a stand-alone presentation whose
// scripts write what they see into a file beside it, read back once the player ends.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "support/ChildProcess.h"
#include "support/ScriptText.h"
#include "support/TempDir.h"

using testsupport::Child;
using testsupport::TempDir;

namespace {

// A script line that appends the text expression as one line of log.txt beside the
// presentation.
std::string Log(const std::string& expression) {
  return "t$ = " + expression + "\nn = strtofile('<SrcDir>log.txt',t$,1,1)";
}

docwriter::ObjectRecord Scripted(const std::string& name, const std::string& text) {
  docwriter::ObjectRecord o;
  o.name = name;
  o.withFirstScripts = true;
  o.scripts[1] = testsupport::ScriptFromLines(text);
  return o;
}

class ScriptsProcess : public testing::Test {
 protected:
  void SetUp() override { m_dir.MakeDir("tmp"); }
  std::vector<std::string> Env() const {
    return {"ZVR_HEADLESS=1", "XDG_RUNTIME_DIR=" + m_runtime.path(), "TMPDIR=" + (m_dir / "tmp"),
            "XDG_DATA_HOME=" + (m_dir / "data"), "XDG_CONFIG_HOME=" + (m_dir / "config")};
  }
  std::string Presentation(const docwriter::Bytes& doc) {
    m_dir.WriteFile("show.zvd", std::string(doc.begin(), doc.end()));
    Child build(ZVR_STANDALONE_TOOL, {"--player", ZVR_PLAYER_EXE, "--document", m_dir / "show.zvd", "-o", m_dir / "show"},
                {});
    EXPECT_EQ(build.Wait(), 0) << build.Stderr();
    return m_dir / "show";
  }
  std::vector<std::string> LogLines() const {
    std::ifstream in(m_dir / "log.txt", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines;
    const std::string text = all.str();
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 2;
    }
    return lines;
  }

  TempDir m_dir;
  TempDir m_runtime;
};

// Started on its second page by the self-launch argument: the first page's exit script
// runs on the way, the command line's script runs once with the parameters, then the
// second page's enter script; its For without Next asks, and the answer a display-less
// player gives (No) closes the presentation.
TEST_F(ScriptsProcess, ExitScriptCommandLineScriptEnterScriptAndTheMissingNext) {
  docwriter::PageRecord first;
  first.name = "First";
  first.enterScript = testsupport::ScriptFromLines(Log("'enter First'"));
  first.exitScript = testsupport::ScriptFromLines(Log("'exit First'"));
  docwriter::PageRecord second;
  second.name = "Second";
  second.enterScript = testsupport::ScriptFromLines(Log("'enter ' + CBK_PageName") + "\nFor q=1 To 2\n" +
                                                    Log("'not reached'"));
  docwriter::PageManagerRecord pages;
  pages.pages = {first, second};
  pages.masterLayer.objects = {
      Scripted("CBK_CMDLINE", Log("'cmdline ' + CmdLineParam$[0] + ' ' + extractname(CmdLineParam$[1])"))};
  docwriter::DocumentHeader h;
  h.title = "Scripts";
  h.pageWidth = 120;
  h.pageHeight = 80;
  const std::string show = Presentation(docwriter::WriteDocument(h, pages));

  Child player(show, {m_dir / "other.zvd", "VUDA|SA:NEW_WINDOW,second"}, Env(), m_dir.path());
  EXPECT_EQ(player.Wait(), 0) << player.Stderr();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"exit First", "cmdline 1 other", "enter Second"}));
  EXPECT_NE(player.Stderr().find("message box: ZVR Player: Script Error: Cannot find 'next' for identifier 'q'\\n"
                                 "Do you want to continue?"),
            std::string::npos)
      << player.Stderr();
}

}  // namespace
