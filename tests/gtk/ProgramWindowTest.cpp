// Other programs' windows on a real X display: a program started with TOP has its
// window brought to the top, an instance that ran before is left where it is, and the
// platform finds a window by its process even when the window does not name it
// (xmessage sets no _NET_WM_PID). The stacking order is read with XQueryTree.
#include <signal.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/gtk/GtkBackend.h"
#include "platform/gtk/ProgramWindows.h"
#include "platform/services/Programs.h"
#include "player/RunProgram.h"

// X last: its macros (None, Bool, Status...) would break the headers above.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

using platform::gtk::GtkBackend;

namespace {

Display* XDisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// The viewable top-level windows from the top of the stacking order down.
std::vector<Window> Stacking(Display* dpy) {
  XSync(dpy, False);
  Window root = None, parent = None, *children = nullptr;
  unsigned int n = 0;
  std::vector<Window> out;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return out;
  for (unsigned int i = n; i-- > 0;) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable && !a.override_redirect)
      out.push_back(children[i]);
  }
  if (children != nullptr) XFree(children);
  return out;
}

// Where the first window of the process stands, counted from the top; -1 when none.
int PlaceOf(Display* dpy, int pid) {
  const std::vector<Window> stack = Stacking(dpy);
  for (size_t i = 0; i < stack.size(); ++i)
    if (platform::gtk::ProgramWindowOwner(stack[i]) == pid) return static_cast<int>(i);
  return -1;
}

int PlaceOfWindow(Display* dpy, Window w) {
  const std::vector<Window> stack = Stacking(dpy);
  auto it = std::find(stack.begin(), stack.end(), w);
  return it == stack.end() ? -1 : static_cast<int>(it - stack.begin());
}

template <typename F>
bool WaitFor(F condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The parent of a process, from /proc; -1 when it cannot be read.
int ParentOf(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  // The name stands in parentheses and may hold blanks: the fields go on after the last ')'.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 1));
  std::string state;
  int ppid = -1;
  fields >> state >> ppid;
  return ppid;
}

// Ends the processes when the test leaves, however it leaves, so that a failed check
// leaves no window open for the tests after it.
struct KillOnExit {
  std::vector<int> pids;
  ~KillOnExit() {
    for (int pid : pids) kill(pid, SIGTERM);
  }
};

}  // namespace

TEST(ProgramWindows, TopRaisesTheNewProgramsWindowAndLeavesTheOlderInstance) {
  ASSERT_NE(GtkBackend::Instance(), nullptr) << "no X display to test on (these tests run under xvfb-run)";
  Display* dpy = XDisplay();
  ASSERT_TRUE(platform::SeesProgramWindows());

  // An xmessage that runs before the start, under a window of the test's.
  platform::ProgramStart older = platform::StartProgram("xmessage", "-geometry +10+10 older", "");
  ASSERT_TRUE(older.bStarted) << older.errorText;
  const int olderPid = older.process->Pid();
  KillOnExit cleanup{{olderPid}};
  ASSERT_TRUE(WaitFor([&] { return platform::PlaceProgramWindow(olderPid, platform::WindowPlacement::Find); }));
  const Window cover = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 400, 300, 0, 0, 0);
  XMapRaised(dpy, cover);
  ASSERT_TRUE(WaitFor([&] { return PlaceOfWindow(dpy, cover) == 0; }));
  EXPECT_GT(PlaceOf(dpy, olderPid), 0);

  // TOP waits for the new window and brings it up; the older instance stays below.
  EXPECT_EQ(RunProgram("xmessage", "TOP(8000) -geometry +20+20 newer", 1, {}, nullptr), 0);
  // Only this test's own: other sessions on the machine may run xmessage too.
  std::vector<int> pids = platform::CurrentPrograms().ProcessesNamed("xmessage");
  std::erase_if(pids, [&](int pid) { return pid == olderPid || ParentOf(pid) != getpid(); });
  cleanup.pids.insert(cleanup.pids.end(), pids.begin(), pids.end());
  ASSERT_EQ(pids.size(), 1u);
  const int newerPid = pids[0];
  EXPECT_EQ(PlaceOf(dpy, newerPid), 0);
  EXPECT_GT(PlaceOf(dpy, olderPid), PlaceOfWindow(dpy, cover));

  // The window of a given process can be brought up too, and kept above.
  XRaiseWindow(dpy, cover);
  ASSERT_TRUE(WaitFor([&] { return PlaceOfWindow(dpy, cover) == 0; }));
  EXPECT_TRUE(platform::PlaceProgramWindow(olderPid, platform::WindowPlacement::Topmost));
  EXPECT_TRUE(WaitFor([&] { return PlaceOf(dpy, olderPid) == 0; }));
  EXPECT_FALSE(platform::PlaceProgramWindow(getpid() + 100000, platform::WindowPlacement::Top));

  kill(newerPid, SIGTERM);
  kill(olderPid, SIGTERM);
  EXPECT_TRUE(older.process->WaitForExit(10000));
  XDestroyWindow(dpy, cover);
  XSync(dpy, False);
}
