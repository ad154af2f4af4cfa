// Starting other programs for the presentation: the run-a-program actions of objects,
// the Run and RunZVD commands, and the speech installers.
//
// RunProgram's modes: 1 starts a program with options (below) and may wait for its end;
// 2 shows a folder in the file manager; 3 and 4 open a file or an address with its
// handler (a program is started instead); 5 starts the player itself on a document, with
// the self-launch argument. Other modes do nothing. Failures show their own messages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

// The options of mode 1: the first word of the second argument (up to its first blank)
// cut at commas; its first three parts count. "TOPMOST" and "TOP" (capitals, tested in
// that order; the milliseconds to wait for the window may follow in parentheses),
// "WAIT", "HIDE", "MAXIMIZE" and "MINIMIZE" (any case). The program's parameters are
// the text after the first blank, or the whole text when the first part is no option.
struct RunOptions {
  // SW_SHOW, SW_HIDE, SW_SHOWMAXIMIZED, SW_SHOWMINNOACTIVE, or SW_SHOWMINIMIZED for
  // MINIMIZE with WAIT. The desktop gives no way to hand a show command to another
  // program: it is parsed and kept, not applied.
  int nShowCmd;
  BOOL bWait;
  // 0 none, 1 bring the program's window to the top, 2 keep it above the others.
  int nTopMode;
  // How long to wait for the program's window, in milliseconds; -1 when not given.
  int nIdleTimeout;
  std::string strParameters;
};
RunOptions ParseRunOptions(const std::string& text);

// Mode 5's arguments for the new player: the document (empty only when a self-launch
// argument follows, so that the argument stays the second parameter) and
// "VUDA|SA:" + the argument when it is not empty.
std::vector<std::string> SelfLaunchArguments(const std::string& document, const std::string& argument);

// The message for a failed hand-over to the desktop (the shell's codes), with the path
// where the message names it; empty for a code that shows nothing.
std::string ShellFailureMessage(DWORD code, const std::string& path);

// Expands the path macros of a program path or its parameters.
using PathExpander = std::function<std::string(const std::string&)>;

// The program and its options are expanded first, by `expand` or, when it is empty, by
// ExpandPathMacros (script/PathMacros.h); mode 5 keeps its second argument as it is. Returns the program's exit code for mode 1 with WAIT, else 0. Message boxes
// are owned by `owner`.
int RunProgram(const std::string& program, const std::string& options, int mode, const PathExpander& expand,
               HWND owner);

// Starts a program with its parameters and blocks until it has ended, taking no message
// meanwhile. A program that cannot start ends the wait at once, with no message. FALSE
// only when no memory is left.
BOOL RunProgramAndWait(const std::string& program, const std::string& parameters);
