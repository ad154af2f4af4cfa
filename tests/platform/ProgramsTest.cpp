// Starting programs for real: small /bin/sh programs that write down what they were
// given, a stand-in `wine` on PATH, the process set from /proc, and reaping.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "platform/services/Programs.h"
#include "platform/win32/PathView.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using platform::ProgramStart;
using platform::StartProgram;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// Upper limit for a wait, so that a program that hangs fails its test and does not block the whole
// run.
constexpr DWORD kEndMs = 10000;

// Writes an executable /bin/sh program.
std::string Script(const TempDir& dir, const std::string& name, const std::string& body) {
  dir.WriteFile(name, "#!/bin/sh\n" + body);
  const std::string path = dir / name;
  // The kernel runs the file through its #! line only if it has execute permission.
  chmod(path.c_str(), 0755);
  return path;
}

// A program that writes its folder and then each argument on a line of `out`.
std::string Recorder(const TempDir& dir, const std::string& name, const std::string& out) {
  // The first redirection empties the record, so each run starts afresh, and the arguments are
  // then appended. printf with %s writes an argument as it is, where echo might interpret
  // backslashes. The output path stands in single quotes and so must not contain one.
  return Script(dir, name, "pwd > '" + out + "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + out + "'; done\n");
}

// The newline at the end of the text adds no empty last line: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Win(const std::string& unixPath) { return platform::UnixToWindows(unixPath); }

// Returns void because the gtest ASSERT macros leave the function without a value. The result is
// checked before the process pointer is used, so a failed start reports its error text.
void Ended(ProgramStart& start) {
  ASSERT_TRUE(start.bStarted) << start.errorText;
  ASSERT_NE(start.process, nullptr);
  ASSERT_TRUE(start.process->WaitForExit(kEndMs));
}

}  // namespace

