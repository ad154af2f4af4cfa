// The object, picture and text commands end to end: each row is a small stand-alone
// presentation run without a display, whose page-enter script runs the commands and
// writes what it then sees into a file with strtofile; message boxes are checked in the
// lines the display-less player writes on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "document/ObjectKind.h"
#include "platform/win32/PathView.h"
#include "support/ChildProcess.h"
#include "support/ScriptText.h"
#include "support/StandaloneRun.h"
#include "support/TempDir.h"

using testsupport::Child;
using testsupport::Clock;
using testsupport::TempDir;

namespace {

constexpr auto kRunDeadline = std::chrono::seconds(10);

docwriter::ObjectRecord Obj(const std::string& name, int kind, std::array<int32_t, 4> rect) {
  docwriter::ObjectRecord o;
  o.name = name;
  o.kind = kind;
  o.rect = rect;
  return o;
}

// The objects every row's page holds.
std::vector<docwriter::ObjectRecord> Objects() {
  docwriter::ObjectRecord hidden = Obj("Hidden", OBJ_RECTANGLE, {60, 10, 80, 30});
  hidden.hidden = hidden.hiddenInitially = 1;
  docwriter::ObjectRecord pic = Obj("Pic", OBJ_PICTURE, {10, 50, 30, 60});
  pic.slots[0] = docwriter::Pixels(docwriter::PixelEncoding::Raw, 20, 10);
  docwriter::ObjectRecord flat = Obj("Flat", OBJ_PICTURE, {50, 50, 60, 55});
  flat.slots[0] = docwriter::Pixels(docwriter::PixelEncoding::Raw, 20, 10);
  flat.stretched = 0;
  docwriter::ObjectRecord grid = Obj("Grid", OBJ_GRID, {100, 10, 130, 40});
  grid.params = {3, 3, 0, 0, 0};
  return {Obj("Box", OBJ_RECTANGLE, {10, 10, 30, 30}), hidden, pic, flat, grid};
}

constexpr const char* kMissingPictureLine = "message box: ZVR Player: Cannot load image:\\nZ:\\no\\such\\picture.bmp";

class ObjectCommandsProcess : public testing::Test {
 protected:
  void SetUp() override { m_dir.MakeDir("tmp"); }
  std::vector<std::string> Env() const { return testsupport::HeadlessPlayerEnv(m_runtime, m_dir); }
  // A stand-alone presentation whose page runs the script, then writes the file named
  // by o$ and exits.
  std::string Presentation(const std::string& name, const std::string& script) {
    docwriter::DocumentHeader h;
    h.title = name;
    h.pageWidth = 320;
    h.pageHeight = 200;
    docwriter::PageRecord page;
    page.name = "Intro";
    page.objects = Objects();
    const std::string out = platform::UnixToWindows(m_dir / (name + ".out"));
    page.enterScript = testsupport::ScriptFromLines("o$ = '" + out + "'\n" + script + "\nExit()");
    docwriter::PageManagerRecord pages;
    pages.pages = {page};
    return testsupport::BuildStandalone(m_dir, name, docwriter::WriteDocument(h, pages));
  }
  // Runs the presentation until the file is there or the line was written (or the
  // deadline passes); the file's text, empty when none came.
  std::string RunRow(const std::string& name, const std::string& script, const char* line, std::string& err) {
    Child player(Presentation(name, script), {}, Env(), m_dir.path());
    const std::string out = m_dir / (name + ".out");
    const Clock::time_point deadline = Clock::now() + kRunDeadline;
    std::error_code ec;
    for (;;) {
      err += player.Stderr();
      // A row that writes the file is done when its script has ended the player: a
      // script may write the file more than once.
      const bool done = line ? err.find(line) != std::string::npos : false;
      if (done || !player.Running() || Clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A box line comes as its box is shown; a moment more lets the rest come.
    if (line) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    err += player.Stderr();
    return std::filesystem::exists(out, ec) ? TempDir::ReadFile(out) : std::string();
  }

  TempDir m_dir;
  TempDir m_runtime;
};

// Script lines that write a numeric expression's value into the file: a file built-in
// takes a variable's text, so the value goes through a string variable first. The
// first value replaces the file, the next ones go on new lines.
std::string WriteValue(const std::string& expression, bool append) {
  const char* flags = append ? "1,1" : "0,0";
  return "v = " + expression + "\nt$ = char(v)\nx = strtofile(o$,t$," + flags + ")";
}

TEST_F(ObjectCommandsProcess, EachCommandShowsItsEffectToTheScript) {
  const std::string rows[][3] = {
      {"hide", "Hide(\"Box\")\n" + WriteValue("isvisible(Box)", false), "0"},
      {"show", "Show(\"Hidden\")\n" + WriteValue("isvisible(Hidden)", false), "1"},
      {"invert",
       "Invert(\"Box\")\nInvert(\"Hidden\")\n" + WriteValue("isvisible(Box)", false) + "\n" +
           WriteValue("isvisible(Hidden)", true),
       "0\r\n1"},
      {"moveobject",
       "MoveObject(\"Box\",\"40,50,60,25\")\n" + WriteValue("objectx(Box)", false) + "\n" +
           WriteValue("objectwidth(Box)", true),
       "40\r\n60"},
      {"resizeimage", "ResizeImage(\"Pic\",\"40,30\")\n" + WriteValue("imagewidth(Pic)", false), "40"},
      {"rotateimageto", "RotateImageTo(\"Pic\",\"90\")\n" + WriteValue("imagewidth(Pic)", false), "10"},
      {"scrollimageview", "ScrollImageView(\"Flat\",\"-5,-3\")\n" + WriteValue("imagescrollx(Flat)", false), "-5"},
      {"matrix", "MatrixSet(\"Grid[2,3]\",\"7.9\")\nMatrixGet(\"Grid[2,3]\",\"v\")\nt$ = char(v)\nx = strtofile(o$,t$,0,0)",
       "7"},
      {"loadtext", "LoadText(\"t$\",\"STRING:C:\\words\")\nx = strtofile(o$,t$,0,0)", "C:\\words"},
  };
  for (const auto& [name, script, written] : rows) {
    SCOPED_TRACE(name);
    std::string err;
    EXPECT_EQ(RunRow(name, script, nullptr, err), written) << err;
  }
  // A picture that cannot be read keeps the old one and says so.
  std::string err;
  RunRow("replaceimage", "ReplaceImage(\"Pic\",\"Z:\\no\\such\\picture.bmp\")", kMissingPictureLine, err);
  EXPECT_NE(err.find(kMissingPictureLine), std::string::npos) << err;
}

}  // namespace
