// The common dialogs' rules (filters, patterns, default extensions), the framework's
// dialog classes on the headless backend's queue, the wait cursor, folder listing and
// font resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/framework/CommonDialogs.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/FontEngine.h"
#include "platform/headless/Headless.h"
#include "platform/win32/CommonDialogs.h"
#include "platform/win32/Cursor.h"
#include "platform/win32/FolderList.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/PathView.h"
#include "platform/win32/Window.h"
#include "support/RenamedFont.h"
#include "support/TempDir.h"

using platform::FileFilter;
using platform::headless::DialogKind;
using testsupport::TempDir;

namespace {

// Fields between the bars are read in pairs, a description and then its patterns. In the third
// case B has an empty pattern field and is dropped, the next description is empty and ends the
// list, so C is not reached. In the fourth case only B's patterns are empty, and C is kept.
TEST(FileFilterText, SplitsIntoDescriptionsAndPatterns) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::vector<std::string>>> filters;
  };
  const Case cases[] = {
      {"Music|*.mp3;*.wav|All files|*.*||", {{"Music", {"*.mp3", "*.wav"}}, {"All files", {"*.*"}}}},
      {"Text|*.txt", {{"Text", {"*.txt"}}}},
      // Blanks around a pattern and empty patterns go; a description without patterns
      // is left out; an empty description ends the list.
      {"A| *.a ; ;*.b |B||||C|*.c", {{"A", {"*.a", "*.b"}}}},
      {"A|*.a|B||C|*.c", {{"A", {"*.a"}}, {"C", {"*.c"}}}},
      {"", {}},
      {"|*.x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<FileFilter> got = platform::ParseFileFilter(c.text);
    // The sizes must agree before the loop indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.filters.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].description, c.filters[i].first);
      EXPECT_EQ(got[i].patterns, c.filters[i].second);
    }
  }
}

// A pattern has to cover the whole name, so "*.mp3" takes neither "a.mp3x" nor "x.mp3.txt". The
// dot in "*.*" is a literal one, which "readme" lacks. "abcabd" against "*abd" needs a second try:
// the match begun at the first "ab" fails on 'c', and the star has to take in more.
TEST(FileFilterText, PatternsMatchWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"a.MP3", "*.mp3", true},  {"a.mp3", "*.MP3", true},   {"a.mp3x", "*.mp3", false},
      {"readme", "*.*", false},  {"readme", "*", true},      {"a.b.c", "*.c", true},
      {"ab", "a?", true},        {"a", "a?", false},         {"x.mp3.txt", "*.mp3", false},
      {"", "*", true},           {"abcabd", "*abd", true},   {"\xC9T\xC9.txt", "*.TXT", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::MatchesFilterPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

// The extension is what follows the last dot, and one with a wildcard in it counts as none:
// "*.txt" gives "txt", "*.*" gives nothing.
TEST(FileFilterText, DefaultExtensionIsAddedToANameWithoutOne) {
  const std::pair<const char*, const char*> extensions[] = {
      {"txt", "txt"}, {".txt", "txt"}, {"*.txt", "txt"}, {"notes.txt", "txt"}, {"C:\\a\\b.m3u", "m3u"},
      {"*.*", ""},    {"", ""},        {"a?", ""}};
  for (const auto& [text, ext] : extensions) EXPECT_EQ(platform::DefaultExtensionOf(text), ext) << text;
  // Only a dot inside the file name, after its first character, marks an extension. The dot in the
  // folder "x.y" and the leading dot of ".profile" therefore do not stop ".txt" from being added.
  // A path that ends in a backslash has no name to extend and stays as it is.
  const std::pair<const char*, const char*> names[] = {
      {"C:\\x\\new", "C:\\x\\new.txt"}, {"C:\\x\\new.md", "C:\\x\\new.md"}, {"C:\\x.y\\new", "C:\\x.y\\new.txt"},
      {"C:\\x\\.profile", "C:\\x\\.profile.txt"}, {"C:\\x\\", "C:\\x\\"}, {"", ""}};
  for (const auto& [path, with] : names) EXPECT_EQ(platform::WithDefaultExtension(path, "txt"), with) << path;
  // With no default extension the name does not gain a bare dot either.
  EXPECT_EQ(platform::WithDefaultExtension("C:\\x\\new", ""), "C:\\x\\new");
}

class Dialogs : public testing::Test {
 protected:
  // C: stands for the temporary folder, so "C:\\plain" in a test is the file "plain" in m_dir. If
  // the mapping fails, the fatal assertion keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(platform::SetDriveRoot('C', m_dir.path())); }
  // The drive table outlives a single test, and its C: entry would otherwise point at a folder
  // that m_dir removes.
  void TearDown() override { platform::ResetDriveTable(); }
  TempDir m_dir;
};

TEST_F(Dialogs, FileDialogAddsTheDefaultExtensionOnlyWhenSaving) {
  m_dir.WriteFile("plain", "x");
  // One answer is queued for each DoModal below. Both name the same path, so the difference in the
  // results comes from the dialogs alone.
  platform::headless::ExpectFileDialog(std::string("C:\\plain"));
  platform::headless::ExpectFileDialog(std::string("C:\\plain"));
  CFileDialog open(TRUE, "txt", "start.txt", OFN_FILEMUSTEXIST, "Text|*.txt||");
  ASSERT_EQ(open.DoModal(), IDOK);
  EXPECT_EQ(open.GetPathName(), "C:\\plain");
  CFileDialog save(FALSE, "txt", "start.txt", 0, "Text|*.txt||");
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(save.GetPathName(), "C:\\plain.txt");
  // The log holds the dialogs in the order they were shown. OFN_FILEMUSTEXIST, given to the first
  // dialog and not to the second, arrives there as mustExist.
  const auto& shown = platform::headless::ShownDialogs();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, DialogKind::Open);
  EXPECT_TRUE(shown[0].mustExist);
  EXPECT_EQ(shown[1].kind, DialogKind::Save);
  EXPECT_FALSE(shown[1].mustExist);
  EXPECT_EQ(shown[1].initialName, "start.txt");
}