TEST(Programs, ParametersSplitAsAWindowsProgramSplitsItsCommandLine) {
  const struct {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {"  -x   -y ", {"-x", "-y"}},
      {"\"a b\" c", {"a b", "c"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"C:\\dir\\ \\\\\"q\"", {"C:\\dir\\", "\\q"}},
      {"a\\\\\\\"b", {"a\\\"b"}},
      {"tab\there", {"tab", "here"}},
      {"50% ; $(rm) `x` |y", {"50%", ";", "$(rm)", "`x`", "|y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::SplitWindowsCommandLine(c.line), c.args) << c.line;
}

TEST(Programs, WindowsProgramsAndAddresses) {
  TempDir dir;
  dir.WriteFile("setup.exe", "MZ\x90\x00");
  // The literal is split because E is a hex digit: in one piece, the escape would read on as
  // \x7fE.
  dir.WriteFile("tool.exe", "\x7f" "ELF");
  dir.WriteFile("run.BAT", "echo");
  dir.WriteFile("x.cmd", "");
  dir.WriteFile("x.Com", "");
  dir.WriteFile("x.pif", "");
  dir.WriteFile("mz.txt", "MZ");
  dir.WriteFile("a.sh", "#!/bin/sh");
  // Either sign is enough: mz.txt counts by its first two bytes, while the empty .cmd, .Com and
  // .pif files count by extension in any case. The .exe extension alone does not decide, as
  // tool.exe with its ELF header is refused below.
  for (const char* name : {"setup.exe", "run.BAT", "x.cmd", "x.Com", "x.pif", "mz.txt"})
    EXPECT_TRUE(platform::IsWindowsProgram(dir / name)) << name;
  for (const char* name : {"tool.exe", "a.sh", "missing.exe"}) EXPECT_FALSE(platform::IsWindowsProgram(dir / name)) << name;

  // A scheme begins with a letter and has at least two characters before the colon. That keeps a
  // drive such as C: from passing for an address.
  for (const char* text : {"http://x", "mailto:a@b", "svn+ssh://h", "ab:"}) EXPECT_TRUE(platform::StartsWithScheme(text)) << text;
  for (const char* text : {"C:\\x", "c:", "1ab:x", "ab", "-x:y", ""}) EXPECT_FALSE(platform::StartsWithScheme(text)) << text;
}

TEST(Programs, AProgramGetsItsArgumentsUnchangedAndStartsInTheFolderGiven) {
  TempDir dir;
  dir.MakeDir("work dir");
  const std::string out = dir / "out.txt";
  // The script is stored in small letters but started below as "My Prog.sh", so the start has to
  // find the file without regard to case.
  Recorder(dir, "my prog.sh", out);
  // No shell sees the parameters: its quoting, variables and separators reach the program.
  ProgramStart start = StartProgram(Win(dir / "My Prog.sh"), "\"two words\" $HOME ';' `id` *", Win(dir / "work dir"));
  Ended(start);
  EXPECT_EQ(start.process->ExitCode(), 0u);
  // The recorder's first line is its working folder. The single quotes around the semicolon arrive
  // too, since only double quotes group words in a Windows command line.
  EXPECT_EQ(Lines(TempDir::ReadFile(out)),
            (std::vector<std::string>{dir / "work dir", "two words", "$HOME", "';'", "`id`", "*"}));
}

TEST(Programs, ExitCodesAndSignals) {
  TempDir dir;
  ProgramStart seven = StartProgram(Win(Script(dir, "seven.sh", "exit 7\n")), "", "");
  Ended(seven);
  EXPECT_EQ(seven.process->ExitCode(), 7u);
  ProgramStart killed = StartProgram(Win(Script(dir, "killed.sh", "kill -9 $$\n")), "", "");
  Ended(killed);
  // A program ended by a signal reports 128 plus the signal number, as shells do: SIGKILL is 9,
  // giving 137.
  EXPECT_EQ(killed.process->ExitCode(), 128u + 9u);
  // exec replaces the shell by sleep, so the pid belongs to sleep itself and the kill below leaves
  // no child running.
  ProgramStart slow = StartProgram(Win(Script(dir, "slow.sh", "exec sleep 5\n")), "", "");
  ASSERT_TRUE(slow.bStarted);
  // A wait that runs out gives false and leaves both the program and the handle usable, so the
  // same process can be killed and waited for again.
  EXPECT_FALSE(slow.process->WaitForExit(50));
  kill(slow.process->Pid(), SIGKILL);
  EXPECT_TRUE(slow.process->WaitForExit(kEndMs));
}

TEST(Programs, AStartedProgramInheritsOnlyTheStandardDescriptors) {
  TempDir dir;
  // A descriptor of ours that is not close-on-exec.
  const int leaked = open((dir / "held").c_str(), O_CREAT | O_WRONLY, 0600);
  // A number from 0 to 2 would be one of the standard descriptors, and the test could not tell it
  // from those a program is meant to inherit.
  ASSERT_GE(leaked, 3);
  const std::string out = dir / "fds.txt";
  // After exec, /proc/self is ls itself, so it lists the descriptors that the started program was
  // given, with output redirected to the file.
  ProgramStart start = StartProgram(Win(Script(dir, "fds.sh", "exec ls -l /proc/self/fd > \"$1\"\n")), "\"" + out + "\"", "");
  Ended(start);
  close(leaked);
  std::vector<std::string> fds;
  for (const std::string& line : Lines(TempDir::ReadFile(out))) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // A descriptor's line ends in "1 -> target", so the arrow is the last word but one and the
    // number stands right before it. The line with the total has no arrow and is skipped.
    if (w.size() < 3 || w[w.size() - 2] != "->") continue;
    // The listing's own look at the folder.
    if (w.back().find("/fd") != std::string::npos && w.back().rfind("/proc/", 0) == 0) continue;
    fds.push_back(w[w.size() - 3]);
  }
  EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2"}));
}

TEST(Programs, WhatIsMissingOrForbiddenGivesTheShellsCode) {
  TempDir dir;
  dir.WriteFile("secret.txt", "x");
  chmod((dir / "secret.txt").c_str(), 0);
  // The code depends on which part is missing: the last component or a bare name gives file not
  // found, while a missing folder on the way or the drive path gives path not found.
  const struct {
    std::string path;
    DWORD code;
  } cases[] = {
      {Win(dir / "missing.exe"), platform::kShellFileNotFound},
      {Win(dir / "no folder/x.exe"), platform::kShellPathNotFound},
      {"Q:\\tools\\x.exe", platform::kShellPathNotFound},
      {"zvr-no-such-program-anywhere", platform::kShellFileNotFound},
  };
  for (const auto& c : cases) {
    ProgramStart start = StartProgram(c.path, "", "");
    EXPECT_FALSE(start.bStarted) << c.path;
    EXPECT_EQ(start.error, c.code) << c.path;
    EXPECT_FALSE(start.errorText.empty()) << c.path;
  }
  // The superuser may read anything.
  if (geteuid() != 0) {
    EXPECT_EQ(StartProgram(Win(dir / "secret.txt"), "", "").error, platform::kShellAccessDenied);
  }
}

TEST(Programs, ABareNameIsLookedForOnPath) {
  TempDir dir;
  const std::string out = dir / "out.txt";
  dir.MakeDir("bin");
  Recorder(dir, "bin/zvr-test-tool", out);
  // The / only joins text, so just the first element of this list lies under the temporary folder;
  // being first, it is searched before the system folders.
  ScopedEnv path("PATH", (dir / "bin:/usr/bin:/bin").c_str());
  ProgramStart start = StartProgram("zvr-test-tool", "a", "");
  Ended(start);
  EXPECT_EQ(Lines(TempDir::ReadFile(out)).back(), "a");
}

TEST(Programs, WindowsProgramsRunThroughWineWhenThereIsOne) {
  TempDir dir;
  dir.MakeDir("bin");
  dir.MakeDir("show");
  // The length is given because the data holds zero bytes; as a plain literal it would end at the
  // first one, after three bytes.
  dir.WriteFile("show/Setup.exe", std::string("MZ\x90\0\3\0", 6));
  dir.WriteFile("show/install.bat", "@echo off\r\n");
  const std::string out = dir / "wine.txt";
  Recorder(dir, "bin/wine", out);
  {
    ScopedEnv path("PATH", (dir / "bin:/usr/bin:/bin").c_str());
    // The file is stored as Setup.exe. Wine must be given that stored spelling, as a path on Z:,
    // and the parameters must arrive already split.
    ProgramStart start = StartProgram(Win(dir / "show/setup.exe"), "/S \"C:\\Program Files\\x\"", Win(dir / "show"));
    Ended(start);
    // The / binds tighter than the +, so the path is joined first and "Z:" is then put in front of
    // it.
    std::string winPath = "Z:" + dir / "show/Setup.exe";
    std::replace(winPath.begin(), winPath.end(), '/', '\\');
    EXPECT_EQ(Lines(TempDir::ReadFile(out)),
              (std::vector<std::string>{dir / "show", winPath, "/S", "C:\\Program Files\\x"}));
    ProgramStart batch = StartProgram(Win(dir / "show/install.bat"), "", "");
    Ended(batch);
    EXPECT_NE(TempDir::ReadFile(out).find("install.bat"), std::string::npos);
  }
  ScopedEnv path("PATH", (dir / "show:/usr/bin:/bin").c_str());
  ProgramStart start = StartProgram(Win(dir / "show/setup.exe"), "", "");
  EXPECT_FALSE(start.bStarted);
  EXPECT_TRUE(start.bNeedsWine);
  EXPECT_EQ(start.unixProgram, dir / "show/Setup.exe");
}

TEST(Programs, TheProcessSetFindsProgramsByTheirNamesAndProgramsNotWaitedForAreReaped) {
  TempDir dir;
  // Our own pid keeps the name apart from other test runs. It also makes the name too long for the
  // kernel: with pid 12345 it has 17 characters, of which "zvr-proc-12345." is kept, and the
  // search by full name must still match.
  const std::string name = "zvr-proc-" + std::to_string(getpid()) + ".sh";
  ProgramStart start = StartProgram(Win(Script(dir, name, "sleep 0.3\n")), "", "");
  ASSERT_TRUE(start.bStarted);
  const int pid = start.process->Pid();
  auto& service = platform::CurrentPrograms();
  // The kernel's name of a script is its own, in any case; it is cut at 15 characters.
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& n : {name, upper}) {
    const std::vector<int> pids = service.ProcessesNamed(n);
    EXPECT_NE(std::find(pids.begin(), pids.end(), pid), pids.end()) << n;
  }
  EXPECT_TRUE(service.ProcessesNamed("zvr-none-" + name).empty());
  // Nobody waits for it: it is reaped when it ends and leaves no zombie.
  start.process.reset();
  const std::string stat = "/proc/" + std::to_string(pid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // A zombie keeps its folder in /proc until it is reaped, so the folder's disappearance proves
  // more than that the program ended.
  while (access(stat.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(access(stat.c_str(), F_OK), 0) << "process " << pid << " was not reaped";
}

// The result is true both for a program that ran to its end and for one that could not be found,
// so it does not tell whether anything ran.
TEST(Programs, WaitingWithoutEndBlocksUntilTheProgramEnds) {
  TempDir dir;
  const std::string out = dir / "done";
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(platform::StartProgramAndWait(Win(Script(dir, "a b.sh", "sleep 0.2\ntouch \"$1\"\n")), "\"" + out + "\""));
  // The script sleeps for 200 ms; the lower limit of 150 leaves room for timer differences. The
  // file is touched after the sleep, so its presence shows that the wait lasted to the end.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(150));
  EXPECT_EQ(access(out.c_str(), F_OK), 0);
  // Nothing to start ends the wait at once.
  EXPECT_TRUE(platform::StartProgramAndWait(Win(dir / "missing"), ""));
}
