// The common dialogs on the GTK backend: the file chooser's filters match without
// regard to case, the save dialog starts with the given name and asks nothing about
// overwriting, the folder chooser starts in its root, the colour chooser at black, and
// the answers come back in the Windows view. The steps that answer run as GLib sources
// while the test's thread is inside the dialog's loop; a deadline source posts a quit,
// so that a dialog that does not end fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/framework/CommonDialogs.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/win32/Backend.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/PathView.h"
#include "support/TempDir.h"

#include <gtk/gtk.h>

using platform::gtk::GtkBackend;
using testsupport::TempDir;

namespace {

// One deadline covers the whole list of steps, counted from the construction of Steps. With a tick
// every 20 ms that is room for about 400 tries.
constexpr guint kDeadlineMs = 8000;

// Steps run one per tick of a GLib source until the last has run; a step that returns
// false is tried again at the next tick.
class Steps {
 public:
  // Must be constructed before the dialog is opened, because the opening call blocks until the
  // dialog ends and only sources already installed can run inside its loop.
  explicit Steps(std::vector<std::function<bool()>> steps) : m_steps(std::move(steps)) {
    m_source = g_timeout_add(20, &Steps::Tick, this);
    m_deadline = g_timeout_add(kDeadlineMs, &Steps::Fire, this);
  }
  // Removes only the sources that still exist, since GLib complains about an id that is gone: Tick
  // clears m_source when it ends itself, and m_bFired tells that the deadline has ended.
  ~Steps() {
    if (m_source != 0) g_source_remove(m_source);
    if (!m_bFired) g_source_remove(m_deadline);
    MSG msg;
    // Takes out a quit that the deadline posted, which would otherwise end the message loop of a
    // later dialog or test.
    while (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  // Both sources hold a raw pointer to this object, so it must stay where it is until its
  // destructor has removed them.
  Steps(const Steps&) = delete;
  Steps& operator=(const Steps&) = delete;
  bool AllRan() const { return m_next == m_steps.size(); }
  bool Fired() const { return m_bFired; }

 private:
  static gboolean Tick(gpointer data) {
    auto* self = static_cast<Steps*>(data);
    // Runs at most one step per tick, so the dialog's loop can handle its own events between two
    // steps. A step that returns false leaves m_next alone and is called again.
    if (self->m_next < self->m_steps.size() && self->m_steps[self->m_next]()) ++self->m_next;
    if (self->m_next < self->m_steps.size()) return G_SOURCE_CONTINUE;
    // Cleared because returning G_SOURCE_REMOVE destroys the source, and the destructor must not
    // remove it a second time.
    self->m_source = 0;
    return G_SOURCE_REMOVE;
  }
  static gboolean Fire(gpointer data) {
    // Recorded before the quit, so that a test can tell a dialog ended by the deadline from one
    // that was answered.
    static_cast<Steps*>(data)->m_bFired = true;
    PostQuitMessage(0);
    return G_SOURCE_REMOVE;
  }
  std::vector<std::function<bool()>> m_steps;
  size_t m_next = 0;
  guint m_source = 0;
  guint m_deadline = 0;
  bool m_bFired = false;
};

// The dialog of that type that shows now, or null.
GtkWidget* Shown(GType type) {
  // Only mapped windows count, so a dialog that is built but not yet on screen is not found. If
  // several match, the last in the list wins.
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next)
    if (G_TYPE_CHECK_INSTANCE_TYPE(w->data, type) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
      found = GTK_WIDGET(w->data);
  // Frees the list alone; the windows in it belong to GTK.
  g_list_free(windows);
  return found;
}
GtkWidget* Chooser() { return Shown(GTK_TYPE_FILE_CHOOSER_DIALOG); }

// Asks the filter directly, without a file on disk: the folder /x is made up.
bool Matches(GtkFileFilter* filter, const std::string& name) {
  GtkFileFilterInfo info{};
  // A filter reads only the fields declared here, so both names that are filled in below must be
  // listed.
  info.contains = static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_FILENAME);
  info.display_name = name.c_str();
  // Kept in a variable because info stores only the pointer, which must stay valid until the
  // filter has run.
  const std::string path = "/x/" + name;
  info.filename = path.c_str();
  return gtk_file_filter_filter(filter, &info) != FALSE;
}

class DialogsOnDisplay : public testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion in SetUp makes gtest skip the test body, so no dialog is tried without a
    // backend.
    ASSERT_NE(GtkBackend::Instance(), nullptr) << "no X display to test on (these tests run under xvfb-run)";
    // The extension is in capitals on purpose, to be matched against the pattern *.mp3.
    m_dir.WriteFile("Song.MP3", "1");
    m_dir.WriteFile("notes.txt", "2");
    // Resolves symbolic links, because the tests compare this folder as text with the paths the
    // chooser reports.
    m_folder = std::filesystem::canonical(m_dir.path()).string();
  }
  std::string Win(const std::string& rel) const { return platform::UnixToWindows(m_folder + "/" + rel); }
  TempDir m_dir;
  std::string m_folder;
};

