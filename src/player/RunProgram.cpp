#include "player/RunProgram.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <unordered_set>

#include "platform/services/Programs.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Process.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"
#include "player/PlayerApp.h"
#include "player/PlayerDlg.h"
#include "player/SelfLaunch.h"
#include "script/PathMacros.h"

namespace {

constexpr int kModeStart = 1;
constexpr int kModeExplore = 2;
constexpr int kModeOpen = 3;
constexpr int kModeOpenToo = 4;
constexpr int kModeSelfLaunch = 5;

constexpr int kTopModeNone = 0;
constexpr int kTopModeTop = 1;
constexpr int kTopModeTopmost = 2;

// The command interpreter settles at once: its window is waited for briefly.
constexpr int kInterpreterIdleMs = 250;
// How long a top mode waits for the program's window when no time is given: a window
// need not tell which process it belongs to, so it may never be seen.
constexpr DWORD kDefaultWindowWaitMs = 5000;
// How often the wait looks for the window.
constexpr DWORD kWindowPollMs = 20;
// One pass of WAIT: the window is painted this often while the program runs.
constexpr DWORD kWaitPassMs = 100;

// The player window's private messages and the hand-off, which a wait keeps for after it.
constexpr UINT kKeptMessages[] = {CPlayerDlg::WM_LINK_NAVIGATE, WM_RUN_QUEUED_SCRIPT, WM_DELETE_ATOM,
                                   WM_APPLY_WINDOW_POS};

constexpr char kErrorCaption[] = "Error";
constexpr char kNeedsWine[] = "This Windows program cannot start here without Wine:\n";

bool EqualsNoCase(const std::string& a, const char* b) { return platform::Cp1252EqualNoCase(a, b); }

bool IsOptionWord(const std::string& part) {
  return part.rfind("TOPMOST", 0) == 0 || part.rfind("TOP", 0) == 0 || EqualsNoCase(part, "WAIT") ||
         EqualsNoCase(part, "HIDE") || EqualsNoCase(part, "MAXIMIZE") || EqualsNoCase(part, "MINIMIZE");
}

// The milliseconds in "TOP(2000)": the digits after the first "(" past the word's first
// character, up to ")"; none when there is no parenthesis.
int TimeoutOf(const std::string& part) {
  const size_t open = part.find('(', 1);
  if (open == std::string::npos) return -1;
  long long ms = 0;
  for (size_t i = open + 1; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i)
    ms = std::min<long long>(ms * 10 + (part[i] - '0'), 0x7FFFFFFF);
  return static_cast<int>(ms);
}

bool KeptDuringWait(const MSG& msg) {
  if (g_uActivateMessage != 0 && msg.message == g_uActivateMessage) return true;
  return std::find(std::begin(kKeptMessages), std::end(kKeptMessages), msg.message) != std::end(kKeptMessages);
}

// The drive and folder of a Windows path, with the separator that ends them.
std::string FolderOf(const std::string& path) {
  const size_t sep = path.find_last_of("\\/");
  if (sep != std::string::npos) return path.substr(0, sep + 1);
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  return std::string();
}

std::string FileNameOf(const std::string& path) {
  const size_t sep = path.find_last_of("\\/:");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

bool HasExtension(const std::string& name, const char* ext) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && EqualsNoCase(name.substr(dot), ext);
}

void ShowShellFailure(DWORD code, const std::string& path) {
  const std::string message = ShellFailureMessage(code, path);
  if (!message.empty()) platform::AfxMessageBox(message, MB_ICONSTOP);
}

void ShowStartError(HWND owner, const std::string& text) {
  ::MessageBox(owner, text.c_str(), kErrorCaption, MB_ICONINFORMATION);
}

// Waits for the window of a program started with a top mode, then raises the first
// window of the first new process of that name: the one started, or the one it handed
// over to. Processes that ran before the start are left alone.
void PlaceNewWindow(platform::StartedProcess* process, const std::string& processName,
                    const std::unordered_set<int>& existing, int topMode, int idleTimeout) {
  if (!platform::SeesProgramWindows()) return;
  auto newProcesses = [&] {
    std::vector<int> pids = platform::CurrentPrograms().ProcessesNamed(processName);
    std::erase_if(pids, [&](int pid) { return existing.count(pid) != 0; });
    return pids;
  };
  if (process != nullptr) {
    const DWORD wait = idleTimeout >= 0 ? static_cast<DWORD>(idleTimeout) : kDefaultWindowWaitMs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
    for (;;) {
      const std::vector<int> pids = newProcesses();
      if (std::any_of(pids.begin(), pids.end(),
                      [](int pid) { return platform::PlaceProgramWindow(pid, platform::WindowPlacement::Find); }))
        break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      if (process->WaitForExit(std::min<DWORD>(kWindowPollMs, static_cast<DWORD>(left.count())))) break;
    }
  }
  const std::vector<int> pids = newProcesses();
  if (pids.empty()) return;
  platform::PlaceProgramWindow(
      pids.front(), topMode == kTopModeTopmost ? platform::WindowPlacement::Topmost : platform::WindowPlacement::Top);
}

int StartWithOptions(const std::string& program, const std::string& options, HWND owner) {
  const RunOptions opts = ParseRunOptions(options);
  const std::string name = FileNameOf(program);
  const bool batch = HasExtension(name, ".bat");
  // The process to look for: a batch file runs in the command interpreter.
  const std::string processName = batch ? "cmd.exe" : name;
  int idleTimeout = opts.nIdleTimeout;
  if (idleTimeout < 0 && (batch || EqualsNoCase(name, "cmd.exe") || EqualsNoCase(name, "command.com")))
    idleTimeout = kInterpreterIdleMs;

  std::unordered_set<int> existing;
  if (opts.nTopMode != kTopModeNone) {
    for (int pid : platform::CurrentPrograms().ProcessesNamed(processName)) existing.insert(pid);
  }

  platform::ProgramStart start = platform::StartProgram(program, opts.strParameters, FolderOf(program));
  if (start.bNeedsWine) {
    ShowStartError(owner, kNeedsWine + program);
    return 0;
  }
  if (!start.bStarted) {
    ShowStartError(owner, start.errorText);
    return 0;
  }
  if (opts.nTopMode != kTopModeNone) PlaceNewWindow(start.process.get(), processName, existing, opts.nTopMode, idleTimeout);
  if (!opts.bWait) return 0;
  if (!start.process) {
    // Handed to a handler: there is no process to wait for.
    platform::DispatchPaintOnly(KeptDuringWait);
    return 0;
  }
  // The window stays painted; the presentation does not react until the program ends.
  bool ended = false;
  do {
    ended = start.process->WaitForExit(kWaitPassMs);
    platform::DispatchPaintOnly(KeptDuringWait);
  } while (!ended);
  return static_cast<int>(start.process->ExitCode());
}

void OpenWithDesktop(const std::string& path, const std::string& parameters, int mode, HWND owner) {
  const platform::ProgramStart start = mode == kModeExplore
                                            ? platform::ExploreFolder(path)
                                            : platform::StartProgram(path, parameters, std::string());
  if (start.bNeedsWine) {
    ShowStartError(owner, kNeedsWine + path);
    return;
  }
  if (!start.bStarted) ShowShellFailure(start.error, path);
}

void StartSelf(const std::string& document, const std::string& argument) {
  const std::vector<std::string> args = SelfLaunchArguments(document, argument);
  // The whole path of our own executable, through the link that always names it.
  std::optional<std::string> self = platform::WindowsToUnix(platform::ModuleFileName());
  platform::SpawnRequest request{"/proc/self/exe", {self.value_or("/proc/self/exe")}, std::string()};
  std::string quoted;
  for (const std::string& a : args) {
    request.argv.push_back(platform::Cp1252ToUtf8(a));
    if (!quoted.empty()) quoted += ' ';
    quoted += '"' + a + '"';
  }
  const platform::SpawnResult result = platform::CurrentPrograms().Spawn(request);
  if (!result.process) {
    ShowShellFailure(platform::ShellCodeOfErrno(result.error), quoted);
  }
}

}  // namespace

