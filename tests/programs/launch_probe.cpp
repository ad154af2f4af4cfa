// Runs one RunProgram call as the player makes it, headless, in a process of its own, so
// that a test can give it a desktop of its own (XDG folders, handlers). Arguments: the
// mode, the program, the options. Writes every message box shown on one line of stdout,
// its line breaks written as "\n", and the result as "result <TAB> n".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/headless/Headless.h"
#include "player/RunProgram.h"

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  platform::headless::UseRealClock(true);
  // The boxes are answered as closing them would; each is reported here.
  platform::headless::SetFailureHandler([](const std::string&) {});
  const int result = RunProgram(argv[2], argv[3], std::atoi(argv[1]), {}, nullptr);
  for (const auto& box : platform::headless::ShownMessageBoxes()) {
    std::string text;
    for (char c : box.text) text += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::printf("box\t%s\t%s\n", box.caption.c_str(), text.c_str());
  }
  std::printf("result\t%d\n", result);
  return 0;
}
