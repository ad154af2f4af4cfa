// A program started by a test in a process of its own, with its stdout and stderr read
// through pipes; killed when the test lets go of it, so that no test leaves one behind.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

using Clock = std::chrono::steady_clock;

inline int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

class Child {
 public:
  static constexpr auto kTimeout = std::chrono::seconds(10);

  // `env` is added to the test's own environment; `folder`, when given, is the child's
  // current folder.
  Child(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
        const std::string& folder = {}) {
    int out[2], err[2];
    if (pipe(out) != 0) return;
    if (pipe(err) != 0) {
      close(out[0]);
      close(out[1]);
      return;
    }
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    // The given variables replace those of the same name: a name that stood twice would
    // keep its first value.
    auto named = [](const std::string& entry, const std::string& other) {
      const size_t eq = other.find('=');
      return entry.compare(0, eq + 1, other, 0, eq + 1) == 0;
    };
    for (char** e = environ; *e != nullptr; ++e)
      if (std::none_of(env.begin(), env.end(), [&](const std::string& v) { return named(*e, v); }))
        envStore.emplace_back(*e);
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
      dup2(out[1], 1);
      dup2(err[1], 2);
      close(out[0]);
      close(err[0]);
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    m_out = out[0];
    m_err = err[0];
  }
  ~Child() {
    if (m_pid > 0 && !m_exit) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) close(m_out);
    if (m_err >= 0) close(m_err);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return m_pid; }

  // The next line of stdout, or nullopt when none comes in time.
  std::optional<std::string> ReadLine(Clock::time_point deadline = Clock::now() + kTimeout) {
    for (;;) {
      if (size_t nl = m_buffer.find('\n'); nl != std::string::npos) {
        std::string line = m_buffer.substr(0, nl);
        m_buffer.erase(0, nl + 1);
        return line;
      }
      pollfd p{m_out, POLLIN, 0};
      if (poll(&p, 1, RemainingMs(deadline)) <= 0) return std::nullopt;
      char buf[4096];
      const ssize_t n = read(m_out, buf, sizeof buf);
      if (n <= 0) return std::nullopt;
      m_buffer.append(buf, static_cast<size_t>(n));
    }
  }

  // The exit code (128 + the signal when a signal ended it), or nullopt when it still
  // runs at the deadline.
  std::optional<int> Wait(Clock::time_point deadline = Clock::now() + kTimeout) {
    while (!m_exit) {
      int status = 0;
      const pid_t r = waitpid(m_pid, &status, WNOHANG);
      if (r == m_pid) {
        m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (Clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return m_exit;
  }
  bool Running() {
    Wait(Clock::now());
    return !m_exit;
  }
  // What the child has written to stderr so far and the test has not taken yet.
  std::string Stderr() {
    std::string all;
    char buf[4096];
    pollfd p{m_err, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
      const ssize_t n = read(m_err, buf, sizeof buf);
      if (n <= 0) break;
      all.append(buf, static_cast<size_t>(n));
    }
    return all;
  }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  int m_err = -1;
  std::string m_buffer;
  std::optional<int> m_exit;
};

}  // namespace testsupport
