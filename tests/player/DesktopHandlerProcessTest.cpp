// Modes 2 to 4 hand files, folders and addresses to the desktop's default handler. The
// test gives a player process a desktop of its own: XDG folders in which the only
// handler is a /bin/sh program of the test's that writes down what it gets.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/win32/PathView.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

using testsupport::Child;
using testsupport::Clock;
using testsupport::TempDir;

namespace {

class DesktopHandler : public testing::Test {
 protected:
  void SetUp() override {
    m_dir.MakeDir("data/applications");
    m_dir.MakeDir("config");
    m_dir.MakeDir("none");
    m_dir.MakeDir("docs");
    // The system's file types, and no handler but ours.
    std::filesystem::create_directory_symlink("/usr/share/mime", m_dir / "data/mime");
    m_dir.WriteFile("handler.sh", "#!/bin/sh\n{ printf '%s\\n' \"$@\"; ls /proc/self/fd | wc -l; } > '" +
                                      m_dir / "got.tmp" + "'\nmv '" + m_dir / "got.tmp" + "' '" + m_dir / "got" + "'\n");
    chmod((m_dir / "handler.sh").c_str(), 0755);
    m_dir.WriteFile("data/applications/zvr-test-handler.desktop",
                    "[Desktop Entry]\nType=Application\nName=Test handler\nExec='" + m_dir / "handler.sh" +
                        "' %u\nMimeType=text/plain;inode/directory;x-scheme-handler/https;\n");
    m_dir.WriteFile("config/mimeapps.list",
                    "[Default Applications]\ntext/plain=zvr-test-handler.desktop\n"
                    "inode/directory=zvr-test-handler.desktop\nx-scheme-handler/https=zvr-test-handler.desktop\n");
  }

  // Runs one RunProgram call in a player process; returns its report lines.
  std::vector<std::string> Run(int mode, const std::string& program) {
    Child probe(ZVR_LAUNCH_PROBE, {std::to_string(mode), program, ""},
                {"XDG_DATA_HOME=" + m_dir / "data", "XDG_DATA_DIRS=" + m_dir / "none",
                 "XDG_CONFIG_HOME=" + m_dir / "config", "XDG_CONFIG_DIRS=" + m_dir / "none",
                 "DBUS_SESSION_BUS_ADDRESS=unix:path=" + m_dir / "no-bus"},
                m_dir.path());
    std::vector<std::string> lines;
    while (std::optional<std::string> line = probe.ReadLine()) lines.push_back(*line);
    EXPECT_EQ(probe.Wait(), 0);
    return lines;
  }

  // What the handler got: its arguments and then how many descriptors it had.
  std::string Got() {
    const std::string got = m_dir / "got";
    const Clock::time_point deadline = Clock::now() + Child::kTimeout;
    while (access(got.c_str(), F_OK) != 0 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string text = TempDir::ReadFile(got);
    std::filesystem::remove(got);
    return text;
  }

  TempDir m_dir;
};

}  // namespace

TEST_F(DesktopHandler, FilesFoldersAndAddressesReachTheirHandler) {
  m_dir.WriteFile("docs/my file #1.txt", "some text\n");
  const struct {
    int mode;
    std::string program;
    std::string got;
  } cases[] = {
      {3, platform::UnixToWindows(m_dir / "docs/My File #1.TXT"), m_dir / "docs/my file #1.txt"},
      {2, platform::UnixToWindows(m_dir / "docs"), m_dir / "docs"},
      {2, platform::UnixToWindows(m_dir / "docs/my file #1.txt"), m_dir / "docs"},
      {4, "https://example.org/a b?c=1#d", "https://example.org/a b?c=1#d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(Run(c.mode, c.program), (std::vector<std::string>{"result\t0"}));
    // One argument, and the handler holds only its standard descriptors (and the
    // listing's own).
    EXPECT_EQ(Got(), c.got + "\n4\n");
  }
}

TEST_F(DesktopHandler, AFileOfAKindNothingHandlesIsReported) {
  m_dir.WriteFile("docs/data.zvrbin", std::string("\0\1\2\3", 4));
  EXPECT_EQ(Run(3, platform::UnixToWindows(m_dir / "docs/data.zvrbin")),
            (std::vector<std::string>{"box\t\tThere is no application associated with the given filename extension.",
                                      "result\t0"}));
}
