// The whole command set of objects, pictures and texts; pages, timers, waits and flow;
// variables, files, the window, programs, printing and speech, end to end: each row is
// a stand-alone presentation run by a real, display-less player, whose first page's
// enter script runs the row's commands and writes what it then sees into a file with
// strtofile. The display-less player cancels every dialog and writes each dialog and
// message box as one line on standard error; each row names every such line it expects.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "document/ObjectKind.h"
#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "platform/win32/PathView.h"
#include "support/ChildProcess.h"
#include "support/RenamedFont.h"
#include "support/ScriptText.h"
#include "support/StandaloneRun.h"
#include "support/TempDir.h"

using docwriter::ObjectRecord;
using docwriter::PageRecord;
using testsupport::Child;
using testsupport::Clock;
using testsupport::TempDir;

namespace {

constexpr auto kRunDeadline = std::chrono::seconds(15);
constexpr const char* kTitle = "Table";
// An animated GIF of eight frames from a Debian package (scripts/install-deps).
constexpr const char* kThrobber = "/usr/share/doc/wx3.2-examples/examples/samples/animate/throbber.gif";

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Script lines that add a value to the file named by o$, each on a line of its own. A
// file built-in takes a variable's text, so a number goes through a string variable.
std::string Num(const std::string& expression) {
  return "v = " + expression + "\nt$ = char(v)\nx = strtofile(o$,t$,1,1)";
}
std::string Str(const std::string& expression) { return "t$ = " + expression + "\nx = strtofile(o$,t$,1,1)"; }

struct Row {
  const char* name;
  // The first page's enter script; "{dir}" stands for the presentation's folder and
  // "{data}" for the test data folder, both in the Windows view.
  std::string script;
  // The file's text when the player has ended.
  std::string written;
  // The dialog and message box lines on standard error, in order.
  std::vector<std::string> reports = {};
  // Whether Exit() is added after the script; rows that end otherwise leave it off.
  bool exitAfter = true;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

ObjectRecord Obj(const std::string& name, int kind, std::array<int32_t, 4> rect) {
  ObjectRecord o;
  o.name = name;
  o.kind = kind;
  o.rect = rect;
  return o;
}

ObjectRecord Scripted(const std::string& name, const std::string& script) {
  ObjectRecord o = Obj(name, OBJ_HOTSPOT, {300, 180, 310, 190});
  o.withFirstScripts = true;
  o.scripts[1] = testsupport::ScriptFromLines(script);
  return o;
}

// The objects of the first page.
std::vector<ObjectRecord> Objects() {
  ObjectRecord hidden = Obj("Hidden", OBJ_RECTANGLE, {60, 10, 80, 30});
  hidden.hidden = hidden.hiddenInitially = 1;
  // A stretched 20 x 10 picture, and an unstretched one larger than its object.
  ObjectRecord pic = Obj("Pic", OBJ_PICTURE, {10, 50, 30, 60});
  pic.slots[0] = docwriter::Pixels(docwriter::PixelEncoding::Raw, 20, 10);
  ObjectRecord flat = Obj("Flat", OBJ_PICTURE, {50, 50, 60, 55});
  flat.slots[0] = docwriter::Pixels(docwriter::PixelEncoding::Raw, 20, 10);
  flat.stretched = 0;
  ObjectRecord grid = Obj("Grid", OBJ_GRID, {100, 10, 130, 40});
  grid.params = {3, 3, 0, 0, 0};
  ObjectRecord gif = Obj("Gif", OBJ_ANIMATED_GIF, {220, 10, 252, 42});
  const std::vector<uint8_t> file = ReadBytes(kThrobber);
  gif.gif = {0, 0, 0, 0};
  gif.gif.insert(gif.gif.end(), file.begin(), file.end());
  ObjectRecord note = Obj("Note", OBJ_TEXT, {10, 100, 60, 120});
  note.text = "a note";
  return {Obj("Box", OBJ_RECTANGLE, {10, 10, 30, 30}), hidden, pic, flat, grid, gif, note,
          // Adds a line naming the page it runs on; ends the player when stop is 1.
          Scripted("Writer", "w$ = 'Writer on ' + CBK_PageName\nx = strtofile(o$,w$,1,1)\nIf (stop = 1) Then\nExit()\nEnd"),
          Scripted("Goer", "Page(\"Second\")")};
}

// The enter script of every other page: hop 1 steps back, hop 2 goes to the first page,
// else the page adds its name and ends the player.
constexpr const char* kOtherPage =
    "If (hop = 1) Then\nhop = 0\nPrevPage()\nEnd\nIf (hop = 2) Then\nhop = 0\nFirstPage()\nEnd\n"
    "t$ = CBK_PageName\nx = strtofile(o$,t$,1,1)\nExit()";

class CommandsProcess : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    m_dir.MakeDir("tmp");
    m_dir.WriteFile("data.txt", "data");
    m_dir.WriteFile("source.txt", "copied text");
    m_dir.WriteFile("bad.ttf", "no font here");
    m_dir.WriteFile("exit5.sh", "#!/bin/sh\nexit 5\n");
    chmod((m_dir / "exit5.sh").c_str(), 0755);
  }
  std::vector<std::string> Env() const { return testsupport::HeadlessPlayerEnv(m_runtime, m_dir); }
  std::string Expand(std::string text) const {
    const std::pair<std::string, std::string> names[] = {
        {"{dir}", platform::UnixToWindows(m_dir.path())},
        {"{data}", platform::UnixToWindows(ZVR_TEST_DATA)}};
    for (const auto& [name, value] : names)
      for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
    return text;
  }
  static docwriter::Bytes Document(const std::string& title, std::vector<PageRecord> pages) {
    docwriter::DocumentHeader h;
    h.title = title;
    h.pageWidth = 320;
    h.pageHeight = 200;
    docwriter::PageManagerRecord m;
    m.pages = std::move(pages);
    return docwriter::WriteDocument(h, m);
  }
  static PageRecord Page(const std::string& name, const std::string& enter) {
    PageRecord p;
    p.name = name;
    p.enterScript = testsupport::ScriptFromLines(enter);
    return p;
  }
  // The presentation of four pages whose first page runs the row's script, beside a
  // second document that RunZVD opens.
  std::string Presentation(const Row& row) {
    const std::string out = "o$ = '" + platform::UnixToWindows(m_dir / "out.txt") + "'\n";
    PageRecord intro = Page("Intro", out + Expand(row.script) + (row.exitAfter ? "\nExit()" : ""));
    intro.objects = Objects();
    const docwriter::Bytes doc = Document(
        kTitle, {intro, Page("Second", kOtherPage), Page("Third", kOtherPage), Page("Last", kOtherPage)});
    const std::string other = "t$ = 'Two ' + CBK_PageName\nx = strtofile(o$,t$,1,1)\nExit()";
    const docwriter::Bytes two = Document("Two", {Page("First", out + other), Page("Second", out + other)});
    m_dir.WriteFile("two.zvd", std::string(two.begin(), two.end()));
    return testsupport::BuildStandalone(m_dir, "show", doc);
  }

