// The hand-off between players: the listener, the sender, and who is heard.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/HandOff.h"
#include "platform/win32/Atom.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using platform::HandOffListener;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// What the test's top-level window heard: the text of each atom it was given, and the
// sender's folder that came with it.
std::vector<std::string> g_heard;
std::vector<std::string> g_folders;
UINT g_uMessage = 0;

LRESULT HearingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_uMessage && g_uMessage != 0) {
    char buf[1024] = {};
    const ATOM atom = static_cast<ATOM>(lParam);
    GlobalGetAtomName(atom, buf, sizeof buf);
    g_heard.push_back(atom == 0 ? "<no atom>" : buf);
    g_folders.push_back(HandOffListener::SenderFolder());
    GlobalDeleteAtom(atom);
    return 0;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

class HandOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_heard.clear();
    g_folders.clear();
    g_uMessage = RegisterWindowMessage("HandOffTestMessage");
    WNDCLASS wc{};
    wc.lpfnWndProc = HearingProc;
    wc.lpszClassName = "HandOffTestWindow";
    RegisterClass(&wc);
    m_hWnd = CreateWindowEx(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_hWnd, nullptr);
  }
  void TearDown() override {
    HandOffListener::Stop();
    HandOffListener::SetPeerUidForTesting(std::nullopt);
  }

  // Sends from another thread, as another process would, while this thread runs the
  // message loop; returns what SendHandOff returned. A sender still busy after five
  // seconds is let go by `release` and counts as stuck (-1).
  int SendAndPump(const std::string& instance, const std::string& text, DWORD timeoutMs = 3000,
                  const std::optional<std::string>& folder = std::nullopt, std::function<void()> release = {}) {
    std::atomic<int> acted{-1};
    std::atomic<bool> done{false};
    std::thread sender([&] {
      acted = platform::SendHandOff(instance, text, timeoutMs, folder);
      done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      platform::PumpPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool stuck = !done;
    if (stuck && release) release();
    sender.join();
    return stuck ? -1 : acted.load();
  }

  std::string HandOffFolder() const { return m_runtime / "zvrplayer/handoff"; }
  std::string MySocket() const { return HandOffFolder() + "/p" + std::to_string(getpid()) + ".sock"; }

  TempDir m_runtime;
  ScopedEnv m_env{"XDG_RUNTIME_DIR", m_runtime.path().c_str()};
  HWND m_hWnd = nullptr;
};

// The sender never talks to its own process, so a listener in the test is reached
// under the name of another process: its socket is linked under a foreign id.
void LinkAsOtherProcess(const std::string& folder, const std::string& mine, const char* name = "p1.sock") {
  ASSERT_EQ(link(mine.c_str(), (folder + "/" + name).c_str()), 0);
}

sockaddr_un Address(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  return addr;
}

// A connection that never waits: -1 when the listener's queue stays full until the
// deadline.
int ConnectWithoutWaiting(const std::string& path, std::chrono::steady_clock::time_point deadline) {
  const sockaddr_un addr = Address(path);
  for (;;) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return fd;
    const int error = errno;
    close(fd);
    if (error != EAGAIN || std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A socket under a player's name that listens and never accepts, as a player that is
// stopped or stuck; with a full queue, when asked, so that a connect would wait.
class StuckPlayer {
 public:
  StuckPlayer(const std::string& path, bool fullQueue) : m_path(path) {
    m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un addr = Address(path);
    if (bind(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || listen(m_fd, 0) != 0) return;
    while (fullQueue && m_queued.size() < 64) {
      const int fd = ConnectWithoutWaiting(path, std::chrono::steady_clock::now());
      if (fd < 0) break;
      m_queued.push_back(fd);
    }
  }
  ~StuckPlayer() { Release(); }
  // Lets a sender that waits on it go: the connect is refused once the socket closes.
  void Release() {
    for (int fd : m_queued) close(fd);
    m_queued.clear();
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    unlink(m_path.c_str());
  }
  bool QueueFull() const {
    return !m_queued.empty() && ConnectWithoutWaiting(m_path, std::chrono::steady_clock::now()) < 0;
  }

 private:
  std::string m_path;
  int m_fd = -1;
  std::vector<int> m_queued;
};

TEST_F(HandOffTest, SameInstanceIsHeardOnTheUserInterfaceThread) {
  ASSERT_TRUE(HandOffListener::Start("Show", g_uMessage));
  struct stat st;
  ASSERT_EQ(lstat(MySocket().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  LinkAsOtherProcess(HandOffFolder(), MySocket());

  struct Case {
    std::string text;
    std::string heard;
  };
  const std::vector<Case> cases = {
      {"\"Z:\\shows\\a b.zvd\" x", "\"Z:\\shows\\a b.zvd\" x"},
      {std::string(255, 'n'), std::string(255, 'n')},
      // Longer than an atom holds: the player is told with no atom.
      {std::string(256, 'n'), "<no atom>"},
      {"", "<no atom>"},
  };
  for (const Case& c : cases) {
    g_heard.clear();
    EXPECT_EQ(SendAndPump("Show", c.text), 1) << c.text.size();
    EXPECT_EQ(g_heard, std::vector<std::string>{c.heard}) << c.text.size();
  }
}

TEST_F(HandOffTest, OtherInstancesAndOtherUsersAreNotHeard) {
  ASSERT_TRUE(HandOffListener::Start("Show", g_uMessage));
  LinkAsOtherProcess(HandOffFolder(), MySocket());
  EXPECT_EQ(SendAndPump("Other show", "doc.zvd"), 0);
  EXPECT_EQ(SendAndPump("show", "doc.zvd"), 0);
  EXPECT_TRUE(g_heard.empty());

  // A peer that runs as another user is refused whatever it sends.
  HandOffListener::SetPeerUidForTesting(geteuid() + 1);
  EXPECT_EQ(SendAndPump("Show", "doc.zvd"), 0);
  EXPECT_TRUE(g_heard.empty());
  HandOffListener::SetPeerUidForTesting(std::nullopt);
  EXPECT_EQ(SendAndPump("Show", "doc.zvd"), 1);
  EXPECT_EQ(g_heard, std::vector<std::string>{"doc.zvd"});
}

TEST_F(HandOffTest, GarbageFromAPeerIsDroppedAndTheListenerGoesOn) {
  ASSERT_TRUE(HandOffListener::Start("Show", g_uMessage));
  for (const std::string& junk : {std::string("ZVH1\xff\xff\xff\xff", 8), std::string("hello"), std::string()}) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", MySocket().c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    if (!junk.empty()) {
      ASSERT_EQ(write(fd, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
    }
    shutdown(fd, SHUT_WR);
    char answer;
    // The connection ends (or is reset, when bytes were left unread) without an answer.
    EXPECT_LE(read(fd, &answer, 1), 0);
    close(fd);
  }
  LinkAsOtherProcess(HandOffFolder(), MySocket());
  EXPECT_EQ(SendAndPump("Show", "after"), 1);
  EXPECT_EQ(g_heard, std::vector<std::string>{"after"});
}

TEST_F(HandOffTest, StoppingRemovesTheSocketAndSendersTidyUpAfterEndedPlayers) {
  ASSERT_TRUE(HandOffListener::Start("Show", g_uMessage));
  EXPECT_TRUE(HandOffListener::IsListening());
  HandOffListener::Stop();
  EXPECT_FALSE(HandOffListener::IsListening());
  EXPECT_NE(access(MySocket().c_str(), F_OK), 0);

  // A socket left by a process that no longer exists is removed by the next sender.
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string stale = HandOffFolder() + "/p" + std::to_string(gone) + ".sock";
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", stale.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);
  EXPECT_EQ(platform::SendHandOff("Show", "x", 1000), 0);
  EXPECT_NE(access(stale.c_str(), F_OK), 0);
}

TEST_F(HandOffTest, TheSendersFolderComesWithTheTextAndAnOlderSenderIsStillHeard) {
  ASSERT_TRUE(HandOffListener::Start("Show", g_uMessage));
  LinkAsOtherProcess(HandOffFolder(), MySocket());
  EXPECT_EQ(SendAndPump("Show", "show.zvd x", 3000, std::string("/home/ana/shows")), 1);
  // By default the sender's working folder.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(SendAndPump("Show", "again"), 1);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"show.zvd x", "again"}));
  EXPECT_EQ(g_folders, (std::vector<std::string>{"/home/ana/shows", cwd}));
  EXPECT_EQ(HandOffListener::SenderFolder(), "");

  // A message of the first form has no folder.
  g_heard.clear();
  g_folders.clear();
  const int fd = ConnectWithoutWaiting(MySocket(), std::chrono::steady_clock::now());
  ASSERT_GE(fd, 0);
  const std::string old = std::string("ZVH1\x04\0\0\0Show\x03\0\0\0old", 19);
  ASSERT_EQ(write(fd, old.data(), old.size()), static_cast<ssize_t>(old.size()));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (g_heard.empty() && std::chrono::steady_clock::now() < deadline) {
    platform::PumpPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  char answer = 0;
  EXPECT_EQ(read(fd, &answer, 1), 1);
  EXPECT_EQ(answer, 'A');
  close(fd);
  EXPECT_EQ(g_heard, std::vector<std::string>{"old"});
  EXPECT_EQ(g_folders, std::vector<std::string>{""});
}

TEST_F(HandOffTest, IdlePeersDoNotHoldTheListenerUp) {
  ASSERT_TRUE(HandOffListener::Start("Show", g_uMessage));
  // Peers that connect and say nothing, or only part of a message.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<int> idle;
  for (int i = 0; i < 500; ++i) {
    const int fd = ConnectWithoutWaiting(MySocket(), deadline);
    ASSERT_GE(fd, 0) << "the listener stopped taking connections after " << i;
    if (i % 2 == 1) (void)!write(fd, "ZVH2\x04\0\0\0Sh", 10);
    idle.push_back(fd);
  }
  LinkAsOtherProcess(HandOffFolder(), MySocket());
  EXPECT_EQ(SendAndPump("Show", "after", 1000), 1);
  EXPECT_EQ(g_heard, std::vector<std::string>{"after"});
  for (int fd : idle) close(fd);
}

TEST_F(HandOffTest, ASenderGivesUpInTimeOnAPlayerThatCannotAnswer) {
  for (bool fullQueue : {false, true}) {
    SCOPED_TRACE(fullQueue ? "queue full" : "never accepts");
    StuckPlayer stuck(HandOffFolder() + "/p1.sock", fullQueue);
    if (fullQueue) {
      ASSERT_TRUE(stuck.QueueFull());
    }
    auto sent = std::async(std::launch::async, [] { return platform::SendHandOff("Show", "doc.zvd", 200); });
    if (sent.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      stuck.Release();
      sent.wait();
      FAIL() << "the sender did not give up by its deadline";
    }
    EXPECT_EQ(sent.get(), 0);
  }

  // A stuck player beside a working one: the working one still hears it.
  StuckPlayer stuck(HandOffFolder() + "/p1.sock", true);
  ASSERT_TRUE(HandOffListener::Start("Show", g_uMessage));
  LinkAsOtherProcess(HandOffFolder(), MySocket(), "p2.sock");
  EXPECT_EQ(SendAndPump("Show", "beside", 300, std::nullopt, [&] { stuck.Release(); }), 1);
  EXPECT_EQ(g_heard, std::vector<std::string>{"beside"});
}

}  // namespace
