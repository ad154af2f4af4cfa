// Start-up in real processes: a single-instance presentation started twice hands over
// and ends; a new window runs beside; other presentations do not act on it; and the
// stand-alone builder makes presentations that the player starts from.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/Programs.h"
#include "platform/win32/PathView.h"
#include "player/RunProgram.h"
#include "support/ChildProcess.h"
#include "docwriter/DocumentWriter.h"
#include "support/TempDir.h"

using testsupport::Child;
using testsupport::Clock;
using testsupport::TempDir;

namespace {

constexpr auto kTimeout = Child::kTimeout;

// Read in one go: the player's executable is large, and the tests also run sanitized.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(in ? static_cast<size_t>(in.tellg()) : 0, '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::string Document(const std::string& title) {
  docwriter::DocumentHeader h;
  h.title = title;
  const docwriter::Bytes doc = docwriter::WriteDocument(h);
  return std::string(doc.begin(), doc.end());
}

std::string Trailer(const std::string& doc, bool oneInstance, const std::string& mutex) {
  std::string t = oneInstance ? "ONEINSTANCE" : std::string(11, '-');
  t += mutex + std::string(38 - mutex.size(), '\0');
  t += "STANDALONE";
  const uint32_t n = static_cast<uint32_t>(doc.size() + 49);
  for (int i = 0; i < 4; ++i) t += static_cast<char>((n >> (8 * i)) & 0xFF);
  return t;
}

class StartupProcessTest : public ::testing::Test {
 protected:
  // Everything the players make goes into the test's folder; they run without a display.
  std::vector<std::string> Env(const std::string& standalone = {}) const {
    std::vector<std::string> env = {"ZVR_HEADLESS=1", "XDG_RUNTIME_DIR=" + m_runtime.path(), "TMPDIR=" + (m_dir / "tmp"),
                                    "XDG_DATA_HOME=" + (m_dir / "data"), "XDG_CONFIG_HOME=" + (m_dir / "config")};
    if (!standalone.empty()) env.push_back("ZVR_TEST_STANDALONE=" + standalone);
    return env;
  }
  // A probe whose executable is the presentation made of the document and trailer.
  std::string Presentation(const std::string& name, bool oneInstance, const std::string& mutex) {
    const std::string doc = Document(name);
    m_dir.WriteFile(name + ".exe", "player code" + doc + Trailer(doc, oneInstance, mutex));
    return m_dir / (name + ".exe");
  }
  std::unique_ptr<Child> Probe(const std::string& presentation, const std::vector<std::string>& args) {
    return std::make_unique<Child>(ZVR_STARTUP_PROBE, args, Env(presentation), m_dir.path());
  }
  std::string SocketOf(pid_t pid) const { return m_runtime / ("zvrplayer/handoff/p" + std::to_string(pid) + ".sock"); }
  // Waits until the player of that process listens for hand-offs.
  bool Listening(pid_t pid) {
    const std::string socket = SocketOf(pid);
    const Clock::time_point deadline = Clock::now() + kTimeout;
    struct stat st;
    while (stat(socket.c_str(), &st) != 0) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  void SetUp() override { m_dir.MakeDir("tmp"); }

  TempDir m_dir;
  TempDir m_runtime;
};

TEST_F(StartupProcessTest, SecondStartHandsOverToEveryPlayerOfThePresentationAndEnds) {
  const std::string show = Presentation("Show", true, "Show 2004");
  const std::string other = Presentation("Other", true, "Other show");

  auto first = Probe(show, {});
  ASSERT_EQ(first->ReadLine(), "start\t0");
  auto otherShow = Probe(other, {"mine"});
  ASSERT_EQ(otherShow->ReadLine(), "start\t1\tmine");

  // A new window runs beside the first one and hears later starts too.
  auto beside = Probe(show, {"doc.zvd", "VUDA|SA:NEW_WINDOW,Intro"});
  ASSERT_EQ(beside->ReadLine(), "start\t1\tdoc.zvd");

  {
    Child second(ZVR_STARTUP_PROBE, {"x", "y z"}, Env(show), m_dir.path());
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_EQ(second.ReadLine(Clock::now()), std::nullopt) << "the second start showed a window";
  }
  // The parameters as they were typed.
  EXPECT_EQ(first->ReadLine(), "handoff\t2\tx\ty z");
  EXPECT_EQ(beside->ReadLine(), "handoff\t2\tx\ty z");

  // The other presentation acted on nothing: the next line it writes is for a start of its own.
  {
    Child secondOther(ZVR_STARTUP_PROBE, {"Z:\\again"}, Env(other));
    EXPECT_EQ(secondOther.Wait(), 0);
  }
  EXPECT_EQ(otherShow->ReadLine(), "handoff\t1\tZ:\\again");
  EXPECT_TRUE(first->Running());
  EXPECT_TRUE(beside->Running());
}

TEST_F(StartupProcessTest, HandedOverDocumentIsOpenedFromTheSendersFolder) {
  const std::string show = Presentation("Show", true, "Show 2004");
  // The running player works in a folder with a document of the same name.
  m_dir.WriteFile("running/show.zvd", Document("Not this one"));
  m_dir.WriteFile("starting/show.zvd", Document("This one"));
  Child first(ZVR_STARTUP_PROBE, {}, Env(show), m_dir / "running");
  ASSERT_EQ(first.ReadLine(), "start\t0");
  {
    Child second(ZVR_STARTUP_PROBE, {"show.zvd", "p"}, Env(show), m_dir / "starting");
    EXPECT_EQ(second.Wait(), 0);
  }
  EXPECT_EQ(first.ReadLine(), "handoff\t2\tshow.zvd\tp");
  EXPECT_EQ(first.ReadLine(), "switch\tshow.zvd\t" + (m_dir / "starting/show.zvd"));
}

// A stopped player takes no connection and answers nothing; its queue of waiting
// connections may be full too.
TEST_F(StartupProcessTest, ASecondStartEndsInTimeWhenTheRunningPlayerCannotAnswer) {
  const std::string show = Presentation("Show", true, "Show 2004");
  auto first = Probe(show, {});
  ASSERT_EQ(first->ReadLine(), "start\t0");
  ASSERT_TRUE(Listening(first->Pid()));
  std::vector<std::string> env = Env(show);
  env.push_back("ZVR_TEST_HANDOFF_MS=300");
  for (bool fullQueue : {false, true}) {
    SCOPED_TRACE(fullQueue ? "queue full" : "stopped");
    ASSERT_EQ(kill(first->Pid(), SIGSTOP), 0);
    std::vector<int> queued;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", SocketOf(first->Pid()).c_str());
    while (fullQueue && queued.size() < 1000) {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        EXPECT_EQ(errno, EAGAIN);
        close(fd);
        break;
      }
      queued.push_back(fd);
    }
    {
      Child second(ZVR_STARTUP_PROBE, {"late"}, env, m_dir.path());
      EXPECT_EQ(second.Wait(), 0) << "the second start did not give up";
      EXPECT_EQ(second.ReadLine(Clock::now()), std::nullopt) << "the second start showed a window";
    }
    for (int fd : queued) close(fd);
    ASSERT_EQ(kill(first->Pid(), SIGCONT), 0);
  }
  // The running player goes on, and does not act on the starts that gave up on it.
  {
    Child third(ZVR_STARTUP_PROBE, {"third"}, Env(show), m_dir.path());
    EXPECT_EQ(third.Wait(), 0);
  }
  EXPECT_EQ(first->ReadLine(), "handoff\t1\tthird");
}

