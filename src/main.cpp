// The process entry: hands the command line to the platform, opens the display and runs
// the application object. With ZVR_HEADLESS=1 in the environment the player runs without
// a display, on the headless backend and the real clock (the start-up tests run it so),
// its MCI devices and videos play without sound, in real time, and each message box is written to
// stderr and answered as closing it would be.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/framework/WinApp.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/headless/Headless.h"
#include "platform/services/GStreamerMci.h"
#include "platform/services/GStreamerVideoGraph.h"
#include "platform/services/ProcessPriority.h"
#include "platform/win32/CommandLine.h"
#include "player/PlayerApp.h"

int main(int argc, char** argv) {
  platform::SetCommandLineArgs(argc, argv);
  const char* headless = std::getenv("ZVR_HEADLESS");
  if (headless != nullptr && std::strcmp(headless, "1") == 0) {
    platform::headless::UseRealClock(true);
    platform::headless::WriteMessageBoxesToStderr(true);
    platform::GStreamerMci mci(platform::GStreamerMci::AudioOutput::Synchronised);
    platform::SetMci(&mci);
    platform::GStreamerVideoGraphs videos(platform::GStreamerVideoGraphs::Sinks::Synchronised);
    platform::SetVideoGraphs(&videos);
    int code = platform::RunApplication(theApp);
    platform::SetVideoGraphs(nullptr);
    platform::SetMci(nullptr);
    return code;
  }
  if (!platform::gtk::GtkBackend::Start()) {
    std::fprintf(stderr, "zvrplayer: cannot open the X display; set DISPLAY to show the presentation\n");
    return 1;
  }
  platform::NiceProcessPriority priority;
  platform::SetProcessPriority(&priority);
  platform::GStreamerMci mci(platform::GStreamerMci::AudioOutput::System);
  platform::SetMci(&mci);
  platform::GStreamerVideoGraphs videos(platform::GStreamerVideoGraphs::Sinks::System);
  platform::SetVideoGraphs(&videos);
  int code = platform::RunApplication(theApp);
  // Every device closes here, before the windows go.
  mci.CloseAll();
  platform::SetVideoGraphs(nullptr);
  platform::SetMci(nullptr);
  platform::SetProcessPriority(nullptr);
  platform::gtk::GtkBackend::Stop();
  return code;
}