RunOptions ParseRunOptions(const std::string& text) {
  RunOptions o{SW_SHOW, FALSE, kTopModeNone, -1, std::string()};
  const size_t blank = text.find(' ');
  const std::string word = text.substr(0, blank);
  o.strParameters = blank == std::string::npos ? std::string() : text.substr(blank + 1);
  bool minimize = false;
  size_t start = 0;
  for (int part = 0; part < 3 && start <= word.size(); ++part) {
    size_t comma = word.find(',', start);
    if (comma == std::string::npos) comma = word.size();
    const std::string p = word.substr(start, comma - start);
    start = comma + 1;
    if (part == 0 && !IsOptionWord(p)) o.strParameters = text;
    if (p.rfind("TOPMOST", 0) == 0) {
      o.nTopMode = kTopModeTopmost;
      if (int ms = TimeoutOf(p); ms >= 0) o.nIdleTimeout = ms;
    } else if (p.rfind("TOP", 0) == 0) {
      o.nTopMode = kTopModeTop;
      if (int ms = TimeoutOf(p); ms >= 0) o.nIdleTimeout = ms;
    } else if (EqualsNoCase(p, "WAIT")) {
      o.bWait = TRUE;
    } else if (EqualsNoCase(p, "HIDE")) {
      o.nShowCmd = SW_HIDE;
    } else if (EqualsNoCase(p, "MAXIMIZE")) {
      o.nShowCmd = SW_SHOWMAXIMIZED;
    } else if (EqualsNoCase(p, "MINIMIZE")) {
      o.nShowCmd = SW_SHOWMINNOACTIVE;
      minimize = true;
    }
    if (comma == word.size()) break;
  }
  if (minimize && o.bWait && o.nShowCmd == SW_SHOWMINNOACTIVE) o.nShowCmd = SW_SHOWMINIMIZED;
  return o;
}

