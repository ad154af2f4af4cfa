// The process's command line in the Windows form: one text that the program splits
// into parameters itself. It is made from the arguments the process was started with
// (UTF-8, turned into Windows-1252), each written so that the parameter splitter of
// the player gives it back exactly: a double quote is doubled, and the stretch from
// the first to the last blank or tab of an argument is enclosed in double quotes.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Types.h"

// The whole line, the program name first; empty until SetCommandLineArgs.
LPCSTR GetCommandLine();

namespace platform {

// Records the arguments of main (argv[0] is the program).
void SetCommandLineArgs(int argc, const char* const* argv);
// The line without the program name, as the framework hands it to the application.
const std::string& CommandLineArguments();

// One argument (Windows-1252) written for the line. An empty argument becomes two
// double quotes, which the splitter reads as one double quote: the line has no way to
// hold an empty parameter.
std::string QuoteArgument(const std::string& arg);
// The arguments quoted and joined by single blanks.
std::string JoinArguments(const std::vector<std::string>& args);

}  // namespace platform