TEST_F(DialogsOnDisplay, OpenDialogFiltersWithoutRegardToCaseAndAnswersInTheWindowsView) {
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogKind::Open;
  request.filters = {{"Music", {"*.mp3", "*.wav"}}, {"All", {"*.*"}}};
  request.initialName = Win("Song.MP3");
  request.mustExist = true;
  std::vector<std::string> filterNames;
  // Both start at the opposite of what is expected, so the checks fail if the step that sets them
  // never gets that far.
  bool songShown = false, notesShown = true;
  std::optional<std::string> chosen;
  {
    Steps steps({[] { return Chooser() != nullptr; },
                 [&] {
                   GtkFileChooser* c = GTK_FILE_CHOOSER(Chooser());
                   EXPECT_EQ(gtk_file_chooser_get_action(c), GTK_FILE_CHOOSER_ACTION_OPEN);
                   // The caller owns the list but not the filters in it, hence g_slist_free
                   // without releasing the elements.
                   GSList* filters = gtk_file_chooser_list_filters(c);
                   for (GSList* f = filters; f != nullptr; f = f->next)
                     filterNames.emplace_back(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)));
                   if (filters != nullptr) {
                     songShown = Matches(GTK_FILE_FILTER(filters->data), "Song.MP3");
                     notesShown = Matches(GTK_FILE_FILTER(filters->data), "notes.txt");
                   }
                   g_slist_free(filters);
                   // The chooser loads its folder asynchronously, so the selection may not be
                   // there yet; the next step polls for it.
                   gtk_file_chooser_set_filename(c, (m_folder + "/Song.MP3").c_str());
                   return true;
                 },
                 [&] {
                   gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(Chooser()));
                   const bool selected = name != nullptr && m_folder + "/Song.MP3" == name;
                   g_free(name);
                   // False until the chooser reports the file, which repeats this step and holds
                   // back the accepting response that follows.
                   return selected;
                 },
                 [] {
                   gtk_dialog_response(GTK_DIALOG(Chooser()), GTK_RESPONSE_ACCEPT);
                   return true;
                 }});
    // Blocks until the dialog ends; the steps above run meanwhile on this same thread, so they can
    // use the local variables without locks.
    chosen = platform::CurrentBackend().ShowFileDialog(nullptr, request);
    EXPECT_TRUE(steps.AllRan());
    EXPECT_FALSE(steps.Fired());
  }
  EXPECT_EQ(filterNames, (std::vector<std::string>{"Music", "All"}));
  EXPECT_TRUE(songShown);
  EXPECT_FALSE(notesShown);
  EXPECT_EQ(chosen, Win("Song.MP3"));
}

TEST_F(DialogsOnDisplay, SaveDialogStartsWithTheNameAndAsksNothingAboutOverwriting) {
  // Gives the name typed below an existing file, the case in which a chooser with confirmation
  // would ask.
  m_dir.WriteFile("other", "3");
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogKind::Save;
  request.initialName = Win("start.txt");
  std::string startName, startFolder;
  // Starts as TRUE, so the check below holds only if the step really read FALSE from the dialog.
  gboolean confirm = TRUE;
  std::optional<std::string> chosen;
  {
    Steps steps({[] { return Chooser() != nullptr; },
                 [&] {
                   GtkFileChooser* c = GTK_FILE_CHOOSER(Chooser());
                   gchar* name = gtk_file_chooser_get_current_name(c);
                   startName = name != nullptr ? name : "";
                   g_free(name);
                   gchar* folder = gtk_file_chooser_get_current_folder(c);
                   startFolder = folder != nullptr ? folder : "";
                   g_free(folder);
                   confirm = gtk_file_chooser_get_do_overwrite_confirmation(c);
                   // An existing file, typed without its extension.
                   gtk_file_chooser_set_current_name(c, "other");
                   gtk_dialog_response(GTK_DIALOG(Chooser()), GTK_RESPONSE_ACCEPT);
                   return true;
                 }});
    chosen = platform::CurrentBackend().ShowFileDialog(nullptr, request);
    EXPECT_TRUE(steps.AllRan());
    EXPECT_FALSE(steps.Fired());
  }
  EXPECT_EQ(startName, "start.txt");
  EXPECT_EQ(startFolder, m_folder);
  EXPECT_FALSE(confirm);
  // The request names no filters, and the typed name comes back without an extension added.
  EXPECT_EQ(chosen, Win("other"));
}