// The queue checks the kind of an answer before handing it out. A mismatch cancels the dialog,
// reports one fault and leaves the answer where it was.
TEST_F(Dialogs, AnAnswerForAnotherKindOfDialogIsAFault) {
  std::vector<std::string> faults;
  platform::headless::SetFailureHandler([&](const std::string& f) { faults.push_back(f); });
  platform::headless::ExpectColorDialog(RGB(1, 2, 3));
  CFileDialog open(TRUE);
  EXPECT_EQ(open.DoModal(), IDCANCEL);
  EXPECT_EQ(faults.size(), 1u);
  // The colour answer is still there for the colour dialog.
  CColorDialog color;
  ASSERT_EQ(color.DoModal(), IDOK);
  EXPECT_EQ(color.GetColor(), RGB(1, 2, 3));
  // No answer at all: a fault, and the dialog is cancelled.
  EXPECT_EQ(platform::BrowseForFolder(nullptr, "t", ""), std::nullopt);
  // One fault came from the mismatch and one from the folder dialog, so the colour dialog between
  // them added none.
  EXPECT_EQ(faults.size(), 2u);
}

// While this mode is on, a dialog without a queued answer is cancelled as before, but it writes a
// line to standard error and reports no fault.
TEST_F(Dialogs, DisplayLessRunsCancelEveryDialogAndSayItOnStandardError) {
  std::vector<std::string> faults;
  platform::headless::SetFailureHandler([&](const std::string& f) { faults.push_back(f); });
  platform::headless::WriteMessageBoxesToStderr(true);
  testing::internal::CaptureStderr();
  CFileDialog save(FALSE);
  EXPECT_EQ(save.DoModal(), IDCANCEL);
  EXPECT_EQ(platform::BrowseForFolder(nullptr, "Pick", "C:\\"), std::nullopt);
  CColorDialog color;
  EXPECT_EQ(color.DoModal(), IDCANCEL);
  const std::string err = testing::internal::GetCapturedStderr();
  // The mode is a process-wide switch. Left on, it would keep later tests from seeing a fault for
  // an unanswered dialog.
  platform::headless::WriteMessageBoxesToStderr(false);
  // A line holds the kind and the title. The save dialog was given no title, so its line ends
  // after the colon, and the start folder "C:\\" of the folder dialog is not written.
  EXPECT_EQ(err, "dialog: save: \ndialog: folder: Pick\ndialog: colour: Color\n");
  EXPECT_TRUE(faults.empty());
}

TEST(WaitCursor, CountsAndPutsBackTheCursorItReplaced) {
  CWinApp* app = AfxGetApp();
  std::unique_ptr<CWinApp> own;
  // The wait cursor is counted in the application object. If the process has none yet, one is made
  // here, and own keeps it alive to the end of the test.
  if (app == nullptr) {
    own = std::make_unique<CWinApp>("test");
    app = own.get();
  }
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  SetCursor(arrow);
  app->BeginWaitCursor();
  app->BeginWaitCursor();
  EXPECT_EQ(GetCursor(), wait);
  // The count goes from 2 to 1 here, so the wait cursor must stay. Only the step to 0 puts the
  // arrow back.
  app->EndWaitCursor();
  EXPECT_EQ(GetCursor(), wait);
  app->EndWaitCursor();
  EXPECT_EQ(GetCursor(), arrow);
  EXPECT_EQ(app->m_nWaitCursorCount, 0);
  // One more lowering does nothing.
  app->EndWaitCursor();
  // The count stops at 0. At -1, the next Begin would raise it only to 0 and the pairs would no
  // longer balance.
  EXPECT_EQ(app->m_nWaitCursorCount, 0);
  EXPECT_EQ(GetCursor(), arrow);
}

