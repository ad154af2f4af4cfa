// The hand-off between players: the listener, the sender, and who is heard.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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

// What the test's top-level window heard: the text of each atom it was given.
std::vector<std::string> g_heard;
UINT g_uMessage = 0;

LRESULT HearingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_uMessage && g_uMessage != 0) {
    char buf[1024] = {};
    const ATOM atom = static_cast<ATOM>(lParam);
    GlobalGetAtomName(atom, buf, sizeof buf);
    g_heard.push_back(atom == 0 ? "<no atom>" : buf);
    GlobalDeleteAtom(atom);
    return 0;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

class HandOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_heard.clear();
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
  // message loop; returns what SendHandOff returned.
  int SendAndPump(const std::string& instance, const std::string& text) {
    std::atomic<int> acted{-1};
    std::thread sender([&] { acted = platform::SendHandOff(instance, text, 3000); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (acted < 0 && std::chrono::steady_clock::now() < deadline) {
      platform::PumpPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sender.join();
    return acted;
  }

  std::string HandOffFolder() const { return m_runtime / "zvrplayer/handoff"; }
  std::string MySocket() const { return HandOffFolder() + "/p" + std::to_string(getpid()) + ".sock"; }

  TempDir m_runtime;
  ScopedEnv m_env{"XDG_RUNTIME_DIR", m_runtime.path().c_str()};
  HWND m_hWnd = nullptr;
};

// The sender never talks to its own process, so a listener in the test is reached
// under the name of another process: its socket is linked under a foreign id.
void LinkAsOtherProcess(const std::string& folder, const std::string& mine) {
  ASSERT_EQ(link(mine.c_str(), (folder + "/p1.sock").c_str()), 0);
}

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

}  // namespace
