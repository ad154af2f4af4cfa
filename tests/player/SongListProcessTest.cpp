// The song-list commands in real, display-less player processes: each row is a
// stand-alone presentation whose page-enter script loads, changes and saves the song
// list; the row reads the saved file and what standard error says of the dialogs and
// message boxes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "platform/win32/PathView.h"
#include "support/ChildProcess.h"
#include "support/ScriptText.h"
#include "support/StandaloneRun.h"
#include "support/TempDir.h"

using testsupport::Child;
using testsupport::Clock;
using testsupport::TempDir;

namespace {

// Builds a stand-alone presentation from each row's script, runs it in a child process and
// compares the reported dialogs and boxes, and the saved list, with the row. Every script ends by
// asking for a folder under the title "done", so kDone on standard error tells that the row's own
// commands have run. Expected texts may hold {dir}, since the temporary folder is known only at
// run time.
constexpr char kDone[] = "dialog: folder: done";

struct Row {
  const char* name;
  const char* script;
  std::vector<std::string> lines;  // dialogs and boxes reported before the end
  const char* saved;               // out.m3l's bytes; {dir} is the folder's Windows view
};

// The search goes on behind the inserted text, so a folder path that itself held {dir} could not
// keep the loop going. The 5 is the length of {dir}.
std::string WithDir(std::string text, const std::string& dir) {
  for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + dir.size()))
    text.replace(at, 5, dir);
  return text;
}

class SongListProcess : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    m_dir.MakeDir("tmp");
    m_dir.WriteFile("list.m3u", "#EXTM3U\r\n#EXTINF:1,a\r\na.mp3\r\n#EXTINF:2,b\r\nC:\\b.mp3\r\n");
    m_dir.WriteFile("unix.m3l", "one.mp3\ntwo.mp3\n");
    // 1048576 bytes are over the limit: the TooBig row expects the message box and an emptied
    // list.
    m_dir.WriteFile("big.m3l", std::string(1048576, 'x'));
  }
  std::vector<std::string> Env() const { return testsupport::HeadlessPlayerEnv(m_runtime, m_dir); }
  std::string Presentation(const std::string& script) {
    docwriter::DocumentHeader h;
    h.title = "Lists";
    docwriter::PageManagerRecord pages;
    docwriter::PageRecord page;
    page.name = "Intro";
    // The folder request must follow the row's script, as its report is the line the test waits
    // for.
    page.enterScript = testsupport::ScriptFromLines(script + "\nBrowseForFolder(\"done\", \"\")\nExit()");
    pages.pages = {page};
    return testsupport::BuildStandalone(m_dir, "show", docwriter::WriteDocument(h, pages));
  }

  TempDir m_dir;
  TempDir m_runtime;
};

TEST_P(SongListProcess, RunsInAPresentation) {
  const Row& row = GetParam();
  Child player(Presentation(row.script), {}, Env(), m_dir.path());
  const std::string err = testsupport::StderrUntilLine(player, kDone);
  const std::string dir = platform::UnixToWindows(m_dir.path());
  std::vector<std::string> expected;
  for (const std::string& line : row.lines) expected.push_back(WithDir(line, dir));
  // The reports are compared as a whole, so an extra box or dialog before the marker fails the row
  // too.
  expected.push_back(kDone);
  EXPECT_EQ(testsupport::ReportLines(err), expected) << err;
  EXPECT_EQ(TempDir::ReadFile(m_dir / "out.m3l"), WithDir(row.saved, dir));
}

// Each row's name becomes part of its test's name, so it must be unique and made of letters and
// digits alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, SongListProcess,
    testing::Values(
        Row{"ExtendedM3u", "SongListLoad(\"<SrcDir>\\list.m3u\", \"\")\nSongListSave(\"\", \"<SrcDir>\\out.m3l\")", {},
            "{dir}\\a.mp3\r\nC:\\b.mp3"},
        Row{"LineFeedsOnly", "SongListLoad(\"<SrcDir>\\unix.m3l\", \"\")\nSongListSave(\"<List>\", \"<SrcDir>\\out.m3l\")",
            {}, "{dir}\\one.mp3\r\n{dir}\\two.mp3"},
        Row{"TooBig",
            "SongListAdd(\"old\")\nSongListLoad(\"<SrcDir>\\big.m3l\", \"\")\nSongListSave(\"\", \"<SrcDir>\\out.m3l\")\n"
            "If (CBK_NumInList = 0) Then\nBrowseForFolder(\"emptied\", \"\")\nEnd",
            {"message box: ZVR Player: The list file is too big", "dialog: folder: emptied"}, ""},
        Row{"AddDeleteAndAsk",
            "SongListAdd(\"x\")\nSongListAdd(\"y\")\nSongListAdd(\"z\")\nSongListDel(\"2\")\n"
            "SongListSave(\"\", \"\")\nSongListSave(\"\", \"<SrcDir>\\out.m3l\")",
            {"dialog: save: "}, "x\r\nz"}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
