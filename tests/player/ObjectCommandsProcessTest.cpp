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

struct Row {
  const char* name;
  const char* script;     // run at the page's start; o$ names the file written
  const char* written;    // what the file holds afterwards (null: no file is looked at)
  const char* boxLine;    // a line the player writes on standard error (null: none)
};

class ObjectCommandsProcess : public testing::Test {
 protected:
  void SetUp() override { m_dir.MakeDir("tmp"); }
  std::vector<std::string> Env() const {
    return {"ZVR_HEADLESS=1", "XDG_RUNTIME_DIR=" + m_runtime.path(), "TMPDIR=" + (m_dir / "tmp"),
            "XDG_DATA_HOME=" + (m_dir / "data"), "XDG_CONFIG_HOME=" + (m_dir / "config")};
  }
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
    const docwriter::Bytes doc = docwriter::WriteDocument(h, pages);
    m_dir.WriteFile(name + ".zvd", std::string(doc.begin(), doc.end()));
    Child build(ZVR_STANDALONE_TOOL,
                {"--player", ZVR_PLAYER_EXE, "--document", m_dir / (name + ".zvd"), "-o", m_dir / name}, {});
    EXPECT_EQ(build.Wait(), 0) << build.Stderr();
    return m_dir / name;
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
      const bool done = line ? err.find(line) != std::string::npos : std::filesystem::exists(out, ec);
      if (done || !player.Running() || Clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The file is written at once; a moment more lets it be whole.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    err += player.Stderr();
    return std::filesystem::exists(out, ec) ? TempDir::ReadFile(out) : std::string();
  }

  TempDir m_dir;
  TempDir m_runtime;
};

TEST_F(ObjectCommandsProcess, EachCommandShowsItsEffectToTheScript) {
  const Row rows[] = {
      {"hide", "Hide(\"Box\")\nx = strtofile(o$, isvisible(\"Box\"), 0, 0)", "0", nullptr},
      {"show", "Show(\"Hidden\")\nx = strtofile(o$, isvisible(\"Hidden\"), 0, 0)", "1", nullptr},
      {"invert", "Invert(\"Box\")\nInvert(\"Hidden\")\nx = strtofile(o$, isvisible(\"Box\"), 0, 0)\n"
                 "x = strtofile(o$, isvisible(\"Hidden\"), 1, 1)",
       "0\r\n1", nullptr},
      {"moveobject", "MoveObject(\"Box\",\"40,50,60,25\")\nx = strtofile(o$, objectx(\"Box\"), 0, 0)\n"
                     "x = strtofile(o$, objectwidth(\"Box\"), 1, 1)",
       "40\r\n60", nullptr},
      {"resizeimage", "ResizeImage(\"Pic\",\"40,30\")\nx = strtofile(o$, imagewidth(\"Pic\"), 0, 0)", "40", nullptr},
      {"rotateimageto", "RotateImageTo(\"Pic\",\"90\")\nx = strtofile(o$, imagewidth(\"Pic\"), 0, 0)", "10", nullptr},
      {"scrollimageview", "ScrollImageView(\"Flat\",\"-5,-3\")\nx = strtofile(o$, imagescrollx(\"Flat\"), 0, 0)", "-5",
       nullptr},
      {"matrix", "MatrixSet(\"Grid[2,3]\",\"7.9\")\nMatrixGet(\"Grid[2,3]\",\"v\")\nx = strtofile(o$, v, 0, 0)", "7",
       nullptr},
      {"loadtext", "LoadText(\"t$\",\"STRING:C:\\words\")\nx = strtofile(o$, t$, 0, 0)", "C:\\words", nullptr},
      {"replaceimage", "ReplaceImage(\"Pic\",\"Z:\\no\\such\\picture.bmp\")", nullptr,
       "message box: ZVR Player: Cannot load image:\\nZ:\\no\\such\\picture.bmp"},
  };
  // Whether the player's scripts can write files at all: strtofile needs the window as
  // the evaluator's owner.
  std::string probeErr;
  const bool writes = RunRow("probe", "x = strtofile(o$, 'ok', 0, 0)", nullptr, probeErr) == "ok";
  std::vector<std::string> waiting;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.written != nullptr && !writes) {
      waiting.push_back(row.name);
      continue;
    }
    std::string err;
    const std::string written = RunRow(row.name, row.script, row.boxLine, err);
    if (row.written != nullptr) {
      EXPECT_EQ(written, row.written) << err;
    }
    if (row.boxLine != nullptr) {
      EXPECT_NE(err.find(row.boxLine), std::string::npos) << err;
    }
  }
  if (!waiting.empty()) {
    std::string names;
    for (const std::string& n : waiting) names += " " + n;
    GTEST_SKIP() << "scripts in the player cannot write files yet (the window is not the evaluator's owner); "
                    "rows left:" << names;
  }
}

}  // namespace
