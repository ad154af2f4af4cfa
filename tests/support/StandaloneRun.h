// Stand-alone presentations that tests build from a document and run as display-less
// player processes (ZVR_HEADLESS=1): their environment, the build, and the lines such a
// player writes on standard error for its boxes and dialogs. For the test programs that
// know the player and the builder (ZVR_PLAYER_EXE, ZVR_STANDALONE_TOOL).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "docwriter/DocumentWriter.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace testsupport {

// A display-less player's environment: its runtime folder, and its temporary, data and
// configuration folders under the test's folder (which must hold "tmp").
inline std::vector<std::string> HeadlessPlayerEnv(const TempDir& runtime, const TempDir& dir) {
  return {"ZVR_HEADLESS=1", "XDG_RUNTIME_DIR=" + runtime.path(), "TMPDIR=" + (dir / "tmp"),
          "XDG_DATA_HOME=" + (dir / "data"), "XDG_CONFIG_HOME=" + (dir / "config")};
}

// Writes the document as dir/name.zvd and builds the stand-alone presentation dir/name
// from it; its path.
inline std::string BuildStandalone(const TempDir& dir, const std::string& name, const docwriter::Bytes& document) {
  dir.WriteFile(name + ".zvd", std::string(document.begin(), document.end()));
  Child build(ZVR_STANDALONE_TOOL, {"--player", ZVR_PLAYER_EXE, "--document", dir / (name + ".zvd"), "-o", dir / name},
              {});
  EXPECT_EQ(build.Wait(), 0) << build.Stderr();
  return dir / name;
}

// The lines of standard error that a display-less player writes for its dialogs and
// message boxes, in order.
inline std::vector<std::string> ReportLines(const std::string& err) {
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

// Standard error of the player until it holds the line, the player ends or the time is
// up, whichever comes first.
inline std::string StderrUntilLine(Child& player, const std::string& line,
                                   std::chrono::seconds timeout = std::chrono::seconds(20)) {
  std::string err;
  const Clock::time_point deadline = Clock::now() + timeout;
  while (err.find(line) == std::string::npos && Clock::now() < deadline) {
    err += player.Stderr();
    if (!player.Running()) {
      err += player.Stderr();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return err;
}

}  // namespace testsupport
