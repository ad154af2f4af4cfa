// The process entry: hands the command line to the platform, opens the display and runs
// the application object.
#include <cstdio>

#include "platform/framework/WinApp.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/services/ProcessPriority.h"
#include "platform/win32/CommandLine.h"
#include "player/PlayerApp.h"

int main(int argc, char** argv) {
  platform::SetCommandLineArgs(argc, argv);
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
