/*
 * Starts programs, documents and addresses named the Windows way on a Unix system, and reports
 * failures as shell codes. StartProgram resolves the path and picks the way: addresses, folders
 * and documents go to the service's OpenUri, Windows programs to Wine, and other executables are
 * run directly. Both kinds of run pass through Spawned to the service's Spawn, which hands back a
 * process to wait for. Callers' text is Windows-1252 and the system's is UTF-8, so names are
 * converted on the way in and error texts on the way out.
 */
#include "platform/services/Programs.h"

#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "platform/services/ServiceSlot.h"
#include "platform/win32/Backend.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/PathView.h"

extern char** environ;

namespace platform {

namespace {

using Slot = ServiceSlot<ProgramService, SystemPrograms>;

// Waits for a process nobody waits for any more, so that it leaves no zombie.
void Reap(pid_t pid, int pidfd) {
  // The thread works on copies, as the process object is being destroyed, and it owns the
  // descriptor from here on. It lasts as long as the program runs, without holding up the caller.
  std::thread([pid, pidfd] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (pidfd >= 0) close(pidfd);
  }).detach();
}

// A normal exit gives the program's own code; death by a signal gives 128 plus its number, so
// signal 9 becomes 137.
DWORD StatusToExitCode(int status) {
  if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<DWORD>(WTERMSIG(status));
  return 0;
}

// A child process, known by its number and, where the kernel offers one, by a descriptor that can
// be polled with a timeout. A child can be reaped only once, and its number may then go to another
// process, so m_bEnded stops any further waitpid.
class SystemProcess : public StartedProcess {
 public:
  explicit SystemProcess(pid_t pid) : m_pid(pid), m_pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}
  ~SystemProcess() override {
    // A program still running is left to run: Reap takes over both the waiting and the descriptor.
    // Otherwise the descriptor is closed here.
    if (!m_bEnded && !TryReap()) {
      Reap(m_pid, m_pidfd);
    } else if (m_pidfd >= 0) {
      close(m_pidfd);
    }
  }
  SystemProcess(const SystemProcess&) = delete;
  SystemProcess& operator=(const SystemProcess&) = delete;

  int Pid() const override { return m_pid; }

  bool WaitForExit(DWORD ms) override {
    if (m_bEnded || TryReap()) return true;
    if (m_pidfd >= 0) {
      pollfd p{m_pidfd, POLLIN, 0};
      // poll takes a signed number of milliseconds, with -1 for no limit, so larger waits are cut
      // to the greatest int.
      const int timeout = ms == kWaitForever ? -1 : static_cast<int>(std::min<DWORD>(ms, 0x7FFFFFFF));
      while (poll(&p, 1, timeout) < 0 && errno == EINTR) {
      }
      return TryReap();
    }
    // Without a process descriptor: look in small steps.
    for (DWORD waited = 0; ms == kWaitForever || waited < ms; waited += 5) {
      if (TryReap()) return true;
      // A wait of 12 ms sleeps three times, at 0, 5 and 10, and then looks once more; a wait of 0
      // only looks.
      usleep(5000);
    }
    return TryReap();
  }

  DWORD ExitCode() const override { return m_dwExitCode; }