  TempDir m_dir;
  TempDir m_runtime;
};

TEST_P(CommandsProcess, EnterScriptSeesTheEffect) {
  const Row& row = GetParam();
  if (std::string(row.name) == "InstallFont") {
    ASSERT_TRUE(testsupport::MakeRenamedFont(testsupport::kLiberationMonoFile, m_dir / "good.ttf", "Zvrtest Larchwood"));
  }
  Child player(Presentation(row), {}, Env(), m_dir.path());
  std::string err;
  const Clock::time_point deadline = Clock::now() + kRunDeadline;
  while (player.Running() && Clock::now() < deadline) {
    err += player.Stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  err += player.Stderr();
  EXPECT_FALSE(player.Running()) << "the player did not end: " << err;
  std::error_code ec;
  const std::string out = m_dir / "out.txt";
  EXPECT_EQ(std::filesystem::exists(out, ec) ? TempDir::ReadFile(out) : std::string(), Expand(row.written)) << err;
  std::vector<std::string> expected;
  for (const std::string& line : row.reports) expected.push_back(Expand(line));
  EXPECT_EQ(testsupport::ReportLines(err), expected) << err;
}

const std::string kPal8 = "{data}\\bmpsuite\\g\\pal8.bmp";
const std::string kTtsQuestion =
    "message box: ZVR Player: Your system needs to be updated with the latest Text-to-Speech control.\\n"
    "Do you want to update your system? (Recomended)  ";

INSTANTIATE_TEST_SUITE_P(
    Objects, CommandsProcess,
    testing::Values(
        Row{"Hide", "Hide(\"Box\")\n" + Num("isvisible(Box)"), "0"},
        Row{"Show", "Show(\"Hidden\")\n" + Num("isvisible(Hidden)"), "1"},
        Row{"Invert", "Invert(\"Box\")\nInvert(\"Hidden\")\n" + Num("isvisible(Box)") + "\n" + Num("isvisible(Hidden)"),
            "0\r\n1"},
        Row{"MoveObject", "MoveObject(\"Box\",\"40,50,60,25\")\n" + Num("objectx(Box)") + "\n" + Num("objectwidth(Box)"),
            "40\r\n60"},
        // Three steps to the end point; the size stays.
        Row{"MoveTo",
            "MoveTo(\"Box\",\"100,40,3\")\n" + Num("objectx(Box)") + "\n" + Num("objecty(Box)") + "\n" +
                Num("objectwidth(Box)"),
            "100\r\n40\r\n20"},
        // The text drawn is not read back by a script (the in-process table checks it):
        // the row shows that the value is worked out, and the run goes on.
        Row{"DisplayValue", "DisplayValue(\"Note\",\"k = 2.5\")\n" + Num("k * 2") + "\n" + Num("isvisible(Note)"),
            "5\r\n1"},
        Row{"LoadTextString", "LoadText(\"t$\",\"STRING:C:\\words\")\nx = strtofile(o$,t$,1,1)", "C:\\words"},
        Row{"LoadTextFile", "LoadText(\"t$\",\"FILE:{dir}\\DATA.TXT\")\nx = strtofile(o$,t$,1,1)", "data"},
        // The pop-up is not seen by a script: the row shows that it opens and the script
        // goes on without a box.
        Row{"ViewImage", "ViewImage(\"" + kPal8 + "\",\"CENTER\")\n" + Str("'shown'"), "shown"},
        Row{"ReplaceImage", "ReplaceImage(\"Flat\",\"" + kPal8 + "\")\n" + Num("imagewidth(Flat)") + "\n" +
                                Num("imageheight(Flat)"),
            "127\r\n64"},
        // A picture that cannot be read keeps the old one, says so, and the script goes on.
        Row{"ReplaceImageMissing", "ReplaceImage(\"Pic\",\"{dir}\\none.bmp\")\n" + Num("imagewidth(Pic)"), "20",
            {"message box: ZVR Player: Cannot load image:\\n{dir}\\none.bmp"}},
        // The frames step on a timer a script cannot see: the row shows the three run in a
        // real player on a real GIF and the script goes on.
        Row{"AGif", "AGifPlay(\"Gif\")\nAGifStop(\"Gif\")\nAGifReset(\"Gif\")\n" + Num("isvisible(Gif)"), "1"},
        Row{"Matrix", "MatrixSet(\"Grid[2,3]\",\"7.9\")\nMatrixGet(\"Grid[2,3]\",\"m\")\n" + Num("m"), "7"},
        Row{"ResizeImage", "ResizeImage(\"Pic\",\"40,30\")\n" + Num("imagewidth(Pic)"), "40"},
        Row{"RotateImageTo", "RotateImageTo(\"Pic\",\"90\")\n" + Num("imagewidth(Pic)"), "10"},
        Row{"RotateImageRel", "RotateImageRel(\"Pic\",\"45\")\nRotateImageRel(\"Pic\",\"45\")\n" + Num("imagewidth(Pic)"),
            "10"},
        Row{"RestoreImage", "RotateImageTo(\"Pic\",\"90\")\nRestoreImage(\"Pic\")\n" + Num("imagewidth(Pic)"), "20"},
        // Turned about its top left corner instead of its centre, the picture lands elsewhere.
        Row{"SetImageOrigin",
            "RotateImageTo(\"Pic\",\"90\")\n" + Num("objectx(Pic)") +
                "\nRestoreImage(\"Pic\")\nSetImageOrigin(\"Pic\",\"0,0\")\nRotateImageTo(\"Pic\",\"90\")\n" +
                Num("objectx(Pic)"),
            "16\r\n1"},
        Row{"ScrollImageView", "ScrollImageView(\"Flat\",\"-5,-3\")\n" + Num("imagescrollx(Flat)"), "-5"},
        Row{"ZoomImageView", "ZoomImageView(\"Flat\",\"200\")\n" + Num("imagewidth(Flat)"), "40"},
        // The background colour shows only in pixels: the row shows both run on a picture
        // turned by 45 degrees and leave its size alone.
        Row{"ImageBkgColor",
            "RotateImageTo(\"Pic\",\"45\")\n" + Num("imagewidth(Pic)") +
                "\nUseImageBkgColor(\"Pic\",\"1\")\nSetImageBkgColor(\"Pic\",\"255,0,0\")\n" + Num("imagewidth(Pic)"),
            "23\r\n23"}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Pages, CommandsProcess,
    testing::Values(
        Row{"NextPage", "NextPage()", "Second"},
        Row{"LastPage", "LastPage()", "Last"},
        Row{"Page", "Page(\"Third\")", "Third"},
        Row{"PrevPage", "hop = 1\nPage(\"Third\")", "Second"},
        // The first page again, its enter script a second time.
        Row{"FirstPage", "n = n + 1\nIf (n = 1) Then\nhop = 2\nPage(\"Third\")\nEnd\n" + Str("char(n) + ' ' + CBK_PageName"),
            "2 Intro"},
        Row{"Exit", Str("'before'") + "\nExit()\n" + Str("'after'"), "before", {}, false},
        Row{"PageTimer", "PageTimer(\"50\",\"Second\")\n" + Str("'armed'"), "armed\r\nSecond", {}, false},
        Row{"ExitTimer", "ExitTimer(\"50\")\n" + Str("'armed'"), "armed", {}, false},
        Row{"ScriptTimer", "stop = 1\nScriptTimer(\"timerb=Writer\",\"50\")\n" + Str("'armed'"),
            "armed\r\nWriter on Intro", {}, false},
        Row{"RunScript", "RunScript(\"Writer\")\n" + Str("'back'"), "Writer on Intro\r\nback"},
        // The box under the document's title, the value with its trailing blank.
        Row{"Message", "n = 3\nMessage(\"Going\",\"n*2\")\n" + Str("'after'"), "after",
            {std::string("message box: ") + kTitle + ": Going\\nn*2 : 6 "}},
        // The other document opens at the page named and writes its own line; the line
        // after RunZVD never runs.
        Row{"RunZVD", "RunZVD(\"<SrcDir>\\two.zvd\",\"Second\")\n" + Str("'after'"), "Two Second", {}, false},
        Row{"Refresh", "Hide(\"Box\")\nRefresh()\n" + Num("isvisible(Box)"), "0"},
        // Compared unsigned, -1 waits until something interrupts it: here a timer's
        // script that goes to another page, and the rest of the run never comes.
        Row{"Pause", "ScriptTimer(\"timera=Goer\",\"50\")\nPause(\"-1\")\n" + Str("'after'"), "Second", {}, false},
        Row{"Return", "ExitTimer(\"100\")\n" + Str("'before'") + "\nReturn()\n" + Str("'after'"), "before", {}, false},
        Row{"Break", "For i=1 To 5\n" + Num("i") + "\nIf (i = 2) Then\nBreak()\nEnd\nNext i\n" + Str("'end'"),
            "1\r\n2\r\nend"}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    System, CommandsProcess,
    testing::Values(
        Row{"Minimize", "Minimize()\n" + Num("isminimized()"), "1"},
        Row{"Restore", "Minimize()\nRestore()\n" + Num("isminimized()"), "0"},
        Row{"RunWithWait", "Run(\"{dir}\\exit5.sh\",\"WAIT\")\n" + Num("CBK_ReturnVal"), "5"},
        Row{"SysCommandResizeWindow", "SysCommand(\"resizewindow\",\"321,123\")\n" + Num("clientwidth()") + "\n" +
                                          Num("clientheight()"),
            "321\r\n123"},
        Row{"SysCommandCopyFile",
            "SysCommand(\"copyfile\",\"{dir}\\source.txt,{dir}\\new folder\\copy.txt\")\n"
            "FileExist(\"{dir}\\new folder\\copy.txt\",\"e\")\n" +
                Num("e"),
            "1"},
        Row{"SysCommandCopyOntoItself",
            "SysCommand(\"copyfile\",\"{dir}\\source.txt,{dir}\\SOURCE.TXT\")\nt$ = strfromfile('{dir}\\source.txt',1,-1)\n"
            "x = strtofile(o$,t$,1,1)",
            "copied text", {"message box: ZVR Player: Can't copy\\n{dir}\\SOURCE.TXT"}},
        // Cancelled: nothing chosen, so FileString gives -1.
        Row{"OpenFile", "OpenFile(\"All|*.*||\",\"txt\")\nFileString(\"txt\",\"f\")\n" + Num("f"), "-1",
            {"dialog: open: "}},
        Row{"SaveFile", "SaveFile(\"Text|*.txt||\",\"txt\")\n" + Str("'saved'"), "saved", {"dialog: save: "}},
        Row{"BrowseForFolder", "BrowseForFolder(\"Choose a folder\",\"<SrcDir>\")\n" + Str("'chosen'"), "chosen",
            {"dialog: folder: Choose a folder"}},
        Row{"ColorPicker", "ColorPicker()\n" + Str("'[' + CBK_SelColor + ']'"), "[]", {"dialog: colour: Color"}},
        Row{"FileExist",
            "FileExist(\"<SrcDir>\\DATA.txt\",\"a\")\nFileExist(\"<SrcDir>\\none.txt\",\"b\")\n" + Num("a") + "\n" +
                Num("b"),
            "1\r\n0"},
        Row{"FileString", "FileString(\"\",\"f\")\n" + Num("f"), "-1"},
        Row{"SaveAndLoadVariable",
            "n = 41.9\nSaveVariable(\"best\",\"n\")\ns$ = 'Ann'\nSaveVariable(\"who\",\"s$\")\n"
            "LoadVariable(\"best\",\"m\")\nLoadVariable(\"who\",\"w$\")\n" +
                Str("w$ + ' ' + char(m)"),
            "Ann 41"},
        // A file with a face installs without a word; one without is refused.
        Row{"InstallFont", "InstallFont(\"<SrcDir>\\good.ttf\")\nInstallFont(\"<SrcDir>\\bad.ttf\")\n" + Str("'fonts'"),
            "fonts", {"message box: ZVR Player: Error, Cannot create Font resource \\n{dir}\\bad.ttf"}},
        Row{"Clipboard", "s$ = 'on the clipboard'\nClipboard(\" Send \",\"s$\")\nClipboard(\"get\",\"c$\")\n" + Str("c$"),
            "on the clipboard"},
        // A display-less player cancels every print dialog: nothing prints, nothing is
        // said, and the script goes on.
        Row{"PrintText", "PrintText(\"Note\",\"\")\n" + Str("'printed'"), "printed"},
        Row{"PrintPageAndRect", "PrintPage(\"\")\nPrintRect(\"Note\",\"200\")\n" + Str("'printed'"), "printed"},
        // Without a speech engine (the display-less build today): InitTTS says so once,
        // the others do nothing but the pitch's expression is still worked out.
        Row{"InitTTS", "InitTTS()\nInitTTS()\n" + Str("'init'"), "init",
            {"message box: ZVR Player: You don't have Text-to-Speech engine Installed.\\n"
             "The TTS features will be disabled."}},
        Row{"SpeechCommands",
            "Say(\"hello\")\nSpeakText(\"Note\")\nStopTTS()\nPauseTTS()\nResumeTTS()\nPitchTTS(\"p = 100\")\n"
            "SpeedTTS(\"200\")\n" +
                Num("p"),
            "100"},
        // The question is closed unanswered, so no installer is looked for.
        Row{"InstallTTS", "InstallTTS()\n" + Str("'asked'"), "asked", {kTtsQuestion}}),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
