#include "platform/services/HandOff.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/services/RuntimeFolder.h"
#include "platform/win32/Atom.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"

namespace platform {

namespace {

// The message: the magic, then the instance name and the text, each a 32-bit
// little-endian length and its bytes. The answer is one byte.
constexpr char kMagic[4] = {'Z', 'V', 'H', '1'};
constexpr uint32_t kMaxInstance = 255;
constexpr uint32_t kMaxText = 64 * 1024;
constexpr char kActed = 'A';
constexpr char kIgnored = 'I';
// How long a listener waits for a connected peer to send its whole message.
constexpr int kReadTimeoutMs = 2000;

constexpr UINT WM_HANDOFF_ARRIVED = WM_USER + 1;
constexpr const char* kReceiverClass = "HandOffReceiver";

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads exactly n bytes before the deadline.
bool ReadAll(int fd, void* buf, size_t n, Clock::time_point deadline) {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    pollfd pfd{fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, RemainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const void* buf, size_t n) {
  const auto* p = static_cast<const char*>(buf);
  while (n > 0) {
    const ssize_t put = send(fd, p, n, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

void PutLength(std::string& out, uint32_t n) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
}

bool ReadLengthAndBytes(int fd, uint32_t limit, std::string& out, Clock::time_point deadline) {
  unsigned char len[4];
  if (!ReadAll(fd, len, 4, deadline)) return false;
  const uint32_t n = len[0] | (len[1] << 8) | (len[2] << 16) | (static_cast<uint32_t>(len[3]) << 24);
  if (n > limit) return false;
  out.assign(n, '\0');
  return n == 0 || ReadAll(fd, out.data(), n, deadline);
}

std::string EncodeMessage(const std::string& instance, const std::string& text) {
  std::string msg(kMagic, sizeof kMagic);
  PutLength(msg, static_cast<uint32_t>(instance.size()));
  msg += instance;
  PutLength(msg, static_cast<uint32_t>(text.size()));
  msg += text;
  return msg;
}

bool PeerUid(int fd, uid_t* uid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
  *uid = cred.uid;
  return true;
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

void Answer(int fd, char answer) {
  WriteAll(fd, &answer, 1);
  close(fd);
}

// One message waiting for the user-interface thread.
struct Arrival {
  std::string text;
  int fd;
};

struct ListenerState {
  std::mutex lock;
  std::deque<Arrival> arrivals;
  std::string instance;
  UINT message = 0;
  HWND hReceiver = nullptr;
  int listenFd = -1;
  int wakePipe[2] = {-1, -1};
  std::string socketPath;
  std::thread thread;
  std::optional<uid_t> peerUid;  // the test's stand-in for the effective user
};

ListenerState& State() {
  static ListenerState* state = new ListenerState;
  return *state;
}

uid_t ExpectedPeerUid() {
  ListenerState& s = State();
  std::lock_guard guard(s.lock);
  return s.peerUid ? *s.peerUid : geteuid();
}

// On the user-interface thread: the waiting messages go to every top-level window,
// then their senders hear that they were handled.
void DeliverArrivals() {
  ListenerState& s = State();
  for (;;) {
    Arrival arrival;
    HWND hReceiver;
    UINT message;
    {
      std::lock_guard guard(s.lock);
      if (s.arrivals.empty()) return;
      arrival = std::move(s.arrivals.front());
      s.arrivals.pop_front();
      hReceiver = s.hReceiver;
      message = s.message;
    }
    const ATOM atom = arrival.text.size() <= MAXATOMNAME ? GlobalAddAtom(arrival.text.c_str()) : 0;
    for (HWND h : GetTopLevelZOrder()) {
      if (h != hReceiver && IsWindow(h)) SendMessage(h, message, 0, static_cast<LPARAM>(atom));
    }
    Answer(arrival.fd, kActed);
  }
}

LRESULT ReceiverProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HANDOFF_ARRIVED) {
    DeliverArrivals();
    return 0;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

// Reads one connection on the listening thread; true when it was queued.
void TakeConnection(int fd) {
  ListenerState& s = State();
  uid_t uid;
  if (!PeerUid(fd, &uid) || uid != ExpectedPeerUid()) {
    close(fd);
    return;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
  char magic[sizeof kMagic];
  std::string instance, text;
  if (!ReadAll(fd, magic, sizeof magic, deadline) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
      !ReadLengthAndBytes(fd, kMaxInstance, instance, deadline) || !ReadLengthAndBytes(fd, kMaxText, text, deadline)) {
    close(fd);
    return;
  }
  std::unique_lock guard(s.lock);
  if (instance != s.instance) {
    guard.unlock();
    Answer(fd, kIgnored);
    return;
  }
  s.arrivals.push_back({std::move(text), fd});
  HWND hReceiver = s.hReceiver;
  guard.unlock();
  if (!PostMessage(hReceiver, WM_HANDOFF_ARRIVED, 0, 0)) {
    // The receiver is gone: whatever waits is refused.
    std::lock_guard again(s.lock);
    for (Arrival& a : s.arrivals) Answer(a.fd, kIgnored);
    s.arrivals.clear();
  }
}

void ListenLoop(int listenFd, int wakeFd) {
  for (;;) {
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[1].revents != 0)) return;
    if (fds[0].revents & POLLIN) {
      const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) TakeConnection(fd);
    }
  }
}

std::string SocketName(pid_t pid) { return "p" + std::to_string(pid) + ".sock"; }

// The process id a socket's name stands for, or 0 when it is no player's socket.
pid_t PidOfSocketName(const char* name) {
  if (name[0] != 'p') return 0;
  char* end = nullptr;
  const long pid = std::strtol(name + 1, &end, 10);
  if (pid <= 0 || end == name + 1 || std::strcmp(end, ".sock") != 0) return 0;
  return static_cast<pid_t>(pid);
}

}  // namespace

bool HandOffListener::Start(const std::string& instance, UINT message) {
  Stop();
  ListenerState& s = State();
  std::optional<std::string> folder = RuntimeFolder("handoff");
  if (!folder) return false;
  const std::string path = *folder + "/" + SocketName(getpid());
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) return false;

  WNDCLASS wc{};
  wc.lpfnWndProc = ReceiverProc;
  wc.lpszClassName = kReceiverClass;
  RegisterClass(&wc);  // fails harmlessly when it is registered already
  HWND hReceiver = CreateWindowEx(0, kReceiverClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (hReceiver == nullptr) return false;

  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int wake[2] = {-1, -1};
  bool ok = fd >= 0 && pipe2(wake, O_CLOEXEC) == 0;
  if (ok) {
    unlink(path.c_str());  // a socket left by an earlier process of the same id
    ok = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && chmod(path.c_str(), 0600) == 0 &&
         listen(fd, 16) == 0;
    if (!ok) unlink(path.c_str());
  }
  if (!ok) {
    if (fd >= 0) close(fd);
    if (wake[0] >= 0) close(wake[0]);
    if (wake[1] >= 0) close(wake[1]);
    DestroyWindow(hReceiver);
    return false;
  }
  {
    std::lock_guard guard(s.lock);
    s.instance = instance;
    s.message = message;
    s.hReceiver = hReceiver;
    s.listenFd = fd;
    s.wakePipe[0] = wake[0];
    s.wakePipe[1] = wake[1];
    s.socketPath = path;
  }
  s.thread = std::thread(ListenLoop, fd, wake[0]);
  return true;
}

void HandOffListener::Stop() {
  ListenerState& s = State();
  if (!s.thread.joinable()) return;
  const char stop = 0;
  (void)!write(s.wakePipe[1], &stop, 1);
  s.thread.join();
  unlink(s.socketPath.c_str());
  close(s.listenFd);
  close(s.wakePipe[0]);
  close(s.wakePipe[1]);
  HWND hReceiver;
  {
    std::lock_guard guard(s.lock);
    for (Arrival& a : s.arrivals) Answer(a.fd, kIgnored);
    s.arrivals.clear();
    hReceiver = s.hReceiver;
    s.hReceiver = nullptr;
    s.listenFd = s.wakePipe[0] = s.wakePipe[1] = -1;
    s.socketPath.clear();
  }
  if (IsWindow(hReceiver)) DestroyWindow(hReceiver);
}

bool HandOffListener::IsListening() { return State().thread.joinable(); }

void HandOffListener::SetPeerUidForTesting(std::optional<uid_t> uid) {
  ListenerState& s = State();
  std::lock_guard guard(s.lock);
  s.peerUid = uid;
}

int SendHandOff(const std::string& instance, const std::string& text, DWORD timeoutMs) {
  if (instance.size() > kMaxInstance || text.size() > kMaxText) return 0;
  std::optional<std::string> folder = RuntimeFolder("handoff");
  if (!folder) return 0;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const std::string message = EncodeMessage(instance, text);

  std::vector<int> peers;
  if (DIR* dir = opendir(folder->c_str())) {
    while (dirent* entry = readdir(dir)) {
      const pid_t pid = PidOfSocketName(entry->d_name);
      if (pid == 0 || pid == getpid()) continue;
      const std::string path = *folder + "/" + entry->d_name;
      sockaddr_un addr;
      if (!FillAddress(path, &addr)) continue;
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) continue;
      uid_t uid;
      if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // The socket of a player that ended without removing it.
        if (errno == ECONNREFUSED && kill(pid, 0) != 0 && errno == ESRCH) unlink(path.c_str());
        close(fd);
        continue;
      }
      if (!PeerUid(fd, &uid) || uid != geteuid() || !WriteAll(fd, message.data(), message.size())) {
        close(fd);
        continue;
      }
      peers.push_back(fd);
    }
    closedir(dir);
  }

  int acted = 0;
  std::vector<pollfd> waiting;
  for (int fd : peers) waiting.push_back({fd, POLLIN, 0});
  while (!waiting.empty()) {
    const int ready = poll(waiting.data(), waiting.size(), RemainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    for (size_t i = 0; i < waiting.size();) {
      if (waiting[i].revents == 0) {
        ++i;
        continue;
      }
      char answer = 0;
      if (read(waiting[i].fd, &answer, 1) == 1 && answer == kActed) ++acted;
      close(waiting[i].fd);
      waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (const pollfd& p : waiting) close(p.fd);
  return acted;
}

}  // namespace platform