TEST(FolderListing, GivesNamesKindsAndLinks) {
  TempDir dir;
  dir.WriteFile("f\xC3\xA9.txt", "x");  // UTF-8 on disk, Windows-1252 in the list
  dir.MakeDir("Sub");
  // A link is reported with the kind of its target: toSub is both folder and link, toFile is a
  // link only. The dangling link has no target and is still listed, as no folder.
  std::filesystem::create_directory_symlink(dir / "Sub", dir / "toSub");
  std::filesystem::create_symlink(dir / "f\xC3\xA9.txt", dir / "toFile");
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  std::vector<platform::FolderEntry> entries;
  ASSERT_TRUE(platform::ListFolder(platform::UnixToWindows(dir.path()), &entries));
  // The test does not rely on the order of the listing. Sorting by bytes puts the capital 'S' of
  // "Sub" before the small letters, which is the order of the table below.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 5u);
  struct Want {
    const char* name;
    bool folder, link;
  };
  const Want want[] = {
      {"Sub", true, false}, {"dangling", false, true}, {"f\xE9.txt", false, false}, {"toFile", false, true},
      {"toSub", true, true}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(entries[i].name, want[i].name);
    EXPECT_EQ(entries[i].folder, want[i].folder) << want[i].name;
    EXPECT_EQ(entries[i].link, want[i].link) << want[i].name;
  }
  EXPECT_FALSE(platform::ListFolder(platform::UnixToWindows(dir / "f\xC3\xA9.txt"), &entries));
  // A failed listing empties the vector, so the five entries of the call before do not remain.
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(platform::ListFolder("Q:\\", &entries));

  const std::string sub = platform::UnixToWindows(dir / "Sub");
  EXPECT_TRUE(CreateDirectoryA((sub + "\\New").c_str(), nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "Sub/New"));
  // The folder on disk is "New", so the lookup must ignore case. An exact comparison on a
  // case-sensitive file system would create a second folder beside it.
  EXPECT_FALSE(CreateDirectoryA((sub + "\\NEW").c_str(), nullptr));  // it is there, in another case
  EXPECT_FALSE(CreateDirectoryA((sub + "\\a\\b").c_str(), nullptr));  // its parent is missing
  EXPECT_FALSE(CreateDirectoryA("", nullptr));
}

TEST(FontResources, AddAndRemoveByTheWindowsPath) {
  TempDir dir;
  // The copy carries a family name of its own, so a match by that name shows that this file was
  // loaded.
  ASSERT_TRUE(testsupport::MakeRenamedFont(testsupport::kLiberationMonoFile, dir / "Renamed.ttf", "Zvrtest Fernleaf"));
  dir.WriteFile("fake.ttf", std::string(200, 'z'));
  LOGFONT lf{};
  lf.lfHeight = -12;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Zvrtest Fernleaf");
  // The face is looked up afresh at each call and so shows the fonts present at that moment.
  // Without the added file another family is returned instead.
  auto family = [&] { return platform::gdi::FontEngine::Instance().FindFace(lf).family; };
  const std::string win = platform::UnixToWindows(dir.path());
  EXPECT_NE(family(), "Zvrtest Fernleaf");
  EXPECT_EQ(AddFontResourceA((win + "\\renamed.TTF").c_str()), 1);
  EXPECT_EQ(family(), "Zvrtest Fernleaf");
  // Removed under the name it was added by, in any case, even once the file is gone.
  std::filesystem::remove(dir / "Renamed.ttf");
  // With the file gone, the path can no longer be resolved on disk, so the removal has to work
  // from what was remembered when the font was added.
  EXPECT_TRUE(RemoveFontResourceA((win + "\\RENAMED.ttf").c_str()));
  EXPECT_NE(family(), "Zvrtest Fernleaf");
  // One addition allows one removal; the second finds nothing under that path.
  EXPECT_FALSE(RemoveFontResourceA((win + "\\renamed.ttf").c_str()));
  // No face in it, or no file: nothing added.
  EXPECT_EQ(AddFontResourceA((win + "\\fake.ttf").c_str()), 0);
  EXPECT_EQ(AddFontResourceA((win + "\\missing.ttf").c_str()), 0);
  EXPECT_EQ(AddFontResourceA(""), 0);
}

}  // namespace
