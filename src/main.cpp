// The process entry: hands the command line to the platform and runs the application
// object. Without a windowing backend the player runs headless on the real clock.
#include "platform/framework/WinApp.h"
#include "platform/headless/Headless.h"
#include "platform/win32/CommandLine.h"
#include "player/PlayerApp.h"

int main(int argc, char** argv) {
  platform::SetCommandLineArgs(argc, argv);
  platform::headless::UseRealClock(true);
  return platform::RunApplication(theApp);
}
