// Modal loops on the GTK backend with nothing of ours to take: no window, no timer, no
// posted message keeps the queue busy. Each loop must end on its own condition (a box
// answered by a button, Return, Escape or the window manager's close; EndModalLoop or
// the window's destruction from outside our queue) and GTK must have nothing to
// complain about. The steps that answer run as GLib sources, since the test's thread
// is inside the loop meanwhile; a deadline source posts a quit, so that a loop that
// does not end fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/GtkBackend.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Window.h"

// X last: its macros (None, Bool, Status...) would break the headers above.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "support/XTestInput.h"

using platform::gtk::GtkBackend;
namespace xi = testsupport::xinput;

namespace {

constexpr guint kDeadlineMs = 8000;

Display* XDisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// Whatever GTK, GDK and GLib log while it lives.
class LogCatcher {
 public:
  LogCatcher() {
    for (const char* domain : kDomains) {
      m_ids.push_back(g_log_set_handler(
          domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
          &LogCatcher::Handle, this));
    }
  }
  ~LogCatcher() {
    for (size_t i = 0; i < m_ids.size(); ++i) g_log_remove_handler(kDomains[i], m_ids[i]);
  }
  LogCatcher(const LogCatcher&) = delete;
  LogCatcher& operator=(const LogCatcher&) = delete;
  const std::vector<std::string>& Lines() const { return m_lines; }

 private:
  static void Handle(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer self) {
    static_cast<LogCatcher*>(self)->m_lines.push_back(std::string(domain != nullptr ? domain : "") + ": " + message);
  }
  static constexpr const char* kDomains[] = {"Gtk", "Gdk", "GLib", "GLib-GObject", "GLib-GIO"};
  std::vector<guint> m_ids;
  std::vector<std::string> m_lines;
};

// Steps run one per tick of a GLib source until the last has run; a step that returns
// false is tried again at the next tick.
class Steps {
 public:
  explicit Steps(std::vector<std::function<bool()>> steps) : m_steps(std::move(steps)) {
    m_source = g_timeout_add(20, &Steps::Tick, this);
  }
  ~Steps() {
    if (m_source != 0) g_source_remove(m_source);
  }
  Steps(const Steps&) = delete;
  Steps& operator=(const Steps&) = delete;
  bool AllRan() const { return m_next == m_steps.size(); }

 private:
  static gboolean Tick(gpointer data) {
    auto* self = static_cast<Steps*>(data);
    XSync(XDisplay(), False);
    if (self->m_next < self->m_steps.size() && self->m_steps[self->m_next]()) ++self->m_next;
    if (self->m_next < self->m_steps.size()) return G_SOURCE_CONTINUE;
    self->m_source = 0;
    return G_SOURCE_REMOVE;
  }
  std::vector<std::function<bool()>> m_steps;
  size_t m_next = 0;
  guint m_source = 0;
};

// Ends every loop with a quit when the time is up, and says so.
class Deadline {
 public:
  Deadline() { m_source = g_timeout_add(kDeadlineMs, &Deadline::Fire, this); }
  ~Deadline() {
    if (!m_bFired) {
      g_source_remove(m_source);
      return;
    }
    // The quit the loops posted again for the loops outside.
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  bool Fired() const { return m_bFired; }

 private:
  static gboolean Fire(gpointer data) {
    static_cast<Deadline*>(data)->m_bFired = true;
    PostQuitMessage(0);
    return G_SOURCE_REMOVE;
  }
  guint m_source = 0;
  bool m_bFired = false;
};

GtkWidget* ShownBox() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) found = GTK_WIDGET(w->data);
  }
  g_list_free(windows);
  return found;
}

bool AnyBox() {
  bool any = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) any = any || GTK_IS_MESSAGE_DIALOG(w->data);
  g_list_free(windows);
  return any;
}

::Window XWindowOfBox() { return GDK_WINDOW_XID(gtk_widget_get_window(ShownBox())); }

void RunGLibFor(guint ms) {
  gint64 end = g_get_monotonic_time() + static_cast<gint64>(ms) * 1000;
  while (g_get_monotonic_time() < end) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    g_usleep(5000);
  }
}