std::vector<std::string> SelfLaunchArguments(const std::string& document, const std::string& argument) {
  std::vector<std::string> args;
  // An empty document is passed too: alone, the self-launch argument would be taken
  // for the document, and the new window and the page would be lost.
  if (!document.empty() || !argument.empty()) args.push_back(document);
  if (!argument.empty()) args.push_back(kSelfLaunchPrefix + argument);
  return args;
}

std::string ShellFailureMessage(DWORD code, const std::string& path) {
  switch (code) {
    case 0: return "The operating system is out of memory or resources.";
    case 2: return "The specified file was not found.\n" + path;
    case 3: return "The specified path was not found.\n" + path;
    case 5: return "The operating system denied access to the specified file.\n" + path;
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    case 26: return "A sharing violation occurred.\n" + path;
    case 27: return "The filename association is incomplete or invalid.";
    case 28: return "The DDE transaction could not be completed because the request timed out.";
    case 29:
    case 1156: return "The DDE transaction failed.";
    case 30: return "The DDE transaction could not be completed because other DDE transactions were being processed.";
    case 31: return "There is no application associated with the given filename extension.";
    case 32: return "The specified dynamic-link library was not found.";
    case 1155: return "There is no application associated with the given file name extension.";
    case 1157: return "One of the library files necessary to run the application can't be found.";
    case 1223: return "The function prompted the user for additional information, but the user canceled the request.";
    default: return std::string();
  }
}

int RunProgram(const std::string& program, const std::string& options, int mode, const PathExpander& expand,
               HWND owner) {
  auto expanded = [&expand](const std::string& text) { return expand ? expand(text) : ::ExpandPathMacros(text); };
  switch (mode) {
    case kModeStart: return StartWithOptions(expanded(program), expanded(options), owner);
    case kModeExplore:
    case kModeOpen:
    case kModeOpenToo: OpenWithDesktop(expanded(program), expanded(options), mode, owner); return 0;
    case kModeSelfLaunch: StartSelf(expanded(program), options); return 0;
    default: return 0;
  }
}

BOOL RunProgramAndWait(const std::string& program, const std::string& parameters) {
  return platform::StartProgramAndWait(program, parameters);
}

int CPlayerDlg::RunProgram(const std::string& program, const std::string& parameters, int mode) {
  return ::RunProgram(program, parameters, mode, {}, m_hWnd);
}
