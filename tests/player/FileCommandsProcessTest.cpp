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

// Lines of standard error that the headless run writes for its dialogs and boxes.
std::vector<std::string> Reports(const std::string& err) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(start, end - start);
    if (line.rfind("dialog: ", 0) == 0 || line.rfind("message box: ", 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

class FileCommandsProcess : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    m_dir.MakeDir("tmp");
    m_dir.WriteFile("data.txt", "data");
    m_dir.WriteFile("music/a.mp3", "ID3");
    m_dir.WriteFile("bad.ttf", "no font here");
    ASSERT_TRUE(testsupport::MakeRenamedFont(testsupport::kLiberationMonoFile, m_dir / "good.ttf", "Zvrtest Ashwood"));
  }
  std::vector<std::string> Env() const {
    return {"ZVR_HEADLESS=1", "XDG_RUNTIME_DIR=" + m_runtime.path(), "TMPDIR=" + (m_dir / "tmp"),
            "XDG_DATA_HOME=" + (m_dir / "data"), "XDG_CONFIG_HOME=" + (m_dir / "config")};
  }
  // The presentation whose first page runs the script when it is entered.
  std::string Presentation(const std::string& script) {
    docwriter::DocumentHeader h;
    h.title = "Files";
    docwriter::PageManagerRecord pages;
    docwriter::PageRecord page;
    page.name = "Intro";
    page.enterScript = testsupport::ScriptFromLines(script + "\nBrowseForFolder(\"done\", \"\")\nExit()");
    pages.pages = {page};
    const docwriter::Bytes doc = docwriter::WriteDocument(h, pages);
    m_dir.WriteFile("show.zvd", std::string(doc.begin(), doc.end()));
    Child build(ZVR_STANDALONE_TOOL,
                {"--player", ZVR_PLAYER_EXE, "--document", m_dir / "show.zvd", "-o", m_dir / "show"}, {});
    EXPECT_EQ(build.Wait(), 0) << build.Stderr();
    return m_dir / "show";
  }

  TempDir m_dir;
  TempDir m_runtime;
};

TEST_P(FileCommandsProcess, RunsInAPresentation) {
  const Row& row = GetParam();
  Child player(Presentation(row.script), {}, Env(), m_dir.path());
  std::string err;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (err.find(kDone) == std::string::npos && Clock::now() < deadline) {
    err += player.Stderr();
    if (!player.Running()) {
      err += player.Stderr();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::vector<std::string> expected;
  for (std::string line : row.lines) {
    if (const size_t at = line.find("{dir}"); at != std::string::npos)
      line.replace(at, 5, platform::UnixToWindows(m_dir.path()));
    expected.push_back(line);
  }
  expected.push_back(kDone);
  EXPECT_EQ(Reports(err), expected) << err;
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
