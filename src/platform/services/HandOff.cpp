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
#include <algorithm>
#include <optional>
#include <utility>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Limits.h"
#include "platform/services/RuntimeFolder.h"
#include "platform/win32/Atom.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"

namespace platform {

namespace {

// The message: a magic, then the instance name, the text and (from the second form on)
// the sender's working folder, each a 32-bit little-endian length and its bytes (at most
// kMaxInstance, kMaxText and kMaxFolder). The first form, without the folder, is still
// taken. The answer is one byte.
constexpr char kMagicPlain[4] = {'Z', 'V', 'H', '1'};
constexpr char kMagicWithFolder[4] = {'Z', 'V', 'H', '2'};
constexpr size_t kMagicSize = 4;
constexpr char kActed = 'A';
constexpr char kIgnored = 'I';
// The listener's queue of connections not yet accepted.
constexpr int kBacklog = 64;
// How often a sender tries again to connect to a player whose queue is full.
constexpr int kConnectRetryMs = 10;
// How long a listener that has run out of descriptors waits before it accepts again.
constexpr int kAcceptPauseMs = 100;

constexpr UINT WM_HANDOFF_ARRIVED = WM_USER + 1;
constexpr const char* kReceiverClass = "HandOffReceiver";

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void PutLength(std::string& out, uint32_t n) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
}

void PutField(std::string& out, const std::string& bytes) {
  PutLength(out, static_cast<uint32_t>(bytes.size()));
  out += bytes;
}

std::string EncodeMessage(const std::string& instance, const std::string& text, const std::string& folder) {
  std::string msg(kMagicWithFolder, kMagicSize);
  PutField(msg, instance);
  PutField(msg, text);
  PutField(msg, folder);
  return msg;
}

struct Message {
  std::string instance;
  std::string text;
  std::string folder;
};

enum class Parse { NeedMore, Bad, Complete };

// Takes one counted field at `pos` of the bytes received so far.
Parse TakeField(const std::string& in, size_t& pos, uint32_t limit, std::string& out) {
  if (in.size() < pos + 4) return Parse::NeedMore;
  const auto* len = reinterpret_cast<const unsigned char*>(in.data() + pos);
  const uint32_t n = len[0] | (len[1] << 8) | (len[2] << 16) | (static_cast<uint32_t>(len[3]) << 24);
  if (n > limit) return Parse::Bad;
  if (in.size() < pos + 4 + n) return Parse::NeedMore;
  out.assign(in, pos + 4, n);
  pos += 4 + n;
  return Parse::Complete;
}

// Reads a message from the bytes received so far.
Parse ParseMessage(const std::string& in, Message& out) {
  const size_t magic = std::min(in.size(), kMagicSize);
  const bool plain = std::memcmp(in.data(), kMagicPlain, magic) == 0;
  const bool withFolder = std::memcmp(in.data(), kMagicWithFolder, magic) == 0;
  if (!plain && !withFolder) return Parse::Bad;
  if (in.size() < kMagicSize) return Parse::NeedMore;
  size_t pos = kMagicSize;
  Parse r = TakeField(in, pos, kMaxInstance, out.instance);
  if (r == Parse::Complete) r = TakeField(in, pos, kMaxText, out.text);
  if (r == Parse::Complete && withFolder) r = TakeField(in, pos, kMaxFolder, out.folder);
  return r;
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

// The one-byte answer never waits: the peer's socket has room for it, and a peer that
// is gone does not hear it.
void Answer(int fd, char answer) {
  (void)!send(fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  close(fd);
}

// True when the peer has closed its end: a sender that gave up waiting.
bool PeerGone(int fd) {
  pollfd p{fd, POLLRDHUP, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// One message waiting for the user-interface thread.
struct Arrival {
  std::string text;
  std::string folder;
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
  // The sender's folder of the hand-off being delivered; user-interface thread only.
  std::string deliveringFolder;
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
// then their senders hear that they were handled. A sender that has given up by now
// is not acted on.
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
    if (PeerGone(arrival.fd)) {
      close(arrival.fd);
      continue;
    }
    const ATOM atom = arrival.text.size() <= MAXATOMNAME ? GlobalAddAtom(arrival.text.c_str()) : 0;
    // A window that runs a message loop of its own may see the next hand-off inside
    // this one; each sees its own sender's folder.
    std::string outer = std::exchange(s.deliveringFolder, std::move(arrival.folder));
    for (HWND h : GetTopLevelZOrder()) {
      if (h != hReceiver && IsWindow(h)) SendMessage(h, message, 0, static_cast<LPARAM>(atom));
    }
    s.deliveringFolder = std::move(outer);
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

// A message from a peer that has come in whole: queued for the user-interface thread
// when it is for this instance, else refused at once.
void TakeMessage(int fd, Message&& msg) {
  ListenerState& s = State();
  std::unique_lock guard(s.lock);
  if (msg.instance != s.instance) {
    guard.unlock();
    Answer(fd, kIgnored);
    return;
  }
  s.arrivals.push_back({std::move(msg.text), std::move(msg.folder), fd});
  HWND hReceiver = s.hReceiver;
  guard.unlock();
  if (!PostMessage(hReceiver, WM_HANDOFF_ARRIVED, 0, 0)) {
    // The receiver is gone: whatever waits is refused.
    std::lock_guard again(s.lock);
    for (Arrival& a : s.arrivals) Answer(a.fd, kIgnored);
    s.arrivals.clear();
  }
}

// A connected peer whose message is still coming in.
struct Peer {
  int fd;
  Clock::time_point deadline;
  std::string received;
};

// Reads what a peer has sent; false when the peer is done with, its message taken or
// refused.
bool ReadPeer(Peer& peer) {
  char buf[4096];
  for (;;) {
    const ssize_t got = recv(peer.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (got <= 0) break;
    peer.received.append(buf, static_cast<size_t>(got));
    Message msg;
    switch (ParseMessage(peer.received, msg)) {
      case Parse::NeedMore: continue;
      case Parse::Bad: break;
      case Parse::Complete: TakeMessage(peer.fd, std::move(msg)); return false;
    }
    break;
  }
  close(peer.fd);
  return false;
}

// Takes every connection waiting on the listening socket; a peer of another user is
// closed at once. When the process runs out of descriptors the oldest peer makes room;
// false when there is none to make room.
bool AcceptPeers(int listenFd, std::vector<Peer>& peers) {
  for (;;) {
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR) continue;
      if ((errno == EMFILE || errno == ENFILE) && !peers.empty()) {
        close(peers.front().fd);
        peers.erase(peers.begin());
        continue;
      }
      return errno != EMFILE && errno != ENFILE;
    }
    uid_t uid;
    if (!PeerUid(fd, &uid) || uid != ExpectedPeerUid()) {
      close(fd);
      continue;
    }
    if (peers.size() >= kMaxPeers) {
      close(peers.front().fd);
      peers.erase(peers.begin());
    }
    peers.push_back({fd, Clock::now() + std::chrono::milliseconds(kReadTimeoutMs), {}});
  }
}

// The listening thread: every peer is read as its bytes come, none waits for another.
void ListenLoop(int listenFd, int wakeFd) {
  std::vector<Peer> peers;  // oldest first
  std::vector<pollfd> fds;
  // Out of descriptors, the listener waits a little before it accepts again.
  Clock::time_point acceptPausedUntil{};
  for (;;) {
    const int paused = RemainingMs(acceptPausedUntil);
    fds.assign({{wakeFd, POLLIN, 0}, {paused > 0 ? -1 : listenFd, POLLIN, 0}});
    int timeout = paused > 0 ? paused : -1;
    for (const Peer& p : peers) {
      fds.push_back({p.fd, POLLIN, 0});
      const int left = RemainingMs(p.deadline);
      if (timeout < 0 || left < timeout) timeout = left;
    }
    const int ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) break;
    std::vector<Peer> still;
    for (size_t i = 0; i < peers.size(); ++i) {
      Peer& p = peers[i];
      if (ready > 0 && fds[i + 2].revents != 0) {
        if (ReadPeer(p)) still.push_back(std::move(p));
      } else if (RemainingMs(p.deadline) == 0) {
        close(p.fd);  // silent for too long
      } else {
        still.push_back(std::move(p));
      }
    }
    peers = std::move(still);
    if (ready > 0 && (fds[1].revents & POLLIN) && !AcceptPeers(listenFd, peers))
      acceptPausedUntil = Clock::now() + std::chrono::milliseconds(kAcceptPauseMs);
  }
  for (const Peer& p : peers) close(p.fd);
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

  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  int wake[2] = {-1, -1};
  bool ok = fd >= 0 && pipe2(wake, O_CLOEXEC) == 0;
  if (ok) {
    unlink(path.c_str());  // a socket left by an earlier process of the same id
    ok = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && chmod(path.c_str(), 0600) == 0 &&
         listen(fd, kBacklog) == 0;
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

const std::string& HandOffListener::SenderFolder() { return State().deliveringFolder; }

void HandOffListener::SetPeerUidForTesting(std::optional<uid_t> uid) {
  ListenerState& s = State();
  std::lock_guard guard(s.lock);
  s.peerUid = uid;
}

namespace {

// One player the sender talks to, from connecting to its answer.
struct Receiver {
  enum Stage { Connecting, Sending, Waiting };
  int fd;
  sockaddr_un addr;
  std::string path;
  pid_t pid;
  Stage stage = Connecting;
  size_t sent = 0;
};

std::optional<std::string> WorkingFolder() {
  std::vector<char> buf(4096);
  for (;;) {
    if (getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
    if (errno != ERANGE || buf.size() > (1u << 20)) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

// Connects without waiting. True when the receiver is worth going on with: connected
// to a player of this user, or still to be tried (its queue is full).
bool TryConnect(Receiver& r) {
  for (;;) {
    if (connect(r.fd, reinterpret_cast<const sockaddr*>(&r.addr), sizeof r.addr) == 0 || errno == EISCONN) break;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) return true;  // the player has not accepted its earlier peers yet
    // The socket of a player that ended without removing it.
    if (errno == ECONNREFUSED && kill(r.pid, 0) != 0 && errno == ESRCH) unlink(r.path.c_str());
    return false;
  }
  uid_t uid;
  if (!PeerUid(r.fd, &uid) || uid != geteuid()) return false;
  r.stage = Receiver::Sending;
  return true;
}

// Sends what the socket takes now; false when the receiver is gone.
bool SendSome(Receiver& r, const std::string& message) {
  while (r.sent < message.size()) {
    const ssize_t put = send(r.fd, message.data() + r.sent, message.size() - r.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (put <= 0) return false;
    r.sent += static_cast<size_t>(put);
  }
  r.stage = Receiver::Waiting;
  return true;
}

}  // namespace

int SendHandOff(const std::string& instance, const std::string& text, DWORD timeoutMs,
                const std::optional<std::string>& folder) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const std::string from = folder ? *folder : WorkingFolder().value_or(std::string());
  if (instance.size() > kMaxInstance || text.size() > kMaxText || from.size() > kMaxFolder) return 0;
  std::optional<std::string> runtime = RuntimeFolder("handoff");
  if (!runtime) return 0;
  const std::string message = EncodeMessage(instance, text, from);

  std::vector<Receiver> receivers;
  if (DIR* dir = opendir(runtime->c_str())) {
    while (dirent* entry = readdir(dir)) {
      const pid_t pid = PidOfSocketName(entry->d_name);
      if (pid == 0 || pid == getpid()) continue;
      Receiver r{};
      r.path = *runtime + "/" + entry->d_name;
      r.pid = pid;
      if (!FillAddress(r.path, &r.addr)) continue;
      r.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (r.fd < 0) continue;
      receivers.push_back(std::move(r));
    }
    closedir(dir);
  }

  // Every player is worked on side by side under the one deadline: connecting (again
  // while its queue is full), sending, waiting for the answer.
  int acted = 0;
  std::vector<pollfd> fds(receivers.size(), pollfd{-1, 0, 0});
  for (;;) {
    std::vector<Receiver> still;
    bool retrying = false;
    for (size_t i = 0; i < receivers.size(); ++i) {
      Receiver& r = receivers[i];
      const short revents = fds[i].revents;
      bool keep = true;
      if (r.stage == Receiver::Connecting) keep = TryConnect(r);
      // Sent right after connecting, and again whenever the socket takes more.
      if (keep && r.stage == Receiver::Sending && (r.sent == 0 || revents != 0)) keep = SendSome(r, message);
      if (keep && r.stage == Receiver::Waiting && fds[i].events == POLLIN && revents != 0) {
        char answer = 0;
        if (recv(r.fd, &answer, 1, MSG_DONTWAIT) == 1 && answer == kActed) ++acted;
        keep = false;
      }
      if (!keep) {
        close(r.fd);
        continue;
      }
      if (r.stage == Receiver::Connecting) retrying = true;
      still.push_back(std::move(r));
    }
    receivers = std::move(still);
    if (receivers.empty()) break;
    int timeout = RemainingMs(deadline);
    if (timeout == 0) break;
    if (retrying) timeout = std::min(timeout, kConnectRetryMs);
    fds.clear();
    for (const Receiver& r : receivers) {
      // A socket not yet connected stays out: it would report a hang-up at once.
      if (r.stage == Receiver::Connecting) fds.push_back({-1, 0, 0});
      else fds.push_back({r.fd, static_cast<short>(r.stage == Receiver::Sending ? POLLOUT : POLLIN), 0});
    }
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
  }
  for (const Receiver& r : receivers) close(r.fd);
  return acted;
}

}  // namespace platform
