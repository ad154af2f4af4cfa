#include "platform/win32/CommandLine.h"


#include "platform/win32/CodePage.h"

namespace {

struct CommandLineState {
  std::string whole;
  std::string arguments;
};

CommandLineState& State() {
  static CommandLineState* state = new CommandLineState;
  return *state;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string DoubleQuotes(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out;
}

}  // namespace

LPCSTR GetCommandLine() { return State().whole.c_str(); }

namespace platform {

void SetCommandLineArgs(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8ToCp1252(argv[i] != nullptr ? argv[i] : ""));
  CommandLineState& s = State();
  s.arguments = JoinArguments(args);
  s.whole = argc > 0 && argv[0] != nullptr ? QuoteArgument(Utf8ToCp1252(argv[0])) : std::string();
  if (!s.arguments.empty()) s.whole += " " + s.arguments;
}

const std::string& CommandLineArguments() { return State().arguments; }

std::string QuoteArgument(const std::string& arg) {
  if (arg.empty()) return "\"\"";
  size_t first = std::string::npos, last = std::string::npos;
  for (size_t i = 0; i < arg.size(); ++i) {
    if (!IsBlank(arg[i])) continue;
    if (first == std::string::npos) first = i;
    last = i;
  }
  if (first == std::string::npos) return DoubleQuotes(arg);
  // One quoted stretch from the first blank to the last: the quote that opens it
  // and the one that closes it each stand next to a blank, so they never merge with
  // the doubled quotes of the argument into a pair.
  return DoubleQuotes(arg.substr(0, first)) + '"' + DoubleQuotes(arg.substr(first, last - first + 1)) + '"' +
         DoubleQuotes(arg.substr(last + 1));
}

std::string JoinArguments(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) {
    if (!line.empty()) line += ' ';
    line += QuoteArgument(a);
  }
  return line;
}

}  // namespace platform
