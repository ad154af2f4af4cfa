// The process entry: hands the command line to the platform, opens the display and runs
// the application object. With ZVR_HEADLESS=1 in the environment the player runs without
// a display, on the headless backend and the real clock (the start-up tests run it so).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/framework/WinApp.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/headless/Headless.h"
#include "platform/services/ProcessPriority.h"
#include "platform/win32/CommandLine.h"
#include "player/PlayerApp.h"

int main(int argc, char** argv) {
  platform::SetCommandLineArgs(argc, argv);
  const char* headless = std::getenv("ZVR_HEADLESS");
  if (headless != nullptr && std::strcmp(headless, "1") == 0) {
    platform::headless::UseRealClock(true);
    return platform::RunApplication(theApp);
  }
  if (!platform::gtk::GtkBackend::Start()) {
    std::fprintf(stderr, "zvrplayer: cannot open the X display; set DISPLAY to show the presentation\n");
    return 1;
  }
  platform::NiceProcessPriority priority;
  platform::SetProcessPriority(&priority);
  int code = platform::RunApplication(theApp);
  platform::SetProcessPriority(nullptr);
  platform::gtk::GtkBackend::Stop();
  return code;
}