// The player started on a document in a new window (mode 5) runs beside the running one
// of a single-instance presentation, and reads its document back, an empty one too.
TEST_F(StartupProcessTest, APlayerStartedOnADocumentRunsBesideAndReadsItBack) {
  const std::string show = Presentation("Show", true, "Show 2004");
  auto first = Probe(show, {});
  ASSERT_EQ(first->ReadLine(), "start\t0");
  platform::RecordingPrograms recorder;
  platform::SetPrograms(&recorder);
  RunProgram("my show.zvd", "NEW_WINDOW,Intro", 5, {}, nullptr);
  RunProgram("", "NEW_WINDOW", 5, {}, nullptr);
  platform::SetPrograms(nullptr);
  ASSERT_EQ(recorder.m_spawns.size(), 2u);
  const char* expected[] = {"start\t1\tmy show.zvd", "start\t1\t\""};
  for (size_t i = 0; i < 2; ++i) {
    const std::vector<std::string>& argv = recorder.m_spawns[i].argv;
    auto beside = Probe(show, std::vector<std::string>(argv.begin() + 1, argv.end()));
    EXPECT_EQ(beside->ReadLine(), expected[i]);
  }
  EXPECT_TRUE(first->Running());
}

TEST_F(StartupProcessTest, SeveralInstancesRunSideBySide) {
  const std::string show = Presentation("Many", false, "Many");
  auto first = Probe(show, {"a"});
  ASSERT_EQ(first->ReadLine(), "start\t1\ta");
  auto second = Probe(show, {"b"});
  EXPECT_EQ(second->ReadLine(), "start\t1\tb");
  EXPECT_TRUE(first->Running());
}