 private:
  // Asks without blocking whether the child has ended. waitpid answers 0 while it runs, which
  // leaves m_bEnded false, and the child's number once it has ended, when the exit code is stored.
  bool TryReap() {
    if (m_bEnded) return true;
    int status = 0;
    pid_t r;
    while ((r = waitpid(m_pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == m_pid) {
      m_bEnded = true;
      m_dwExitCode = StatusToExitCode(status);
    } else if (r < 0) {
      // Reaped elsewhere: it has ended, with an unknown code.
      m_bEnded = true;
    }
    return m_bEnded;
  }

  pid_t m_pid;
  int m_pidfd;
  bool m_bEnded = false;
  DWORD m_dwExitCode = 0;
};

// Stands for a process that has already ended: waiting succeeds at once and the code is the one
// given.
class RecordedProcess : public StartedProcess {
 public:
  RecordedProcess(int pid, DWORD code) : m_pid(pid), m_dwCode(code) {}
  int Pid() const override { return m_pid; }
  bool WaitForExit(DWORD) override { return true; }
  DWORD ExitCode() const override { return m_dwCode; }

 private:
  int m_pid;
  DWORD m_dwCode;
};

std::string Lower(const std::string& cp1252) { return Cp1252Lower(cp1252); }

// The last name of a path cut at '/' or '\'.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The last extension in lower case with its dot, or empty. The folder part is cut first, so
// C:\a.b\SETUP.EXE gives .exe and C:\a.b\setup gives nothing.
std::string Extension(const std::string& name) {
  const std::string base = BaseName(name);
  const size_t dot = base.rfind('.');
  return dot == std::string::npos ? std::string() : Lower(base.substr(dot));
}

// Reads once, at most 4096 bytes; anything beyond is cut off. An empty file counts as read.
bool ReadSmallFile(const std::string& path, std::string& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  const ssize_t n = read(fd, buf, sizeof buf);
  close(fd);
  if (n < 0) return false;
  out.assign(buf, static_cast<size_t>(n));
  return true;
}

// The names a process goes by: its executable's, the kernel's name for it (at most 15
// characters: a script's own name, a Wine program's) and the last name of argv[0].
bool ProcessHasName(const std::string& procDir, const std::string& lowerName) {
  char link[4096];
  // readlink adds no terminating zero, so the name is built from the returned length.
  const ssize_t n = readlink((procDir + "/exe").c_str(), link, sizeof link - 1);
  if (n > 0 && Lower(Utf8ToCp1252(BaseName(std::string(link, static_cast<size_t>(n))))) == lowerName) return true;
  std::string comm;
  if (ReadSmallFile(procDir + "/comm", comm)) {
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    comm = Lower(Utf8ToCp1252(comm));
    constexpr size_t kCommLength = 15;
    // A name of exactly 15 characters may have been cut by the kernel, so it is enough that the
    // wanted name begins with it: longprogramname matches longprogramname.exe.
    if (!comm.empty() && (comm == lowerName || (comm.size() == kCommLength && lowerName.compare(0, kCommLength, comm) == 0)))
      return true;
  }
  std::string cmdline;
  if (ReadSmallFile(procDir + "/cmdline", cmdline) && !cmdline.empty()) {
    // The arguments are separated by zero bytes, so the first ends at the first zero.
    const std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
    if (Lower(Utf8ToCp1252(BaseName(argv0))) == lowerName) return true;
  }
  return false;
}

}  // namespace

// An error outside the list gives 0. A start can thus fail with no code, and bStarted, not the
// code, tells whether it succeeded.
DWORD ShellCodeOfErrno(int e) {
  switch (e) {
    case ENOENT: return kShellFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return kShellPathNotFound;
    case EACCES:
    case EPERM:
    case ETXTBSY: return kShellAccessDenied;
    case ENOMEM:
    case EAGAIN:
    case E2BIG: return kShellOutOfMemory;
    case ENOEXEC: return kShellBadFormat;
    default: return 0;
  }
}

namespace {

std::string ErrnoText(int e) { return Utf8ToCp1252(std::strerror(e)); }

ProgramStart Failed(DWORD code, std::string text) {
  ProgramStart r;
  r.error = code;
  r.errorText = std::move(text);
  return r;
}

// stat follows links, so a link to a regular file counts as one.
bool IsRegularFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A program file of that name on PATH.
std::optional<std::string> FindOnPath(const std::string& utf8Name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The end itself is a valid start, because an empty last entry means the current folder: "/bin:"
  // is searched as /bin and then as a dot.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + utf8Name;
    if (IsRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// Why a Windows path names nothing: its folder is missing (or its drive unmapped), or
// only the last name is.
DWORD MissingCode(const std::string& winPath) {
  // For C:\games\x.exe: an unmapped drive or a missing games folder gives path not found; with the
  // folder there, only the file is missing.
  if (!WindowsToUnix(winPath)) return kShellPathNotFound;
  const size_t sep = winPath.find_last_of("\\/");
  if (sep == std::string::npos) return kShellFileNotFound;
  return WindowsFolderExists(winPath.substr(0, sep + 1)) ? kShellFileNotFound : kShellPathNotFound;
}

// No separator and no colon: a path that names a place must not fall back to a search of PATH.
bool IsBareName(const std::string& winPath) {
  return winPath.find_first_of("\\/:") == std::string::npos && IsPlainFileName(winPath);
}

// The Unix path of what a Windows path names: a bare name in our folder, else a
// program of that name on PATH.
std::optional<std::string> Locate(const std::string& winPath) {
  std::optional<std::string> found = ResolveWindowsPath(winPath);
  if (found || !IsBareName(winPath)) return found;
  return FindOnPath(Cp1252ToUtf8(winPath));
}

// Escapes the characters a URI cannot hold. Empty when GLib cannot convert the path, for instance
// because it is not absolute.
std::string FileUri(const std::string& unixPath) {
  gchar* uri = g_filename_to_uri(unixPath.c_str(), nullptr, nullptr);
  std::string result = uri != nullptr ? uri : std::string();
  g_free(uri);
  return result;
}

// Turns OpenUri's code into a result without a process, as the handler is not ours to wait for.
// The message must stay a reference: callers fill it through OpenUri in the same call, and a copy
// might be taken before that.
ProgramStart Opened(DWORD code, const std::string& message) {
  if (code != 0) return Failed(code, message);
  ProgramStart r;
  r.bStarted = true;
  return r;
}

// Starts the request through the installed service. The program's path is kept in the result on
// failure too.
ProgramStart Spawned(const SpawnRequest& request, std::string unixProgram) {
  SpawnResult s = CurrentPrograms().Spawn(request);
  ProgramStart r;
  r.unixProgram = std::move(unixProgram);
  if (!s.process) {
    r.error = ShellCodeOfErrno(s.error);
    r.errorText = ErrnoText(s.error);
    return r;
  }
  r.process = std::move(s.process);
  r.bStarted = true;
  return r;
}

std::vector<std::string> ToUtf8(const std::vector<std::string>& cp1252) {
  std::vector<std::string> out;
  out.reserve(cp1252.size());
  for (const std::string& a : cp1252) out.push_back(Cp1252ToUtf8(a));
  return out;
}

}  // namespace

ProgramService& CurrentPrograms() { return Slot::Current(); }

void SetPrograms(ProgramService* service) { Slot::Install(service); }

// Runs the file with exactly the arguments given, so the caller puts the program's name first. The
// result holds either a process or the errno value of the failure.
SpawnResult SystemPrograms::Spawn(const SpawnRequest& request) {
  SpawnResult result;
  std::vector<char*> argv;
  // The pointers lead into the request's strings, which must stay unchanged until posix_spawn
  // returns.
  for (const std::string& a : request.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // Nothing of ours but the standard three reaches the program, whatever its flags.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // Without a folder the program starts in our current one.
  if (!request.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.folder.c_str());
  // The program starts with no signal blocked and none that we ignore ignored.
  sigset_t none, ignored;
  sigemptyset(&none);
  sigemptyset(&ignored);
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction sa{};
    // Called with no new action, sigaction only reads the present one. Ignored signals stay
    // ignored across exec while handlers are reset by it, so only the ignored ones need
    // collecting; SIGKILL and SIGSTOP cannot be ignored.
    if (sig != SIGKILL && sig != SIGSTOP && sigaction(sig, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN)
      sigaddset(&ignored, sig);
  }
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &ignored);
  // The mask and the default set have no effect unless these flags are on.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  // The error comes back as the return value, not in errno.
  const int e = posix_spawn(&pid, request.file.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (e != 0) {
    result.error = e;
    return result;
  }
  result.process = std::make_unique<SystemProcess>(pid);
  return result;
}

DWORD SystemPrograms::OpenUri(const std::string& uri, std::string* message) {
  GError* error = nullptr;
  // GLib starts the handler with no descriptor of ours and reaps it.
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return 0;
  // Any failure GLib does not report as a missing file or a denied access counts as having no
  // handler.
  DWORD code = kShellNoAssociation;
  if (error != nullptr) {
    if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NOT_FOUND) code = kShellFileNotFound;
    if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_PERMISSION_DENIED) code = kShellAccessDenied;
    if (message != nullptr) *message = Utf8ToCp1252(error->message);
    g_error_free(error);
  }
  return code;
}

// Walks /proc for our user's processes that go by the name in any case. An empty name or an
// unreadable /proc gives an empty list.
std::vector<int> SystemPrograms::ProcessesNamed(const std::string& name) {
  std::vector<int> pids;
  const std::string lowerName = Lower(name);
  if (lowerName.empty()) return pids;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return pids;
  const uid_t me = getuid();
  while (dirent* e = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    // Process folders are all digits; entries such as self or meminfo are passed over.
    if (pid <= 0 || *end != '\0') continue;
    const std::string dir = std::string("/proc/") + e->d_name;
    // Only processes of our own user, as only those could be opened with full access.
    struct stat st{};
    // A process may end between the listing and this call; it is then skipped.
    if (stat(dir.c_str(), &st) != 0 || st.st_uid != me) continue;
    if (ProcessHasName(dir, lowerName)) pids.push_back(static_cast<int>(pid));
  }
  closedir(proc);
  // readdir promises no order, so the numbers are sorted for a steady result.
  std::sort(pids.begin(), pids.end());
  return pids;
}

// Starts nothing: notes the request, then either fails with the set error or hands out the next
// number with the set exit code.
SpawnResult RecordingPrograms::Spawn(const SpawnRequest& request) {
  m_spawns.push_back(request);
  SpawnResult result;
  if (m_nSpawnError != 0) {
    result.error = m_nSpawnError;
    return result;
  }
  result.process = std::make_unique<RecordedProcess>(m_nNextPid++, m_nExitCode);
  return result;
}

DWORD RecordingPrograms::OpenUri(const std::string& uri, std::string* message) {
  m_opened.push_back(uri);
  if (m_nOpenResult != 0 && message != nullptr) *message = "no handler";
  return m_nOpenResult;
}

std::vector<int> RecordingPrograms::ProcessesNamed(const std::string& name) {
  // The lookup uses lower case, so the keys of m_processes must be in lower case.
  auto it = m_processes.find(Lower(name));
  return it != m_processes.end() ? it->second : std::vector<int>();
}

// Splits at blanks outside quotes, with the Windows rules for backslashes before a quote. inArg is
// kept apart from the text, so that a pair of quotes with nothing between them still yields an
// empty argument.
std::vector<std::string> SplitWindowsCommandLine(const std::string& parameters) {
  std::vector<std::string> args;
  std::string current;
  bool inArg = false;
  bool quoted = false;
  for (size_t i = 0; i < parameters.size();) {
    const char c = parameters[i];
    if ((c == ' ' || c == '\t') && !quoted) {
      if (inArg) args.push_back(current);
      current.clear();
      inArg = false;
      ++i;
      continue;
    }
    inArg = true;
    if (c == '\\') {
      size_t n = 0;
      while (i < parameters.size() && parameters[i] == '\\') {
        ++n;
        ++i;
      }
      // Backslashes are special only before a quote, where each pair gives one. Three and a quote
      // give one backslash and a literal quote. Two and a quote give one backslash and leave the
      // quote for the next round, where it opens or closes quoting. Elsewhere, as in C:\dir, they
      // stay as they are.
      if (i < parameters.size() && parameters[i] == '"') {
        current.append(n / 2, '\\');
        if (n % 2 == 1) {
          current += '"';
          ++i;
        }
      } else {
        current.append(n, '\\');
      }
      continue;
    }
    if (c == '"') {
      // Inside quotes a doubled quote is a literal one and quoting goes on: "a""b" gives a"b.
      if (quoted && i + 1 < parameters.size() && parameters[i + 1] == '"') {
        current += '"';
        i += 2;
        continue;
      }
      quoted = !quoted;
      ++i;
      continue;
    }
    current += c;
    ++i;
  }
  // The last argument has no blank after it; an unclosed quote simply ends with the text.
  if (inArg) args.push_back(current);
  return args;
}

bool IsBatchFile(const std::string& name) {
  const std::string ext = Extension(name);
  return ext == ".bat" || ext == ".cmd";
}

// Four extensions decide by name alone, as such files need not begin with M and Z. Any other file
// is judged by those two bytes, whatever it is called; one that cannot be read or is shorter is
// not a Windows program.
bool IsWindowsProgram(const std::string& unixPath) {
  const std::string ext = Extension(unixPath);
  if (ext == ".bat" || ext == ".com" || ext == ".cmd" || ext == ".pif") return true;
  const int fd = open(unixPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char magic[2] = {};
  const bool pe = read(fd, magic, 2) == 2 && magic[0] == 'M' && magic[1] == 'Z';
  close(fd);
  return pe;
}

// True for mailto:x, where the colon follows six letters. False for C:\x, with a single letter
// before the colon, and for readme.txt, which has no colon.
bool StartsWithScheme(const std::string& text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  size_t i = 1;
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' ||
                             text[i] == '.'))
    ++i;
  // One letter and a colon is a drive.
  return i >= 2 && i < text.size() && text[i] == ':';
}

// The result carries a process only when a program was run. If Wine is needed but not on PATH,
// bNeedsWine is set and the error is left alone, so callers must look at that flag too. Running
// out of memory becomes a failed result instead of an exception.
ProgramStart StartProgram(const std::string& winPath, const std::string& winParameters, const std::string& winFolder) {
  try {
    if (StartsWithScheme(winPath)) {
      std::string message;
      const DWORD code = CurrentPrograms().OpenUri(Cp1252ToUtf8(winPath), &message);
      return Opened(code, message);
    }
    const std::optional<std::string> found = Locate(winPath);
    if (!found) return Failed(IsBareName(winPath) ? kShellFileNotFound : MissingCode(winPath), ErrnoText(ENOENT));
    const std::string& file = *found;
    if (IsFolder(file)) {
      std::string message;
      return Opened(CurrentPrograms().OpenUri(FileUri(file), &message), message);
    }
    std::string folder;
    // A folder that cannot be resolved does not stop the start: it becomes empty, and the program
    // keeps our current folder.
    if (!winFolder.empty()) folder = ResolveWindowsPath(winFolder).value_or(std::string());
    std::vector<std::string> args = ToUtf8(SplitWindowsCommandLine(winParameters));
    const bool readable = access(file.c_str(), R_OK) == 0;
    const bool executable = IsRegularFile(file) && access(file.c_str(), X_OK) == 0;
    // Tested before the execute permission, since a Windows program may carry that too and would
    // otherwise be run directly. A program that may be executed but not read skips this test and
    // is still run below.
    if (readable && IsWindowsProgram(file)) {
      const std::optional<std::string> wine = FindOnPath("wine");
      if (!wine) {
        ProgramStart r;
        r.bNeedsWine = true;
        r.unixProgram = file;
        return r;
      }
      // Wine's Z: is the Unix root, as ours is.
      std::string windowsView = "Z:" + file;
      std::replace(windowsView.begin(), windowsView.end(), '/', '\\');
      SpawnRequest request{*wine, {*wine, windowsView}, folder};
      request.argv.insert(request.argv.end(), args.begin(), args.end());
      return Spawned(request, file);
    }
    if (executable) {
      SpawnRequest request{file, {file}, folder};
      request.argv.insert(request.argv.end(), args.begin(), args.end());
      return Spawned(request, file);
    }
    if (!readable) return Failed(kShellAccessDenied, ErrnoText(EACCES));
    // A document: its handler takes no parameters.
    std::string message;
    ProgramStart r = Opened(CurrentPrograms().OpenUri(FileUri(file), &message), message);
    r.unixProgram = file;
    return r;
  } catch (const std::bad_alloc&) {
    return Failed(kShellOutOfMemory, ErrnoText(ENOMEM));
  }
}

// Opens the folder itself or, for a path that names a file, the folder holding it. Unlike
// StartProgram it does not search PATH.
ProgramStart ExploreFolder(const std::string& winPath) {
  std::string message;
  if (StartsWithScheme(winPath)) return Opened(CurrentPrograms().OpenUri(Cp1252ToUtf8(winPath), &message), message);
  const std::optional<std::string> found = ResolveWindowsPath(winPath);
  if (!found) return Failed(MissingCode(winPath), ErrnoText(ENOENT));
  std::string folder = *found;
  if (!IsFolder(folder)) {
    const size_t slash = folder.find_last_of('/');
    // /a/b.txt gives /a; for /b.txt the cut would leave nothing, so the root is named outright.
    folder = slash == 0 ? "/" : folder.substr(0, slash);
  }
  // Listing a folder takes read permission and reaching its entries takes execute permission, so
  // both are asked for.
  if (access(folder.c_str(), R_OK | X_OK) != 0) return Failed(kShellAccessDenied, ErrnoText(EACCES));
  return Opened(CurrentPrograms().OpenUri(FileUri(folder), &message), message);
}

BOOL StartProgramAndWait(const std::string& winProgram, const std::string& winParameters) {
  try {
    ProgramStart start = StartProgram(winProgram, winParameters, std::string());
    // Only a program that was run has a process to wait for; after opening a document, folder or
    // address the call returns at once.
    if (start.process) start.process->WaitForExit(kWaitForever);
    return TRUE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

bool SeesProgramWindows() { return CurrentBackend().SeesProgramWindows(); }

bool PlaceProgramWindow(int pid, WindowPlacement placement) {
  return CurrentBackend().PlaceProgramWindow(pid, placement);
}

}  // namespace platform
