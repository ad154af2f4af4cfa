// What the tests that run player processes on the display share: the test's own X
// connection, the folders the player works in (inside the test's own) and stand-alone
// presentations made by the builder. Include it after every header of ours, as
// XTestInput.h.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docwriter/DocumentWriter.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/XTestInput.h"

namespace testsupport {

class PlayerProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    if (m_x.Get() == nullptr) GTEST_FAIL() << "no X display to test on (these tests run under xvfb-run)";
    m_dir.MakeDir("tmp");
  }

  std::vector<std::string> Env() const {
    return {"XDG_RUNTIME_DIR=" + m_runtime.path(), "TMPDIR=" + (m_dir / "tmp"), "XDG_DATA_HOME=" + (m_dir / "data"),
            "XDG_CONFIG_HOME=" + (m_dir / "config")};
  }

  // A stand-alone presentation of the document, made by the builder from the player.
  std::string Presentation(const std::string& name, const docwriter::Bytes& doc, bool oneInstance = false) {
    m_dir.WriteFile(name + ".zvd", std::string(doc.begin(), doc.end()));
    std::vector<std::string> args = {"--player", ZVR_PLAYER_EXE, "--document", m_dir / (name + ".zvd"), "-o",
                                     m_dir / name};
    if (oneInstance) {
      args.insert(args.end(), {"--one-instance", "--mutex", "Box show " + name});
    }
    Child build(ZVR_STANDALONE_TOOL, args, {});
    EXPECT_EQ(build.Wait(), 0) << build.Stderr();
    return m_dir / name;
  }

  xinput::XConnection m_x;
  TempDir m_dir;
  TempDir m_runtime;
};

}  // namespace testsupport
