// The file, folder, colour and font commands in real, display-less player processes:
// each row is a stand-alone presentation whose page-enter script runs the commands; a
// display-less run cancels every dialog and writes each dialog and message box on
// standard error, so the rows read what the commands did there. Values are reported
// through the title of a folder dialog that an If chooses.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "platform/win32/PathView.h"
#include "support/ChildProcess.h"
#include "support/RenamedFont.h"
#include "support/ScriptText.h"
#include "support/StandaloneRun.h"
#include "support/TempDir.h"

using testsupport::Child;
using testsupport::Clock;
using testsupport::TempDir;

namespace {

constexpr char kDone[] = "dialog: folder: done";

struct Row {
  const char* name;
  const char* script;
  // What standard error says before the last line; {dir} stands for the presentation's
  // folder in the Windows view.
  std::vector<std::string> lines;
};

class FileCommandsProcess : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    m_dir.MakeDir("tmp");
    m_dir.WriteFile("data.txt", "data");
    m_dir.WriteFile("music/a.mp3", "ID3");
    m_dir.WriteFile("bad.ttf", "no font here");
    ASSERT_TRUE(testsupport::MakeRenamedFont(testsupport::kLiberationMonoFile, m_dir / "good.ttf", "Zvrtest Ashwood"));
  }
  std::vector<std::string> Env() const { return testsupport::HeadlessPlayerEnv(m_runtime, m_dir); }
  // The presentation whose first page runs the script when it is entered.
  std::string Presentation(const std::string& script) {
    docwriter::DocumentHeader h;
    h.title = "Files";
    docwriter::PageManagerRecord pages;
    docwriter::PageRecord page;
    page.name = "Intro";
    page.enterScript = testsupport::ScriptFromLines(script + "\nBrowseForFolder(\"done\", \"\")\nExit()");
    pages.pages = {page};
    return testsupport::BuildStandalone(m_dir, "show", docwriter::WriteDocument(h, pages));
  }

  TempDir m_dir;
  TempDir m_runtime;
};

TEST_P(FileCommandsProcess, RunsInAPresentation) {
  const Row& row = GetParam();
  Child player(Presentation(row.script), {}, Env(), m_dir.path());
  const std::string err = testsupport::StderrUntilLine(player, kDone);
  std::vector<std::string> expected;
  for (std::string line : row.lines) {
    if (const size_t at = line.find("{dir}"); at != std::string::npos)
      line.replace(at, 5, platform::UnixToWindows(m_dir.path()));
    expected.push_back(line);
  }
  expected.push_back(kDone);
  EXPECT_EQ(testsupport::ReportLines(err), expected) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FileCommandsProcess,
    testing::Values(
        Row{"FileExist",
            "FileExist(\"<SrcDir>\\DATA.txt\", \"a\")\nFileExist(\"<SrcDir>\\none.txt\", \"b\")\n"
            "If (a = 1) Then\nBrowseForFolder(\"data there\", \"\")\nEnd\n"
            "If (b = 0) Then\nBrowseForFolder(\"none missing\", \"\")\nEnd",
            {"dialog: folder: data there", "dialog: folder: none missing"}},
        // Cancelled: nothing chosen, so FileString gives -1.
        Row{"OpenFile",
            "OpenFile(\"All|*.*||\", \"txt\")\nFileString(\"txt\", \"f\")\n"
            "If (f = -1) Then\nBrowseForFolder(\"nothing chosen\", \"\")\nEnd",
            {"dialog: open: ", "dialog: folder: nothing chosen"}},
        Row{"SaveFile", "SaveFile(\"Text|*.txt||\", \"txt\")", {"dialog: save: "}},
        Row{"BrowseForFolder", "BrowseForFolder(\"Choose a folder\", \"<SrcDir>\")",
            {"dialog: folder: Choose a folder"}},
        Row{"ColorPicker", "ColorPicker()", {"dialog: colour: Color"}},
        Row{"FileString", "FileString(\"\", \"f\")\nIf (f = -1) Then\nBrowseForFolder(\"none yet\", \"\")\nEnd",
            {"dialog: folder: none yet"}},
        // A file with a face installs without a word; one without is refused.
        Row{"InstallFont", "InstallFont(\"<SrcDir>\\good.ttf\")\nInstallFont(\"<SrcDir>\\bad.ttf\")",
            {"message box: ZVR Player: Error, Cannot create Font resource \\n{dir}\\bad.ttf"}},
        Row{"SearchForFiles", "SearchForFiles(\"<SrcDir>\\music\", \"mp3\")\nBrowseForFolder(\"searched\", \"\")",
            {"dialog: folder: searched"}}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