// Steps that answer the box shown, as a user or a window manager would.
bool BoxShown() { return ShownBox() != nullptr; }
bool FocusBox() {
  XSetInputFocus(XDisplay(), XWindowOfBox(), RevertToParent, CurrentTime);
  return true;
}
bool BoxHasFocus() { return gtk_window_has_toplevel_focus(GTK_WINDOW(ShownBox())); }
std::function<bool()> Press(KeySym key) {
  return [key] {
    xi::Key(XDisplay(), key);
    return true;
  };
}
std::function<bool()> PointAt(int response) {
  return [response] {
    GtkWidget* box = ShownBox();
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(button, box, gtk_widget_get_allocated_width(button) / 2,
                                     gtk_widget_get_allocated_height(button) / 2, &x, &y);
    xi::PointerTo(XDisplay(), XWindowOfBox(), x, y);
    return true;
  };
}
// Where the process tests click the OK button of a box with one button.
bool PointAtTheOneButton() {
  GtkWidget* box = ShownBox();
  const xi::Point p = xi::OneButtonBoxOkPoint(gtk_widget_get_allocated_width(box), gtk_widget_get_allocated_height(box));
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), IDOK);
  int x = -1, y = -1;
  gtk_widget_translate_coordinates(box, button, p.x, p.y, &x, &y);
  EXPECT_TRUE(x >= 0 && y >= 0 && x < gtk_widget_get_allocated_width(button) &&
              y < gtk_widget_get_allocated_height(button))
      << "the point " << p.x << "," << p.y << " of the box is not on its OK button";
  xi::PointerTo(XDisplay(), XWindowOfBox(), p.x, p.y);
  return true;
}
bool ClickHere() {
  xi::Click(XDisplay(), 1);
  return true;
}
bool CloseBox() {
  xi::SendCloseRequest(XDisplay(), XWindowOfBox());
  return true;
}
std::function<bool()> Respond(int response) {
  return [response] {
    gtk_dialog_response(GTK_DIALOG(ShownBox()), response);
    return true;
  };
}
// Waits a few ticks: what was sent before has been handled, and the box is still up.
std::function<bool()> StillShownAfterTicks(int ticks) {
  auto left = std::make_shared<int>(ticks);
  return [left, ticks] {
    if (--*left > 0) return false;
    *left = ticks;
    return ShownBox() != nullptr;
  };
}

struct BoxCase {
  const char* name;
  UINT type;
  std::vector<std::function<bool()>> steps;
  int answer;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class BoxOnAnEmptyQueue : public testing::TestWithParam<BoxCase> {};

TEST_P(BoxOnAnEmptyQueue, EndsOnceAnsweredAndIsDestroyedOnce) {
  ASSERT_NE(GtkBackend::Instance(), nullptr) << "no X display to test on (these tests run under xvfb-run)";
  const BoxCase& c = GetParam();
  LogCatcher log;
  int answer = 0;
  bool stepsRan = false;
  {
    Deadline deadline;
    Steps steps(c.steps);
    answer = MessageBox(nullptr, "Nothing else is queued.", "Empty queue", c.type);
    stepsRan = steps.AllRan();
    EXPECT_FALSE(deadline.Fired()) << "the box's loop went on after the box was answered";
  }
  EXPECT_TRUE(stepsRan);
  EXPECT_EQ(answer, c.answer);
  RunGLibFor(100);
  EXPECT_FALSE(AnyBox());
  EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

const BoxCase kBoxCases[] = {
    {"ResponseFromAGLibSource", MB_OKCANCEL, {BoxShown, Respond(IDCANCEL)}, IDCANCEL},
    {"ClickOnOK", MB_OKCANCEL, {BoxShown, PointAt(IDOK), ClickHere}, IDOK},
    {"ClickWhereTheProcessTestsClickOK", MB_OK, {BoxShown, PointAtTheOneButton, ClickHere}, IDOK},
    {"Return", MB_OKCANCEL, {BoxShown, FocusBox, BoxHasFocus, Press(XK_Return)}, IDOK},
    {"Escape", MB_OKCANCEL, {BoxShown, FocusBox, BoxHasFocus, Press(XK_Escape)}, IDCANCEL},
    {"WindowManagersClose", MB_OKCANCEL, {BoxShown, CloseBox}, IDCANCEL},
    {"WindowManagersCloseOfABoxWithOneButton", MB_OK, {BoxShown, CloseBox}, IDOK},
    // A Yes/No box has no close: Escape and the close request leave it up.
    {"YesNoIgnoresCloseAndEscape",
     MB_YESNO,
     {BoxShown, CloseBox, FocusBox, BoxHasFocus, Press(XK_Escape), StillShownAfterTicks(5), Respond(IDYES)},
     IDYES},
};

INSTANTIATE_TEST_SUITE_P(Ways, BoxOnAnEmptyQueue, testing::ValuesIn(kBoxCases),
                         [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// A window of ours that nothing paints or times: it is never shown.
HWND MakeQuietWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "QuietModalWindow";
    RegisterClass(&wc);
    registered = true;
  }
  return CreateWindowEx(0, "QuietModalWindow", "quiet", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

TEST(ModalLoopOnAnEmptyQueue, EndsWhenEndedOrDestroyedFromOutsideTheQueue) {
  ASSERT_NE(GtkBackend::Instance(), nullptr) << "no X display to test on (these tests run under xvfb-run)";
  struct Case {
    const char* name;
    void (*end)(HWND);
    int result;
  };
  const Case cases[] = {
      {"EndModalLoop", [](HWND h) { platform::EndModalLoop(h, 23); }, 23},
      {"DestroyWindow", [](HWND h) { DestroyWindow(h); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND hWnd = MakeQuietWindow();
    ASSERT_NE(hWnd, nullptr);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    int result = 0;
    {
      Deadline deadline;
      Steps steps({[&] {
        c.end(hWnd);
        return true;
      }});
      result = platform::RunModalLoop(hWnd);
      EXPECT_FALSE(deadline.Fired()) << "the modal loop went on after it was ended";
    }
    EXPECT_EQ(result, c.result);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    if (IsWindow(hWnd)) DestroyWindow(hWnd);
  }
}

}  // namespace
