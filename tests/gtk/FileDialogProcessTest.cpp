// The file-save dialog on a real display, in a real player process, answered with real
// input through the X test extension: the user types a name without an extension and
// presses Return. The script then shows the path it got as the title of a folder
// dialog, which the test finds and closes.
//
// Xvfb runs no window manager: the test gives the dialog the keyboard focus itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "docwriter/DocumentWriter.h"
#include "docwriter/RecordWriter.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/PathView.h"
#include "support/ChildProcess.h"
#include "support/ScriptText.h"

// X last: its macros (None, Bool, Status...) would break the headers above.
#include "PlayerProcess.h"

using testsupport::Child;
using testsupport::Clock;
using testsupport::xinput::WaitForWindow;
namespace xi = testsupport::xinput;

namespace {

constexpr auto kStartDeadline = std::chrono::seconds(15);

class FileDialogProcess : public testsupport::PlayerProcessTest {};

TEST_F(FileDialogProcess, ANameTypedIntoTheSaveDialogGetsTheDefaultExtension) {
  docwriter::DocumentHeader h;
  h.title = "Notes";
  h.pageWidth = 200;
  h.pageHeight = 120;
  docwriter::PageManagerRecord pages;
  docwriter::PageRecord page;
  page.enterScript = testsupport::ScriptFromLines(
      "SaveFile(\"Text files|*.txt|All files|*.*||\", \"txt\")\nBrowseForFolder(\"OpenFile$\", \"\")");
  pages.pages = {page};
  const std::string show = Presentation("notes", docwriter::WriteDocument(h, pages));
  const std::string folder = std::filesystem::canonical(m_dir.path()).string();
  Child player(show, {}, Env(), folder);

  Display* d = m_x.Get();
  std::optional<::Window> dialog = WaitForWindow(d, "Save As", Clock::now() + kStartDeadline);
  ASSERT_TRUE(dialog) << "no save dialog; stderr: " << player.Stderr();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  XSetInputFocus(d, *dialog, RevertToParent, CurrentTime);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The name field starts with the default name: clear it, type the new one, confirm.
  xi::Key(d, XK_End);
  for (int i = 0; i < 12; ++i) xi::Key(d, XK_BackSpace);
  for (KeySym k : {XK_n, XK_o, XK_t, XK_e, XK_s}) xi::Key(d, k);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  xi::Key(d, XK_Return);

  // The script's second dialog carries the path as its title.
  const std::string expected = platform::Cp1252ToUtf8(platform::UnixToWindows(folder + "/notes.txt"));
  std::optional<::Window> report = WaitForWindow(d, expected, Clock::now() + kStartDeadline);
  ASSERT_TRUE(report) << "no dialog titled " << expected << "; stderr: " << player.Stderr();
  EXPECT_FALSE(xi::Viewable(d, *dialog));
  xi::SendCloseRequest(d, *report);
  XSync(d, False);
  // The folder dialog goes away once closed; the player window is still there.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  while (xi::Viewable(d, *report) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(xi::Viewable(d, *report));
  EXPECT_TRUE(player.Running());
  // GTK had nothing to complain about (a dialog without its owner, for one).
  const std::string err = player.Stderr();
  EXPECT_EQ(err.find("Gtk-"), std::string::npos) << err;
  EXPECT_EQ(err.find("GLib"), std::string::npos) << err;
  EXPECT_EQ(err.find("WARNING"), std::string::npos) << err;
}

}  // namespace