TEST_F(StartupProcessTest, PlayerStartsFromPresentationsTheBuilderMade) {
  const std::string doc = Document("Built");
  m_dir.WriteFile("show.zvd", doc);
  const std::string out = m_dir / "show";
  {
    Child build(ZVR_STANDALONE_TOOL,
                {"--player", ZVR_PLAYER_EXE, "--document", m_dir / "show.zvd", "--one-instance", "--mutex", "Built",
                 "-o", out},
                {});
    ASSERT_EQ(build.Wait(), 0) << build.Stderr();
  }
  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);

  Child first(out, {}, Env());
  ASSERT_TRUE(Listening(first.Pid())) << first.Stderr();
  {
    Child second(out, {m_dir / "show.zvd"}, Env());
    EXPECT_EQ(second.Wait(), 0) << second.Stderr();
  }
  EXPECT_TRUE(first.Running());
  {
    Child beside(out, {m_dir / "show.zvd", "VUDA|SA:NEW_WINDOW"}, Env());
    EXPECT_TRUE(Listening(beside.Pid())) << beside.Stderr();
  }

  // A presentation made for another system: its document and trailer are taken over
  // byte for byte.
  const std::string windowsTrailer = Trailer(doc, false, "Win show");
  m_dir.WriteFile("win.exe", "MZ\x90 another system's player" + doc + windowsTrailer);
  {
    Child build(ZVR_STANDALONE_TOOL, {"--player", out, "--from", m_dir / "win.exe", "-o", m_dir / "win"}, {});
    ASSERT_EQ(build.Wait(), 0) << build.Stderr();
  }
  const std::string player = ReadWhole(ZVR_PLAYER_EXE);
  const std::string converted = ReadWhole(m_dir / "win");
  EXPECT_TRUE(converted == player + doc + windowsTrailer) << converted.size() << " bytes";
  Child fromWindows(m_dir / "win", {}, Env());
  EXPECT_TRUE(Listening(fromWindows.Pid())) << fromWindows.Stderr();
}

TEST_F(StartupProcessTest, DisplayLessPlayerWritesItsMessageBoxesOnStderr) {
  // The player's own executable carries no presentation.
  Child player(ZVR_PLAYER_EXE, {}, Env(), m_dir.path());
  EXPECT_EQ(player.Wait(), 0);
  EXPECT_EQ(player.Stderr(), "message box: ZVR Player: Corrupted Stand Alone file (1)\n");
}

TEST_F(StartupProcessTest, BadInputToTheBuilderAndThePlayer) {
  m_dir.WriteFile("notes.txt", "not a document");
  const std::vector<std::vector<std::string>> refused = {
      {"--player", ZVR_PLAYER_EXE, "--document", m_dir / "notes.txt", "-o", m_dir / "x"},
      {"--player", ZVR_PLAYER_EXE, "--from", m_dir / "notes.txt", "-o", m_dir / "x"},
      {"--player", ZVR_PLAYER_EXE, "--document", m_dir / "missing.zvd", "-o", m_dir / "x"},
      {"--player", ZVR_PLAYER_EXE, "--document", m_dir / "notes.txt", "--mutex", std::string(39, 'm'), "-o",
       m_dir / "x"},
      {"--document", m_dir / "notes.txt"},
  };
  for (const auto& args : refused) {
    Child build(ZVR_STANDALONE_TOOL, args, {});
    const std::optional<int> code = build.Wait();
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0) << args[args.size() - 1];
  }
  EXPECT_NE(access((m_dir / "x").c_str(), F_OK), 0);

  // Every input must be a regular file; a pipe is not waited on.
  m_dir.WriteFile("show.zvd", Document("Good"));
  m_dir.WriteFile("empty", "");
  m_dir.MakeDir("folder");
  ASSERT_EQ(mkfifo((m_dir / "pipe").c_str(), 0600), 0);
  struct Bad {
    std::string path;
    std::string reason;
  };
  const std::vector<Bad> bad = {
      {m_dir / "folder", "it is a folder, not a regular file"},
      {"/dev/zero", "not a regular file"},
      {m_dir / "pipe", "not a regular file"},
      {m_dir / "missing", std::strerror(ENOENT)},
  };
  const std::string out = m_dir / "out";
  for (const Bad& b : bad) {
    const std::vector<std::vector<std::string>> uses = {
        {"--player", b.path, "--document", m_dir / "show.zvd", "-o", out},
        {"--player", ZVR_PLAYER_EXE, "--document", b.path, "-o", out},
        {"--player", ZVR_PLAYER_EXE, "--from", b.path, "-o", out},
    };
    for (const auto& args : uses) {
      SCOPED_TRACE(args[0] == "--player" && args[1] == b.path ? "--player " + b.path : args[2] + " " + b.path);
      Child build(ZVR_STANDALONE_TOOL, args, {});
      const std::optional<int> code = build.Wait();
      ASSERT_TRUE(code) << "the builder waits";
      EXPECT_EQ(*code, 1);
      const std::string err = build.Stderr();
      EXPECT_NE(err.find("zvr-standalone: cannot read "), std::string::npos) << err;
      EXPECT_NE(err.find(b.path + ": " + b.reason), std::string::npos) << err;
      EXPECT_NE(access(out.c_str(), F_OK), 0);
      EXPECT_NE(access((out + ".part").c_str(), F_OK), 0);
    }
  }
  {
    Child build(ZVR_STANDALONE_TOOL, {"--player", m_dir / "empty", "--document", m_dir / "show.zvd", "-o", out}, {});
    EXPECT_EQ(build.Wait(), 1);
    EXPECT_NE(build.Stderr().find("the player " + (m_dir / "empty") + " is empty"), std::string::npos);
    EXPECT_NE(access(out.c_str(), F_OK), 0);
  }

  // The player on its own carries no presentation.
  Child bare(ZVR_PLAYER_EXE, {}, Env());
  EXPECT_EQ(bare.Wait(), 0);
  EXPECT_NE(bare.Stderr().find("Corrupted Stand Alone file (1)"), std::string::npos);
}

}  // namespace