TEST_F(DialogsOnDisplay, FolderChooserStartsInItsRootAndACloseCancelsIt) {
  m_dir.MakeDir("Albums");
  std::string startFolder, title;
  // Starts with a value, so that the empty result at the end must come from the call.
  std::optional<std::string> chosen = std::string("unset");
  {
    Steps steps({[] { return Chooser() != nullptr; },
                 [&] {
                   GtkFileChooser* c = GTK_FILE_CHOOSER(Chooser());
                   EXPECT_EQ(gtk_file_chooser_get_action(c), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
                   gchar* folder = gtk_file_chooser_get_current_folder(c);
                   startFolder = folder != nullptr ? folder : "";
                   g_free(folder);
                   title = gtk_window_get_title(GTK_WINDOW(Chooser()));
                   // Closes the window as its user would, without sending a response; the caller
                   // must see that as a cancel.
                   gtk_window_close(GTK_WINDOW(Chooser()));
                   return true;
                 }});
    // The folder on disk is "Albums": the root is given in other letter case and must still be
    // found, and the chooser then reports the real spelling.
    chosen = platform::BrowseForFolder(nullptr, "Pick an album", Win("ALBUMS"));
    EXPECT_TRUE(steps.AllRan());
    EXPECT_FALSE(steps.Fired());
  }
  EXPECT_EQ(startFolder, m_folder + "/Albums");
  EXPECT_EQ(title, "Pick an album");
  EXPECT_EQ(chosen, std::nullopt);
  // A root that names no folder cannot be shown.
  EXPECT_EQ(platform::BrowseForFolder(nullptr, "x", Win("notes.txt")), std::nullopt);
  // No Steps object is alive here, so nothing would close a dialog: the call has to return without
  // opening one.
  EXPECT_EQ(platform::BrowseForFolder(nullptr, "x", "Q:\\nowhere"), std::nullopt);
}

TEST_F(DialogsOnDisplay, ColourChooserStartsAtBlack) {
  // Starts as white, whose sum of 3 would fail the check for black if the colour were never read.
  GdkRGBA start{1, 1, 1, 0};
  INT_PTR result = 0;
  COLORREF color = 0;
  {
    Steps steps({[] { return Shown(GTK_TYPE_COLOR_CHOOSER_DIALOG) != nullptr; },
                 [&] {
                   GtkWidget* d = Shown(GTK_TYPE_COLOR_CHOOSER_DIALOG);
                   gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(d), &start);
                   // GTK takes channels from 0 to 1, so each byte is divided by 255; the dialog
                   // must turn them back into exactly 10, 200 and 30.
                   const GdkRGBA pick{10 / 255.0, 200 / 255.0, 30 / 255.0, 1};
                   gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(d), &pick);
                   gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
                   return true;
                 }});
    CColorDialog dialog;
    result = dialog.DoModal();
    color = dialog.GetColor();
    EXPECT_TRUE(steps.AllRan());
  }
  // Alpha is left out of the sum, since only the three colour channels make black.
  EXPECT_EQ(start.red + start.green + start.blue, 0.0);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(color, RGB(10, 200, 30));
  {
    // The first Steps object has used up its list, so the second dialog needs its own.
    Steps steps({[] { return Shown(GTK_TYPE_COLOR_CHOOSER_DIALOG) != nullptr; },
                 [] {
                   gtk_dialog_response(GTK_DIALOG(Shown(GTK_TYPE_COLOR_CHOOSER_DIALOG)), GTK_RESPONSE_CANCEL);
                   return true;
                 }});
    CColorDialog dialog;
    result = dialog.DoModal();
    EXPECT_TRUE(steps.AllRan());
  }
  // The result still held IDOK from the first dialog, so IDCANCEL can only come from the second.
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
