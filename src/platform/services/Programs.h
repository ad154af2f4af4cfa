// Starting other programs. Programs start from an argument vector (posix_spawn), never
// through a shell; they inherit no descriptor of ours but the standard three, and those
// nobody waits for are reaped when they end. Documents, folders and addresses go to the
// desktop's default handler (GIO). A Windows program (a PE file, or a .bat, .com, .cmd
// or .pif file) runs through Wine when a `wine` program is on PATH: Wine's drive Z: is
// the Unix root, as in our path view, so it takes the program's path as we write it.
//
// The work is done by a service: the system's by default; tests install a recording one.
// The policy on top of it (StartProgram, OpenWithHandler) takes the Windows view.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

namespace platform {

// A wait without end.
inline constexpr DWORD kWaitForever = 0xFFFFFFFFu;

// A started process, until it has ended and been reaped. Dropping it before then hands
// the process to the reaper.
class StartedProcess {
 public:
  virtual ~StartedProcess() = default;
  virtual int Pid() const = 0;
  // Waits up to `ms` milliseconds of real time (or kWaitForever) for the process to end;
  // true once it has.
  virtual bool WaitForExit(DWORD ms) = 0;
  // The exit status once it has ended; 128 + the signal for a process a signal ended.
  virtual DWORD ExitCode() const = 0;
};

// What to start: the executable's Unix path, the arguments (argv[0] first) and the
// folder to start in (empty: ours). UTF-8.
struct SpawnRequest {
  std::string file;
  std::vector<std::string> argv;
  std::string folder;
};

struct SpawnResult {
  std::unique_ptr<StartedProcess> process;  // null on failure
  int error = 0;                            // errno of the failure
};

// The codes of a failed hand-over to the desktop's handler, as the shell reports them.
inline constexpr DWORD kShellFileNotFound = 2;
inline constexpr DWORD kShellPathNotFound = 3;
inline constexpr DWORD kShellAccessDenied = 5;
inline constexpr DWORD kShellOutOfMemory = 8;
inline constexpr DWORD kShellBadFormat = 11;
inline constexpr DWORD kShellNoAssociation = 31;

// The shell code of a failed spawn's errno.
DWORD ShellCodeOfErrno(int error);

class ProgramService {
 public:
  virtual ~ProgramService() = default;
  virtual SpawnResult Spawn(const SpawnRequest& request) = 0;
  // Hands a URI to the default handler of its kind: 0, or a shell code above with the
  // system's text of the failure in `message`.
  virtual DWORD OpenUri(const std::string& uri, std::string* message) = 0;
  // The identifiers of the user's processes that run a program of that file name
  // (Windows-1252, compared without regard to case), in ascending order.
  virtual std::vector<int> ProcessesNamed(const std::string& name) = 0;
};

// The service in use: the system's until another is installed.
ProgramService& CurrentPrograms();
// Installs `service` (not owned; it must outlive its use). Null restores the system's.
void SetPrograms(ProgramService* service);

// The system's service.
class SystemPrograms : public ProgramService {
 public:
  SpawnResult Spawn(const SpawnRequest& request) override;
  DWORD OpenUri(const std::string& uri, std::string* message) override;
  std::vector<int> ProcessesNamed(const std::string& name) override;
};

// A service that starts nothing and records what it was asked. Every start succeeds
// with a process that has ended with m_nExitCode, unless m_nSpawnError is set.
class RecordingPrograms : public ProgramService {
 public:
  SpawnResult Spawn(const SpawnRequest& request) override;
  DWORD OpenUri(const std::string& uri, std::string* message) override;
  std::vector<int> ProcessesNamed(const std::string& name) override;

  std::vector<SpawnRequest> m_spawns;
  std::vector<std::string> m_opened;
  DWORD m_nExitCode = 0;
  int m_nSpawnError = 0;
  DWORD m_nOpenResult = 0;
  // Pids of the started processes count up from here.
  int m_nNextPid = 40000;
  // ProcessesNamed's answers by lower-case name.
  std::map<std::string, std::vector<int>> m_processes;
};

// Splits parameters as a Windows program splits its command line: blanks and tabs
// separate arguments outside double quotes; 2n backslashes before a double quote give
// n backslashes and the quote opens or closes quoting, 2n+1 give n and a literal quote;
// inside quotes two double quotes give one; other backslashes stand as they are.
std::vector<std::string> SplitWindowsCommandLine(const std::string& parameters);

// A Windows program: a file that begins with "MZ", or one named .bat, .com, .cmd or .pif.
bool IsWindowsProgram(const std::string& unixPath);
// A batch file: .bat or .cmd in any case.
bool IsBatchFile(const std::string& name);

// The outcome of StartProgram and ExploreFolder.
struct ProgramStart {
  // The process started, or null: failed, or handed to the desktop's handler, which
  // gives no process to wait for.
  std::unique_ptr<StartedProcess> process;
  bool bStarted = false;
  // On failure: the shell code (kShell...) and the system's text of it (Windows-1252).
  DWORD error = 0;
  std::string errorText;
  // A Windows program and no Wine to run it.
  bool bNeedsWine = false;
  // The Unix path of the program that was meant to start, when it was found.
  std::string unixProgram;
};

// Starts what a Windows path names, as the shell's "open" does: a program with the
// parameters (split as above), in `winFolder` (empty: our folder), a Windows program
// through Wine, and anything else (a document, a folder) with its default handler,
// which gets no parameters. A bare name is looked for in our folder, then on PATH;
// an address ("scheme:...", not a drive letter) goes to its handler as it is. A
// missing file fails with kShellFileNotFound, a missing folder or unmapped drive with
// kShellPathNotFound, no right to the file with kShellAccessDenied.
ProgramStart StartProgram(const std::string& winPath, const std::string& winParameters, const std::string& winFolder);
// The shell's "explore": the folder that a Windows path names (or the folder of the
// file it names) in the desktop's file manager. No process is given.
ProgramStart ExploreFolder(const std::string& winPath);
// Starts a program and waits for its end without taking any message; FALSE only when
// no memory is left. The program is not run when it cannot be found.
BOOL StartProgramAndWait(const std::string& winProgram, const std::string& winParameters);

// True when the text begins with a URI scheme: two or more letters, digits, '+', '-'
// or '.', the first a letter, then ':'.
bool StartsWithScheme(const std::string& text);

// Other programs' top-level windows, which only a windowing backend sees.
enum class WindowPlacement : int {
  Find,     // only whether there is one
  Top,      // brought to the top
  Topmost,  // brought to the top and kept above the others
};
// Whether the display shows other programs' windows at all (headless: never).
bool SeesProgramWindows();
// The first top-level window without an owner of process `pid`, from the top of the
// stacking order, placed as asked. False when the process has none.
bool PlaceProgramWindow(int pid, WindowPlacement placement);

}  // namespace platform
